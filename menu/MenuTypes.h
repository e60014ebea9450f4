// The records with which screens describe menu elements and styles, and their codes.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/base/Math.h"
#include "platform/scene/Node.h"
#include "platform/ui/Ui.h"

namespace mv {

// The callback of a button (called with 0) or a value chooser (called with the new value).
using ActionFun = std::function<void(std::int32_t)>;

// Makes a new element from a scene template under `parent` and returns it.
using MenuTemplate = std::function<Node&(Node& parent)>;

// Element kinds (`menuItem::type`). 4 and anything else build nothing.
inline constexpr std::int32_t kItemTextButton = 0;
inline constexpr std::int32_t kItemText = 1;
inline constexpr std::int32_t kItemChooser = 2;
inline constexpr std::int32_t kItemPictureButton = 3;
inline constexpr std::int32_t kItemPicture = 5;

// Placement codes (`menuItem::col`); any other code leaves the element where it was made.
inline constexpr std::int32_t kPlaceCentre = 0;        // new line, centred, closes the line
inline constexpr std::int32_t kPlaceLeft = 1;          // new line at the left, stays open
inline constexpr std::int32_t kPlaceRight = 2;         // new line at the right, closes it
inline constexpr std::int32_t kPlaceNext = 3;          // on the line, right of the cursor
inline constexpr std::int32_t kPlaceColumn = 4;        // stacked in a column on the line
inline constexpr std::int32_t kPlaceCentreOnLine = 5;  // on the line, centred, closes it
inline constexpr std::int32_t kPlaceGroupStart = 6;    // starts a centred group
inline constexpr std::int32_t kPlaceGroupNext = 7;     // in the group, same line
inline constexpr std::int32_t kPlaceGroupNewLine = 8;  // in the group, next line
// A form's rows: a label, then its value (a chooser). Where every row of the list fits on one
// line, each row is one line, the labels right-aligned against a column and the values
// left-aligned after it: the first row its label's `padding.y` below what is above, the others
// right under one another (a chooser is a fingertip high, which spaces them). Elsewhere label
// and value are each centred on a line of their own, `padding.y` below what is above.
inline constexpr std::int32_t kPlaceFormLabel = 9;
inline constexpr std::int32_t kPlaceFormValue = 10;
// The gap between a form's label column and its value column, in base units.
inline constexpr float kFormGapUnits = 1.0f;

// Element animations (`menuItem::action`): 1 fades a picture in and out, then ends the intro.
inline constexpr std::int32_t kActionNone = 0;
inline constexpr std::int32_t kActionIntroLogo = 1;

// The least height, in base units, of a text button and a value chooser's arrows: with the
// base unit's floor in CSS pixels (Main::kMinUnitCss) a fingertip's 48 CSS pixels.
inline constexpr float kMinTapUnits = 2.0f;

// One element of a menu list, copied by value. Lengths are in base units.
struct menuItem {
    std::int32_t type = 0;   // element kind (kItem...)
    std::int32_t col = 0;    // placement code (kPlace...)
    std::int32_t style = 0;  // index into the style table
    Vec2 padding{0.0f};      // x: gap before the element, y: gap above it
    std::string text;        // text of a text button or a text
    std::shared_ptr<Picture>
        image;            // picture of a picture button or picture; null keeps the template's
    std::int32_t id = 0;  // value chooser: index of the value shown, written back by the chooser
    std::vector<std::int32_t> items;  // value chooser: one entry per value, phrase indices
    std::vector<std::string> names;  // value chooser: texts by value; empty: the phrases of `items`
    std::int32_t action = 0;         // animation started when the element is built (kAction...)
    ActionFun fun;                   // button: called with 0 on a tap; chooser: with the new value
};

// One entry of the style table, copied by value.
struct menuStyle {
    float fontSize = 0.0f;       // base units; the point size is this x baseUnit, truncated
    std::int32_t fontStyle = 0;  // 1 bold, 2 italic, other normal
    Color fontColor{0.0f};       // texts
    Color itemColor{0.0f};       // picture tint; a chooser's arrow that can still move
    Color bgColor{0.0f};         // backgrounds; a chooser's arrow at the end of its range
    Vec2 size{0.0f};             // fixed size (0: fit the content); screen-relative where noted
    Vec2 padding{0.0f};          // inner margin; its meaning depends on the element
    std::int32_t align = 0;      // 7 left, 3 right (both vertically centred), other: keep
};

// A menu list shared between a screen and the layer it opened: a value chooser writes its
// new value into the caller's own list, so a screen rebuilt from it shows the last choice.
using MenuList = std::shared_ptr<std::vector<menuItem>>;

inline MenuList MakeMenuList(std::vector<menuItem> items = {}) {
    return std::make_shared<std::vector<menuItem>>(std::move(items));
}

// The fixed style table, indexed by the ids of MenuStyleIds.h.
std::vector<menuStyle> DefaultMenuStyles();

}  // namespace mv
