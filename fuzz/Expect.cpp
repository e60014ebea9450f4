/*
 * Ends the process at the first failed check.
 */
#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzTargets.h"

namespace mv::fuzz {

void Expect(bool ok, const char* what) {
    if (ok)
        return;
    std::fprintf(stderr, "fuzz: broken promise: %s\n", what);
    // SIGABRT makes libFuzzer save the failing input.
    std::abort();
}

}  // namespace mv::fuzz
