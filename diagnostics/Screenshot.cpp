#include "diagnostics/Screenshot.h"

#include <algorithm>
#include <string_view>

#include "platform/scene/Engine.h"

namespace mv {

void Screenshot::OnFrame() {
    if (engine().input.KeyDown(Key::F9))
        engine().display.captureAsked = true;
}

void Screenshot::LayOut() {
    const Display& display = engine().display;
    const TextMetrics& text = engine().textMetrics();
    const float w = static_cast<float>(display.width), h = static_cast<float>(display.height);
    const float room = w - 4.0f * 8.0f * display.pixelsPerCss;
    fontSize_ = std::max(14.0f * display.pixelsPerCss, std::min(w, h) / 40.0f);
    laidOutWidth_ = display.width;
    // A line too long for the screen (a folder's path) breaks after a "/" or a space, the
    // piece that does not fit going on the next line.
    shown_.clear();
    std::string_view rest = display.captureNote;
    std::string line;
    const auto endLine = [this, &line] {
        if (!shown_.empty())
            shown_ += '\n';
        shown_ += line;
        line.clear();
    };
    while (!rest.empty()) {
        std::size_t cut = rest.find_first_of("/ \n", 1);
        cut = cut == std::string_view::npos ? rest.size() : cut + (rest[cut] == '\n' ? 0 : 1);
        const std::string_view piece = rest.substr(0, cut);
        rest.remove_prefix(cut);
        if (!line.empty() && text.Measure(line + std::string(piece), fontSize_).x > room)
            endLine();
        line += piece;
        if (!rest.empty() && rest.front() == '\n') {
            rest.remove_prefix(1);
            endLine();
        }
    }
    endLine();
    // What still does not fit (a name without a break in it) is made smaller.
    if (const float wide = text.Measure(shown_, fontSize_).x; wide > room && wide > 0.0f)
        fontSize_ = std::max(6.0f * display.pixelsPerCss, fontSize_ * room / wide);
    block_ = text.Measure(shown_, fontSize_);
}

void Screenshot::OnOverlay() {
    const Display& display = engine().display;
    const double now = engine().time.realtimeSinceStart;
    if (display.captureNotes != notesSeen_) {
        notesSeen_ = display.captureNotes;
        noteSince_ = now;
        laidOutWidth_ = 0;
    }
    // The picture of this frame is taken after it is drawn: the last one's note stays out.
    if (noteSince_ < 0.0 || now - noteSince_ >= kNoteSeconds || display.captureAsked ||
        display.captureNote.empty())
        return;
    if (laidOutWidth_ != display.width)
        LayOut();

    const float w = static_cast<float>(display.width);
    const float h = static_cast<float>(display.height);
    const float margin = 8.0f * display.pixelsPerCss;
    const Vec2 block = block_;
    OverlayStyle style = Overlay::DefaultLabelStyle();
    style.anchor = TextAnchor::MiddleCenter;
    style.fontSize = fontSize_;
    style.wordWrap = false;
    const float boxW = std::min(w - 2.0f * margin, block.x + 2.0f * margin);
    const float boxH = block.y + 2.0f * margin;
    const OverlayRect box{(w - boxW) / 2.0f,
                          h - static_cast<float>(display.safeArea.bottom) - margin - boxH, boxW,
                          boxH};
    engine().overlay.FillRect(box, Color(0.0f, 0.0f, 0.0f, 0.85f));
    engine().overlay.Label(box, shown_, style);
}

}  // namespace mv
