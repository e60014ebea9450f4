// The game's icon for the window, built into the program from web/icons/ (the same pictures
// the desktop entry's icons are installed from), so that no missing file can leave the window
// without one. The build writes the definition (platform/desktop/embed_files.cmake).
#pragma once

#include <cstddef>
#include <span>

#include "platform/desktop/DesktopBackend.h"

namespace mv {

struct EmbeddedFile {
    const unsigned char* bytes;
    std::size_t size;
};

// The icon's PNG files, smallest first.
std::span<const EmbeddedFile> WindowIconPngs();

}  // namespace mv
