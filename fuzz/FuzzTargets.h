// The bodies of the fuzz targets, one per parser of outside input. Each takes the bytes of
// one input, drives the game's own code with them and stops the process (Expect) when what
// comes back breaks a promise of that code's header. libFuzzer calls them through Entry.cpp;
// the test suite feeds them every seed and every saved crash (tests/test_fuzz_regressions.cpp).
#pragma once

#include <string_view>

namespace mv::fuzz {

// Language texts: one input is the interface, phrases and name file of a language at once.
void Text(std::string_view bytes);
// config.ini.
void Config(std::string_view bytes);
// A settings store file, read the way the game reads its settings and progress.
void Store(std::string_view bytes);
// A voice clip file.
void Clip(std::string_view bytes);
// A picture file.
void Picture(std::string_view bytes);
// A font file, as both the normal and the bold face.
void Font(std::string_view bytes);

// Prints `what` and aborts when `ok` is false: a broken promise counts as a crash.
void Expect(bool ok, const char* what);

}  // namespace mv::fuzz
