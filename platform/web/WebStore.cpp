#include "platform/web/WebStore.h"

#include <emscripten.h>

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/web/WebPage.h"

namespace mv {

namespace {

constexpr std::string_view kPrefix = "mirvane.";

// Every entry of ours as "key=value" lines (prefix taken off), or null when storage cannot
// be read at all. The caller frees the text.
// clang-format off
EM_JS(char*, mv_storage_read_all, (const char* prefix), {
    try {
        const p = UTF8ToString(prefix);
        const s = window.localStorage;
        let out = "";
        for (let i = 0; i < s.length; ++i) {
            const k = s.key(i);
            if (k !== null && k.startsWith(p) && k.indexOf("\n") < 0 && k.indexOf("=") < 0)
                out += k.substring(p.length) + "=" + s.getItem(k) + "\n";
        }
        const n = lengthBytesUTF8(out) + 1;
        const buffer = _malloc(n);
        stringToUTF8(out, buffer, n);
        return buffer;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// clang-format off
EM_JS(int, mv_storage_write, (const char* key, int value), {
    try {
        window.localStorage.setItem(UTF8ToString(key), String(value));
        return 1;
    } catch (e) {
        return 0;
    }
});
// clang-format on

// The whole text as a 32-bit integer in decimal, as the SQLite store keeps its values.
bool ParseValue(std::string_view s, std::int32_t& value) {
    auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
    return ec == std::errc() && ptr == s.data() + s.size();
}

}  // namespace

WebStore::WebStore() {
    char* all = mv_storage_read_all(std::string(kPrefix).c_str());
    if (!all) {
        saving_ = false;
        std::fprintf(stderr, "mirvane: this browser keeps no settings; progress is not saved\n");
        return;
    }
    const std::string text(all);
    std::free(all);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + start, end - start);
        const std::size_t eq = line.find('=');
        std::int32_t value = 0;
        // An entry that is not a number of ours (edited by hand, another page's) is skipped.
        if (eq != std::string_view::npos && eq > 0 && ParseValue(line.substr(eq + 1), value))
            values_.Set(line.substr(0, eq), value);
        start = end + 1;
    }
}

bool WebStore::Write(const std::string& key, std::int32_t value) {
    return mv_storage_write((std::string(kPrefix) + key).c_str(), value) != 0;
}

void WebStore::Set(std::string_view key, std::int32_t value) {
    values_.Set(key, value);
    pending_[std::string(key)] = value;
    Flush();
}

bool WebStore::Flush() {
    for (auto it = pending_.begin(); it != pending_.end();) {
        if (!Write(it->first, it->second)) {
            if (saving_) {
                std::fprintf(stderr,
                             "mirvane: this browser refuses to store more; progress "
                             "is kept until the page closes and saved when it can be\n");
                WebPage::ShowMessage(
                    "This browser refuses to keep more data for this page: progress is not "
                    "saved for now.");
            }
            saving_ = false;
            return false;
        }
        it = pending_.erase(it);
    }
    saving_ = true;
    return true;
}

}  // namespace mv
