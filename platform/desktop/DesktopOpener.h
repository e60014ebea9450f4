// The desktop's opener of outside addresses: xdg-open, started directly (no shell ever sees
// the address, which goes as one argument of its own), its output sent to /dev/null so it
// cannot mix with ours.
#pragma once

#include <string>
#include <vector>

#include "platform/desktop/DesktopBackend.h"
#include "platform/system/OpenUrl.h"

namespace mv {

struct System;

// The desktop spawner: posix_spawnp without a shell, the child reaped in the background.
bool SpawnDetached(const std::vector<std::string>& argv);

// Makes `system.openUrl` open the addresses OpenUrl accepts with xdg-open (tests put their
// own function there instead).
void UseSystemUrlOpener(System& system);

}  // namespace mv
