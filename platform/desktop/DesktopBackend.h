// The desktop backend, beside the renderer (platform/gl/) and the sound (platform/openal/):
//   - the settings store on disk, in SQLite (SqliteStore.h)
//   - fonts through FreeType and Ogg Vorbis clips through libvorbisfile, the readers behind
//     FontFace::Open and VorbisReader::Open (platform/data/), made for damaged input
//   - the machine's own fonts through fontconfig when the data folder's fail (SystemFonts.h)
//   - outside addresses through xdg-open (DesktopOpener.h)
//   - the GLFW window with its input, focus and iconify events, its icon and class,
//     fullscreen, and where it opens again (GlWindow.h, WindowPlacement.h, WindowIcon.h)
//   - gamepads as the game's keys (Gamepad.h; GLFW's joysticks in GlfwPads.h)
//   - the pictures folder the screenshot key writes to (PicturesFolder.h)
//
// A backend: only app/, the tests, the benchmarks and the tools include it (ARCHITECTURE.md).
// Linking the mirvane_desktop library defines MIRVANE_BACKEND_DESKTOP; a game file that
// includes a header of this folder stops here.
#pragma once

#if !defined(MIRVANE_BACKEND_DESKTOP)
#error "platform/desktop/ is a backend: only app/, tests, bench and tools include it"
#endif
