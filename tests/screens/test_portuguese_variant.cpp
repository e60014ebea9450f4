// Portuguese as Portugal or Brazil says it: the chooser of the languages screen, the words
// and voice it switches, the progress it leaves alone, and its default from the device.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "screens/Phrases.h"
#include "tests/support/ScreensFixture.h"

namespace mv::test {

namespace {

using screens::ItemPath;

// Brazil's words ("b<k>") and clips, in Languages/6/br.
void AddBrazil(FakeResources& r) {
    std::string phrases;
    for (int k = 0; k < 100; ++k) {
        phrases += "b" + std::to_string(k) + "\n";
        r.clips["Languages/6/br/" + std::to_string(k)] = 0.6f;
    }
    r.texts["Languages/6/br/phrases"] = phrases;
}

// Languages 0, 2, 3, 4 and 6 can be learned, 1 and 5 serve the interface; Portuguese has
// Brazil's words too unless `brazil` is false.
ScreenSetup Languages(std::vector<std::pair<std::string, int>> saved, bool brazil = true) {
    ScreenSetup s{.learnable = {0, 2, 3, 4, 6}, .interfaceOnly = {1, 5}, .saved = std::move(saved)};
    if (brazil)
        s.moreFiles = AddBrazil;
    return s;
}

const std::string kDestRight = ItemPath(kScreenLanguages, 4) + "/Button_right";
const std::string kDestLeft = ItemPath(kScreenLanguages, 4) + "/Button_left";

TEST(PortugueseVariant, TheChooserComesAndGoesWithPortugueseAsTheLearnedLanguage) {
    ScreenGame g(Languages({{"src", 0}, {"dest", 4}}));
    g.PastIntro();
    Main& m = g.main();
    m.MenuLanguages();
    ASSERT_EQ(g.list().size(), 5u) << "German learned: no variant to choose";

    g.Tap(kDestRight);  // 2, 3, 4, 6: Portuguese
    ASSERT_EQ(m.gameLangDest, 6);
    ASSERT_EQ(g.top(), kScreenLanguages);
    ASSERT_EQ(g.list().size(), 7u) << "the screen is rebuilt with the chooser";
    EXPECT_EQ(g.list()[5].text, T(0, screens::kPhrasePortugueseVariant));
    EXPECT_EQ(g.list()[6].items,
              (std::vector<std::int32_t>{screens::kPhrasePortugal, screens::kPhraseBrazil}));
    EXPECT_EQ(g.TextAt("Items/Viewport/Content/Item_6/Text"), T(0, screens::kPhrasePortugal));

    g.Tap(kDestLeft);
    EXPECT_EQ(m.gameLangDest, 4);
    EXPECT_EQ(g.list().size(), 5u) << "and rebuilt without it";

    // In another interface language the chooser speaks it.
    g.Tap(kDestRight);
    g.Tap(ItemPath(kScreenLanguages, 1) + "/Button_right");  // 1, interface only
    ASSERT_EQ(m.gameLangSrc, 1);
    ASSERT_EQ(m.gameLangDest, 6);
    ASSERT_EQ(g.list().size(), 7u);
    EXPECT_EQ(g.list()[5].text, T(1, screens::kPhrasePortugueseVariant));
    EXPECT_EQ(g.TextAt("Items/Viewport/Content/Item_6/Text"), T(1, screens::kPhrasePortugal));
}

TEST(PortugueseVariant, BrazilSwitchesTheWordsAndTheVoiceAndKeepsThePortugueseProgress) {
    const std::vector<std::pair<std::string, int>> saved = {
        {"src", 0}, {"dest", 6}, {"level_6", 3}, {"part_6", 1}, {"progress_added_6", 40}};
    ScreenGame g(Languages(saved));
    g.PastIntro();
    Main& m = g.main();
    m.MenuLanguages();
    ASSERT_EQ(m.phrases.at(5), "n5") << "Portugal's words";

    g.Tap(ItemPath(kScreenLanguages, 6) + "/Button_right");
    EXPECT_EQ(m.gamePtVariant, 1);
    EXPECT_EQ(g.Saved("pt_variant"), 1);
    EXPECT_EQ(m.gameLangDest, 6);
    EXPECT_EQ(g.Saved("dest"), 6);
    ASSERT_EQ(m.phrases.size(), 100u);
    EXPECT_EQ(m.phrases[5], "b5");
    ASSERT_EQ(m.phrasesAudio.size(), 100u);
    ASSERT_TRUE(m.phrasesAudio[5]);
    EXPECT_FLOAT_EQ(m.phrasesAudio[5]->length(), 0.6f) << "Brazil's clip";
    EXPECT_EQ(m.gameLevel, 3);
    EXPECT_EQ(m.gamePart, 1);
    EXPECT_EQ(m.progressAdded, 40);
    EXPECT_EQ(g.Saved("level_6"), 3);

    // A later start reads the choice back; Portugal again brings Portugal's words.
    std::vector<std::pair<std::string, int>> kept(saved);
    kept.emplace_back("pt_variant", g.Saved("pt_variant"));
    ScreenGame again(Languages(kept));
    again.PastIntro();
    EXPECT_EQ(again.main().gamePtVariant, 1);
    EXPECT_EQ(again.main().phrases.at(5), "b5");
    again.main().MenuLanguages();
    EXPECT_EQ(again.list()[6].id, 1);
    again.Tap(ItemPath(kScreenLanguages, 6) + "/Button_left");
    EXPECT_EQ(again.Saved("pt_variant"), 0);
    EXPECT_EQ(again.main().phrases.at(5), "n5");
}

// Without Brazil's folder (an older data folder) there is nothing to choose, and a saved
// Brazilian choice falls back on Portugal's words rather than on none.
TEST(PortugueseVariant, WithoutBrazilsWordsPortugalsAreUsedAndNoChooserShows) {
    ScreenGame g(Languages({{"src", 0}, {"dest", 6}, {"pt_variant", 1}}, false));
    g.PastIntro();
    Main& m = g.main();
    EXPECT_EQ(m.phrases.at(5), "n5");
    m.MenuLanguages();
    EXPECT_EQ(g.list().size(), 5u);
}

struct DefaultCase {
    const char* name;
    const char* language;
    const char* region;
    std::optional<int> stored;
    int variant;
};

class PortugueseVariantDefault : public ::testing::TestWithParam<DefaultCase> {};

TEST_P(PortugueseVariantDefault, ComesFromTheDeviceUntilChosen) {
    const DefaultCase c = GetParam();
    std::vector<std::pair<std::string, int>> saved = {{"src", 0}, {"dest", 6}};
    if (c.stored)
        saved.emplace_back("pt_variant", *c.stored);
    ScreenSetup setup = Languages(saved);
    setup.deviceLanguage = c.language;
    setup.deviceRegion = c.region;
    ScreenGame g(setup);
    g.PastIntro();
    EXPECT_EQ(g.main().gamePtVariant, c.variant);
    EXPECT_EQ(g.main().phrases.at(5), c.variant == 1 ? "b5" : "n5");
    // Reading is not choosing: an old store stays without the key.
    EXPECT_EQ(g.Saved("pt_variant"), c.stored.value_or(-1));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, PortugueseVariantDefault,
    ::testing::Values(DefaultCase{"BrazilianDevice", "pt", "BR", std::nullopt, 1},
                      DefaultCase{"PortugueseDevice", "pt", "PT", std::nullopt, 0},
                      DefaultCase{"PortugueseWithoutRegion", "pt", "", std::nullopt, 0},
                      DefaultCase{"OtherLanguageInBrazil", "en", "BR", std::nullopt, 0},
                      DefaultCase{"ChosenOverTheDevice", "pt", "BR", 0, 0},
                      DefaultCase{"ChosenOnAnotherDevice", "de", "DE", 1, 1},
                      DefaultCase{"DamagedReadsAsTheDevice", "pt", "BR", 7, 1}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace

}  // namespace mv::test
