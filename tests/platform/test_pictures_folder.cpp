// Where F9's pictures go: the pictures folder as xdg-user-dirs names it, read as data from
// its settings file, the fallbacks after it, the date-and-time names and their copies, and a
// folder that cannot be written.
#include <gtest/gtest.h>

#include <ctime>
#include <string>

#include "platform/desktop/PicturesFolder.h"
#include "tests/support/Files.h"

namespace mv::test {

namespace {

namespace fs = std::filesystem;

// The C calendar struct counts years from 1900 and months from 0, so At(2026, 12, 26, ...) stores
// 126 and 11. The weekday and the day of the year stay zero, since nothing here normalises the
// value.
std::tm At(int year, int month, int day, int hour, int minute, int second) {
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_sec = second;
    return t;
}

}  // namespace

TEST(PicturesFolder, FollowsTheUserDirsFileThenPicturesThenTheDataFolder) {
    const struct {
        const char* what;
        const char* userDirs;  // null: no file
        // True beside "/srv/shots", so that case also shows a named folder winning over an
        // existing ~/Pictures.
        bool picturesExists;   // ~/Pictures
        const char* expect;    // "~" for the home folder, "" for the data folder's fallback
    } cases[] = {
        {"named below the home folder", "XDG_PICTURES_DIR=\"$HOME/Bilder\"\n", false, "~/Bilder"},
        {"named by an absolute path", "XDG_PICTURES_DIR=\"/srv/shots\"\n", true, "/srv/shots"},
        {"among comments and other folders, blanks around",
         "# written by xdg-user-dirs-update\nXDG_DESKTOP_DIR=\"$HOME/Desktop\"\n"
         "  XDG_PICTURES_DIR = \"$HOME/Images\"\nXDG_MUSIC_DIR=\"$HOME/Music\"\n",
         false, "~/Images"},
        {"the last line that names it",
         "XDG_PICTURES_DIR=\"$HOME/A\"\nXDG_PICTURES_DIR=\"$HOME/B\"\n", false, "~/B"},
        {"escaped characters", "XDG_PICTURES_DIR=\"$HOME/My \\\"Pics\\\" \\$x\"\n", false,
         "~/My \"Pics\" $x"},
        {"set to the home folder: switched off", "XDG_PICTURES_DIR=\"$HOME/\"\n", true,
         "~/Pictures"},
        {"a relative path is not one", "XDG_PICTURES_DIR=\"Pictures2\"\n", false, ""},
        {"a shell command is only text", "XDG_PICTURES_DIR=\"$(true)\"\n", false, ""},
        {"unclosed quote", "XDG_PICTURES_DIR=\"$HOME/Open\n", false, ""},
        {"a name that only begins the same", "XDG_PICTURES_DIRS=\"$HOME/No\"\n", false, ""},
        {"no file, ~/Pictures there", nullptr, true, "~/Pictures"},
        {"no file, no ~/Pictures", nullptr, false, ""},
    };
    // A new temporary home per case keeps one case's settings file or Pictures folder from
    // deciding the next one.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir t;
        const fs::path home = t / "home";
        fs::create_directories(home);
        if (c.userDirs)
            WriteAll(home / ".config" / "user-dirs.dirs", c.userDirs);
        if (c.picturesExists)
            fs::create_directories(home / "Pictures");
        // The order is home, config folder, data folder. The empty config folder makes the lookup
        // fall back to .config below home, where the file was just written.
        const UserFolderEnv env{home.string(), "", (t / "data").string()};
        std::string expect = c.expect;
        // Only a leading "~" is replaced: "~/Bilder" becomes the temporary home plus "/Bilder",
        // while "/srv/shots" and the empty string stay as they are.
        if (expect.rfind("~", 0) == 0)
            expect = home.string() + expect.substr(1);
        EXPECT_EQ(PicturesFolder(env).string(), expect);
        const fs::path shots = ScreenshotFolder(env);
        // The subfolder's spelling depends on the branch: "Mirvane" inside a pictures folder,
        // lower-case "mirvane" inside the data folder. So "/srv/shots" gives "/srv/shots/Mirvane".
        EXPECT_EQ(shots, expect.empty() ? t / "data" / "mirvane" : fs::path(expect) / "Mirvane");
    }
}

TEST(PicturesFolder, TheEnvironmentsFoldersCountOnlyWhenAbsolute) {
    TempDir t;
    const fs::path home = t / "home";
    // Both files exist and name different folders, so the result tells which of them was read.
    // $HOME still stands for the home folder when the file lies elsewhere.
    WriteAll(t / "config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/FromConfig\"\n");
    WriteAll(home / ".config" / "user-dirs.dirs", "XDG_PICTURES_DIR=\"$HOME/FromHome\"\n");
    EXPECT_EQ(PicturesFolder({home.string(), (t / "config").string(), ""}), home / "FromConfig");
    EXPECT_EQ(PicturesFolder({home.string(), "config", ""}), home / "FromHome")
        << "a relative XDG_CONFIG_HOME is ignored";

    // This home has neither a settings file nor a Pictures folder, which forces the data fallback.
    // The relative data path is passed over for .local/share below home.
    const fs::path bare = t / "bare";
    fs::create_directories(bare);
    EXPECT_EQ(ScreenshotFolder({bare.string(), "", "relative/data"}),
              bare / ".local" / "share" / "mirvane");
    EXPECT_EQ(ScreenshotFolder({"", "", ""}), fs::path()) << "nothing known";
    EXPECT_EQ(ScreenshotFolder({"", "", (t / "d").string()}), t / "d" / "mirvane");
}

TEST(PicturesFolder, AUserDirsFileThatIsNoFileIsNotRead) {
    TempDir t;
    const fs::path home = t / "home";
    // The path exists but is a directory, so a check for existence alone would not be enough
    // before reading.
    fs::create_directories(home / ".config" / "user-dirs.dirs");  // a folder in its place
    EXPECT_EQ(PicturesFolder({home.string(), "", ""}), fs::path());
    const fs::path big = t / "big";
    // The valid line comes first, so reading just the beginning of the file would find "Huge". The
    // empty result shows that the whole file is refused for its size.
    WriteAll(big / ".config" / "user-dirs.dirs",
             "XDG_PICTURES_DIR=\"$HOME/Huge\"\n" + std::string(100 * 1024, '#'));
    EXPECT_EQ(PicturesFolder({big.string(), "", ""}), fs::path()) << "far too large for one";
}

TEST(ScreenshotFiles, NamedByTheLocalDateAndTimeWithACopyNumber) {
    const std::tm t = At(2026, 12, 26, 14, 3, 7);
    // The default copy number adds no suffix; 2 adds " (2)". Fields are padded with zeros, so
    // names sort by time.
    EXPECT_EQ(ScreenshotName(t), "Mirvane 2026-12-26 14-03-07.png");
    EXPECT_EQ(ScreenshotName(t, 2), "Mirvane 2026-12-26 14-03-07 (2).png");
    EXPECT_EQ(ScreenshotName(At(2027, 1, 2, 0, 0, 0)), "Mirvane 2027-01-02 00-00-00.png");
}

TEST(ScreenshotFiles, ANewFileEachTimeNeverOneThatIsThere) {
    TempDir t;
    const fs::path folder = t / "Pictures" / "Mirvane";  // neither exists yet
    const std::tm when = At(2026, 12, 26, 14, 3, 7);
    std::string error;
    const fs::path first = NewScreenshotFile(folder, when, &error);
    EXPECT_EQ(first, folder / "Mirvane 2026-12-26 14-03-07.png") << error;
    // The call itself creates the file. That is what makes the second call below, with the same
    // time, see the plain name as taken.
    EXPECT_TRUE(fs::is_regular_file(first));
    // With the plain name taken by the first call and (2) by this file, the next free number is 3.
    // The text lets the last check prove that the file was not overwritten.
    WriteAll(folder / "Mirvane 2026-12-26 14-03-07 (2).png", "someone else's");
    const fs::path third = NewScreenshotFile(folder, when, &error);
    EXPECT_EQ(third, folder / "Mirvane 2026-12-26 14-03-07 (3).png") << error;
    EXPECT_EQ(ReadAll(folder / "Mirvane 2026-12-26 14-03-07 (2).png"), "someone else's");
}

TEST(ScreenshotFiles, AFolderThatCannotBeMadeSaysWhich) {
    TempDir t;
    // A regular file stands where a parent folder is needed, so creating the folder fails whatever
    // the user's permissions are.
    WriteAll(t / "file", "x");
    std::string error;
    EXPECT_EQ(NewScreenshotFile(t / "file" / "Mirvane", At(2026, 1, 1, 0, 0, 0), &error),
              fs::path());
    EXPECT_NE(error.find((t / "file" / "Mirvane").string()), std::string::npos) << error;
    // Emptied so that the check for "HOME" cannot be met by text left from the first failure.
    error.clear();
    // An empty folder is what ScreenshotFolder returns when no home or data folder is known, so
    // the message has to point at HOME.
    EXPECT_EQ(NewScreenshotFile(fs::path(), At(2026, 1, 1, 0, 0, 0), &error), fs::path());
    EXPECT_NE(error.find("HOME"), std::string::npos) << error;
}

}  // namespace mv::test
