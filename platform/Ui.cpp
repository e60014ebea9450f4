#include "platform/Ui.h"

#include "platform/Engine.h"

namespace mv {

float TextLabel::PreferredWidth() const {
    return engine().textMetrics().Measure(text, fontSize, style).x;
}

float TextLabel::PreferredHeight() const {
    return engine().textMetrics().Measure(text, fontSize, style).y;
}

void Button::Tap() {
    if (!interactable)
        return;
    // A handler may rebuild the screen and with it this button: run from a copy.
    auto handlers = listeners_;
    for (auto& f : handlers)
        f();
}

}  // namespace mv
