/*
 * Picks the data folder from two strings; the overload without arguments passes in the
 * environment's values.
 */
#include "platform/system/DataHome.h"

#include <cstdlib>

namespace mv {

std::filesystem::path DataHome(const char* xdgDataHome, const char* home) {
    if (xdgDataHome && *xdgDataHome) {
        std::filesystem::path named(xdgDataHome);
        if (named.is_absolute())
            return named;
    }
    // Also reached for a relative XDG_DATA_HOME: "data" with home "/home/u" gives
    // "/home/u/.local/share".
    if (home && *home)
        return std::filesystem::path(home) / ".local" / "share";
    return {};
}

std::filesystem::path DataHome() {
    return DataHome(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
}

}  // namespace mv
