// The build's own settings file: what is read from it, what is ignored, what is reported,
// and what a missing or damaged file leaves behind.
#include <gtest/gtest.h>

#include <string>

#include "platform/Config.h"
#include "platform/Resources.h"

namespace mv::test {

namespace {

// An asset folder held in memory with at most one file in it, so Config::Load runs without
// touching the disk. The text and clip loaders find nothing, which leaves LoadBytes as the one
// route for content.
class OneFile : public Resources {
public:
    // Unset means the file does not exist. An empty string would be a file that exists and holds
    // no bytes.
    std::optional<std::string> bytes;
    std::optional<std::string> LoadText(std::string_view) override { return std::nullopt; }
    std::shared_ptr<Clip> LoadClip(std::string_view) override { return nullptr; }
    std::optional<std::string> LoadBytes(std::string_view path) override {
        // The path must match exactly, so the contact check further down also pins the name that
        // Load asks for.
        if (path != "config.ini")
            return std::nullopt;
        return bytes;
    }
};

}  // namespace

TEST(Config, ReadsTheSixKeys) {
    // The lines differ in layout on purpose: spaces around '=', none, leading blanks with tabs, a
    // CRLF ending and a last line cut off at the end of the text. Each value must come out
    // trimmed.
    const Config c = Config::Parse(
        "# addresses\n"
        "site = https://example.org\n"
        "contact=hello@example.org\n"
        "  app_mirvane\t=\torg.example.mirvane  \n"
        "app_caspiro = org.example.caspiro\r\n"
        "app_tembrel = org.example.tembrel\n"
        "app_tembrelmulti = org.example.tembrelmulti");  // no newline at the end
    EXPECT_EQ(c.site, "https://example.org");
    EXPECT_EQ(c.contact, "hello@example.org");
    EXPECT_EQ(c.appMirvane, "org.example.mirvane");
    EXPECT_EQ(c.appCaspiro, "org.example.caspiro");
    EXPECT_EQ(c.appTembrel, "org.example.tembrel");
    EXPECT_EQ(c.appTembrelMulti, "org.example.tembrelmulti");
    EXPECT_TRUE(c.problems.empty());
}

TEST(Config, LineRules) {
    const struct {
        const char* what;
        const char* text;
        const char* site;
        std::size_t problems;
    } cases[] = {
        {"empty file", "", "", 0},
        {"comments and blank lines", "# site = https://a\n\n   \n  # x\n", "", 0},
        {"a later line wins", "site = https://a\nsite = https://b\n", "https://b", 0},
        {"unknown keys are ignored", "colour = red\nSITE = https://a\n", "", 0},
        {"'#' inside a value stays", "site = https://a/#top\n", "https://a/#top", 0},
        {"'=' inside a value stays", "site = https://a/?q=1\n", "https://a/?q=1", 0},
        {"trailing slashes go", "site = https://a//\n", "https://a", 0},
        {"whitespace before trailing slashes goes", "site = https://a / /\n", "https://a", 0},
        {"an empty value", "site =\n", "", 0},
        {"a byte-order mark", "\xEF\xBB\xBFsite = https://a\n", "https://a", 0},
        {"a line without '='", "site https://a\nsite = https://b\n", "https://b", 1},
        {"a line without a key", " = https://a\n", "", 1},
        {"CRLF endings", "site = https://a\r\n\r\n", "https://a", 0},
    };
    for (const auto& c : cases) {
        const Config cfg = Config::Parse(c.text);
        EXPECT_EQ(cfg.site, c.site) << c.what;
        // Just the number of reports is compared here; their wording is checked after the loop.
        EXPECT_EQ(cfg.problems.size(), c.problems) << c.what;
    }
    // The report names the line.
    const Config bad = Config::Parse("site = https://a\n\njunk\n");
    // Stops the test on a wrong count, because the next line indexes the first report.
    ASSERT_EQ(bad.problems.size(), 1u);
    EXPECT_NE(bad.problems[0].find("line 3"), std::string::npos) << bad.problems[0];
    EXPECT_EQ(bad.site, "https://a") << "a bad line loses nothing else";
}

TEST(Config, LoadsFromTheDataFolderOrFallsBackToEmpty) {
    OneFile r;
    const Config missing = Config::Load(r);
    EXPECT_EQ(missing.site, "");
    EXPECT_EQ(missing.contact, "");
    EXPECT_EQ(missing.appMirvane, "");
    r.bytes = "contact = a@example.org\n";
    EXPECT_EQ(Config::Load(r).contact, "a@example.org");
    // Binary junk reads as a damaged file, not a crash.
    r.bytes = std::string("\0\xff\xfe=\x01\n=\n\xff", 9);
    // The explicit length 9 keeps the leading NUL in the string; built from the pointer alone it
    // would be empty and test nothing.
    const Config junk = Config::Load(r);
    EXPECT_EQ(junk.site, "");
}

TEST(Config, TheShippedFileNamesEveryKeyAndLeavesThemEmpty) {
    FolderResources assets(MIRVANE_SOURCE_DIR "/assets");
    const std::optional<std::string> text = assets.LoadBytes("config.ini");
    ASSERT_TRUE(text.has_value());
    const Config c = Config::Parse(*text);
    EXPECT_TRUE(c.problems.empty());
    for (const char* key :
         {"site", "contact", "app_mirvane", "app_caspiro", "app_tembrel", "app_tembrelmulti"}) {
        // The newline in front and the " =" behind make this a whole key at the start of a line:
        // "app_tembrel =" is not found inside "app_tembrelmulti =", nor "site =" in "# site =".
        EXPECT_NE(text->find(std::string("\n") + key + " ="), std::string::npos) << key;
    }
    // An absent key also parses as empty, so this loop proves something about the file just
    // because the one above found each key written.
    for (const std::string* v :
         {&c.site, &c.contact, &c.appMirvane, &c.appCaspiro, &c.appTembrel, &c.appTembrelMulti}) {
        EXPECT_EQ(*v, "");
    }
}

}  // namespace mv::test
