// The progress screen's days: the streak, and the chart of the last days with its legend.
#include "screens/DaysChart.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "core/Main.h"
#include "menu/Menu.h"
#include "menu/MenuStyleIds.h"
#include "platform/base/Calendar.h"
#include "platform/scene/Engine.h"
#include "screens/Phrases.h"
#include "screens/ScreenItems.h"

namespace mv {

namespace {

// The rows of the chart's box, in base units from its bottom: today's mark, the day numbers
// hanging from just under the bars, the bars, and the scale standing on their top.
constexpr float kMarkBottom = 0.1f;
constexpr float kMarkHeight = 0.12f;
constexpr float kNumbersTop = 0.95f;
constexpr float kBarsBottom = 1.05f;
constexpr float kBarsTop = 4.5f;
constexpr float kScaleBottom = 4.54f;
// Of a column's width: the bar and the mark.
constexpr float kBarShare = 0.62f;
constexpr float kMarkShare = 0.8f;

constexpr float kLegendTop = 0.35f;  // base units above the legend's first line
constexpr float kLegendLineTop = 0.15f;
constexpr float kLegendEntryGap = 0.6f;  // between one entry's words and the next sample
constexpr float kLegendWordsGap = 0.2f;  // between a sample and its words
constexpr float kSampleDrop = 0.06f;     // a sample stands this much lower than its words

// A plain rectangle `name` under `parent`, placed by its bottom-left corner from the
// parent's: made once, found again when the layer is laid out anew.
Node& Rect(Node& parent, const std::string& name, Vec2 at, Vec2 size, Color tint) {
    Node* n = parent.Child(name);
    if (!n) {
        n = &parent.AddChild(name);
        UiRect& r = n->Add<UiRect>();
        r.anchor = {0.0f, 0.0f};
        r.pivot = {0.0f, 0.0f};
        n->Add<Image>().catchesPointer = false;
    }
    UiRect& r = *n->Get<UiRect>();
    r.position = at;
    r.size = size;
    n->Get<Image>()->tint = tint;
    n->SetActive(size.x > 0.0f && size.y > 0.0f);
    return *n;
}

// A wrong part, or its legend's sample, on `n` of `size`: a frame of the style's itemColor
// around its pale bgColor, where it is big enough to show both.
void FrameWrong(Node& n, Vec2 size, const menuStyle& style, float unit) {
    const float frame = std::max(1.0f, std::round(0.05f * unit));
    const bool inside = size.x > 3.0f * frame && size.y > 3.0f * frame;
    Rect(n, "Inside", Vec2(frame), inside ? size - Vec2(2.0f * frame) : Vec2(0.0f), style.bgColor);
}

// A text `name` in `parent`, its `pivot` at `at` from the parent's bottom-left corner.
TextLabel& Label(Main& m, Node& parent, const std::string& name, const std::string& text, int style,
                 Vec2 pivot, Vec2 at) {
    using namespace screens;
    UiRect& r =
        m.sMenu->ItemText(name, parent, TextItem(kPlaceCentre, style, text), parent.Child(name));
    r.anchor = {0.0f, 0.0f};
    r.pivot = pivot;
    r.position = at;
    return *r.node().Get<TextLabel>();
}

// The heights of a played day's right and wrong parts, in pixels: the bar as tall as the day
// against the scale, split by its share right; neither part that holds an answer thinner
// than `least`, so that a day of one number or one slip still shows it.
Vec2 BarParts(const DayCounts& d, int scale, float height, float least) {
    if (d.heard <= 0 || scale <= 0)
        return Vec2(0.0f);
    const float total =
        std::clamp(height * static_cast<float>(d.heard) / static_cast<float>(scale), least, height);
    const int wrong = std::clamp(d.wrong, 0, d.heard);
    float wrongPart = total * static_cast<float>(wrong) / static_cast<float>(d.heard);
    if (wrong > 0)
        wrongPart = std::max(wrongPart, std::min(least, total));
    if (wrong < d.heard && total - wrongPart < least && total >= 2.0f * least)
        wrongPart = total - least;
    return {total - wrongPart, wrongPart};
}

}  // namespace

int ChartScale(int most) {
    if (most <= 0)
        return 0;
    long long step = 1;
    for (;;) {
        for (const int k : {1, 2, 5}) {
            if (step * k >= most)
                return static_cast<int>(step * k);
        }
        step *= 10;
    }
}

DaysChart ReadDaysChart(Main& m) {
    DaysChart c;
    c.today = m.Today();
    c.days = m.DaysLast();
    c.streak = m.DaysStreak();
    int most = 0;
    for (const DayCounts& d : c.days)
        most = std::max(most, d.heard);
    c.scale = ChartScale(most);
    return c;
}

DaysItems AddDaysItems(Main& m, std::vector<menuItem>& list, const DaysChart& chart) {
    using namespace screens;
    DaysItems at;
    // The streak only while one runs: a "0" would greet a player coming back with nothing.
    if (chart.streak > 0) {
        list.push_back(TextItem(kPlaceCentre, kStyleText,
                                Phrase(m, kPhraseDaysInARow) + " " + std::to_string(chart.streak),
                                Vec2(0.0f, 1.0f)));
    }
    list.push_back(TextItem(kPlaceCentre, kStyleText, Phrase(m, kPhraseLastDays),
                            Vec2(0.0f, chart.streak > 0 ? 0.4f : 1.0f)));
    at.chart = list.size();
    list.push_back(PictureItem(kPlaceCentre, kStyleDayChart, nullptr, Vec2(0.0f, 0.3f)));
    at.legend = list.size();
    const int samples[3] = {kStyleDayRight, kStyleDayWrong, kStyleDayTrack};
    const int words[3] = {kPhraseDaysRight, kPhraseDaysWrong, kPhraseDayNotPlayed};
    for (int k = 0; k < 3; ++k) {
        list.push_back(PictureItem(kPlaceGroupNext, samples[k], nullptr));
        list.push_back(TextItem(kPlaceGroupNext, kStyleLegend, Phrase(m, words[k])));
    }
    PlaceDaysLegend(m, list, at);
    return at;
}

void PlaceDaysLegend(Main& m, std::vector<menuItem>& list, const DaysItems& at) {
    if (at.legend + 6 > list.size() || m.baseUnit <= 0.0f)
        return;
    const float unit = m.baseUnit;
    const menuStyle& wordsStyle = m.sMenu->styles[static_cast<std::size_t>(kStyleLegend)];
    const float fontSize = std::trunc(wordsStyle.fontSize * unit);
    const float room = m.sMenu->styles[static_cast<std::size_t>(kStyleDayChart)].size.x;
    float line = 0.0f;  // units taken on the line so far
    bool firstLine = true;
    for (std::size_t k = 0; k < 3; ++k) {
        menuItem& sample = list[at.legend + 2 * k];
        menuItem& words = list[at.legend + 2 * k + 1];
        const float sampleWidth = m.sMenu->styles[static_cast<std::size_t>(sample.style)].size.x;
        const float width = sampleWidth + kLegendWordsGap +
                            m.engine().textMetrics().Measure(words.text, fontSize).x / unit;
        const bool newLine = k == 0 || line + kLegendEntryGap + width > room;
        firstLine = firstLine && (k == 0 || !newLine);
        const float top = firstLine ? kLegendTop : kLegendLineTop;
        sample.col = newLine ? kPlaceGroupStart : kPlaceGroupNext;
        sample.padding = Vec2(newLine ? 0.0f : kLegendEntryGap, top + kSampleDrop);
        words.col = kPlaceGroupNext;
        words.padding = Vec2(kLegendWordsGap, top);
        line = newLine ? width : line + kLegendEntryGap + width;
    }
}

void DressDaysChart(Main& m, Node& content, const DaysChart& chart, const DaysItems& at) {
    Node* box = content.Child("Item_" + std::to_string(at.chart));
    if (!box)
        return;
    const auto& styles = m.sMenu->styles;
    const auto style = [&](int id) -> const menuStyle& {
        return styles[static_cast<std::size_t>(id)];
    };
    const float u = m.baseUnit;
    const float width = box->Get<UiRect>()->size.x;
    const float column = width / static_cast<float>(kChartDays);
    const float barsHeight = (kBarsTop - kBarsBottom) * u;
    const float least = std::max(2.0f, std::round(0.08f * u));

    // The guide line at the top of the scale, and the scale over its left end.
    const bool played = chart.scale > 0;
    Rect(*box, "Guide", Vec2(0.0f, kBarsTop * u),
         played ? Vec2(width, std::max(1.0f, std::round(0.03f * u))) : Vec2(0.0f),
         style(kStyleDayTrack).bgColor);
    Label(m, *box, "Scale", played ? std::to_string(chart.scale) : std::string(), kStyleDayNumber,
          Vec2(0.0f, 0.0f), Vec2(0.0f, kScaleBottom * u))
        .node()
        .SetActive(played);

    for (int k = 0; k < kChartDays; ++k) {
        const DayCounts& d = chart.days[static_cast<std::size_t>(k)];
        const std::string n = std::to_string(k);
        const float left = (static_cast<float>(k) + 0.5f * (1.0f - kBarShare)) * column;
        const float bar = kBarShare * column;
        Rect(*box, "Track_" + n, Vec2(left, kBarsBottom * u), Vec2(bar, barsHeight),
             style(kStyleDayTrack).itemColor);
        const Vec2 parts = BarParts(d, chart.scale, barsHeight, least);
        Rect(*box, "Right_" + n, Vec2(left, kBarsBottom * u), Vec2(bar, parts.x),
             style(kStyleDayRight).itemColor);
        Node& wrong = Rect(*box, "Wrong_" + n, Vec2(left, kBarsBottom * u + parts.x),
                           Vec2(bar, parts.y), style(kStyleDayWrong).itemColor);
        FrameWrong(wrong, Vec2(bar, parts.y), style(kStyleDayWrong), u);

        const bool today = d.day == chart.today;
        const float centre = (static_cast<float>(k) + 0.5f) * column;
        TextLabel& number = Label(m, *box, "Day_" + n, std::to_string(DateOfDay(d.day).day),
                                  today ? kStyleDayToday : kStyleDayNumber, Vec2(0.5f, 1.0f),
                                  Vec2(centre, kNumbersTop * u));
        if (today) {
            // The table has no bold: the label's box follows its bold text.
            number.style = FontStyle::Bold;
            number.node().Get<UiRect>()->size = {number.PreferredWidth(), number.PreferredHeight()};
        }
        if (today) {
            Rect(*box, "Today", Vec2(centre - 0.5f * kMarkShare * column, kMarkBottom * u),
                 Vec2(kMarkShare * column, std::max(2.0f, kMarkHeight * u)),
                 style(kStyleDayToday).itemColor);
        }
    }

    // The legend's samples look like the parts they name.
    for (std::size_t k = 0; k < 3; ++k) {
        Node* sample = content.Child("Item_" + std::to_string(at.legend + 2 * k));
        if (sample && k == 1)
            FrameWrong(*sample, sample->Get<UiRect>()->size, style(kStyleDayWrong), u);
    }
}

}  // namespace mv
