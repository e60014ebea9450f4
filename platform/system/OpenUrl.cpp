#include "platform/system/OpenUrl.h"

#include <cctype>

namespace mv {

namespace {

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i])
            return false;
    }
    return true;
}

}  // namespace

bool UrlAcceptable(std::string_view url) {
    for (char ch : url) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f)
            return false;
    }
    // Each scheme with what must follow it before anything counts as an address.
    static constexpr std::string_view kSchemes[] = {"http://", "https://", "mailto:", "market://"};
    for (std::string_view scheme : kSchemes) {
        if (!StartsWithNoCase(url, scheme))
            continue;
        const std::string_view rest = url.substr(scheme.size());
        if (rest.empty() || rest.front() == '/')
            return false;
        // A store link formed from an empty identifier would open a blank store search.
        if (scheme == "market://") {
            const std::size_t id = rest.find("id=");
            if (id != std::string_view::npos && (id + 3 == rest.size() || rest[id + 3] == '&')) {
                return false;
            }
        }
        return true;
    }
    return false;
}

bool OpenUrl(std::string_view url, const Spawner& spawn) {
    if (!UrlAcceptable(url) || !spawn)
        return false;
    return spawn({"xdg-open", std::string(url)});
}

}  // namespace mv
