// API settled
//
// The menu engine: a stack of layers, each built from two lists of menuItem records (a head
// strip and a scrolling list) and three styles of a fixed table. It knows nothing of the
// game; every text, picture and reaction comes from the caller.
//
// Lengths are pixels; u is the host's base unit (MenuHost), which Open recomputes. A style length
// that is screen-relative means (v - 100) % of the screen's width (x) or height (y) when v > 100,
// else v base units. Positions are relative to the parent's reference point, y upward:
// a layer is placed by its centre in the screen and is the point of its "Head" and "Items";
// the viewport's "Content" hangs from the viewport's top centre; every other element is
// placed by its top-left corner and is the point of its children there. Rows of items
// therefore go toward negative y.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "menu/MenuTypes.h"
#include "platform/base/Task.h"
#include "platform/scene/Node.h"
#include "platform/ui/Ui.h"

namespace mv {

class MenuHost;

class Menu : public Component {
public:
    // Finds the controller and "Layers" and fills the style table.
    void OnCreate() override;

    // --- Layer stack ---

    // Builds a new top layer for screen `id` (named by it) on top of any open layers. The
    // layer keeps `menuItems` itself (not a copy): value choosers write their values into it.
    // A null list counts as empty. The three style indices must be valid.
    void Open(int id, int styleLayer, int styleHead, int styleItems,
              const std::vector<menuItem>& headItems, MenuList menuItems);
    // An empty full-screen layer: Open(id, kStyleScratch, kStyleScratch, kStyleScratch, {}, {}).
    void Open(int id);
    // Removes the top layer, if any; its elements leave the screen at the end of the frame.
    void Close();
    // Removes every layer.
    void CloseAll();
    // Screen id of the top layer, 0 when none is open.
    int GetLast() const;
    // Appends a copy of `style` to the style table; its index is the count before the call.
    void AddStyle(const menuStyle& style);
    // Lays every open layer out again, bottom first, for the screen as it is now (a resize,
    // a turn of the phone, a new safe area), on the elements it already has: what a layer
    // shows, its choosers' values, its scroll (as far as it still scrolls), the keyboard
    // focus and running animations all stay.
    void Relayout();
    // A finish of the caller's own for the top layer (colours, extra children on the built
    // elements), applied now and again after each Relayout, which gives the elements back
    // their style colours and sizes. A child it makes through ItemText and the like is found
    // again by its name there, not made twice.
    void Dress(std::function<void(Node& layer)> dress);
    // For a top layer whose list depends on the screen's shape: called with the list before
    // each Relayout, to change what the shape decides (placements, gaps), never the number
    // or the kinds of its items.
    void Refit(std::function<void(std::vector<menuItem>& list)> refit);

    // --- Layout and widgets ---

    // Builds and places every element of `list` under `parent` (named "Item_" + index) and
    // returns the height used.
    float Items(Node& parent, const std::vector<menuItem>& list);
    // Builds one element "Item_" + index by its type; null for a type that builds nothing.
    UiRect* Item(int index, Node& parent, const menuItem& it);
    // Makes an element from the button, text or picture template under `parent` named `name`
    // (or takes `existing`) and styles it from `item`. A button's tap calls a copy of
    // `item.fun` with 0; without `fun` it does nothing.
    UiRect& ItemButton(const std::string& name, Node& parent, const menuItem& item,
                       Node* existing = nullptr);
    UiRect& ItemText(const std::string& name, Node& parent, const menuItem& item,
                     Node* existing = nullptr);
    UiRect& ItemImage(const std::string& name, Node& parent, const menuItem& item,
                      Node* existing = nullptr);
    // Applies style `style` to an existing element: background colour and the one tap
    // handler (none: taps do nothing).
    UiRect& UIButton(Node& element, int style, std::function<void()> handler);
    // Text, font style, alignment, point size, colour, then the box: a fixed dimension is the
    // style size less its padding, a fitted one the text's preferred size plus the padding.
    UiRect& UIText(Node& element, std::string_view text, int style);
    // Picture (null keeps the element's own), tint itemColor, size (size - padding) x u.
    UiRect& UIImage(Node& element, std::shared_ptr<Picture> picture, int style);

    // --- Interaction ---

    // Steps the value chooser at index `id` of the top layer's list: `act` 1 left, 2 right,
    // other values nothing. A step past either end does nothing and calls nothing.
    void ItemSelectAction(int id, int act);
    // Shows value `val` in the chooser at index `id` of the top layer and colours its arrows:
    // itemColor where the value can still move that way, bgColor at the end of the range.
    void ItemSelectValue(int id, int val);
    // The element animation: for act 1 fades the element's picture in (0.5 s), holds it 1 s,
    // fades it out (1 s) on the game clock, then calls MenuHost::GameIntroOk. Ends quietly as soon
    // as the element's layer is closed; other codes end at once.
    Task Action(UiRect& element, int act);

    // --- Fields ---

    MenuTemplate layerTemplate;   // rect + Image, children "Head" (rect + Image) and "Items"
                                  // (ScrollView with "Viewport/Content", rect + Image)
    MenuTemplate buttonTemplate;  // rect + Image + Button
    MenuTemplate textTemplate;    // rect + TextLabel
    MenuTemplate imageTemplate;   // rect + Image
    MenuHost* sMain = nullptr;    // the controller
    Node* trLayers = nullptr;     // the menu's own child "Layers"
    std::shared_ptr<Picture> iconLeft, iconRight;  // arrows of value choosers
    std::vector<Node*> layers;                     // open layers, bottom first
    std::vector<menuStyle> styles;                 // the style table, indexed from 0
    std::vector<MenuList> items;                   // per open layer, the list it was opened with
    // Counts every Open and Close, so that a watcher (the keyboard focus) can tell that the
    // top layer changed even when a new layer took the place of one just closed.
    std::uint64_t layerChanges = 0;

private:
    // The lengths of a value chooser's row, in pixels.
    struct ChooserRow;
    // What a layer was opened with, to lay it out again; beside `layers`, bottom first.
    struct LayerPlan {
        int id = 0, styleLayer = 0, styleHead = 0, styleItems = 0;
        std::vector<menuItem> head;
        std::function<void(Node&)> dress;
        std::function<void(std::vector<menuItem>&)> refit;
    };

    // Lays out layer `index` of the stack from its plan and its list.
    void Lay(std::size_t index);

    // Sizes a button around its text or picture with its style's padding.
    UiRect& PadButton(UiRect& button, UiRect& content, int style);
    UiRect& ItemChooser(int index, const std::string& name, Node& parent, const menuItem& it);
    // The value's text between the arrows, in chooser style `s`.
    void ChooserValue(UiRect& text, const menuStyle& s, const ChooserRow& row);
    // The tap of an arrow of the chooser at `index` in the layer now on top.
    ActionFun ChooserStep(int index, int act);
    // The arrow button at one end of the row, with its icon.
    void ChooserArrow(Node& rowNode, const ChooserRow& row, bool right, ActionFun step);
    // Shows value `val` of chooser `it` in its element `e` and colours the arrows.
    void ShowValue(Node& e, const menuItem& it, int val);
    Node& Make(const MenuTemplate& tpl, const std::string& name, Node& parent);
    const menuStyle& Style(int index) const;
    float ScreenX(float v) const;
    float ScreenY(float v) const;
    float Unit() const;

    std::vector<LayerPlan> plans_;
    // While laying out again, Make takes an element already there by its name.
    bool reuse_ = false;
    // The layer being laid out: the arrows of its choosers belong to it.
    Node* laying_ = nullptr;
};

}  // namespace mv
