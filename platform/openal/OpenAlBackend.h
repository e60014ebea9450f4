// Sound through OpenAL, shared by the desktop (OpenAL Soft) and the browser (Web Audio)
//   - the AudioDevice that plays each clip on a voice of its own (AlAudio.h)
//   - clips decoded ahead of their first use, on a thread or a little per frame
//     (ClipWarmer.h)
//
// A backend: only app/, the tests, the benchmarks and the tools include it (ARCHITECTURE.md).
// Linking the mirvane_openal library defines MIRVANE_BACKEND_OPENAL; a game file that
// includes a header of this folder stops here.
#pragma once

#if !defined(MIRVANE_BACKEND_OPENAL)
#error "platform/openal/ is a backend: only app/, tests, bench and tools include it"
#endif
