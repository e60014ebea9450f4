// The fixed style table. Lengths are base units; values over 100 are screen-relative
// ((v - 100) % of the screen), which is how the big layers and heads follow the screen.
#include <initializer_list>

#include "menu/MenuTypes.h"
#include "mesh/MeshBuilder.h"

namespace mv {

namespace {

struct StyleRow {
    float fontSize;
    const char* fontColor;  // hex, or null: transparent
    const char* itemColor;
    const char* bgColor;
    Vec2 size;
    Vec2 padding;
};

Color Hex(const char* hex) {
    return hex ? HexToColor(hex) : Color(0.0f);
}

}  // namespace

std::vector<menuStyle> DefaultMenuStyles() {
    const char* black = "000000";
    const StyleRow rows[] = {
        {0.0f, nullptr, nullptr, nullptr, {0, 0}, {0, 0}},         // 0: scratch of choosers
        {0.0f, nullptr, nullptr, nullptr, {0, 0}, {0, 133}},       // 1: screens, top third free
        {0.0f, nullptr, nullptr, nullptr, {0, 0.6f}, {0, 0}},      // 2
        {0.0f, nullptr, nullptr, nullptr, {0, 0}, {0, 0.7f}},      // 3
        {0.0f, nullptr, nullptr, nullptr, {0, 0}, {0, 1.3f}},      // 4
        {0.0f, nullptr, black, nullptr, {2, 2}, {1, 1}},           // 5: back arrow
        {1.0f, black, nullptr, nullptr, {0, 2}, {0.5f, 0}},        // 6
        {1.0f, black, nullptr, nullptr, {0, 2}, {1, 0}},           // 7
        {0.8f, black, nullptr, nullptr, {0, 0}, {1, 0}},           // 8
        {0.8f, "D85E00", "444444", "999999", {0, 0}, {1, 0.8f}},   // 9: value choosers
        {0.0f, nullptr, "666666", nullptr, {1.7f, 1.3f}, {0, 0}},  // 10
        {1.1f, black, nullptr, nullptr, {0, 0}, {1, 0}},           // 11
        {0.8f, black, nullptr, nullptr, {0, 1.5f}, {1, 0}},        // 12
        {2.0f, black, nullptr, nullptr, {0, 0}, {1, 0}},           // 13
        {0.0f, nullptr, "888888", nullptr, {2, 2}, {0, 0}},        // 14
        {0.0f, nullptr, "e46d16", nullptr, {2, 2}, {0, 0}},        // 15
        {0.0f, nullptr, nullptr, "0000009c", {0, 0}, {0, 0}},      // 16: dimmed overlay
        {0.0f, nullptr, nullptr, nullptr, {0, 130}, {0, 0}},       // 17
        {0.0f, nullptr, nullptr, "f0ebd7", {0, 0}, {0, 0.9f}},     // 18
        {1.0f, black, nullptr, nullptr, {0, 2}, {1, 0}},           // 19: same as 7
        {0.0f, nullptr, nullptr, "000000", {0, 0}, {0, 0}},        // 20: intro
        {0.0f, nullptr, nullptr, nullptr, {0, 150}, {0, -1.5f}},   // 21
        {0.0f, nullptr, nullptr, nullptr, {0, 0}, {0, 0}},         // 22
        {0.0f, nullptr, "ffffff", nullptr, {6.05f, 3}, {0, 0}},    // 23: logo
        {0.0f, nullptr, "ffffff", nullptr, {2.2f, 2.2f}, {0, 0}},  // 24
        {0.8f, black, nullptr, nullptr, {0, 2.2f}, {0.5f, 0}},     // 25
        {0.8f, black, nullptr, nullptr, {200, 0}, {110, 0}},       // 26: 90 % wide text
        // The progress grid: a number's cell (its frame, 0.05 wide, in bgColor), the number
        // over the whole cell, a sample cell of the legend and the legend's words.
        {0.0f, nullptr, "ffffff", "444444", {0.9f, 0.9f}, {0.1f, 0.1f}},  // 27
        {0.45f, black, nullptr, nullptr, {0.9f, 0.9f}, {0, 0}},           // 28
        {0.0f, nullptr, "ffffff", "444444", {0.6f, 0.6f}, {0.1f, 0.1f}},  // 29
        {0.6f, black, nullptr, nullptr, {0, 0}, {0, 0}},                  // 30
    };
    std::vector<menuStyle> styles;
    styles.reserve(std::size(rows));
    for (const StyleRow& r : rows) {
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
