#include "platform/system/DeviceLanguage.h"

#include <cstdlib>
#include <string_view>

namespace mv {

namespace {

bool Set(const char* v) {
    return v && *v;
}

bool Letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

}  // namespace

std::string LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    const char* chosen = Set(lcAll) ? lcAll : Set(lcMessages) ? lcMessages : lang;
    if (!Set(chosen))
        return "en";
    std::string_view v(chosen);
    // language[_territory][.codeset][@modifier]
    const std::string_view name = v.substr(0, v.find_first_of("_.@"));
    if (name == "C" || name == "POSIX")
        return "en";
    std::string code;
    for (char c : name) {
        if (!Letter(c))
            return "en";
        code.push_back(static_cast<char>(c | 0x20));
    }
    // ISO 639 codes have two or three letters.
    if (code.size() < 2 || code.size() > 3)
        return "en";
    return code;
}

std::string DeviceLanguage() {
    return LanguageFromLocale(std::getenv("LC_ALL"), std::getenv("LC_MESSAGES"),
                              std::getenv("LANG"));
}

}  // namespace mv
