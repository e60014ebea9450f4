// The user's interface language on the desktop, from the POSIX locale variables.
#pragma once

#include <string>

namespace mv {

// The language code of the first set value of LC_ALL, LC_MESSAGES and LANG, in that order
// (the order the C library itself asks them for messages): "pt_BR.UTF-8" gives "pt",
// "de_DE@euro" gives "de". "C" and "POSIX" (with or without a codeset), no value at all, or
// one that names no language give "en". Null pointers count as unset.
std::string LanguageFromLocale(const char* lcAll, const char* lcMessages, const char* lang);

// The same from this process's environment.
std::string DeviceLanguage();

}  // namespace mv
