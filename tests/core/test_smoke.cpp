/*
 * Steps a new game from its created state into the menus, where the intro gives way to the
 * languages screen.
 */
#include <gtest/gtest.h>

#include "tests/support/GameFixture.h"

namespace mv::test {

TEST(Scene, StartsInTheIntroAndHandsOverToTheLanguagesScreenOnAFirstStart) {
    Game g;
    EXPECT_EQ(g.main().state, kStateCreated);
    g.Frames(1);
    EXPECT_EQ(g.main().state, kStateMenus);
    EXPECT_EQ(g.main().sMenu->GetLast(), kScreenIntro);
    g.PastIntro();
    EXPECT_EQ(g.main().sMenu->GetLast(), kScreenLanguages);
}

}  // namespace mv::test
