#include "platform/desktop/FreeTypeFace.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include FT_ADVANCES_H
#include FT_OUTLINE_H
#include FT_TRUETYPE_TABLES_H

namespace mv {

namespace {

std::uint32_t ReadU32(std::string_view d, std::size_t at) {
    auto b = [&](std::size_t k) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + k]));
    };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// The game draws with TrueType and OpenType faces alone, so nothing else is handed to
// FreeType: the readers of its other formats (bitmap fonts, compressed streams, Type 1, web
// fonts) are never reached by a file of the data folder or the machine.
bool IsSfnt(std::string_view d) {
    if (d.size() < 4)
        return false;
    const std::uint32_t tag = ReadU32(d, 0);
    return tag == 0x00010000u || tag == 0x74727565u /* "true" */ ||
           tag == 0x4F54544Fu /* "OTTO" */ || tag == 0x74746366u /* "ttcf" */;
}

// FreeType quietly does without the tables its directory places beyond the end of the file;
// but a directory like that means the file was cut short or written over, and a face with
// parts missing is worse than the other face standing in. In a collection, the directory
// looked at is that of its first face, the one FreeType opens.
bool DirectoryFits(std::string_view d) {
    if (d.size() < 12)
        return true;  // too short to be an sfnt: FreeType says what it is not
    std::uint64_t at = 0;
    if (ReadU32(d, 0) == 0x74746366u /* "ttcf" */) {
        if (d.size() < 16)
            return false;
        at = ReadU32(d, 12);
        if (at + 12 > d.size())
            return false;
    }
    const std::size_t tables =
        static_cast<unsigned char>(d[at + 4]) << 8 | static_cast<unsigned char>(d[at + 5]);
    if (at + 12 + 16 * tables > d.size())
        return false;
    for (std::size_t t = 0; t < tables; ++t) {
        const std::uint64_t offset = ReadU32(d, at + 12 + 16 * t + 8);
        const std::uint64_t length = ReadU32(d, at + 12 + 16 * t + 12);
        if (offset + length > d.size())
            return false;
    }
    return true;
}

// Outlines as designed: the atlas is scaled to many sizes, so hinting for the pack size would
// only shift stems; advances are unhinted as well.
constexpr FT_Int32 kLoadFlags = FT_LOAD_NO_BITMAP | FT_LOAD_NO_HINTING;

}  // namespace

std::string FreeTypeErrorText(FT_Error error) {
    struct Entry {
        int code;
        const char* text;
    };
    // FreeType's documented way to list its errors: its error header expands into a table.
#undef FTERRORS_H_
#define FT_ERRORDEF(e, v, s) {v, s},
#define FT_ERROR_START_LIST {
#define FT_ERROR_END_LIST \
    { 0, nullptr }        \
    }
    static const Entry kErrors[] =
#include FT_ERRORS_H
        ;
    for (const Entry& e : kErrors) {
        if (e.text && e.code == error)
            return e.text;
    }
    char text[32];
    std::snprintf(text, sizeof text, "error %d", error);
    return text;
}

FreeTypeFace::~FreeTypeFace() {
    if (face_)
        FT_Done_Face(face_);
    if (library_)
        FT_Done_FreeType(library_);
}

std::unique_ptr<FontFace> FontFace::Open(std::string_view bytes, std::string* error) {
    return FreeTypeFace::OpenBytes(bytes, error);
}

std::unique_ptr<FreeTypeFace> FreeTypeFace::OpenBytes(std::string_view bytes, std::string* error) {
    auto fail = [&](std::string why) {
        if (error)
            *error = std::move(why);
        return nullptr;
    };
    if (bytes.empty())
        return fail("the file is empty");
    if (!IsSfnt(bytes))
        return fail("it is not a TrueType or OpenType font");
    if (!DirectoryFits(bytes))
        return fail("its table directory points past the end of the file");
    std::unique_ptr<FreeTypeFace> f(new FreeTypeFace());
    if (const FT_Error e = FT_Init_FreeType(&f->library_)) {
        f->library_ = nullptr;
        return fail("FreeType does not start: " + FreeTypeErrorText(e));
    }
    if (const FT_Error e =
            FT_New_Memory_Face(f->library_, reinterpret_cast<const FT_Byte*>(bytes.data()),
                               static_cast<FT_Long>(bytes.size()), 0, &f->face_)) {
        f->face_ = nullptr;
        return fail("FreeType cannot read it (" + FreeTypeErrorText(e) + ")");
    }
    const FT_Face face = f->face_;
    if (!FT_IS_SCALABLE(face))
        return fail("it has no scalable outlines");
    if (face->units_per_EM == 0)
        return fail("it has no em size");
    // FreeType picks a Unicode map when the font has one; the game's text is all Unicode.
    if (!face->charmap || face->charmap->encoding != FT_ENCODING_UNICODE)
        return fail("it has no Unicode character map");
    // The hhea values, as the layout has always used; other faces have only FreeType's own.
    if (const auto* hhea =
            static_cast<const TT_HoriHeader*>(FT_Get_Sfnt_Table(face, FT_SFNT_HHEA))) {
        f->ascent_ = hhea->Ascender;
        f->descent_ = hhea->Descender;
        f->lineGap_ = hhea->Line_Gap;
    } else {
        f->ascent_ = face->ascender;
        f->descent_ = face->descender;
        f->lineGap_ = face->height - (face->ascender - face->descender);
    }
    return f;
}

std::uint16_t FreeTypeFace::AdvanceUnits(char32_t c) const {
    // A glyph FreeType cannot read takes no room.
    FT_Fixed units = 0;
    if (FT_Get_Advance(face_, FT_Get_Char_Index(face_, c), FT_LOAD_NO_SCALE, &units) != 0)
        return 0;
    return static_cast<std::uint16_t>(std::clamp<FT_Fixed>(units, 0, 0xFFFF));
}

void FreeTypeFace::ForEachMapped(char32_t from, char32_t to,
                                 const std::function<void(char32_t)>& f) const {
    FT_UInt glyph = 0;
    FT_ULong c = FT_Get_First_Char(face_, &glyph);
    while (glyph != 0 && c <= to) {
        if (c >= from)
            f(static_cast<char32_t>(c));
        const FT_ULong next = FT_Get_Next_Char(face_, c, &glyph);
        if (next <= c)  // a damaged map must not send the walk round in circles
            break;
        c = next;
    }
}

bool FreeTypeFace::SetPixelSize(float pixels) {
    pixels_ = pixels;
    return FT_Set_Char_Size(face_, 0, static_cast<FT_F26Dot6>(pixels * 64.0f), 72, 72) == 0;
}

void FreeTypeFace::Render(char32_t c, float maxEms, GlyphBitmap& out) {
    out = GlyphBitmap{};
    if (FT_Load_Glyph(face_, FT_Get_Char_Index(face_, c), kLoadFlags) != 0)
        return;
    const FT_GlyphSlot g = face_->glyph;
    if (g->format != FT_GLYPH_FORMAT_OUTLINE)
        return;
    FT_BBox box;
    FT_Outline_Get_CBox(&g->outline, &box);
    const double limit = maxEms * pixels_ * 64.0;
    if (static_cast<double>(box.xMax) - box.xMin > limit ||
        static_cast<double>(box.yMax) - box.yMin > limit)
        return;
    if (FT_Render_Glyph(g, FT_RENDER_MODE_NORMAL) != 0)
        return;
    const FT_Bitmap& bm = g->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0 ||
        static_cast<unsigned>(std::abs(bm.pitch)) < bm.width)
        return;
    out.width = static_cast<int>(bm.width);
    out.rows = static_cast<int>(bm.rows);
    out.left = g->bitmap_left;
    out.top = g->bitmap_top;
    out.grey.resize(static_cast<std::size_t>(out.width) * static_cast<std::size_t>(out.rows));
    const std::size_t stride = static_cast<std::size_t>(std::abs(bm.pitch));
    for (int r = 0; r < out.rows; ++r) {
        // A negative pitch stores the rows bottom up.
        const std::size_t from = static_cast<std::size_t>(bm.pitch > 0 ? r : out.rows - 1 - r);
        std::memcpy(&out.grey[static_cast<std::size_t>(r) * bm.width], bm.buffer + from * stride,
                    bm.width);
    }
}

}  // namespace mv
