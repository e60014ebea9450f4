// libFuzzer's entry point; CMake names the body (MIRVANE_FUZZ_BODY) for each target.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/FuzzTargets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MIRVANE_FUZZ_BODY(std::string_view(reinterpret_cast<const char*>(data), size));
    return 0;
}
