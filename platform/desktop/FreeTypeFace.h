// The desktop's FontFace: FreeType over bytes the caller keeps. Font files come from the data
// folder or the system, so they are outside input: FreeType is made to read damaged fonts
// without reading past the buffer, and the checks here turn away what it opens but the game
// cannot draw with.
#pragma once

#include <ft2build.h>

#include "platform/desktop/DesktopBackend.h"
#include FT_FREETYPE_H

#include "platform/data/FontFace.h"

namespace mv {

class FreeTypeFace : public FontFace {
public:
    // Null with the reason when `bytes` are not a TrueType or OpenType font (or a collection
    // of them, whose first face is read), FreeType refuses them, or the face has no scalable
    // outlines, no Unicode character map or no em size. `bytes` must outlive the face.
    static std::unique_ptr<FreeTypeFace> OpenBytes(std::string_view bytes, std::string* error);
    ~FreeTypeFace() override;
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    FT_Face face() const { return face_; }

    int unitsPerEm() const override { return face_->units_per_EM; }
    int ascent() const override { return ascent_; }
    int descent() const override { return descent_; }
    int lineGap() const override { return lineGap_; }
    std::uint16_t AdvanceUnits(char32_t c) const override;
    void ForEachMapped(char32_t from, char32_t to,
                       const std::function<void(char32_t)>& f) const override;
    bool SetPixelSize(float pixels) override;
    void Render(char32_t c, float maxEms, GlyphBitmap& out) override;

private:
    FreeTypeFace() = default;
    // Each face has a library of its own: nothing is shared between fonts or threads.
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
    int ascent_ = 0, descent_ = 0, lineGap_ = 0;
    float pixels_ = 0.0f;
};

// FreeType's words for an error code (the library is built without its own strings).
std::string FreeTypeErrorText(FT_Error error);

}  // namespace mv
