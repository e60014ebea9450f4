/*
 * Lays labels out through FitText behind a one-entry cache and runs a button's handlers; both
 * preferred sizes are read off the block Layout returns.
 */
#include "platform/ui/Ui.h"

#include "platform/scene/Engine.h"

namespace mv {

const TextBlock& TextLabel::Layout() const {
    TextBox box;
    box.maxLines = maxLines;
    const UiRect* r = node().Get<UiRect>();
    const bool rectWidth = fit == TextFit::Wrap || fit == TextFit::Box;
    // Without a UiRect the width is 0, which FitText takes as no limit, so only "\n" breaks lines.
    box.width = rectWidth ? (r ? r->size.x : 0.0f) : maxWidth;
    if (r && (fit == TextFit::Height || fit == TextFit::Box))
        box.height = r->size.y;
    const TextMetrics* metrics = &engine().textMetrics();
    LaidOut& l = laidOut_;
    if (l.metrics != metrics || l.fontSize != fontSize || l.style != style ||
        l.box.width != box.width || l.box.height != box.height || l.box.maxLines != box.maxLines ||
        l.text != text) {
        l.text = text;
        l.fontSize = fontSize;
        l.style = style;
        l.box = box;
        l.metrics = metrics;
        l.block = FitText(*metrics, text, fontSize, style, box);
    }
    // This refers to the cache itself: a later call that finds a changed input overwrites the
    // block.
    return l.block;
}

float TextLabel::PreferredWidth() const {
    return Layout().Size().x;
}

float TextLabel::PreferredHeight() const {
    return Layout().Size().y;
}

void Button::Tap() {
    if (!interactable)
        return;
    // A handler may rebuild the screen and with it this button: run from a copy.
    auto handlers = listeners_;
    // Listeners added during this loop wait for the next tap.
    for (auto& f : handlers)
        f();
}

}  // namespace mv
