// The browser's opener of outside addresses: a new tab, without access to this page.
#pragma once

#include "platform/web/WebBackend.h"

namespace mv {

struct System;

// Makes `system.openUrl` open the addresses OpenUrl accepts in a new tab.
void UseSystemUrlOpener(System& system);

}  // namespace mv
