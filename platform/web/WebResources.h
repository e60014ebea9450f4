// The site's files as the game reads them in the browser. The page (web/loader.js) unpacks
// the core pack (texts, pictures, sounds, fonts) into /assets before main; each learned
// language's voice clips come in a pack of their own, fetched when the game asks for them
// (Fetch) and unpacked whole into the same folder once every byte has come and checked out.
// Until then the folder's clips are simply not there: they load as missing.
#pragma once

#include <string_view>

#include "platform/data/Resources.h"
#include "platform/web/WebBackend.h"

namespace mv {

class WebResources : public FolderResources {
public:
    WebResources();
    // Asks the page (Module.mirvanePacks.request): the first ask starts the folder's fetch.
    // A folder the site has no pack for, or a page without packs, is ready at once.
    FolderFetch Fetch(std::string_view folder) override;
    bool FetchesOnDemand() const override { return true; }
    // Starts a failed fetch again (Module.mirvanePacks.retry), as the page's own retry
    // button does.
    void Retry(std::string_view folder) override;
};

}  // namespace mv
