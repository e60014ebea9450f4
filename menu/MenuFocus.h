// Keyboard use of the menus: a focus that walks the buttons of the top layer, and a ring
// that shows where it stands.
//
// While a menu screen shows (any state but play), Up/Down and Tab/Shift+Tab move the focus
// through the top layer's stops in reading order: the head's items, then the list's, each in
// the order of its list. A stop is an active element whose button is interactable and does
// something when tapped, or a value chooser of the list (one stop for the pair of arrows).
// The focus wraps around at both ends. Enter or Space taps the focused button; Left/Right step
// the focused chooser as its arrows would.
//
// Nothing has the focus until the first of the moving keys, which takes the first stop, and a
// press of the pointer takes it away again: touch and mouse players never see the ring. When
// a layer opens or closes the focus starts afresh on the new top layer, except when its own
// press or step rebuilt the same screen at the same depth (a chooser whose choice redraws its
// screen): then it stays on the stop it was on. A focused element of the scrolling list is
// scrolled fully into view, ring included, as far as the list scrolls.
//
// The ring is four thin bars around the element in the orange of the value choosers' style,
// on a node of its own after the menu's "Layers" (so above every layer). It takes no pointer
// presses and changes nothing of the layout; bars are cut to the scrolling list's viewport
// and keep a gap inside the screen's edges.
#pragma once

#include <cstdint>
#include <vector>

#include "menu/MenuStyleIds.h"
#include "platform/scene/Node.h"

namespace mv {

class Menu;

class MenuFocus : public Component {
public:
    // Finds the Menu on the same node and builds the ring, hidden, as the node's child "Focus".
    void OnCreate() override;
    // Reads the keys of the frame (after the pointer's taps, which may have changed the
    // screen) and keeps the ring on the focused element.
    void OnFrame() override;

    // The focused element: an "Item_<i>" of the top layer; null while nothing is focused.
    Node* focused() const { return focused_; }
    // The ring node; its bars are "Top", "Bottom", "Left" and "Right".
    Node* ring() const { return ring_; }

    float lineWidth = 0.08f;        // the ring's line, in base units
    float gap = 0.08f;              // between the element and the ring, in base units
    int ringStyle = kStyleChooser;  // the style whose text colour the ring takes

private:
    struct Stop {
        Node* element;
        int chooser;  // the index in the layer's list of a value chooser; -1 for a button
    };
    void CollectStops();
    int IndexOf(const Node* element) const;
    void Move(int delta);
    void Focus(int index);
    void Clear();
    void Press();
    void Step(int act);
    void AfterAction(int index, int screen, std::size_t depth);
    // Scrolls the element's list so that it shows with its ring; the last stop of a list also
    // brings what follows it into view (a chart, a legend, a line below the last button), as
    // far as the element itself stays in view.
    void ScrollIntoView(const Node& element, bool last);
    void PlaceRing();
    float Unit() const;

    Menu* menu_ = nullptr;
    Node* ring_ = nullptr;
    Node* bars_[4] = {};
    Node* focused_ = nullptr;
    int chooser_ = -1;
    // Menu::layerChanges when the focus last looked: a change means the focused element may
    // belong to a closed layer and must not be touched any more.
    std::uint64_t seenChanges_ = 0;
    std::vector<Stop> stops_;  // filled only when a key asks for it
};

}  // namespace mv
