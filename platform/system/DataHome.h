// Where the user's own data goes on the desktop, by the XDG base directory rule.
#pragma once

#include <filesystem>

namespace mv {

// $XDG_DATA_HOME when it is an absolute path, else $HOME/.local/share. The rule counts only
// absolute paths: a relative XDG_DATA_HOME is ignored as an empty one is, so that where the
// game saves never hangs on the folder it was started from. Empty when HOME is not set
// either. Null pointers count as unset.
std::filesystem::path DataHome(const char* xdgDataHome, const char* home);

// The same from this process's environment.
std::filesystem::path DataHome();

}  // namespace mv
