// Opening outside addresses: which addresses reach the system opener, and exactly how they
// are handed to it. A fake spawner stands in for the real one, so no program ever runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/base/Services.h"
#include "platform/desktop/DesktopOpener.h"

namespace mv::test {

namespace {

struct FakeSpawner {
    std::vector<std::vector<std::string>> calls;
    bool succeeds = true;
    Spawner Get() {
        return [this](const std::vector<std::string>& argv) {
            calls.push_back(argv);
            return succeeds;
        };
    }
};

}  // namespace

TEST(OpenUrl, OpensTheFourSchemesAsOneArgumentOfTheOpener) {
    const char* accepted[] = {
        "https://example.org/mirvane/",
        "http://example.org/caspiro/es/",
        "HTTPS://Example.org/mirvane/privacy-policy.html",
        "mailto:hello@example.org",
        "MailTo:hello@example.org",
        "market://details?id=org.example.mirvane",
        // Characters a shell would act on are plain text here: no shell sees them.
        "https://example.org/a b;$(touch /tmp/x)`id`&c='q'|d",
        "https://example.org/ünïcode/#part",
    };
    for (const char* url : accepted) {
        FakeSpawner f;
        EXPECT_TRUE(UrlAcceptable(url)) << url;
        EXPECT_TRUE(OpenUrl(url, f.Get())) << url;
        ASSERT_EQ(f.calls.size(), 1u) << url;
        EXPECT_EQ(f.calls[0], (std::vector<std::string>{"xdg-open", url})) << url;
    }
}

TEST(OpenUrl, RefusesEverythingElseAndStartsNothing) {
    const std::string refused[] = {
        "",
        // Addresses formed from empty settings.
        "/mirvane/",
        "/mirvane/privacy-policy.html",
        "mailto:",
        "market://details?id=",
        "market://details?id=&x=1",
        "http://",
        "https://",
        "https:///etc/passwd",
        // Other schemes and look-alikes.
        "file:///etc/passwd",
        "javascript:alert(1)",
        "ftp://example.org/",
        "httpx://example.org/",
        "http:example.org",
        "example.org",
        "-e https://example.org/",
        " https://example.org/",
        // Control characters anywhere.
        "https://example.org/\n--help",
        "https://example.org/\r",
        "https://exa\tmple.org/",
        std::string("https://example.org/\0x", 22),
        "https://example.org/\x7f",
        "mailto:a@example.org\x1b[2J",
    };
    for (const std::string& url : refused) {
        FakeSpawner f;
        EXPECT_FALSE(UrlAcceptable(url)) << url;
        EXPECT_FALSE(OpenUrl(url, f.Get())) << url;
        EXPECT_TRUE(f.calls.empty()) << url;
    }
}

TEST(OpenUrl, ReportsAnOpenerThatCouldNotStart) {
    FakeSpawner f;
    f.succeeds = false;
    EXPECT_FALSE(OpenUrl("https://example.org/", f.Get()));
    EXPECT_EQ(f.calls.size(), 1u);
    EXPECT_FALSE(OpenUrl("https://example.org/", Spawner())) << "no spawner at all";
    // A program that does not exist is never started, and says so.
    EXPECT_FALSE(SpawnDetached({"/nonexistent/mirvane-no-such-opener", "https://example.org/"}));
    EXPECT_FALSE(SpawnDetached({}));
}

TEST(OpenUrl, TheSystemOpenerRefusesBeforeAnythingRuns) {
    System s;
    EXPECT_FALSE(s.openUrl("https://example.org/")) << "the default opens nothing";
    UseSystemUrlOpener(s);
    // Only refused addresses here: an accepted one would start the real opener.
    for (const char* url : {"", "file:///etc/passwd", "mailto:", "https://x/\n"}) {
        EXPECT_FALSE(s.openUrl(url)) << url;
    }
}

}  // namespace mv::test
