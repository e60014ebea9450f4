// Where the player's screenshots (F9) go and what they are called: a "Mirvane" folder in the
// pictures folder of the desktop's user folders, each picture named by the local date and time.
#pragma once

#include <ctime>
#include <filesystem>
#include <string>

#include "platform/desktop/DesktopBackend.h"

namespace mv {

// The environment the folders are found from; an empty field is one not set.
struct UserFolderEnv {
    std::string home;        // HOME
    std::string configHome;  // XDG_CONFIG_HOME
    std::string dataHome;    // XDG_DATA_HOME
    // This process's.
    static UserFolderEnv FromProcess();
};

// The pictures folder as `xdg-user-dir PICTURES` finds it: XDG_PICTURES_DIR in
// $XDG_CONFIG_HOME/user-dirs.dirs (~/.config/ by default), read as data, never run as a
// shell would ("$HOME/..." or an absolute path, one set to the home folder itself being none);
// else ~/Pictures where that is a folder. Empty when there is none.
std::filesystem::path PicturesFolder(const UserFolderEnv& env);

// Where screenshots go: "Mirvane" in the pictures folder, else the game's data folder
// ($XDG_DATA_HOME/mirvane, ~/.local/share/mirvane by default). Empty when not even a home
// folder is known. Relative XDG_* values are ignored, as the base directory rules say.
std::filesystem::path ScreenshotFolder(const UserFolderEnv& env);

// "Mirvane 2026-12-26 14-03-07.png" for the local time `when`; the `copy`th picture of one
// second (2 and on) gets " (2)" before ".png".
std::string ScreenshotName(const std::tm& when, int copy = 1);

// Makes `folder` (and its parents) where missing and a new, empty file in it named for
// `when`, with the next free copy number: another picture is never written over. Its path, or
// empty with why not in `error`, in words for the player.
std::filesystem::path NewScreenshotFile(const std::filesystem::path& folder, const std::tm& when,
                                        std::string* error);

}  // namespace mv
