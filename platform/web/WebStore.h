// The settings store of the web build: the browser's localStorage, one entry per key
// ("mirvane." + key, the value in decimal), read once at start and written through on each
// Set. When the browser refuses to store (storage switched off, the quota full, a private
// window that keeps nothing) the values stay in memory, Saving() says so, and each later Set
// and Flush tries again.
#pragma once

#include "platform/data/Store.h"
#include "platform/web/WebBackend.h"

namespace mv {

class WebStore : public Store {
public:
    WebStore();
    bool Has(std::string_view key) const override { return values_.Has(key); }
    std::optional<std::int32_t> Get(std::string_view key) const override {
        return values_.Get(key);
    }
    void Set(std::string_view key, std::int32_t value) override;
    bool Saving() const override { return saving_; }
    bool Flush() override;

private:
    bool Write(const std::string& key, std::int32_t value);

    MemoryStore values_;
    std::map<std::string, std::int32_t, std::less<>> pending_;
    bool saving_ = true;
};

}  // namespace mv
