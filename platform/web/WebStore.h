// The settings store of the web build: the site's IndexedDB database, behind a mirror in
// memory that the page reads before main (WebStore.js, linked into mirvane.js). Reads come
// from the mirror; each write changes it at once and goes to the database after the frame,
// where a counter (Add) is added to what the database holds then and a value that only
// grows (Raise) keeps the larger, so that two tabs of the game, or the installed app and a
// tab, keep one record. Another tab's committed values reach the mirror as they are made.
// The first time, the store that earlier versions kept in localStorage is taken over.
// When the browser refuses to store (storage switched off, the quota full, a private window
// that keeps nothing) the values stay in memory, Saving() says so, and they are tried again
// once a second from the frame loop.
#pragma once

#include "platform/data/Store.h"
#include "platform/web/WebBackend.h"

namespace mv {

class WebStore : public Store {
public:
    WebStore();
    bool Has(std::string_view key) const override { return Get(key).has_value(); }
    std::optional<std::int32_t> Get(std::string_view key) const override;
    void Set(std::string_view key, std::int32_t value) override;
    // The mirror's new value: what this tab and the news from the others make of it. The
    // database adds when the write goes in, to what it holds by then.
    std::int32_t Add(std::string_view key, std::int32_t delta) override;
    std::int32_t Raise(std::string_view key, std::int32_t value) override;
    bool Saving() const override;
    // Tries again what the browser refused, and says once when it starts refusing.
    void OnFrame() override;
    // Tries again now; true when nothing waits for the database. The writes of this frame
    // wait in any case: they go in once the frame is over.
    bool Flush() override;

private:
    bool saving_ = true;  // as the player was last told
};

}  // namespace mv
