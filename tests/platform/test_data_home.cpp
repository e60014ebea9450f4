// The desktop's folder for the user's data: XDG_DATA_HOME when absolute, else under HOME.
#include <gtest/gtest.h>

#include <string>

#include "platform/system/DataHome.h"

namespace mv::test {

namespace {

TEST(DataHome, OnlyAnAbsoluteXdgDataHomeCounts) {
    const struct {
        const char *xdg, *home;
        const char* folder;
    } cases[] = {
        {"/data/me", "/home/me", "/data/me"},
        {"/data/me/", "/home/me", "/data/me/"},
        // Relative, in any spelling, is no path by the rule: HOME's default stands.
        {"data", "/home/me", "/home/me/.local/share"},
        {"./data", "/home/me", "/home/me/.local/share"},
        {"../data", "/home/me", "/home/me/.local/share"},
        {"~/data", "/home/me", "/home/me/.local/share"},
        {"", "/home/me", "/home/me/.local/share"},
        {nullptr, "/home/me", "/home/me/.local/share"},
        // Nowhere to go.
        {"data", nullptr, ""},
        {nullptr, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.xdg ? c.xdg : "(unset)") + " / " +
                     (c.home ? c.home : "(unset)"));
        EXPECT_EQ(DataHome(c.xdg, c.home).string(), c.folder);
    }
}

}  // namespace

}  // namespace mv::test
