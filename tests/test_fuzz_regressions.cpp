// Every seed of the fuzz targets and every input a fuzz run has ever crashed on, fed to the
// same bodies the fuzzers run (fuzz/), so a fixed crash stays fixed in the ordinary build.
// A body aborts on a broken promise; under the sanitizer build any finding stops it too.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "tests/support/Files.h"

namespace mv::test {

namespace {

namespace fs = std::filesystem;

struct Target {
    const char* name;
    void (*body)(std::string_view);
    // Shipped files that seed the fuzzer too (too big to keep a copy in the corpus).
    const char* assets = nullptr;
};

void PrintTo(const Target& t, std::ostream* os) {
    *os << t.name;
}

std::vector<fs::path> FilesIn(const fs::path& dir, std::string_view extension = {}) {
    std::vector<fs::path> files;
    if (!fs::is_directory(dir))
        return files;
    for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
        if (e.is_regular_file() && (extension.empty() || e.path().extension() == extension))
            files.push_back(e.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

class FuzzInputs : public ::testing::TestWithParam<Target> {};

TEST_P(FuzzInputs, SeedsAndSavedCrashesRunClean) {
    const Target& t = GetParam();
    const fs::path fuzz = fs::path(MIRVANE_SOURCE_DIR) / "fuzz";
    std::vector<fs::path> files = FilesIn(fuzz / "corpus" / t.name);
    if (t.assets) {
        for (const fs::path& f :
             FilesIn(fs::path(MIRVANE_SOURCE_DIR) / "assets" / t.assets, ".ttf"))
            files.push_back(f);
    }
    ASSERT_FALSE(files.empty()) << "no seeds for " << t.name;
    for (const fs::path& f : FilesIn(fuzz / "regressions" / t.name))
        files.push_back(f);
    for (const fs::path& f : files) {
        SCOPED_TRACE(f.string());
        t.body(ReadAll(f));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Targets, FuzzInputs,
    ::testing::Values(Target{"fuzz_text", fuzz::Text}, Target{"fuzz_config", fuzz::Config},
                      Target{"fuzz_store", fuzz::Store}, Target{"fuzz_clip", fuzz::Clip},
                      Target{"fuzz_font", fuzz::Font, "fonts"},
                      Target{"fuzz_picture", fuzz::Picture}),
    [](const ::testing::TestParamInfo<Target>& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace mv::test
