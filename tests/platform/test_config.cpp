// The build's own settings file: what is read from it, what is ignored, what is reported,
// and what a missing or damaged file leaves behind.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <utility>

#include "platform/data/Config.h"
#include "platform/data/Resources.h"

namespace mv::test {

namespace {

// Stands in for the data folder and holds one file at most. Config::Load has to ask LoadBytes for
// exactly "config.ini" to get anything: under another name it would see no file, and the contact
// expected in the loading test would not arrive.
class OneFile : public Resources {
public:
    // Starts without a value, which LoadBytes passes on as a missing file. It is read at the time
    // of the call, so a test can change it between two loads on the same object.
    std::optional<std::string> bytes;
    // Text and clips are never there, so a settings file fetched through LoadText would look
    // missing.
    std::optional<std::string> LoadText(std::string_view) override { return std::nullopt; }
    std::shared_ptr<Clip> LoadClip(std::string_view) override { return nullptr; }
    std::optional<std::string> LoadBytes(std::string_view path) override {
        if (path != "config.ini")
            return std::nullopt;
        return bytes;
    }
};

}  // namespace

TEST(Config, ReadsTheSixKeys) {
    // The lines differ on purpose in their blanks, tabs and line ends. app_tembrel is also a
    // prefix of app_tembrelmulti, so keys matched by their beginning alone would mix up the last
    // two values.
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
        EXPECT_EQ(cfg.problems.size(), c.problems) << c.what;
    }
    // The report names the line.
    const Config bad = Config::Parse("site = https://a\n\njunk\n");
    // An assertion that ends the test, since the next line reads the first element.
    ASSERT_EQ(bad.problems.size(), 1u);
    EXPECT_NE(bad.problems[0].find("line 3"), std::string::npos) << bad.problems[0];
    EXPECT_EQ(bad.site, "https://a") << "a bad line loses nothing else";
}

namespace {

// True for an empty string; false for tabs, line ends, DEL and every byte from 0x80 up. Those high
// bytes fail whether char is signed or not: as negative numbers they are below 0x20, as positive
// ones above 0x7e.
bool PrintableAscii(const std::string& s) {
    for (const char c : s) {
        if (c < 0x20 || c > 0x7e)
            return false;
    }
    return true;
}

}  // namespace

// Each value becomes part of an address as it is: what is not of its key's kind is refused.
TEST(Config, ValuesAreCheckedByKindBeforeAnAddressIsBuilt) {
    const struct {
        const char* key;
        std::string value;
        bool taken;
    } cases[] = {
        {"site", "https://maker.test", true},
        {"site", "HTTP://maker.test/games", true},
        {"site", "https://maker.test:8443/a", true},
        {"site", "https://maker.test/caf\xC3\xA9", true},  // UTF-8 in the path is text
        {"site", "javascript:alert(1)", false},
        {"site", "ftp://maker.test", false},
        {"site", "file:///etc/passwd", false},
        {"site", "market://details?id=x", false},
        {"site", "//maker.test", false},
        {"site", "https://", false},
        {"site", "https:///games", false},
        {"site", "https://maker test", false},
        {"site", "https://player@maker.test", false},
        {"site", "https://maker.test:80a", false},
        {"site", "https://maker.test/\xE2\x80\xAEgnp.exe", false},  // U+202E
        {"site", "https://maker.test/\xE2\x80\x8F", false},         // U+200F
        {"site", "https://maker.test/\xE2\x81\xA6", false},         // U+2066
        {"site", "https://maker.test/\xC2\x85", false},             // C1 control
        {"site", "https://maker.test/\x7f", false},
        {"site", "https://maker.test/a\tb", false},
        {"site", "https://maker.test/\xC0\xAF", false},      // overlong '/'
        {"site", "https://maker.test/\xED\xA0\x80", false},  // a surrogate
        {"site", "https://maker.test/\xE2\x80", false},      // cut short
        {"contact", "hello@maker.test", true},
        {"contact", "first.last+games@mail.maker.test", true},
        {"contact", "hello@maker.test?subject=x", false},
        {"contact", "hello@maker.test%3Fcc=x", false},
        {"contact", "hello@maker.test#x", false},
        {"contact", "mailto:hello@maker.test", false},
        {"contact", "https://maker.test", false},
        {"contact", "hello", false},
        {"contact", "@maker.test", false},
        {"contact", "a@b@maker.test", false},
        {"contact", "hello@maker", false},
        {"contact", "hel lo@maker.test", false},
        {"contact", "hello@maker.test\xE2\x80\xAE", false},
        {"app_mirvane", "org.maker.mirvane", true},
        {"app_caspiro", "org.maker.caspiro_2", true},
        {"app_tembrel", "org.maker.tembrel&referrer=x", false},
        {"app_tembrelmulti", "org.maker tembrelmulti", false},
        {"app_mirvane", "org/maker", false},
        {"app_mirvane", "org.maker.mirvan\xC3\xA9", false},
        {"app_mirvane", "x\x1b[2J", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        const Config cfg = Config::Parse("# links\n" + std::string(c.key) + " = " + c.value + "\n");
        const std::string* got = nullptr;
        // Finds the field that belongs to the row's key. The pointers lead into cfg, so they hold
        // only for this pass of the loop.
        for (const auto& [key, field] :
             {std::pair{"site", &cfg.site}, std::pair{"contact", &cfg.contact},
              std::pair{"app_mirvane", &cfg.appMirvane}, std::pair{"app_caspiro", &cfg.appCaspiro},
              std::pair{"app_tembrel", &cfg.appTembrel},
              std::pair{"app_tembrelmulti", &cfg.appTembrelMulti}}) {
            // Through string_view the characters are compared; two plain char pointers would
            // compare as addresses.
            if (std::string_view(key) == c.key)
                got = field;
        }
        // A key misspelt in the table would leave no field to read, so the test stops here.
        ASSERT_NE(got, nullptr);
        if (c.taken) {
            EXPECT_EQ(*got, c.value);
            EXPECT_TRUE(cfg.problems.empty());
        } else {
            EXPECT_EQ(*got, "") << "a refused value keeps the default";
            ASSERT_EQ(cfg.problems.size(), 1u);
            const std::string& p = cfg.problems[0];
            // rfind from position 0 can match only at the start. The blank after the key keeps
            // "app_tembrel " from accepting a report about app_tembrelmulti.
            EXPECT_EQ(p.rfind("line 2: " + std::string(c.key) + " ", 0), 0u) << p;
            EXPECT_TRUE(PrintableAscii(p)) << p;
        }
    }
}

TEST(Config, ARefusedLineLosesNothingElseAndIsReportedWithoutItsBytes) {
    const Config c = Config::Parse(
        "site = https://maker.test\n"
        "contact = hello@maker.test\n"
        "site = javascript:alert(1)\n"
        "app_mirvane = org.maker.mirvane\n"
        "app_mirvane = org.maker.mirvane?x\n"
        "\x1b]0;title\x07\xE2\x80\xAE\xff\n");
    EXPECT_EQ(c.site, "https://maker.test");
    EXPECT_EQ(c.contact, "hello@maker.test");
    EXPECT_EQ(c.appMirvane, "org.maker.mirvane");
    // Reports come in the order of the lines, which the indexes below rely on.
    ASSERT_EQ(c.problems.size(), 3u);
    EXPECT_EQ(c.problems[0].rfind("line 3: site", 0), 0u) << c.problems[0];
    EXPECT_EQ(c.problems[1].rfind("line 5: app_mirvane", 0), 0u) << c.problems[1];
    EXPECT_EQ(c.problems[2].rfind("line 6: ", 0), 0u) << c.problems[2];
    // Here the line itself is quoted, with each unprintable byte written as a backslash, x and two
    // lower-case hex digits: the byte 0x07 becomes the four characters \x07, while "]0;title"
    // stays as it is.
    EXPECT_NE(c.problems[2].find("\\x1b]0;title\\x07\\xe2\\x80\\xae\\xff"), std::string::npos)
        << c.problems[2];
    for (const std::string& p : c.problems) {
        EXPECT_TRUE(PrintableAscii(p)) << p;
        EXPECT_EQ(p.find("javascript"), std::string::npos) << "the value is not echoed: " << p;
    }
}

TEST(Config, LoadsFromTheDataFolderOrFallsBackToEmpty) {
    OneFile r;
    // No bytes are set yet, so this is the missing file.
    const Config missing = Config::Load(r);
    EXPECT_EQ(missing.site, "");
    EXPECT_EQ(missing.contact, "");
    EXPECT_EQ(missing.appMirvane, "");
    r.bytes = "contact = a@example.org\n";
    EXPECT_EQ(Config::Load(r).contact, "a@example.org");
    // Binary junk reads as a damaged file, not a crash.
    r.bytes = std::string("\0\xff\xfe=\x01\n=\n\xff", 9);
    // The junk begins with a zero byte, so its length of 9 is given explicitly; without it the
    // string would end before its first byte.
    const Config junk = Config::Load(r);
    EXPECT_EQ(junk.site, "");
}

TEST(Config, TheShippedFileNamesEveryKeyAndLeavesThemEmpty) {
    FolderResources assets(MIRVANE_SOURCE_DIR "/assets");
    const std::optional<std::string> text = assets.LoadBytes("config.ini");
    // The text is dereferenced next, so a missing file has to end the test here.
    ASSERT_TRUE(text.has_value());
    const Config c = Config::Parse(*text);
    // Keys without a value are no problem, as in the "an empty value" row above.
    EXPECT_TRUE(c.problems.empty());
    for (const char* key :
         {"site", "contact", "app_mirvane", "app_caspiro", "app_tembrel", "app_tembrelmulti"}) {
        // The line end in front demands the key at the start of a line, so one commented out with
        // '#' does not count, nor would a key on the file's very first line. Exactly one blank
        // must stand before the '='.
        EXPECT_NE(text->find(std::string("\n") + key + " ="), std::string::npos) << key;
    }
    // An address filled in in the shipped file fails here.
    for (const std::string* v :
         {&c.site, &c.contact, &c.appMirvane, &c.appCaspiro, &c.appTembrel, &c.appTembrelMulti}) {
        EXPECT_EQ(*v, "");
    }
}

}  // namespace mv::test
