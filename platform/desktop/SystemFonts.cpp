#include "platform/desktop/SystemFonts.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>

namespace mv {

namespace {

namespace fs = std::filesystem;

constexpr const char* kStyleNames[2] = {"normal", "bold"};
constexpr std::string_view kStylePaths[2] = {kFontNormalPath, kFontBoldPath};
constexpr const char* kGameFamily = "DejaVu Sans";
constexpr const char* kGenericFamily = "sans-serif";

const FcChar8* Fc(const char* s) {
    return reinterpret_cast<const FcChar8*>(s);
}

// fontconfig for one look-up. Everything it allocated is given back afterwards (FcFini):
// the game asks it at most once, as it starts, and nothing else in the program uses it.
class Fontconfig {
public:
    explicit Fontconfig(const fs::path& configFile) {
        if (configFile.empty()) {
            config_ = FcInitLoadConfigAndFonts();
            return;
        }
        config_ = FcConfigCreate();
        if (config_ && (!FcConfigParseAndLoad(config_, Fc(configFile.c_str()), FcTrue) ||
                        !FcConfigBuildFonts(config_))) {
            FcConfigDestroy(config_);
            config_ = nullptr;
        }
    }
    ~Fontconfig() {
        if (config_)
            FcConfigDestroy(config_);
        FcFini();
    }
    Fontconfig(const Fontconfig&) = delete;
    Fontconfig& operator=(const Fontconfig&) = delete;

    FcConfig* config() const { return config_; }

private:
    FcConfig* config_ = nullptr;
};

bool HasFamily(FcPattern* p, const char* family) {
    FcChar8* name = nullptr;
    for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
        if (FcStrCmpIgnoreCase(name, Fc(family)) == 0)
            return true;
    }
    return false;
}

// The file of the face fontconfig found, when it is one the game can draw `style` with. What
// fontconfig likes best is not always what was asked for: with no bold face of the family it
// offers the regular one, and with no family of that name whatever it has.
std::optional<fs::path> UsableFile(FcPattern* p, FontStyle style, const char* family) {
    FcChar8* file = nullptr;
    if (FcPatternGetString(p, FC_FILE, 0, &file) != FcResultMatch || !file || !*file)
        return std::nullopt;
    // FreeType opens a file's first face; any other is a different face of a collection or a
    // named instance of a variable font.
    int index = 0;
    if (FcPatternGetInteger(p, FC_INDEX, 0, &index) == FcResultMatch && index != 0)
        return std::nullopt;
    FcBool yes = FcFalse;
    if (FcPatternGetBool(p, FC_SCALABLE, 0, &yes) != FcResultMatch || !yes)
        return std::nullopt;
    if (FcPatternGetBool(p, FC_VARIABLE, 0, &yes) == FcResultMatch && yes)
        return std::nullopt;
    FcChar8* format = nullptr;
    if (FcPatternGetString(p, FC_FONTFORMAT, 0, &format) != FcResultMatch ||
        (FcStrCmp(format, Fc("TrueType")) != 0 && FcStrCmp(format, Fc("CFF")) != 0))
        return std::nullopt;
    int slant = 0, width = FC_WIDTH_NORMAL, weight = 0;
    if (FcPatternGetInteger(p, FC_SLANT, 0, &slant) != FcResultMatch || slant != FC_SLANT_ROMAN)
        return std::nullopt;
    if (FcPatternGetInteger(p, FC_WIDTH, 0, &width) == FcResultMatch && width != FC_WIDTH_NORMAL)
        return std::nullopt;
    // A weight range (a variable face) reads as no integer and is turned away.
    if (FcPatternGetInteger(p, FC_WEIGHT, 0, &weight) != FcResultMatch)
        return std::nullopt;
    const bool heavy = weight >= FC_WEIGHT_DEMIBOLD;
    if (style == FontStyle::Bold ? (!heavy || weight > FC_WEIGHT_BLACK)
                                 : (heavy || weight <= FC_WEIGHT_LIGHT))
        return std::nullopt;
    if (family && !HasFamily(p, family))
        return std::nullopt;
    return fs::path(reinterpret_cast<const char*>(file));
}

// What fontconfig offers for `family` at the weight of `style`, when the game can use it;
// with `sameFamily`, only a face of that very family.
std::optional<fs::path> Match(FcConfig* config, const char* family, FontStyle style,
                              bool sameFamily) {
    FcPattern* want = FcPatternCreate();
    if (!want)
        return std::nullopt;
    FcPatternAddString(want, FC_FAMILY, Fc(family));
    FcPatternAddInteger(want, FC_WEIGHT,
                        style == FontStyle::Bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(want, FC_SLANT, FC_SLANT_ROMAN);
    FcPatternAddInteger(want, FC_WIDTH, FC_WIDTH_NORMAL);
    FcPatternAddBool(want, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(config, want, FcMatchPattern);
    FcDefaultSubstitute(want);
    FcResult result = FcResultNoMatch;
    FcPattern* found = FcFontMatch(config, want, &result);
    FcPatternDestroy(want);
    if (!found)
        return std::nullopt;
    std::optional<fs::path> file = UsableFile(found, style, sameFamily ? family : nullptr);
    FcPatternDestroy(found);
    return file;
}

}  // namespace

std::vector<fs::path> FindSystemFonts(FontStyle style, const fs::path& configFile) {
    Fontconfig fc(configFile);
    std::vector<fs::path> files;
    if (!fc.config())
        return files;
    if (auto own = Match(fc.config(), kGameFamily, style, true))
        files.push_back(*own);
    if (auto generic = Match(fc.config(), kGenericFamily, style, false)) {
        if (files.empty() || files.front() != *generic)
            files.push_back(*generic);
    }
    return files;
}

std::unique_ptr<FontTextMetrics> LoadGameFonts(Resources& resources, std::u32string_view mustDraw,
                                               std::string* error, const fs::path& fontconfigFile) {
    using Face = std::shared_ptr<const FontTextMetrics::Face>;
    // A face that opened but leaves some of the interface's characters blank: better than no
    // text at all, worse than any face that draws them.
    struct Partial {
        Face face;
        std::string name;  // how the line that takes it names it
    };
    Face faces[2];
    Partial partial[2];
    std::string trouble[2];  // why the data folder's file is not used
    for (int k = 0; k < 2; ++k) {
        std::optional<std::string> bytes = resources.LoadBytes(kStylePaths[k]);
        if (!bytes) {
            trouble[k] = std::string(kStylePaths[k]) + " cannot be read";
            continue;
        }
        std::string why;
        std::u32string missing;
        Face face = FontTextMetrics::OpenFace(std::move(*bytes), &why, mustDraw, &missing);
        const std::string which =
            "the " + std::string(kStyleNames[k]) + " font (" + std::string(kStylePaths[k]) + ")";
        if (!face) {
            trouble[k] = which + " is not a usable font file: " + why;
        } else if (!missing.empty()) {
            trouble[k] = which + " " + CannotDrawText(missing);
            partial[k] = {face, "it"};
        } else {
            faces[k] = face;
        }
    }

    // Why no system font stands in, per style.
    std::string noSystem[2];
    bool noneFound[2] = {false, false};
    for (int k = 0; k < 2; ++k) {
        if (faces[k])
            continue;
        const FontStyle style = k == 1 ? FontStyle::Bold : FontStyle::Normal;
        const std::vector<fs::path> files = FindSystemFonts(style, fontconfigFile);
        noneFound[k] = files.empty();
        for (const fs::path& file : files) {
            FileRead read = ReadRegularFile(file, kMaxFontBytes);
            std::string why;
            if (read.ok()) {
                std::u32string missing;
                Face face =
                    FontTextMetrics::OpenFace(std::move(read.bytes), &why, mustDraw, &missing);
                if (face && missing.empty()) {
                    faces[k] = face;
                    std::fprintf(stderr, "mirvane: %s; using %s\n", trouble[k].c_str(),
                                 file.c_str());
                    break;
                }
                if (face) {
                    why = CannotDrawText(missing);
                    if (!partial[k].face)
                        partial[k] = {face, file.string()};
                } else {
                    why = "is not a usable font file: " + why;
                }
            } else {
                why = read.status == FileRead::Status::Missing ? "cannot be read" : read.error;
            }
            noSystem[k] += (noSystem[k].empty() ? "" : "; ") + file.string() + " " + why;
        }
        if (!faces[k] && noneFound[k]) {
            noSystem[k] = "fontconfig has no " + std::string(kStyleNames[k]) + " " + kGameFamily +
                          " or " + kGenericFamily + " font";
        }
    }

    // A style without a face that draws everything takes the other style's when that one
    // does; else its own face that opened, blanks and all; else the other style's.
    Face chosen[2] = {faces[0], faces[1]};
    for (int k = 0; k < 2; ++k) {
        if (faces[k])
            continue;
        const int other = 1 - k;
        std::string outcome;
        if (faces[other] || (!partial[k].face && partial[other].face)) {
            chosen[k] = faces[other] ? faces[other] : partial[other].face;
            outcome = "the " + std::string(kStyleNames[other]) + " font stands in for it";
        } else if (partial[k].face) {
            chosen[k] = partial[k].face;
            outcome = "no font draws them all, so " + partial[k].name + " is used all the same";
        } else {
            continue;
        }
        std::fprintf(stderr, "mirvane: %s; %s; %s\n", trouble[k].c_str(), noSystem[k].c_str(),
                     outcome.c_str());
    }
    if (chosen[0] || chosen[1])
        return FontTextMetrics::FromFaces(chosen[0], chosen[1]);
    if (error) {
        const std::string system = noneFound[0] && noneFound[1]
                                       ? "fontconfig has no " + std::string(kGameFamily) + " or " +
                                             kGenericFamily + " font"
                                       : noSystem[0] + "; " + noSystem[1];
        *error = "no usable font: " + trouble[0] + "; " + trouble[1] + "; " + system +
                 "; put DejaVuSans.ttf and DejaVuSans-Bold.ttf back into the data folder's fonts/, "
                 "or install a sans-serif font";
    }
    return nullptr;
}

}  // namespace mv
