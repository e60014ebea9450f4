#include "platform/desktop/PicturesFolder.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>
#include <system_error>

#include "platform/system/DataHome.h"

namespace mv {

namespace {

namespace fs = std::filesystem;

// A settings file of a few lines; anything larger is not one.
constexpr std::uintmax_t kMaxUserDirsBytes = 64 * 1024;

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// An XDG_* folder counts only when absolute.
fs::path Absolute(const std::string& value) {
    const fs::path p(value);
    return p.is_absolute() ? p : fs::path();
}

std::string ReadSmallFile(const fs::path& file) {
    std::error_code ec;
    // Only a regular file: a pipe put in its place would block the game.
    if (!fs::is_regular_file(file, ec) || fs::file_size(file, ec) > kMaxUserDirsBytes || ec)
        return {};
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The value of `name` in a user-dirs.dirs, as xdg-user-dirs' own lookup reads it: a line
// NAME="$HOME/rest" or NAME="/absolute", a backslash taking the next character as it is. The
// last line that names it wins; empty when none does or its value is of another form.
fs::path UserDir(std::string_view text, std::string_view name, const fs::path& home) {
    fs::path found;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos)
            end = text.size();
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        const auto skipBlanks = [&line] {
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
                line.remove_prefix(1);
        };
        skipBlanks();
        if (line.substr(0, name.size()) != name)
            continue;
        line.remove_prefix(name.size());
        skipBlanks();
        if (line.empty() || line.front() != '=')
            continue;
        line.remove_prefix(1);
        skipBlanks();
        if (line.empty() || line.front() != '"')
            continue;
        line.remove_prefix(1);
        std::string value;
        if (line.substr(0, 5) == "$HOME" &&
            (line.size() == 5 || line[5] == '/' || line[5] == '"')) {
            if (home.empty())
                continue;
            value = home.string();
            line.remove_prefix(5);
        } else if (line.empty() || line.front() != '/') {
            continue;
        }
        bool closed = false;
        for (std::size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '\\' && i + 1 < line.size()) {
                value += line[++i];
            } else if (line[i] == '"') {
                closed = true;
                break;
            } else {
                value += line[i];
            }
        }
        if (closed)
            found = fs::path(value);
    }
    return found;
}

bool SameFolder(const fs::path& a, const fs::path& b) {
    return a.lexically_normal() / "" == b.lexically_normal() / "";
}

}  // namespace

UserFolderEnv UserFolderEnv::FromProcess() {
    return {Env("HOME"), Env("XDG_CONFIG_HOME"), Env("XDG_DATA_HOME")};
}

fs::path PicturesFolder(const UserFolderEnv& env) {
    const fs::path home = Absolute(env.home);
    fs::path config = Absolute(env.configHome);
    if (config.empty() && !home.empty())
        config = home / ".config";
    if (!config.empty()) {
        const fs::path dir =
            UserDir(ReadSmallFile(config / "user-dirs.dirs"), "XDG_PICTURES_DIR", home);
        // xdg-user-dirs sets a folder the user does not want to the home folder itself.
        if (!dir.empty() && !(!home.empty() && SameFolder(dir, home)))
            return dir;
    }
    std::error_code ec;
    if (!home.empty() && fs::is_directory(home / "Pictures", ec))
        return home / "Pictures";
    return {};
}

fs::path ScreenshotFolder(const UserFolderEnv& env) {
    if (const fs::path pictures = PicturesFolder(env); !pictures.empty())
        return pictures / "Mirvane";
    // The game's data folder, by the rule its store follows.
    if (const fs::path data = DataHome(env.dataHome.c_str(), env.home.c_str()); !data.empty())
        return data / "mirvane";
    return {};
}

std::string ScreenshotName(const std::tm& when, int copy) {
    char stamp[64];
    if (std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H-%M-%S", &when) == 0)
        stamp[0] = '\0';
    std::string name = std::string("Mirvane ") + stamp;
    if (copy > 1)
        name += " (" + std::to_string(copy) + ")";
    return name + ".png";
}

fs::path NewScreenshotFile(const fs::path& folder, const std::tm& when, std::string* error) {
    const auto fail = [error](std::string why) {
        if (error)
            *error = std::move(why);
        return fs::path();
    };
    if (folder.empty())
        return fail("no folder for pictures is known (HOME is not set)");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec || !fs::is_directory(folder, ec))
        return fail("cannot make the folder " + folder.string() + (ec ? ": " + ec.message() : ""));
    // A second's pictures are few; past this many something else is filling the folder.
    constexpr int kMaxCopies = 1000;
    for (int copy = 1; copy <= kMaxCopies; ++copy) {
        const fs::path file = folder / ScreenshotName(when, copy);
        // "x": made here or not at all, so that two pictures never share a name.
        if (std::FILE* f = std::fopen(file.c_str(), "wbx")) {
            std::fclose(f);
            return file;
        }
        if (errno != EEXIST)
            return fail("cannot write into the folder " + folder.string() + ": " +
                        std::generic_category().message(errno));
    }
    return fail("the folder " + folder.string() + " has too many pictures of this second");
}

}  // namespace mv
