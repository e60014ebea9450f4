// The desktop's interface language: the POSIX locale variables in the C library's order.
#include <gtest/gtest.h>

#include "platform/system/DeviceLanguage.h"

namespace mv::test {

namespace {

TEST(DeviceLanguage, FirstSetLocaleVariableNamesTheLanguage) {
    const struct {
        const char *lcAll, *lcMessages, *lang;
        const char* code;
    } cases[] = {
        // LC_ALL over LC_MESSAGES over LANG; an empty value counts as unset.
        {"fr_FR.UTF-8", "de_DE.UTF-8", "es_ES.UTF-8", "fr"},
        {nullptr, "de_DE.UTF-8", "es_ES.UTF-8", "de"},
        {"", "", "es_ES.UTF-8", "es"},
        // The portable locale is English, and it wins over LANG when LC_ALL names it.
        {"C", nullptr, "de_DE.UTF-8", "en"},
        {nullptr, "POSIX", "ru_RU", "en"},
        {nullptr, nullptr, "C.UTF-8", "en"},
        // Territory, codeset and modifier are not part of the language.
        {nullptr, nullptr, "pt_BR.UTF-8", "pt"},
        {nullptr, nullptr, "de_DE@euro", "de"},
        {nullptr, nullptr, "uk_UA", "uk"},
        {nullptr, nullptr, "RU", "ru"},
        // Nothing, or nothing that names a language.
        {nullptr, nullptr, nullptr, "en"},
        {"", "", "", "en"},
        {nullptr, nullptr, "x", "en"},
        {nullptr, nullptr, "12_34", "en"},
        {nullptr, nullptr, "en-GB", "en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lcAll ? c.lcAll : "(unset)") + " / " +
                     (c.lcMessages ? c.lcMessages : "(unset)") + " / " +
                     (c.lang ? c.lang : "(unset)"));
        EXPECT_EQ(LanguageFromLocale(c.lcAll, c.lcMessages, c.lang), c.code);
    }
}

}  // namespace

}  // namespace mv::test
