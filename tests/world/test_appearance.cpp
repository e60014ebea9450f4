// The runner's clothes: the colours a player starts with, the saved colours read back, the
// bonus colouring prepared ahead and applied at the gate, and the cell painter component.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/scene/Mesh.h"
#include "tests/support/GameFixture.h"
#include "world/PlayerColor.h"

namespace mv::test {

namespace {

// A headless game whose store holds `saved` before the scene starts.
struct Dressed {
    explicit Dressed(const std::map<std::string, int>& saved = {}) {
        for (const auto& [key, value] : saved)
            store.Set(key, value);
        resources.AddLanguage(0);
        SessionDesc d;
        d.store = &store;
        d.resources = &resources;
        session = std::make_unique<Session>(d);
    }
    Main& main() { return session->main(); }
    Player& player() { return *main().sPlayer; }
    Mesh& model() { return *player().render->mesh; }

    MemoryStore store;
    FakeResources resources;
    std::unique_ptr<Session> session;
};

int CellOf(Vec2 uv) {
    const int row = uv.y > 0.75f ? 6 : (uv.y > 0.25f ? 3 : 0);
    const int column = uv.x > 0.75f ? 2 : (uv.x > 0.25f ? 1 : 0);
    return row + column;
}

// The colour each grid cell of `m` shows; fails when one cell shows two colours.
std::map<int, Color> CellColours(const Mesh& m) {
    std::map<int, Color> cells;
    EXPECT_EQ(m.uv2.size(), m.uv.size());
    for (std::size_t i = 0; i < m.uv.size() && i < m.uv2.size(); ++i) {
        const Color c(m.uv2[i].x, m.uv2[i].y, m.uv3[i].x, m.uv3[i].y);
        const int cell = CellOf(m.uv[i]);
        auto [it, fresh] = cells.emplace(cell, c);
        if (!fresh) {
            EXPECT_EQ(it->second, c) << "cell " << cell << " shows two colours";
        }
    }
    return cells;
}

// Shirt in cell 3, shorts in cell 2, shoes in cell 0, skin everywhere else.
void ExpectWears(const Mesh& m, const char* shirt, const char* shorts, const char* shoes) {
    const std::map<int, Color> cells = CellColours(m);
    ASSERT_TRUE(cells.count(0) && cells.count(2) && cells.count(3)) << "the model lacks a piece";
    for (const auto& [cell, colour] : cells) {
        const char* want = cell == 3 ? shirt : cell == 2 ? shorts : cell == 0 ? shoes : "777777";
        EXPECT_EQ(colour, Main::HexToColor(want)) << "cell " << cell << " should be " << want;
    }
}

}  // namespace

TEST(Appearance, ANewPlayerWearsTheFirstColourOfEachList) {
    Dressed d;
    Player& p = d.player();
    EXPECT_EQ(p.colors[0], 0);
    EXPECT_EQ(p.colors[1], 0);
    EXPECT_EQ(p.colors[2], 0);
    EXPECT_EQ(p.meshId, 0);
    ExpectWears(d.model(), "0A8316", "111111", "111111");

    ASSERT_EQ(p.colorSet.size(), 3u);
    for (const auto& list : p.colorSet)
        EXPECT_EQ(list.size(), 14u);
    EXPECT_EQ(p.colorSet[0][11], "FFFFFF");
    EXPECT_EQ(p.colorSet[1], p.colorSet[2]);
    EXPECT_EQ(p.colorSet[1][10], "6B311D");
    p.colorSet[2][0] = "123456";  // two lists, not one shared
    EXPECT_EQ(p.colorSet[1][0], "111111");
    EXPECT_EQ(p.bgColors, (std::vector<std::vector<std::string>>{
                              {"B2B2B2"}, {"474747", "E26A00", "FFFFFF", "FFFF00"}}));
    EXPECT_EQ(p.skinColor, Main::HexToColor("777777"));
}

TEST(Appearance, SavedColoursAreWornAndDamagedOnesFallBackToTheFirst) {
    struct Case {
        const char* name;
        std::map<std::string, int> saved;
        int colors[3];
        const char *shirt, *shorts, *shoes;
    };
    const Case cases[] = {
        {"Saved",
         {{"0_player_shirt", 5}, {"0_player_shorts", 13}, {"0_player_shoes", 12}},
         {5, 13, 12},
         "E21414",
         "FFFF00",
         "FFFFFF"},
        {"OutOfTheLists",
         {{"0_player_shirt", 40}, {"0_player_shorts", -1}, {"0_player_shoes", 14}},
         {0, 0, 0},
         "0A8316",
         "111111",
         "111111"},
        {"AnotherProfilesOnly", {{"1_player_shirt", 5}}, {0, 0, 0}, "0A8316", "111111", "111111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Dressed d(c.saved);
        Player& p = d.player();
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(p.colors[k], c.colors[k]) << "piece " << k;
        ExpectWears(d.model(), c.shirt, c.shorts, c.shoes);
    }
}

TEST(Appearance, ADamagedSavedColourIsNeverOfferedAsTheWornOne) {
    // The worn colour is left out of the bonus choice; a damaged index must not stand in for
    // it, or the colour the player really wears could come back as a bonus.
    Dressed d({{"0_player_shirt", 40}});
    Main& m = d.main();
    m.levelData.master = -19;  // shirts 0 to 4 only
    for (int i = 0; i < 500; ++i)
        ASSERT_NE(m.BonusGenerate(), 100);
}

TEST(Appearance, APreparedBonusIsCopiedOnAtTheGateAndSaved) {
    Dressed d;
    Player& p = d.player();
    p.AddMesh(205);
    EXPECT_EQ(p.meshId, 205);
    ASSERT_TRUE(p.meshObj);
    EXPECT_NE(p.meshObj.get(), &d.model());
    ExpectWears(*p.meshObj, "0A8316", "E21414", "111111");
    ExpectWears(d.model(), "0A8316", "111111", "111111");  // not before the gate
    EXPECT_EQ(p.colors[1], 0);

    p.Repaint(205);
    EXPECT_EQ(p.meshId, 0);
    EXPECT_EQ(p.colors[1], 5);
    EXPECT_EQ(d.store.Get("0_player_shorts"), 5);
    EXPECT_EQ(d.model().uv2, p.meshObj->uv2);
    EXPECT_EQ(d.model().uv3, p.meshObj->uv3);
    ExpectWears(d.model(), "0A8316", "E21414", "111111");
}

TEST(Appearance, ABonusWithoutAPreparedLookIsPaintedDirectly) {
    struct Case {
        int id;
        const char* key;
        int saved;
        const char *shirt, *shorts, *shoes;
    };
    const Case cases[] = {
        {205, "0_player_shorts", 5, "0A8316", "E21414", "111111"},
        {312, "0_player_shoes", 12, "0A8316", "111111", "FFFFFF"},
        {113, "0_player_shirt", 13, "FFFF00", "111111", "111111"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "bonus " << c.id);
        Dressed d;
        Player& p = d.player();
        p.Repaint(c.id);
        EXPECT_EQ(p.meshId, 0);
        EXPECT_EQ(p.colors[c.id / 100 - 1], c.saved);
        EXPECT_EQ(d.store.Get(c.key), c.saved);
        ExpectWears(d.model(), c.shirt, c.shorts, c.shoes);
    }
}

TEST(Appearance, AnotherBonusFirstMakesThePreparedLookStale) {
    Dressed d;
    Player& p = d.player();
    p.AddMesh(205);
    p.Repaint(312);  // a different bonus: painted directly
    ExpectWears(d.model(), "0A8316", "111111", "FFFFFF");
    EXPECT_EQ(p.colors[2], 12);
    // The look prepared for 205 still has the old shoes; it must not bring them back.
    p.Repaint(205);
    ExpectWears(d.model(), "0A8316", "E21414", "FFFFFF");
    EXPECT_EQ(p.colors[1], 5);
}

TEST(Appearance, ColoursAreSavedForTheCurrentProfile) {
    Dressed d;
    d.main().gameUser = 2;
    d.player().Repaint(101);
    EXPECT_EQ(d.store.Get("2_player_shirt"), 1);
    EXPECT_FALSE(d.store.Get("0_player_shirt").has_value());
}

TEST(CellPainter, RecoloursTheModelOnlyWhenAnIndexChanges) {
    Dressed d;
    Player& p = d.player();
    p.Repaint(312);
    Node& n = d.session->engine().root().AddChild("Painter");
    PlayerColor& painter = n.Add<PlayerColor>();
    const std::uint32_t version = d.model().version;
    for (int i = 0; i < 5; ++i)
        d.session->Frame();
    EXPECT_EQ(d.model().version, version) << "nothing changed, nothing painted";
    ExpectWears(d.model(), "0A8316", "111111", "FFFFFF");

    struct Step {
        int cell, index;
        const char *shirt, *shorts, *shoes;
    };
    const Step steps[] = {
        {3, 5, "E21414", "111111", "111111"},  // the painter's own indices for every piece
        {0, 12, "E21414", "111111", "FFFFFF"},
        {2, 13, "E21414", "FFFF00", "FFFFFF"},
        {3, 20, "777777", "FFFF00", "FFFFFF"},  // past the 14 shirts: skin grey
        {3, -1, "777777", "FFFF00", "FFFFFF"},
        {1, 4, "777777", "FFFF00", "FFFFFF"},  // a skin cell stays skin
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "cell " << s.cell << " index " << s.index);
        painter.color[s.cell] = s.index;
        d.session->Frame();
        EXPECT_EQ(painter.lcolor[s.cell], s.index);
        ExpectWears(d.model(), s.shirt, s.shorts, s.shoes);
    }
    const std::uint32_t settled = d.model().version;
    d.session->Frame();
    EXPECT_EQ(d.model().version, settled);
    EXPECT_EQ(p.colors[2], 12) << "the painter does not change what is worn";
}

}  // namespace mv::test
