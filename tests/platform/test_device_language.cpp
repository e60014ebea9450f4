// The desktop's interface language: GNU's LANGUAGE list, then the POSIX locale variables in
// the C library's order.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <initializer_list>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// LANGUAGE, GNU's list of preferences, comes before the locale: its first entry in a language
// the game speaks, unless the locale is the portable one, as gettext reads it.
TEST(DeviceLanguage, LanguageListGivesItsFirstEntryTheGameSpeaks) {
    const struct {
        const char *language, *lcAll, *lang;
        const char* code;
    } cases[] = {
        {"uk:ru:en", nullptr, "en_US.UTF-8", "uk"},
        // Entries are written as locales; one the game does not speak is passed over.
        {"pt_BR:de", nullptr, "en_US.UTF-8", "pt"},
        {"nl:sv_SE:fr_FR.UTF-8:de", nullptr, "en_US.UTF-8", "fr"},
        {"de_AT@euro", nullptr, "en_GB.UTF-8", "de"},
        {"en:ru", nullptr, "ru_RU.UTF-8", "en"},
        // Over LC_ALL too.
        {"es", "fr_FR.UTF-8", "de_DE.UTF-8", "es"},
        // Empty entries, and entries that name no language, are no entries.
        {"::C:x:12:de", nullptr, "en_US.UTF-8", "de"},
        // No entry the game speaks: the locale's language, spoken or not.
        {"nl:sv", nullptr, "ru_RU.UTF-8", "ru"},
        {"nl:sv", nullptr, "it_IT.UTF-8", "it"},
        {"", nullptr, "de_DE.UTF-8", "de"},
        {nullptr, nullptr, "de_DE.UTF-8", "de"},
        // The portable locale, or none at all, turns the list off.
        {"de", "C", "fr_FR.UTF-8", "en"},
        {"de", nullptr, "POSIX", "en"},
        {"de", nullptr, "C.UTF-8", "en"},
        {"de", nullptr, nullptr, "en"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language ? c.language : "(unset)") + " / " +
                     (c.lcAll ? c.lcAll : "(unset)") + " / " + (c.lang ? c.lang : "(unset)"));
        EXPECT_EQ(PreferredLanguage(c.language, c.lcAll, nullptr, c.lang, kInterfaceLanguages),
                  c.code);
    }
}

// The territory comes from the same locale or LANGUAGE entry as the language: Brazilian
// Portuguese is told from Portugal's by it alone.
TEST(DeviceLanguage, RegionComesFromTheEntryThatGaveTheLanguage) {
    const struct {
        const char *language, *lcAll, *lang;
        const char* region;
    } cases[] = {
        {nullptr, nullptr, "pt_BR.UTF-8", "BR"},
        {nullptr, nullptr, "pt_PT", "PT"},
        {nullptr, "pt_br@x", "en_US.UTF-8", "BR"},  // LC_ALL first, upper-cased
        {nullptr, nullptr, "es_419.UTF-8", "419"},
        // None, or none that reads as a territory.
        {nullptr, nullptr, "pt", ""},
        {nullptr, nullptr, "pt.UTF-8", ""},
        {nullptr, nullptr, "pt_BRA", ""},
        {nullptr, nullptr, "pt_B1", ""},
        {nullptr, nullptr, "C.UTF-8", ""},
        {nullptr, nullptr, "12_BR", ""},
        {nullptr, nullptr, nullptr, ""},
        // LANGUAGE's entry decides, with its own territory or none, over the locale's.
        {"pt_BR:en", nullptr, "pt_PT.UTF-8", "BR"},
        {"pt:en", nullptr, "pt_BR.UTF-8", ""},
        {"nl_NL:pt_BR", nullptr, "en_US.UTF-8", "BR"},
        // No entry the game speaks, or the list turned off: the locale's.
        {"nl_BE", nullptr, "pt_BR.UTF-8", "BR"},
        {"pt_BR", nullptr, "C", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language ? c.language : "(unset)") + " / " +
                     (c.lcAll ? c.lcAll : "(unset)") + " / " + (c.lang ? c.lang : "(unset)"));
        EXPECT_EQ(PreferredRegion(c.language, c.lcAll, nullptr, c.lang, kInterfaceLanguages),
                  c.region);
    }
    EXPECT_EQ(RegionFromLocale(nullptr, "pt_BR", "pt_PT"), "BR");
}

// The environment as the program reads it: the variables set here, the others unset, and each
// put back as it was afterwards.
class LocaleEnvironment {
public:
    LocaleEnvironment(std::initializer_list<std::pair<const char*, const char*>> values) {
        for (const char* name : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            const char* before = std::getenv(name);
            saved_.emplace_back(name, before ? std::optional<std::string>(before) : std::nullopt);
            ::unsetenv(name);
        }
        for (const auto& [name, value] : values)
            ::setenv(name, value, 1);
    }
    ~LocaleEnvironment() {
        for (const auto& [name, value] : saved_) {
            if (value)
                ::setenv(name, value->c_str(), 1);
            else
                ::unsetenv(name);
        }
    }

private:
    std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

TEST(DeviceLanguage, ReadsLanguageBeforeTheLocaleFromTheEnvironment) {
    {
        LocaleEnvironment env({{"LANGUAGE", "nl:uk:ru"}, {"LANG", "de_DE.UTF-8"}});
        EXPECT_EQ(DeviceLanguage(), "uk");
    }
    {
        LocaleEnvironment env({{"LANGUAGE", "nl"}, {"LC_MESSAGES", "fr_FR.UTF-8"}});
        EXPECT_EQ(DeviceLanguage(), "fr");
    }
    {
        LocaleEnvironment env({{"LANGUAGE", "ru"}, {"LANG", "C.UTF-8"}});
        EXPECT_EQ(DeviceLanguage(), "en");
    }
    {
        LocaleEnvironment env({{"LANGUAGE", "pt_BR:pt"}, {"LANG", "pt_PT.UTF-8"}});
        EXPECT_EQ(DeviceLanguage(), "pt");
        EXPECT_EQ(DeviceRegion(), "BR");
    }
}

}  // namespace

}  // namespace mv::test
