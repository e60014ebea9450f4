// The renderer shared by the desktop and the browser: OpenGL ES 3.0 (WebGL 2 in the browser)
//   - the world, the interface kit and the overlay drawn from the scene (GlRenderer.h)
//   - the glyph atlas the interface's text is drawn from (GlFont.h)
//   - PNG pictures checked and decoded through stb_image (GlImage.h)
//
// A backend: only app/, the tests, the benchmarks and the tools include it (ARCHITECTURE.md).
// Linking the mirvane_gl library defines MIRVANE_BACKEND_GL; a game file that
// includes a header of this folder stops here.
#pragma once

#if !defined(MIRVANE_BACKEND_GL)
#error "platform/gl/ is a backend: only app/, tests, bench and tools include it"
#endif
