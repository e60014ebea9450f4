// The progress picture: the numbers 0 to 99 of the learned language as a ten by ten grid.
//
// A number heard before has a dark frame; its cell fills from the bottom as far as its share
// of right answers, and the colour of the fill and of the pale rest runs from red (never
// right) through amber to green (always right). So the fill level tells what the colour
// tells, for a player who cannot tell the colours apart. A number never heard has no frame,
// a faint cell and a grey number. A tap on a cell says its number. Below the grid a legend
// shows the three looks with their words.
//
// The cells are the screen's list items 0 to 99, number n at index n, so the menu engine
// lays them out and the keyboard focus walks them like any other buttons; their frame,
// fill and number are set on the built elements. Below the legend come the days played:
// the streak and the chart of the last days (screens/DaysChart.h).
#include <algorithm>
#include <string>

#include "core/Main.h"
#include "menu/Menu.h"
#include "menu/MenuStyleIds.h"
#include "platform/scene/Engine.h"
#include "screens/DaysChart.h"
#include "screens/Phrases.h"
#include "screens/ScreenItems.h"

namespace mv {

namespace {

constexpr float kCellGap = 0.09f;  // base units between cells

// Where the screen is this many base units wide or more, the legend takes one line; a phone
// (12.5 to 13.5 units) gives it two, so that the longest words still fit.
constexpr float kOneLineLegendWidth = 20.0f;

constexpr float kLegendTop = 0.35f;  // base units above the legend's words

// The legend's third sample and its words, the items after the cells and the first two
// samples with their words: on the line of the other two where the screen is wide enough,
// else on a line of their own.
void PlaceThirdLegend(std::vector<menuItem>& list, float unit, int width) {
    constexpr std::size_t kThird = kRecordNumbers + 4;
    if (list.size() < kThird + 2)
        return;
    const bool oneLine = unit > 0.0f && static_cast<float>(width) / unit >= kOneLineLegendWidth;
    const float top = oneLine ? kLegendTop : 0.15f;
    menuItem& sample = list[kThird];
    sample.col = oneLine ? kPlaceGroupNext : kPlaceGroupStart;
    sample.padding = Vec2(oneLine ? 0.6f : 0.0f, top + 0.06f);
    list[kThird + 1].padding = Vec2(0.2f, top);
}

struct CellLook {
    bool heard = false;
    float right = 0.0f;  // share of right answers, 0 to 1
};

CellLook LookOf(const NumberRecord& r) {
    CellLook look;
    if (r.heard <= 0)
        return look;
    look.heard = true;
    const int wrong = std::clamp(r.wrong, 0, r.heard);
    look.right = static_cast<float>(r.heard - wrong) / static_cast<float>(r.heard);
    return look;
}

// Red at 0, amber at one half, green at 1.
Color AccuracyColor(float right) {
    const Color red = Main::HexToColor("D1453B");
    const Color amber = Main::HexToColor("E8B33A");
    const Color green = Main::HexToColor("3A9E4F");
    const float t = std::clamp(right, 0.0f, 1.0f);
    if (t <= 0.5f)
        return red + (amber - red) * (t * 2.0f);
    return amber + (green - amber) * ((t - 0.5f) * 2.0f);
}

void Tint(Node* n, Color c) {
    if (Image* img = n ? n->Get<Image>() : nullptr)
        img->tint = c;
}

// Gives a built cell (or legend sample) its look: the frame is the element's own picture,
// the inside its child "Image", and the fill a child "Fill" of that, standing on its bottom.
void ShowLook(Node& cell, const CellLook& look) {
    Node* inside = cell.Child("Image");
    if (!inside)
        return;
    const Color white = Main::HexToColor("FFFFFF");
    const Color colour = AccuracyColor(look.right);
    Tint(&cell, look.heard ? Main::HexToColor("444444") : Color(0.0f));
    Tint(inside, look.heard ? white + (colour - white) * 0.3f : Main::HexToColor("0000001A"));
    Node* fill = inside->Child("Fill");
    if (!fill) {
        fill = &inside->AddChild("Fill");
        UiRect& r = fill->Add<UiRect>();
        r.anchor = {0.0f, 0.0f};
        r.pivot = {0.0f, 0.0f};
        r.position = {0.0f, 0.0f};
        fill->Add<Image>().catchesPointer = false;
    }
    const Vec2 room = inside->Get<UiRect>()->size;
    fill->Get<UiRect>()->size = {room.x, look.heard ? room.y * look.right : 0.0f};
    Tint(fill, colour);
    fill->SetActive(look.heard && look.right > 0.0f);
}

}  // namespace

void Main::MenuProgress() {
    using namespace screens;
    sMenu->Close();
    // The grid shows the learned language's own record, also should it have changed since.
    if (numberRecords.lang != gameLangDest)
        NumberRecordLoad();

    MenuList list = MakeMenuList();
    list->reserve(kRecordNumbers + 16);
    for (int n = 0; n < kRecordNumbers; ++n) {
        const bool first = n % 10 == 0;
        const int col = n == 0 ? kPlaceGroupStart : (first ? kPlaceGroupNewLine : kPlaceGroupNext);
        const Vec2 gap(first ? 0.0f : kCellGap, n < 10 ? 0.0f : kCellGap);
        list->push_back(
            PictureButton(col, kStyleCell, nullptr, gap, [this, n](int) { MenuProgressHear(n); }));
    }
    // The legend: a cell always right, one never right, one not heard yet, each before its
    // words; on a narrow screen the third goes to a line of its own. A sample stands a little
    // lower than its words, whose line is a little taller than the sample.
    ScreenScale();
    const float top = kLegendTop;
    const auto sample = [](int col, float x, float y) {
        return PictureButton(col, kStyleLegendSample, nullptr, Vec2(x, y + 0.06f), nullptr);
    };
    list->push_back(sample(kPlaceGroupStart, 0.0f, top));
    list->push_back(
        TextItem(kPlaceGroupNext, kStyleLegend, Phrase(*this, kPhraseRight), Vec2(0.2f, top)));
    list->push_back(sample(kPlaceGroupNext, 0.6f, top));
    list->push_back(
        TextItem(kPlaceGroupNext, kStyleLegend, Phrase(*this, kPhraseWrong), Vec2(0.2f, top)));
    list->push_back(sample(kPlaceGroupNext, 0.6f, top));
    list->push_back(
        TextItem(kPlaceGroupNext, kStyleLegend, Phrase(*this, kPhraseNotHeard), Vec2(0.2f, top)));
    PlaceThirdLegend(*list, baseUnit, engine().display.width);
    const DaysChart days = ReadDaysChart(*this);
    const DaysItems daysAt = AddDaysItems(*this, *list, days);

    std::vector<menuItem> head = {
        PictureButton(kPlaceLeft, kStyleBackArrow, iconBack, Vec2(0.0f),
                      [this](int) { MenuPlay(); }),
        TextItem(kPlaceCentreOnLine, kStyleTitle, Phrase(*this, kPhraseProgress)),
    };
    sMenu->Open(kScreenProgress, kStyleScreenLayer, kStyleScreenHead, kStyleScreenItems, head,
                list);
    // A turn of the screen may give the legend the room for one line, or take it away.
    sMenu->Refit([this, daysAt](std::vector<menuItem>& items) {
        PlaceThirdLegend(items, baseUnit, engine().display.width);
        PlaceDaysLegend(*this, items, daysAt);
    });

    // The looks go on the built cells, and on them again when a turn of the screen lays the
    // layer out anew.
    sMenu->Dress([this, days, daysAt](Node& layer) {
        Node* content = layer.Find("Items/Viewport/Content");
        if (!content)
            return;
        for (int n = 0; n < kRecordNumbers; ++n) {
            Node* cell = content->Child("Item_" + std::to_string(n));
            if (!cell)
                continue;
            const CellLook look = LookOf(numberRecords[n]);
            ShowLook(*cell, look);
            UiRect& number = sMenu->ItemText(
                "Text", *cell, TextItem(kPlaceCentre, kStyleCellNumber, std::to_string(n)));
            number.position = {0.0f, 0.0f};
            number.node().Get<TextLabel>()->color =
                look.heard ? Color(0.0f, 0.0f, 0.0f, 1.0f) : Main::HexToColor("505050");
        }
        const CellLook samples[3] = {{true, 1.0f}, {true, 0.0f}, {false, 0.0f}};
        for (int k = 0; k < 3; ++k) {
            if (Node* s = content->Child("Item_" + std::to_string(kRecordNumbers + 2 * k)))
                ShowLook(*s, samples[k]);
        }
        DressDaysChart(*this, *content, days, daysAt);
    });
}

void Main::MenuProgressHear(int num) {
    // Said from its start, not on top of the last one.
    asVoice->Stop();
    PlayPhrase(num);
}

}  // namespace mv
