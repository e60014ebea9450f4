#include "platform/FreeTypeFace.h"

#include <cstdint>
#include <cstdio>

namespace mv {

namespace {

std::uint32_t ReadU32(std::string_view d, std::size_t at) {
    auto b = [&](std::size_t k) {
        return static_cast<std::uint32_t>(static_cast<unsigned char>(d[at + k]));
    };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}

// FreeType quietly does without the tables its directory places beyond the end of the file;
// but a directory like that means the file was cut short or written over, and a face with
// parts missing is worse than the other face standing in.
bool DirectoryFits(std::string_view d) {
    if (d.size() < 12)
        return true;  // too short to be an sfnt: FreeType says what it is not
    const std::uint32_t tag = ReadU32(d, 0);
    if (tag != 0x00010000u && tag != 0x74727565u /* "true" */ && tag != 0x4F54544Fu /* "OTTO" */)
        return true;
    const std::size_t tables =
        static_cast<unsigned char>(d[4]) << 8 | static_cast<unsigned char>(d[5]);
    if (12 + 16 * tables > d.size())
        return false;
    for (std::size_t t = 0; t < tables; ++t) {
        const std::uint64_t offset = ReadU32(d, 12 + 16 * t + 8);
        const std::uint64_t length = ReadU32(d, 12 + 16 * t + 12);
        if (offset + length > d.size())
            return false;
    }
    return true;
}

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

std::unique_ptr<FreeTypeFace> FreeTypeFace::Open(std::string_view bytes, std::string* error) {
    auto fail = [&](std::string why) {
        if (error)
            *error = std::move(why);
        return nullptr;
    };
    if (bytes.empty())
        return fail("the file is empty");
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
    return f;
}

}  // namespace mv
