// The user's interface language on the desktop, from the POSIX locale variables.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace mv {

// The language code of the first set value of LC_ALL, LC_MESSAGES and LANG, in that order
// (the order the C library itself asks them for messages): "pt_BR.UTF-8" gives "pt",
// "de_DE@euro" gives "de". "C" and "POSIX" (with or without a codeset), no value at all, or
// one that names no language give "en". Null pointers count as unset.
std::string LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang);

// The codes of the game's interface languages, in the order of its slots (assets/Languages/N,
// core/Main.cpp's GameIntroOk).
inline constexpr std::string_view kInterfaceLanguages[] = {"en", "ru", "es", "fr",
                                                           "de", "uk", "pt"};

// As LanguageFromLocale, after LANGUAGE, the GNU list of languages in order of preference
// ("uk:ru:en", entries written as locales are: "pt_BR"): its first entry whose language is
// one of `offered` wins. As gettext does, the list counts only when the locale itself is not
// the portable one ("C" or "POSIX") and is set at all, and entries that name no language are passed
// over. Without such an entry the locale's language is the answer, offered or not.
std::string PreferredLanguage(const char* language, const char* lcAll, const char* lcMessages,
                              const char* lang, std::span<const std::string_view> offered);

// The same from this process's environment, for the game's interface languages.
std::string DeviceLanguage();

// The upper-case territory of the locale that gave the language: "pt_BR.UTF-8" gives "BR",
// "es_419" gives "419"; empty where the locale names none or none that reads as one (two
// letters or three digits).
std::string RegionFromLocale(const char* lcAll, const char* lcMessages, const char* lang);

// The territory of the entry PreferredLanguage takes: LANGUAGE "pt_BR:en" gives "BR"
// whatever the locale, and a bare "pt" entry gives none.
std::string PreferredRegion(const char* language, const char* lcAll, const char* lcMessages,
                            const char* lang, std::span<const std::string_view> offered);

// The same from this process's environment.
std::string DeviceRegion();

}  // namespace mv
