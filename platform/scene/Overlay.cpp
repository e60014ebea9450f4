/*
 * Records draw commands in call order. Label text goes into one shared string, and each label
 * command holds only an offset and length into it.
 */
#include "platform/scene/Overlay.h"

namespace mv {

Overlay::Overlay() {
    // Enough for the diagnostics' text graph and a few developer labels.
    commands_.reserve(64);
    text_.reserve(8192);
}

void Overlay::Line(Vec2 from, Vec2 to, Color color, float thickness) {
    OverlayCommand& c = commands_.emplace_back();
    c.kind = OverlayCommand::Kind::Line;
    c.from = from;
    c.to = to;
    c.color = color;
    c.thickness = thickness;
}

void Overlay::FillRect(const OverlayRect& rect, Color color) {
    OverlayCommand& c = commands_.emplace_back();
    c.kind = OverlayCommand::Kind::FillRect;
    c.rect = rect;
    c.color = color;
}

void Overlay::Label(const OverlayRect& rect, std::string_view text, const OverlayStyle& style) {
    OverlayCommand& c = commands_.emplace_back();
    c.kind = OverlayCommand::Kind::Label;
    c.rect = rect;
    c.style = style;
    c.color = style.color;
    // Taken before the append below, while the buffer's size is still where this text will start:
    // after "abc", a label "de" gets start 3 and length 2.
    c.textStart = static_cast<std::uint32_t>(text_.size());
    c.textLength = static_cast<std::uint32_t>(text.size());
    text_.append(text);
}

void Overlay::Clear() {
    commands_.clear();
    text_.clear();
}

std::string_view Overlay::TextOf(const OverlayCommand& c) const {
    if (c.kind != OverlayCommand::Kind::Label ||
        static_cast<std::size_t>(c.textStart) + c.textLength > text_.size()) {
        return {};
    }
    // The view points into text_, so a later Label, which may reallocate the buffer, or Clear can
    // invalidate it.
    return std::string_view(text_).substr(c.textStart, c.textLength);
}

}  // namespace mv
