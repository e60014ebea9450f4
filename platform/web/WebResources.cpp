/*
 * Passes a folder's name to the page's pack loader and turns the answer into a FolderFetch, for a
 * reader rooted at /assets. The state comes back as two bits and the share through a pointer into
 * the heap, so one call per Fetch brings both.
 */
#include "platform/web/WebResources.h"

#include <emscripten.h>

#include <string>

namespace mv {

namespace {

// Bit 0: ready; bit 1: failed. The share received goes to `progress`.
// clang-format off
EM_JS(int, mv_packs_request, (const char* folder, float* progress), {
    const packs = Module.mirvanePacks;
    let s = { ready: true, failed: false, progress: 1 };
    if (packs && typeof packs.request === "function")
        s = packs.request(UTF8ToString(folder));
    HEAPF32[progress >> 2] = Math.min(1, Math.max(0, Number(s.progress) || 0));
    return (s.ready ? 1 : 0) | (s.failed ? 2 : 0);
});

EM_JS(void, mv_packs_retry, (const char* folder), {
    const packs = Module.mirvanePacks;
    if (packs && typeof packs.retry === "function")
        packs.retry(UTF8ToString(folder));
});
// clang-format on

}  // namespace

WebResources::WebResources() : FolderResources("/assets") {}

FolderFetch WebResources::Fetch(std::string_view folder) {
    const std::string name(folder);  // "Languages/2" fits the string's own buffer
    float progress = 0.0f;
    const int state = mv_packs_request(name.c_str(), &progress);
    FolderFetch f;
    f.ready = (state & 1) != 0;
    // Ready wins over failed: state 3 gives ready alone, state 2 gives failed.
    f.failed = !f.ready && (state & 2) != 0;
    f.progress = f.ready ? 1.0f : progress;
    return f;
}

void WebResources::Retry(std::string_view folder) {
    // The page reads up to a terminating zero, which a string_view need not have.
    const std::string name(folder);
    mv_packs_retry(name.c_str());
}

}  // namespace mv
