#include "platform/system/DeviceLanguage.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>

namespace mv {

namespace {

bool Set(const char* v) {
    return v && *v;
}

bool Letter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The first set value of the locale variables, in the C library's order for messages; null
// when none is.
const char* Locale(const char* lcAll, const char* lcMessages, const char* lang) {
    return Set(lcAll) ? lcAll : Set(lcMessages) ? lcMessages : Set(lang) ? lang : nullptr;
}

// "C" and "POSIX", with or without a codeset: the locale of no language.
bool Portable(std::string_view locale) {
    const std::string_view name = locale.substr(0, locale.find_first_of("_.@"));
    return name == "C" || name == "POSIX";
}

// The lower-case language code of language[_territory][.codeset][@modifier]; empty for the
// portable locale and for anything that names no language.
std::string CodeOf(std::string_view locale) {
    if (Portable(locale))
        return {};
    const std::string_view name = locale.substr(0, locale.find_first_of("_.@"));
    std::string code;
    for (char c : name) {
        if (!Letter(c))
            return {};
        code.push_back(static_cast<char>(c | 0x20));
    }
    // ISO 639 codes have two or three letters.
    if (code.size() < 2 || code.size() > 3)
        return {};
    return code;
}

// The upper-case territory of language_territory[.codeset][@modifier]; empty when there is
// none, or it is not two letters (ISO 3166) or three digits (UN M.49).
std::string RegionOf(std::string_view locale) {
    if (CodeOf(locale).empty())
        return {};
    const std::size_t bar = locale.find('_');
    if (bar == std::string_view::npos)
        return {};
    const std::string_view name = locale.substr(bar + 1, locale.find_first_of(".@", bar) - bar - 1);
    const bool letters = name.size() == 2 && std::all_of(name.begin(), name.end(), Letter);
    const bool digits = name.size() == 3 && std::all_of(name.begin(), name.end(), [](char c) {
                            return c >= '0' && c <= '9';
                        });
    if (!letters && !digits)
        return {};
    std::string region;
    for (char c : name)
        region.push_back(Letter(c) ? static_cast<char>(c & ~0x20) : c);
    return region;
}

// The entry of LANGUAGE that PreferredLanguage takes, or null when the locale decides.
std::optional<std::string_view> PreferredEntry(const char* language, const char* locale,
                                               std::span<const std::string_view> offered) {
    if (!Set(language) || !locale || Portable(locale))
        return std::nullopt;
    std::string_view list(language);
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::string_view entry = list.substr(0, colon);
        const std::string code = CodeOf(entry);
        if (!code.empty() && std::find(offered.begin(), offered.end(), code) != offered.end())
            return entry;
        list = colon == std::string_view::npos ? std::string_view() : list.substr(colon + 1);
    }
    return std::nullopt;
}

}  // namespace

std::string LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    const char* chosen = Locale(lcAll, lcMessages, lang);
    std::string code = chosen ? CodeOf(chosen) : std::string();
    return code.empty() ? "en" : code;
}

std::string PreferredLanguage(const char* language, const char* lcAll, const char* lcMessages,
                              const char* lang, std::span<const std::string_view> offered) {
    if (const auto entry = PreferredEntry(language, Locale(lcAll, lcMessages, lang), offered))
        return CodeOf(*entry);
    return LanguageFromLocale(lcAll, lcMessages, lang);
}

std::string RegionFromLocale(const char* lcAll, const char* lcMessages, const char* lang) {
    const char* chosen = Locale(lcAll, lcMessages, lang);
    return chosen ? RegionOf(chosen) : std::string();
}

std::string PreferredRegion(const char* language, const char* lcAll, const char* lcMessages,
                            const char* lang, std::span<const std::string_view> offered) {
    if (const auto entry = PreferredEntry(language, Locale(lcAll, lcMessages, lang), offered))
        return RegionOf(*entry);
    return RegionFromLocale(lcAll, lcMessages, lang);
}

std::string DeviceLanguage() {
    return PreferredLanguage(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                             std::getenv("LC_MESSAGES"), std::getenv("LANG"), kInterfaceLanguages);
}

std::string DeviceRegion() {
    return PreferredRegion(std::getenv("LANGUAGE"), std::getenv("LC_ALL"),
                           std::getenv("LC_MESSAGES"), std::getenv("LANG"), kInterfaceLanguages);
}

}  // namespace mv
