// Legibility of the style table: every text style against every background a menu text
// sits on, and the finish screen's stars told apart by their brightness alone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "menu/MenuStyleIds.h"
#include "menu/MenuTypes.h"
#include "tests/support/Contrast.h"
#include "tests/support/GameFixture.h"

namespace mv::test {

namespace {

struct Background {
    const char* name;
    Color color;
};

std::vector<Background> MenuBackgrounds(const std::vector<menuStyle>& styles, Color floor) {
    const Color lit = LitFloor(floor);
    return {
        {"the sand as the menus show it", lit},
        {"the sand in full light", Color(Vec3(floor), 1.0f)},
        {"the pause and message panel", Over(styles[kStyleDialogItems].bgColor, lit)},
        {"a review row's card", Over(styles[kStyleReviewRow].bgColor, lit)},
    };
}

}  // namespace

TEST(MenuContrast, EveryTextStyleReadsOnEveryMenuBackground) {
    Game g;
    const std::vector<menuStyle> styles = DefaultMenuStyles();
    const std::vector<Background> backgrounds = MenuBackgrounds(styles, g.map().floorColor);
    int texts = 0;
    for (std::size_t id = 0; id < styles.size(); ++id) {
        const menuStyle& s = styles[id];
        if (s.fontSize <= 0.0f || s.fontColor.a <= 0.0f)
            continue;
        ++texts;
        EXPECT_EQ(s.fontColor.a, 1.0f) << "style " << id << ": a see-through text";
        for (const Background& b : backgrounds) {
            EXPECT_GE(Contrast(s.fontColor, b.color), 4.5f)
                << "style " << id << " on " << b.name << ": " << Contrast(s.fontColor, b.color)
                << ":1";
        }
    }
    EXPECT_GE(texts, 10) << "the table's text styles were not found";
}

TEST(MenuContrast, EarnedAndMissingStarsDifferInBrightness) {
    const std::vector<menuStyle> styles = DefaultMenuStyles();
    const struct {
        const char* name;
        int earned, missing;
    } pairs[] = {
        {"finish screen", kStyleStarEarned, kStyleStarMissing},
        {"play screen", kStyleSmallStarEarned, kStyleSmallStarMissing},
    };
    for (const auto& p : pairs) {
        const Color earned = styles[static_cast<std::size_t>(p.earned)].itemColor;
        const Color missing = styles[static_cast<std::size_t>(p.missing)].itemColor;
        EXPECT_GE(Contrast(earned, missing), 3.0f) << p.name;
        EXPECT_EQ(earned, styles[kStyleStarEarned].itemColor) << "one look for every star";
        EXPECT_EQ(missing, styles[kStyleStarMissing].itemColor);
    }
}

// The chart of the last days: each part of a bar, and today's mark, stands out from the sand
// as a graphic must (3:1), and the wrong part's pale inside is told from the right part by
// its brightness alone.
TEST(MenuContrast, TheDaysChartsPartsStandOutFromTheSand) {
    Game g;
    const std::vector<menuStyle> styles = DefaultMenuStyles();
    const std::vector<Background> backgrounds = MenuBackgrounds(styles, g.map().floorColor);
    const struct {
        const char* name;
        Color color;
    } parts[] = {
        {"a bar's right answers", styles[kStyleDayRight].itemColor},
        {"the frame of its wrong answers", styles[kStyleDayWrong].itemColor},
        {"today's mark", styles[kStyleDayToday].itemColor},
    };
    // The chart stands on the sand, never on a panel or a card.
    const Background sands[] = {backgrounds[0], backgrounds[1]};
    for (const auto& p : parts) {
        for (const Background& b : sands)
            EXPECT_GE(Contrast(p.color, b.color), 3.0f) << p.name << " on " << b.name;
    }
    const Color sand = backgrounds[0].color;
    EXPECT_GE(Contrast(Over(styles[kStyleDayWrong].bgColor, sand),
                       Over(styles[kStyleDayRight].itemColor, sand)),
              3.0f);
}

}  // namespace mv::test
