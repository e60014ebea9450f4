// Outside addresses: the maker's pages, the store pages and the contact e-mail. Hosts and
// identifiers are settings of the build; an address whose setting is empty opens nothing.
#include <string>
#include <string_view>

#include "core/Main.h"
#include "platform/data/Config.h"
#include "platform/scene/Engine.h"

namespace mv {

namespace {

void Open(Engine& engine, const std::string& url) {
    if (url.empty())
        return;
    engine.system.openUrl(url);
}

// The page path of app 1 to 4 on the maker's site; empty for any other id.
std::string_view AppPath(int id) {
    switch (id) {
        case 1:
            return "/tembrel/";
        case 2:
            return "/caspiro/";
        case 3:
            return "/mirvane/";
        case 4:
            return "/tembrelmulti/";
        default:
            return {};
    }
}

}  // namespace

void Main::LoadAddresses() {
    const Config c = Config::Load(engine().resources());
    siteRoot = c.site;
    siteUrl = siteRoot.empty() ? std::string() : siteRoot + std::string(AppPath(3));
    privacyUrl = siteUrl.empty() ? std::string() : siteUrl + "privacy-policy.html";
    contactEmail = c.contact;
    appStoreIds = {std::string(), c.appTembrel, c.appCaspiro, c.appMirvane, c.appTembrelMulti};
}

void Main::MenuEmail() {
    if (contactEmail.empty())
        return;
    Open(engine(), "mailto:" + contactEmail);
}

void Main::MenuHome() {
    Open(engine(), siteUrl);
}

void Main::MenuPrivacy() {
    Open(engine(), privacyUrl);
}

void Main::MenuApp(int id) {
    const std::string_view path = AppPath(id);
    if (path.empty() || siteRoot.empty())
        return;
    // The pages exist in a few languages; Ukrainian readers get the Russian one, English and
    // unlisted languages the page itself.
    std::string folder = GetLanguagePref(gameLangSrc);
    if (folder == "en")
        folder.clear();
    if (folder == "uk")
        folder = "ru";
    std::string url = siteRoot + std::string(path);
    if (!folder.empty())
        url += folder + "/";
    Open(engine(), url);
}

void Main::MenuAppMarket(int id) {
    if (id < 1 || id > 4)
        return;
    const std::string& storeId = appStoreIds[static_cast<std::size_t>(id)];
    if (storeId.empty())
        return;
    Open(engine(), "market://details?id=" + storeId);
}

void Main::MenuReview() {
    SavesSave("review", 10, true);
    MenuAppMarket(3);
}

}  // namespace mv
