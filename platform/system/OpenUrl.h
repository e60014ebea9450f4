// Opening an outside address (web page, store page, new e-mail) with the system's opener.
//
// Only http, https, mailto and market addresses are opened; anything else, an address with
// nothing after its scheme, or one with a control character is refused and opens nothing.
// Which opener starts is the backend's: platform/desktop/DesktopOpener.h (xdg-open) and
// platform/web/WebOpener.h (a new browser tab).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mv {

// Starts the program argv[0] (looked up on PATH) with the given arguments and does not wait
// for it; false when it could not be started.
using Spawner = std::function<bool(const std::vector<std::string>& argv)>;

// True when `url` may be opened (see above).
bool UrlAcceptable(std::string_view url);

// Opens `url` through `spawn` ("xdg-open", url); false, with nothing started, when the
// address is refused or the program could not be started.
bool OpenUrl(std::string_view url, const Spawner& spawn);

}  // namespace mv
