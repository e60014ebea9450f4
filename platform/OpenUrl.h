// Opening an outside address (web page, store page, new e-mail) with the system's opener.
//
// Only http, https, mailto and market addresses are opened; anything else, an address with
// nothing after its scheme, or one with a control character is refused and opens nothing.
// On the desktop the address goes to xdg-open as one argument of its own, started directly
// (no shell ever sees it), with its output sent to /dev/null so it cannot mix with ours.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mv {

struct System;

// Starts the program argv[0] (looked up on PATH) with the given arguments and does not wait
// for it; false when it could not be started.
using Spawner = std::function<bool(const std::vector<std::string>& argv)>;

// True when `url` may be opened (see above).
bool UrlAcceptable(std::string_view url);

// Opens `url` through `spawn` ("xdg-open", url); false, with nothing started, when the
// address is refused or the program could not be started.
bool OpenUrl(std::string_view url, const Spawner& spawn);

// The desktop spawner: posix_spawnp without a shell, the child reaped in the background.
bool SpawnDetached(const std::vector<std::string>& argv);

// Makes `system.openUrl` open addresses with the real system opener (desktop and web
// builds; tests put their own function there instead).
void UseSystemUrlOpener(System& system);

}  // namespace mv
