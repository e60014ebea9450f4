// config.ini: every value comes back trimmed and on one line, the site without a trailing
// '/', and only the addresses the opener accepts would ever be opened.
#include "platform/Config.h"

#include <cctype>
#include <string>
#include <string_view>

#include "fuzz/FuzzTargets.h"
#include "platform/OpenUrl.h"

namespace mv::fuzz {

namespace {

bool Space(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
}

bool StartsWith(std::string_view s, std::string_view prefix) {
    return s.substr(0, prefix.size()) == prefix;
}

// Schemes are compared without case, as the opener does.
bool SchemeIs(std::string_view url, std::string_view scheme) {
    if (url.size() < scheme.size())
        return false;
    for (std::size_t i = 0; i < scheme.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i])
            return false;
    }
    return true;
}

void CheckValue(std::string_view value) {
    Expect(value.find('\n') == std::string_view::npos, "a value holds a line feed");
    Expect(value.empty() || (!Space(value.front()) && !Space(value.back())),
           "a value keeps the whitespace around it");
    // The game opens values as they are and the site with a page path appended.
    for (const std::string& url : {std::string(value), std::string(value) + "/about"}) {
        if (!UrlAcceptable(url))
            continue;
        Expect(SchemeIs(url, "http://") || SchemeIs(url, "https://") || SchemeIs(url, "mailto:") ||
                   SchemeIs(url, "market://"),
               "an address of another scheme is accepted");
        for (const char c : url)
            Expect(static_cast<unsigned char>(c) >= 0x20 && c != 0x7f,
                   "an address with a control character is accepted");
    }
}

}  // namespace

void Config(std::string_view bytes) {
    const mv::Config c = mv::Config::Parse(bytes);
    for (const std::string* value :
         {&c.site, &c.contact, &c.appMirvane, &c.appCaspiro, &c.appTembrel, &c.appTembrelMulti})
        CheckValue(*value);
    Expect(c.site.empty() || c.site.back() != '/', "the site keeps a trailing '/'");
    for (const std::string& p : c.problems)
        Expect(StartsWith(p, "line "), "a problem does not name its line");
}

}  // namespace mv::fuzz
