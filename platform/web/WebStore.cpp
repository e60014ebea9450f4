/*
 * Forwards each settings call to the page's mirvaneStore object, which holds the values; the only
 * state on this side is whether saving worked when last looked at. Set, Add and Raise share one
 * write call that differs by its operation number. OnFrame drives the store's tick and watches for
 * saving to stop, while Flush asks for the same tick at once.
 */
#include "platform/web/WebStore.h"

#include <emscripten.h>

#include <cstdio>

#include "platform/web/WebPage.h"

namespace mv {

namespace {

// The operations of WebStore.js's write.
enum Operation { kSet = 0, kAdd = 1, kRaise = 2 };

// The keys go over as bytes and a length: no copy of them on this side.
// clang-format off
EM_JS(int, mv_store_get, (const char* key, int length, std::int32_t* value), {
    const v = Module.mirvaneStore.get(UTF8ToString(key, length));
    if (v === undefined)
        return 0;
    HEAP32[value >> 2] = v;
    return 1;
});

EM_JS(std::int32_t, mv_store_write, (int operation, const char* key, int length,
                                     std::int32_t value), {
    return Module.mirvaneStore.write(operation, UTF8ToString(key, length), value);
});

EM_JS(int, mv_store_saving, (), {
    return Module.mirvaneStore.saving() ? 1 : 0;
});

EM_JS(int, mv_store_tick, (int now), {
    Module.mirvaneStore.tick(now !== 0);
    return Module.mirvaneStore.pending();
});
// clang-format on

std::int32_t Write(Operation operation, std::string_view key, std::int32_t value) {
    return mv_store_write(operation, key.data(), static_cast<int>(key.size()), value);
}

}  // namespace

// Starting from the page's own answer keeps OnFrame from reporting full storage in a browser that
// never saved at all.
WebStore::WebStore() : saving_(mv_store_saving() != 0) {
    if (!saving_)
        std::fprintf(stderr, "mirvane: this browser keeps no settings; progress is not saved\n");
}

std::optional<std::int32_t> WebStore::Get(std::string_view key) const {
    std::int32_t value = 0;
    // Presence comes back apart from the value, so a stored 0 is returned as 0 and not taken for a
    // missing key.
    if (!mv_store_get(key.data(), static_cast<int>(key.size()), &value))
        return std::nullopt;
    return value;
}

void WebStore::Set(std::string_view key, std::int32_t value) {
    Write(kSet, key, value);
}

std::int32_t WebStore::Add(std::string_view key, std::int32_t delta) {
    return Write(kAdd, key, delta);
}

std::int32_t WebStore::Raise(std::string_view key, std::int32_t value) {
    return Write(kRaise, key, value);
}

bool WebStore::Saving() const {
    return mv_store_saving() != 0;
}

void WebStore::OnFrame() {
    mv_store_tick(0);
    const bool saving = Saving();
    // Only the change from saving to not saving is reported, so the player is not told again on
    // each frame. If saving recovers and then stops again, that is a new change and is reported.
    if (saving_ && !saving) {
        std::fprintf(stderr,
                     "mirvane: this browser refuses to store more; progress is kept until the "
                     "page closes and saved when it can be\n");
        WebPage::Say(PageMessage::StorageFull);
    }
    saving_ = saving;
}

bool WebStore::Flush() {
    // True when the page counts no pending writes right after the tick.
    return mv_store_tick(1) == 0;
}

}  // namespace mv
