// The fixed style table. Lengths are base units; values over 100 are screen-relative
// ((v - 100) % of the screen), which is how the big layers and heads follow the screen.
#include <cstddef>
#include <cstdint>
#include <iterator>

#include "menu/MenuStyleIds.h"
#include "menu/MenuTypes.h"
#include "mesh/MeshBuilder.h"

namespace mv {

namespace {

struct StyleRow {
    std::int32_t id;  // the row's own index, so that the table reads by name
    float fontSize;
    const char* fontColor;  // hex, or null: transparent
    const char* itemColor;
    const char* bgColor;
    Vec2 size;
    Vec2 padding;
};

constexpr const char* kBlack = "000000";

constexpr StyleRow kRows[] = {
    {kStyleScratch, 0.0f, nullptr, nullptr, nullptr, {0, 0}, {0, 0}},
    {kStyleScreenLayer, 0.0f, nullptr, nullptr, nullptr, {0, 0}, {0, 133}},  // top third free
    {kStyleMainHead, 0.0f, nullptr, nullptr, nullptr, {0, 0.6f}, {0, 0}},
    {kStyleScreenHead, 0.0f, nullptr, nullptr, nullptr, {0, 0}, {0, 0.7f}},
    {kStyleScreenItems, 0.0f, nullptr, nullptr, nullptr, {0, 0}, {0, 1.3f}},
    {kStyleBackArrow, 0.0f, nullptr, kBlack, nullptr, {2, 2}, {1, 1}},
    {kStyleTitle, 1.0f, kBlack, nullptr, nullptr, {0, 2}, {0.5f, 0}},
    {kStyleButton, 1.0f, kBlack, nullptr, nullptr, {0, 2}, {1, 0}},
    {kStyleText, 0.8f, kBlack, nullptr, nullptr, {0, 0}, {1, 0}},
    {kStyleChooser, 0.8f, "9C4200", "444444", "999999", {0, 0}, {1, 0.8f}},
    {kStyleDownArrow, 0.0f, nullptr, "666666", nullptr, {1.7f, 1.3f}, {0, 0}},
    {kStyleLargeText, 1.1f, kBlack, nullptr, nullptr, {0, 0}, {1, 0}},
    {kStyleLink, 0.8f, kBlack, nullptr, nullptr, {0, 1.5f}, {1, 0}},
    {kStyleHugeText, 2.0f, kBlack, nullptr, nullptr, {0, 0}, {1, 0}},
    {kStyleStarMissing, 0.0f, nullptr, "3F3D3A", nullptr, {2, 2}, {0, 0}},
    {kStyleStarEarned, 0.0f, nullptr, "e46d16", nullptr, {2, 2}, {0, 0}},
    {kStyleDialogLayer, 0.0f, nullptr, nullptr, "0000009c", {0, 0}, {0, 0}},
    {kStyleDialogHead, 0.0f, nullptr, nullptr, nullptr, {0, 130}, {0, 0}},  // 30 % of the height
    {kStyleDialogItems, 0.0f, nullptr, nullptr, "f0ebd7", {0, 0}, {0, 0.9f}},
    {kStyleDialogButton, 1.0f, kBlack, nullptr, nullptr, {0, 2}, {1, 0}},
    {kStyleIntroLayer, 0.0f, nullptr, nullptr, "000000", {0, 0}, {0, 0}},
    {kStyleIntroHead, 0.0f, nullptr, nullptr, nullptr, {0, 150}, {0, -1.5f}},  // half, less 1.5
    {kStyleIntroItems, 0.0f, nullptr, nullptr, nullptr, {0, 0}, {0, 0}},
    {kStyleLogo, 0.0f, nullptr, "ffffff", nullptr, {6.05f, 3}, {0, 0}},
    {kStyleAppLogo, 0.0f, nullptr, "ffffff", nullptr, {2.2f, 2.2f}, {0, 0}},
    {kStyleAppLink, 0.8f, kBlack, nullptr, nullptr, {0, 2.2f}, {0.5f, 0}},
    {kStyleMessage, 0.8f, kBlack, nullptr, nullptr, {200, 0}, {110, 0}},  // 90 % wide
    // The progress grid: a number's cell (its frame, 0.05 wide, in bgColor), the number
    // over the whole cell, a sample cell of the legend and the legend's words.
    // Ten cells with their gaps stand in the narrowest phone's width and the whole grid in a
    // portrait screen's height; the number, half a unit, reads at 12 CSS pixels or more.
    {kStyleCell, 0.0f, nullptr, "ffffff", "444444", {0.9f, 0.9f}, {0.1f, 0.1f}},
    {kStyleCellNumber, 0.5f, kBlack, nullptr, nullptr, {0.9f, 0.9f}, {0, 0}},
    {kStyleLegendSample, 0.0f, nullptr, "ffffff", "444444", {0.6f, 0.6f}, {0.1f, 0.1f}},
    {kStyleLegend, 0.6f, kBlack, nullptr, nullptr, {0, 0}, {0, 0}},
    // A review row is 11 units wide: within the narrowest phone (12.5), and a readable
    // column on a wide window. Its faint card shows that it can be tapped.
    {kStyleReviewTitle, 0.9f, kBlack, nullptr, nullptr, {0, 0}, {1, 0}},
    {kStyleReviewRow, 0.7f, kBlack, nullptr, "00000012", {11, 0}, {0.6f, 0.35f}},
    {kStyleSavedText, 0.6f, kBlack, nullptr, nullptr, {0, 0}, {0, 0}},
    {kStyleSmallStarMissing, 0.0f, nullptr, "3F3D3A", nullptr, {0.6f, 0.6f}, {0, 0}},
    {kStyleSmallStarEarned, 0.0f, nullptr, "e46d16", nullptr, {0.6f, 0.6f}, {0, 0}},
    {kStyleFormItems, 0.0f, nullptr, nullptr, nullptr, {0, 0}, {0, 0.2f}},
    {kStyleDrillChip, 0.7f, kBlack, nullptr, "00000012", {2.6f, 0}, {0.2f, 0.35f}},
    // A third free, as above the other screens, or down to 24 % where the form then
    // stands whole.
    {kStyleFormLayer, 0.0f, nullptr, nullptr, nullptr, {0, 124}, {0, 133}},
    // The chart of the last days, 11.5 units wide: within the narrowest phone (12.5), with
    // room for fourteen two-digit day numbers of half a unit (12 CSS pixels at the least
    // unit) side by side. The bars' parts stand out from the sand by 3:1 or more, and the
    // wrong part's pale inside tells it from the right part without its colour. The sizes
    // of the three parts are those of their legend's samples.
    {kStyleDayChart, 0.0f, nullptr, nullptr, nullptr, {11.5f, 5.2f}, {0, 0}},
    {kStyleDayTrack, 0.0f, nullptr, "00000014", "00000038", {0.6f, 0.6f}, {0, 0}},
    {kStyleDayRight, 0.0f, nullptr, "2E7D32", nullptr, {0.6f, 0.6f}, {0, 0}},
    {kStyleDayWrong, 0.0f, nullptr, "B3261E", "F6CFCB", {0.6f, 0.6f}, {0, 0}},
    {kStyleDayNumber, 0.5f, kBlack, nullptr, nullptr, {0, 0}, {0, 0}},
    {kStyleDayToday, 0.5f, kBlack, "9C4200", nullptr, {0, 0}, {0, 0}},
};

// A row out of place would hand every later style's looks to the wrong elements.
constexpr bool RowsInOrder() {
    for (std::size_t i = 0; i < std::size(kRows); ++i) {
        if (kRows[i].id != static_cast<std::int32_t>(i))
            return false;
    }
    return std::size(kRows) == static_cast<std::size_t>(kStyleCount);
}
static_assert(RowsInOrder(), "the style rows must run kStyleScratch to kStyleCount - 1, in order");

Color Hex(const char* hex) {
    return hex ? HexToColor(hex) : Color(0.0f);
}

}  // namespace

std::vector<menuStyle> DefaultMenuStyles() {
    std::vector<menuStyle> styles;
    styles.reserve(std::size(kRows));
    for (const StyleRow& r : kRows) {
        menuStyle s;
        s.fontSize = r.fontSize;
        s.fontColor = Hex(r.fontColor);
        s.itemColor = Hex(r.itemColor);
        s.bgColor = Hex(r.bgColor);
        s.size = r.size;
        s.padding = r.padding;
        styles.push_back(s);
    }
    return styles;
}

}  // namespace mv
