#include "platform/web/WebOpener.h"

#include <emscripten.h>

#include <string>

#include "platform/base/Services.h"
#include "platform/system/OpenUrl.h"

namespace mv {

void UseSystemUrlOpener(System& system) {
    system.openUrl = [](std::string_view url) {
        if (!UrlAcceptable(url))
            return false;
        const std::string copy(url);
        // The address reaches the page as a string argument, never as script text.
        EM_ASM({ window.open(UTF8ToString($0), '_blank', 'noopener'); }, copy.c_str());
        return true;
    };
}

}  // namespace mv
