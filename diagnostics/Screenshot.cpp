#include "diagnostics/Screenshot.h"

#include <algorithm>
#include <string_view>

#include "platform/scene/Engine.h"

namespace mv {

void Screenshot::OnFrame() {
    if (engine().input.KeyDown(Key::F9))
        engine().display.captureAsked = true;
}

void Screenshot::OnOverlay() {
    const Display& display = engine().display;
    const double now = engine().time.realtimeSinceStart;
    if (display.captureNotes != notesSeen_) {
        notesSeen_ = display.captureNotes;
        noteSince_ = now;
    }
    // The picture of this frame is taken after it is drawn: the last one's note stays out.
    if (noteSince_ < 0.0 || now - noteSince_ >= kNoteSeconds || display.captureAsked ||
        display.captureNote.empty())
        return;

    const float w = static_cast<float>(display.width);
    const float h = static_cast<float>(display.height);
    const float margin = 8.0f * display.pixelsPerCss;
    // A line a reader finds at once, then smaller until the longest line (a folder's path
    // may be long) fits the screen's width.
    float size = std::max(14.0f * display.pixelsPerCss, std::min(w, h) / 40.0f);
    const TextMetrics& text = engine().textMetrics();
    const std::string_view note = display.captureNote;
    const float room = w - 4.0f * margin;
    if (const float wide = text.Measure(note, size).x; wide > room && wide > 0.0f)
        size = std::max(6.0f * display.pixelsPerCss, size * room / wide);
    const Vec2 block = text.Measure(note, size);

    OverlayStyle style = Overlay::DefaultLabelStyle();
    style.anchor = TextAnchor::MiddleCenter;
    style.fontSize = size;
    style.wordWrap = false;
    const float boxW = std::min(w - 2.0f * margin, block.x + 2.0f * margin);
    const float boxH = block.y + 2.0f * margin;
    const OverlayRect box{(w - boxW) / 2.0f,
                          h - static_cast<float>(display.safeArea.bottom) - margin - boxH, boxW,
                          boxH};
    engine().overlay.FillRect(box, Color(0.0f, 0.0f, 0.0f, 0.75f));
    engine().overlay.Label(box, note, style);
}

}  // namespace mv
