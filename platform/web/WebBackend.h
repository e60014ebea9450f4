// The browser backend, beside the renderer (platform/gl/) and the sound (platform/openal/):
//   - the page's canvas as the window, its events fed to the engine (WebPage.h)
//   - the settings store in IndexedDB, one record for every tab (WebStore.h, WebStore.js)
//   - the site's files, each learned language's voices fetched on demand (WebResources.h)
//   - the readers behind FontFace::Open and VorbisReader::Open, on stb for the site's own
//     known-good files (StbFontFace.cpp, StbVorbisReader.cpp)
//   - outside addresses in a new tab (WebOpener.h)
//
// A backend: only app/, the tests, the benchmarks and the tools include it (ARCHITECTURE.md).
// Linking the mirvane_web library defines MIRVANE_BACKEND_WEB; a game file that
// includes a header of this folder stops here.
#pragma once

#if !defined(MIRVANE_BACKEND_WEB)
#error "platform/web/ is a backend: only app/, tests, bench and tools include it"
#endif
