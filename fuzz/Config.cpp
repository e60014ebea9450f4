// config.ini: every value comes back trimmed and on one line, the site without a trailing
// '/', free of control characters and text direction marks, each of its key's kind; reports
// are printable ASCII; and only the addresses the opener accepts would ever be opened.
#include "platform/data/Config.h"

#include <cctype>
#include <string>
#include <string_view>

#include "fuzz/FuzzTargets.h"
#include "platform/system/OpenUrl.h"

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

// No byte below ' ' nor DEL, and none of the UTF-8 forms of the C1 controls (C2 80 to C2 9F)
// or of the direction marks U+061C, U+200E, U+200F, U+202A to U+202E, U+2066 to U+2069.
void CheckText(std::string_view value) {
    for (std::size_t i = 0; i < value.size(); ++i) {
        const auto c = static_cast<unsigned char>(value[i]);
        Expect(c >= 0x20 && c != 0x7f, "a value holds a control character");
        const std::string_view next = value.substr(i);
        if (next.size() >= 2) {
            const auto b = static_cast<unsigned char>(next[1]);
            Expect(!(c == 0xC2 && b >= 0x80 && b <= 0x9F), "a value holds a C1 control");
            Expect(!(c == 0xD8 && b == 0x9C), "a value holds U+061C");
        }
        if (next.size() >= 3 && c == 0xE2) {
            const auto b = static_cast<unsigned char>(next[1]);
            const auto d = static_cast<unsigned char>(next[2]);
            const bool mark = (b == 0x80 && (d == 0x8E || d == 0x8F || (d >= 0xAA && d <= 0xAE))) ||
                              (b == 0x81 && d >= 0xA6 && d <= 0xA9);
            Expect(!mark, "a value holds a text direction mark");
        }
    }
}

}  // namespace

void Config(std::string_view bytes) {
    const mv::Config c = mv::Config::Parse(bytes);
    for (const std::string* value :
         {&c.site, &c.contact, &c.appMirvane, &c.appCaspiro, &c.appTembrel, &c.appTembrelMulti}) {
        CheckValue(*value);
        CheckText(*value);
    }
    Expect(c.site.empty() || c.site.back() != '/', "the site keeps a trailing '/'");
    Expect(c.site.empty() || SchemeIs(c.site, "http://") || SchemeIs(c.site, "https://"),
           "the site is not an http or https address");
    Expect(c.site.find(' ') == std::string::npos, "the site holds a space");
    Expect(c.contact.empty() || (c.contact.find('@') != std::string::npos &&
                                 c.contact.find_first_of("?:%# ") == std::string::npos),
           "the contact is not a plain e-mail address");
    for (const std::string* id :
         {&c.appMirvane, &c.appCaspiro, &c.appTembrel, &c.appTembrelMulti}) {
        for (const char ch : *id)
            Expect(std::isalnum(static_cast<unsigned char>(ch)) || ch == '.' || ch == '_',
                   "a store id holds another character");
    }
    for (const std::string& p : c.problems) {
        Expect(StartsWith(p, "line "), "a problem does not name its line");
        for (const char ch : p)
            Expect(ch >= 0x20 && ch < 0x7f, "a problem shows a raw byte");
    }
}

}  // namespace mv::fuzz
