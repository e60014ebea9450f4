// Pointer dispatch for the interface kit: taps on buttons and drags of scroll views.
//
// The engine runs Dispatch once a frame, after the input of the frame is applied and before
// any OnFrame step, so a tap's handlers run before the components' steps of that frame.
// - A press lands on the topmost target under the pointer: an active node with a UiRect
//   that carries an interactable Button, an Image with catchesPointer, or a ScrollView (over
//   its viewport); later siblings and children lie above earlier ones, and a node outside
//   its clip rectangle (UiClipRect) is not under the pointer anywhere.
// - The press belongs to the nearest interactable Button at or above that target, and to the
//   nearest ScrollView at or above it whose viewport holds the pointer.
// - A release whose own target belongs to the same button taps it (Button::Tap).
// - Moving more than `dragThreshold` pixels from the press inside a scroll view turns the
//   press into a drag: the content follows the pointer, clamped to 0..UiMaxScroll, and the
//   press taps nothing.
// - Wheel and touchpad scrolling moves the scroll view under the pointer (the nearest one at
//   or above the topmost target there), `wheelLine` CSS pixels a line, clamped the same way;
//   it never presses or taps anything.
// Input::PointerOverUi tells the game whether the current press began on the interface.
#pragma once

#include "platform/base/Math.h"

namespace mv {

class Button;
class Component;
class Engine;
class Node;
class ScrollView;

// What lies under a point: the topmost target and what a press there would belong to.
struct UiHit {
    const Node* target = nullptr;      // null: nothing of the interface is there
    Button* button = nullptr;          // would be tapped by a press and release here
    ScrollView* scrollView = nullptr;  // would scroll when dragged from here
};

class UiInput {
public:
    // Pixels the pointer may move before a press on a scroll view becomes a drag.
    float dragThreshold = 12.0f;
    // CSS pixels one line of the wheel scrolls: three lines, a notch of most wheels, move a
    // list by about two of its rows.
    float wheelLine = 40.0f;

    // The engine's per-frame step (see above).
    void Dispatch(Engine& engine);
    // The engine calls this when a component goes, so a press never outlives its button.
    void Forget(const Component& c);
    // Hit test at a screen point over all active interface trees of the scene.
    static UiHit HitTest(Engine& engine, Vec2 p);

private:
    void Press(Engine& engine, Vec2 p);
    void Drag(Engine& engine, Vec2 p);
    void Release(Engine& engine, Vec2 p);
    void Wheel(Engine& engine, Vec2 p, float lines);

    Button* pressed_ = nullptr;
    ScrollView* scrolling_ = nullptr;
    bool onUi_ = false;  // the current press began on the interface
    bool dragging_ = false;
    Vec2 pressAt_{0.0f};
    float scrollAtPress_ = 0.0f;
};

}  // namespace mv
