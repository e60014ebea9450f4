// The machine's own fonts, found through fontconfig, for when a font file of the data folder
// is missing or damaged. Only the program asks for them as it starts (LoadGameFonts); an
// engine left to itself measures with the data folder's fonts or roughly (MakeTextMetrics).
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/base/Services.h"
#include "platform/data/Resources.h"
#include "platform/desktop/DesktopBackend.h"
#include "platform/text/FontMetrics.h"

namespace mv {

// Font files of the machine that may stand in for the game's face of `style`, best first:
// DejaVu Sans of that weight, then the system's sans-serif of that weight. Only upright,
// normal-width, scalable TrueType or OpenType faces; a face inside a collection (.ttc) only
// when it is the collection's first, the one FreeType opens. The files are not read here.
// `configFile` names a fontconfig configuration to use instead of the system's (empty: the
// system's, or the one FONTCONFIG_FILE names). Empty when fontconfig cannot be set up.
std::vector<std::filesystem::path> FindSystemFonts(FontStyle style,
                                                   const std::filesystem::path& configFile = {});

// The game's fonts as the program starts with them. A face is used only when it draws every
// character of `mustDraw` (InterfaceCodePoints: what the interface writes), tried glyph by
// glyph. Each file of the data folder that cannot be read, is no usable font, or leaves some
// of those characters blank is replaced by the first system font from FindSystemFonts that
// reads as a usable font within kMaxFontBytes and draws them all, with one line on stderr
// naming the file, what was wrong with it and which file stands in. A style that has neither
// takes the other style's face when that one draws them all; failing that its own face that
// opened, blanks and all; failing that the other's; each with one line. Null when no face at
// all can be used; `error` then holds a line of its own ("no usable font: ..."). With an
// empty `mustDraw` any usable font file will do. `fontconfigFile` is passed on to
// FindSystemFonts, which is asked only when a file is found wanting.
std::unique_ptr<FontTextMetrics> LoadGameFonts(Resources& resources, std::u32string_view mustDraw,
                                               std::string* error,
                                               const std::filesystem::path& fontconfigFile = {});

}  // namespace mv
