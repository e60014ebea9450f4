// The drill chooser: under their headings the blocks (0-9, the teens, the tens, each decade),
// the sets the learned language makes alike, the pairs the learner's record shows taken for
// each other (the heading only when there are some) and a range of the learner's own, chosen
// with two value choosers and started with its button. Each item is a card named by its
// numbers; a tap starts its drill (core/Drills.h). Short names go four to a line, long ones a
// line each. An item whose numbers the learned language does not write, short of two, is left
// out; the range's choosers never make a range of fewer than two numbers.
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "core/Main.h"
#include "menu/Menu.h"
#include "menu/MenuStyleIds.h"
#include "screens/Phrases.h"
#include "screens/ScreenItems.h"

namespace mv {

namespace {

// Names up to this many characters go on a short card.
constexpr int kChipName = 5;
constexpr int kChipsInLine = 4;

// Adds the cards of `drills` that the learned language can play, short ones four to a line.
void AddDrills(Main& m, const MenuList& list, const std::vector<Drill>& drills) {
    using namespace screens;
    int inLine = kChipsInLine;  // a full line: the next short card starts a new one
    for (const Drill& d : drills) {
        const Drill written = m.DrillWritten(d);
        if (written.Count() < kDrillMinNumbers)
            continue;
        const auto start = [&m, written](int) {
            m.WhenVoiced([&m, written] { m.DrillStart(written); });
        };
        if (written.NameLength() > kChipName) {
            list->push_back(
                TextButton(kPlaceCentre, kStyleReviewRow, written.name, Vec2(0.0f, 0.2f), start));
            inLine = kChipsInLine;
            continue;
        }
        const bool newLine = inLine >= kChipsInLine;
        list->push_back(TextButton(newLine ? kPlaceGroupStart : kPlaceGroupNext, kStyleDrillChip,
                                   written.name, Vec2(newLine ? 0.0f : 0.2f, 0.2f), start));
        inLine = newLine ? 1 : inLine + 1;
    }
}

void AddHeading(Main& m, const MenuList& list, int phrase, bool first) {
    using namespace screens;
    list->push_back(TextItem(kPlaceCentre, kStyleReviewTitle, Phrase(m, phrase),
                             Vec2(0.0f, first ? 0.0f : 0.6f)));
}

// The names of a range chooser's values: "From 0" to "From 98", "To 1" to "To 99".
std::vector<std::string> EndNames(const Main& m, int phrase, int first, int last) {
    std::vector<std::string> names;
    const std::string word = screens::Phrase(m, phrase) + " ";
    for (int n = first; n <= last; ++n)
        names.push_back(word + std::to_string(n));
    return names;
}

// Shows `value` in the chooser at `index` of the open list, as a step of its own would. The
// list is held weakly: a chooser of the list keeps this, and the list must not keep itself.
void ShowChosen(Main& m, const std::weak_ptr<std::vector<menuItem>>& weak, std::size_t index,
                int value) {
    const MenuList list = weak.lock();
    if (!list || index >= list->size())
        return;
    (*list)[index].id = value;
    m.sMenu->ItemSelectValue(static_cast<int>(index), value);
}

}  // namespace

void Main::MenuDrills() {
    using namespace screens;
    sMenu->Close();
    if (numberRecords.lang != gameLangDest)
        NumberRecordLoad();

    MenuList list = MakeMenuList();
    AddHeading(*this, list, kPhraseDrillBlocks, true);
    AddDrills(*this, list, DrillBlocks());
    AddHeading(*this, list, kPhraseDrillAlike, false);
    AddDrills(*this, list, DrillAlike(gameLangDest));
    const std::vector<Drill> mixUps = DrillMixUpItems(numberRecords);
    if (!mixUps.empty()) {
        AddHeading(*this, list, kPhraseDrillMixUps, false);
        AddDrills(*this, list, mixUps);
    }

    // The range: "from" 0 to 98 and "to" 1 to 99; a step that would cross the other end
    // pushes it along.
    AddHeading(*this, list, kPhraseDrillRange, false);
    drillFrom = std::clamp(drillFrom, 0, kRecordNumbers - 2);
    drillTo = std::clamp(drillTo, drillFrom + 1, kRecordNumbers - 1);
    const std::size_t fromAt = list->size(), toAt = fromAt + 1;
    const std::weak_ptr<std::vector<menuItem>> weak = list;
    list->push_back(NameChooser(kStyleChooser, EndNames(*this, kPhraseFrom, 0, kRecordNumbers - 2),
                                drillFrom, Vec2(0.0f, 0.2f), [this, weak, toAt](int v) {
                                    drillFrom = v;
                                    if (drillTo <= v) {
                                        drillTo = v + 1;
                                        ShowChosen(*this, weak, toAt, drillTo - 1);
                                    }
                                }));
    list->push_back(NameChooser(kStyleChooser, EndNames(*this, kPhraseTo, 1, kRecordNumbers - 1),
                                drillTo - 1, Vec2(0.0f), [this, weak, fromAt](int v) {
                                    drillTo = v + 1;
                                    if (drillFrom >= drillTo) {
                                        drillFrom = drillTo - 1;
                                        ShowChosen(*this, weak, fromAt, drillFrom);
                                    }
                                }));
    list->push_back(TextButton(kPlaceCentre, kStyleButton, Phrase(*this, kPhraseStart),
                               Vec2(0.0f, 0.3f), [this](int) {
                                   const Drill range = DrillRange(drillFrom, drillTo);
                                   WhenVoiced([this, range] { DrillStart(range); });
                               }));

    std::vector<menuItem> head = {
        PictureButton(kPlaceLeft, kStyleBackArrow, iconBack, Vec2(0.0f),
                      [this](int) { MenuPlay(); }),
        TextItem(kPlaceCentreOnLine, kStyleTitle, Phrase(*this, kPhraseDrills)),
    };
    sMenu->Open(kScreenDrills, kStyleScreenLayer, kStyleScreenHead, kStyleScreenItems, head, list);
}

}  // namespace mv
