// One font face opened by FreeType over bytes the caller keeps. Font files come from the data
// folder, so they are outside input: FreeType is made to read damaged fonts without reading
// past the buffer, and the checks here turn away what it opens but the game cannot draw with.
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H

#include <memory>
#include <string>
#include <string_view>

namespace mv {

class FreeTypeFace {
public:
    // Null with the reason when FreeType refuses `bytes`, or the face has no scalable outlines,
    // no Unicode character map or no em size. `bytes` must outlive the face.
    static std::unique_ptr<FreeTypeFace> Open(std::string_view bytes, std::string* error);
    ~FreeTypeFace();
    FreeTypeFace(const FreeTypeFace&) = delete;
    FreeTypeFace& operator=(const FreeTypeFace&) = delete;

    FT_Face face() const { return face_; }

private:
    FreeTypeFace() = default;
    // Each face has a library of its own: nothing is shared between fonts or threads.
    FT_Library library_ = nullptr;
    FT_Face face_ = nullptr;
};

// FreeType's words for an error code (the library is built without its own strings).
std::string FreeTypeErrorText(FT_Error error);

}  // namespace mv
