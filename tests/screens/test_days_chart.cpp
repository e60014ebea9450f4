// The progress screen's days: the streak and the chart of the last 14 days show the store's
// days of the learned language (a bar as tall as the day's numbers heard, split by its share
// right; a day not played empty; today marked), and the chart lays out inside its box and
// the safe area, its labels apart, in every interface language at phone, tablet and desktop
// shapes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Runner.h"
#include "core/DayRecord.h"
#include "core/Main.h"
#include "menu/Menu.h"
#include "menu/MenuStyleIds.h"
#include "platform/base/Calendar.h"
#include "platform/scene/Engine.h"
#include "platform/ui/UiLayout.h"
#include "screens/Phrases.h"
#include "tests/support/OnScreen.h"
#include "tests/support/ScreensFixture.h"
#include "tests/support/ShippedAssets.h"

namespace mv::test {

namespace {

const int kToday = *ParseIsoDay("2026-12-26");

struct StoredDay {
    int daysAgo, heard, wrong;
};

std::vector<std::pair<std::string, int>> DaysSaved(int lang, int firstAgo,
                                                   const std::vector<StoredDay>& days) {
    std::vector<std::pair<std::string, int>> saved = {
        {"days_first_" + std::to_string(lang), DateValue(kToday - firstAgo)}};
    for (const StoredDay& d : days) {
        saved.push_back(
            {"day_" + std::to_string(lang) + "_" + std::to_string(DateValue(kToday - d.daysAgo)),
             d.heard * 100000 + d.wrong});
    }
    return saved;
}

// The chart's box on the top layer: the element with the day columns.
Node* ChartBox(Menu& menu) {
    Node* content = menu.layers.back()->Find("Items/Viewport/Content");
    if (!content)
        return nullptr;
    for (const auto& c : content->children()) {
        if (c->Child("Track_0"))
            return c.get();
    }
    return nullptr;
}

// The progress screen opened on `kToday`, and its chart's box.
Node* OpenChart(ScreenGame& g) {
    g.engine().system.today = [] { return kToday; };
    g.PastIntro();
    g.main().MenuProgress();
    g.Frames(1);
    return ChartBox(g.menu());
}

float Height(Node* n) {
    return n && n->ActiveInHierarchy() ? UiScreenRect(*n).Size().y : 0.0f;
}

bool Overlap(const ScreenRect& a, const ScreenRect& b) {
    return !Intersect(a, b).Empty();
}

}  // namespace

TEST(DaysChart, ShowsEachDayAsTheStoreHoldsIt) {
    const std::vector<StoredDay> days = {
        {0, 40, 10},   // today: a quarter wrong
        {2, 80, 0},    // all right
        {3, 1, 1},     // one number, wrong: still shows
        {5, 120, 60},  // the most: the scale is 200
        {13, 7, 3},    // the chart's first day
        {14, 190, 5},  // the day before it: not on the chart
    };
    ScreenSetup s;
    s.saved = DaysSaved(0, 20, days);
    s.saved.push_back({"days_first_3", DateValue(kToday - 1)});  // another language, yesterday
    s.saved.push_back({"day_3_" + std::to_string(DateValue(kToday - 1)), 300 * 100000});
    ScreenGame g(s);
    Node* box = OpenChart(g);
    ASSERT_NE(box, nullptr);

    // Today, yesterday (in language 3), two and three days ago: a streak of 4, over the title.
    const auto& list = g.list();
    const auto title = std::find_if(list.begin(), list.end(), [](const menuItem& it) {
        return it.text == T(0, screens::kPhraseLastDays);
    });
    ASSERT_NE(title, list.end());
    EXPECT_EQ((title - 1)->text, T(0, screens::kPhraseDaysInARow) + " 4");
    EXPECT_EQ(box->Child("Scale")->Get<TextLabel>()->text, "200");

    const float track = Height(box->Child("Track_0"));
    ASSERT_GT(track, 0.0f);
    for (int k = 0; k < kChartDays; ++k) {
        const int ago = kChartDays - 1 - k;
        SCOPED_TRACE(IsoDay(kToday - ago));
        const std::string n = std::to_string(k);
        const TextLabel& number = *box->Child("Day_" + n)->Get<TextLabel>();
        EXPECT_EQ(number.text, std::to_string(DateOfDay(kToday - ago).day));
        EXPECT_EQ(number.style, ago == 0 ? FontStyle::Bold : FontStyle::Normal);
        const float right = Height(box->Child("Right_" + n));
        const float wrong = Height(box->Child("Wrong_" + n));
        const auto day = std::find_if(days.begin(), days.end(),
                                      [&](const StoredDay& d) { return d.daysAgo == ago; });
        if (day == days.end()) {
            EXPECT_EQ(right + wrong, 0.0f) << "a day not played is empty";
            continue;
        }
        // As tall as the day against the scale, split by its share right; a small day's parts
        // stay thick enough to see.
        if (day->heard >= 40) {
            EXPECT_NEAR(right + wrong, track * static_cast<float>(day->heard) / 200.0f, 1.0f);
            EXPECT_NEAR(wrong, (right + wrong) * static_cast<float>(day->wrong) / day->heard, 1.0f);
        } else {
            EXPECT_LT(right + wrong, 0.1f * track);
        }
        EXPECT_EQ(wrong >= 2.0f, day->wrong > 0);
        EXPECT_EQ(right >= 2.0f, day->wrong < day->heard);
        EXPECT_EQ(wrong == 0.0f, day->wrong == 0);
        EXPECT_EQ(right == 0.0f, day->wrong == day->heard);
        // The right answers at the bottom, the wrong ones on top of them.
        if (right > 0.0f && wrong > 0.0f) {
            EXPECT_NEAR(UiScreenRect(*box->Child("Wrong_" + n)).min.y,
                        UiScreenRect(*box->Child("Right_" + n)).max.y, 0.5f);
        }
    }
    // Today's mark stands under today's number, the last column.
    const ScreenRect mark = UiScreenRect(*box->Child("Today"));
    const ScreenRect today = UiScreenRect(*box->Child("Day_13"));
    EXPECT_LE(mark.max.y, today.min.y + 0.5f);
    EXPECT_NEAR(mark.Center().x, today.Center().x, 1.0f);
}

TEST(DaysChart, ANewPlayerSeesEmptyDaysAndNoStreak) {
    ScreenGame g;
    Node* box = OpenChart(g);
    ASSERT_NE(box, nullptr);
    for (const menuItem& it : g.list())
        EXPECT_EQ(it.text.find(T(0, screens::kPhraseDaysInARow)), std::string::npos);
    EXPECT_FALSE(box->Child("Scale")->ActiveInHierarchy());
    for (int k = 0; k < kChartDays; ++k) {
        EXPECT_GT(Height(box->Child("Track_" + std::to_string(k))), 0.0f);
        EXPECT_EQ(Height(box->Child("Right_" + std::to_string(k))), 0.0f);
        EXPECT_EQ(Height(box->Child("Wrong_" + std::to_string(k))), 0.0f);
    }
}

namespace {

struct Shape {
    const char* name;
    int width, height;
    SafeArea inset;
};

class DaysChartOnScreen : public ::testing::TestWithParam<Shape> {};

}  // namespace

// With the shipped texts and fonts: scrolled to the end of the list, the chart and its legend
// show whole, within the safe area; every bar, line and label of the chart inside its box;
// the day numbers each in its own column, under the bars, apart from one another; each text
// within its box.
TEST_P(DaysChartOnScreen, LaysOutInsideItsBoxAndTheSafeAreaInEveryLanguage) {
    const Shape shape = GetParam();
    ShippedWithAddresses resources(true);
    MemoryStore store;
    // Every other day played, a quarter of them wrong, the most on the first day: the scale
    // takes a wide number.
    for (const auto& [key, value] :
         DaysSaved(3, 13, {{13, 4999, 2000}, {11, 20, 5}, {9, 1, 0}, {4, 60, 60}, {0, 35, 9}})) {
        store.Set("0_" + key, value);
    }
    SessionDesc d;
    d.width = shape.width;
    d.height = shape.height;
    d.seed = 7;
    d.store = &store;
    d.resources = &resources;
    d.today = [] { return kToday; };
    Session session(d);
    session.backend().Resize(shape.width, shape.height, shape.inset);
    Main& m = session.main();
    ASSERT_TRUE(session.RunUntil(
        [&] { return m.state == kStateMenus && m.sMenu->GetLast() != kScreenIntro; }, 61 * 10));
    const Engine& engine = session.engine();
    for (int src = 0; src < 7; ++src) {
        SCOPED_TRACE("interface " + std::to_string(src));
        m.gameLangSrc = src;
        m.gameLangDest = 3;
        m.LoadInterface();
        m.MenuProgress();
        session.Frame();
        Node& layer = *m.sMenu->layers.back();
        Node& items = *layer.Child("Items");
        items.Get<ScrollView>()->scroll = UiMaxScroll(items);
        Node* box = ChartBox(*m.sMenu);
        ASSERT_NE(box, nullptr);
        const ScreenRect boxRect = UiScreenRect(*box);
        const ScreenRect view = UiScreenRect(UiViewport(items));
        EXPECT_TRUE(InSafeArea(engine, *box));
        EXPECT_GE(boxRect.min.y, view.min.y - 0.5f) << "the chart is cut by the list's end";

        // Everything the chart draws, inside its box.
        std::vector<std::pair<const Node*, ScreenRect>> numbers;
        for (const auto& c : box->children()) {
            if (!c->ActiveInHierarchy())
                continue;
            const ScreenRect r = UiScreenRect(*c);
            EXPECT_GE(r.min.x, boxRect.min.x - 0.5f) << c->name();
            EXPECT_LE(r.max.x, boxRect.max.x + 0.5f) << c->name();
            EXPECT_GE(r.min.y, boxRect.min.y - 0.5f) << c->name();
            EXPECT_LE(r.max.y, boxRect.max.y + 0.5f) << c->name();
            if (const TextLabel* t = c->Get<TextLabel>()) {
                const Vec2 extent = t->Layout().Size();
                EXPECT_LE(extent.x, r.Size().x + 0.5f) << c->name() << " \"" << t->text << "\"";
                EXPECT_LE(extent.y, r.Size().y + 0.5f) << c->name();
                if (c->name().starts_with("Day_"))
                    numbers.emplace_back(c.get(), r);
            }
        }
        ASSERT_EQ(numbers.size(), static_cast<std::size_t>(kChartDays));
        const ScreenRect bars = UiScreenRect(*box->Child("Track_0"));
        const ScreenRect scale = UiScreenRect(*box->Child("Scale"));
        EXPECT_GE(scale.min.y, bars.max.y - 0.5f) << "the scale stands on the bars";
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            const ScreenRect& a = numbers[i].second;
            EXPECT_LE(a.max.y, bars.min.y + 0.5f) << numbers[i].first->name() << " under the bars";
            for (std::size_t j = i + 1; j < numbers.size(); ++j) {
                ScreenRect b = numbers[j].second;
                b.min.x -= 1.0f;  // a pixel between two numbers at least
                EXPECT_FALSE(Overlap(a, b))
                    << numbers[i].first->name() << " touches " << numbers[j].first->name();
            }
        }
        EXPECT_FALSE(Overlap(UiScreenRect(*box->Child("Today")), numbers.back().second));

        // The legend under the chart: each sample and words whole, in the safe area, apart.
        const auto& list = *m.sMenu->items.back();
        std::vector<ScreenRect> legend;
        for (std::size_t k = 0; k < list.size(); ++k) {
            const int style = list[k].style;
            const bool sample =
                style == kStyleDayRight || style == kStyleDayWrong || style == kStyleDayTrack;
            if (!sample &&
                !(style == kStyleLegend && k > static_cast<std::size_t>(kRecordNumbers + 5)))
                continue;
            const Node* n = layer.Find("Items/Viewport/Content/Item_" + std::to_string(k));
            ASSERT_NE(n, nullptr);
            EXPECT_TRUE(InSafeArea(engine, *n));
            const ScreenRect r = UiScreenRect(*n);
            EXPECT_GE(r.min.y, view.min.y - 0.5f) << n->name() << " is cut by the list's end";
            EXPECT_LE(r.max.y, boxRect.min.y + 0.5f) << n->name() << " under the chart";
            for (const ScreenRect& other : legend) {
                ScreenRect a = r;
                a.min += Vec2(0.5f);
                a.max -= Vec2(0.5f);
                EXPECT_FALSE(Overlap(a, other)) << n->name();
            }
            legend.push_back(r);
        }
        EXPECT_EQ(legend.size(), 6u);
        if (::testing::Test::HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(
    PhonesTabletsAndDesktops, DaysChartOnScreen,
    ::testing::Values(
        Shape{"PhonePortrait", 412, 915, {.top = 24, .right = 0, .bottom = 16}},
        Shape{"PhoneLandscape", 915, 412, {.top = 0, .right = 24, .bottom = 16, .left = 48}},
        Shape{"SmallWindow", 540, 960, {}}, Shape{"TallPhone", 1080, 2400, {}},
        Shape{"Tablet", 1536, 2048, {}}, Shape{"Desktop", 1920, 1080, {}},
        Shape{"WideDesktop", 2400, 1080, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace mv::test
