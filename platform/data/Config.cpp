#include "platform/data/Config.h"

#include <cstdio>
#include <optional>
#include <string>

#include "platform/base/Utf8.h"
#include "platform/data/Resources.h"

namespace mv {

namespace {

std::string_view Trim(std::string_view s) {
    const auto space = [](char c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v';
    };
    while (!s.empty() && space(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && space(s.back()))
        s.remove_suffix(1);
    return s;
}

// A line as it can be shown in a report: printable ASCII stays, every other byte is written
// as \xNN, and a long line is cut.
std::string Escaped(std::string_view s) {
    constexpr std::size_t kShown = 40;
    std::string out;
    for (std::size_t i = 0; i < s.size() && i < kShown; ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c >= 0x20 && c < 0x7f && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            static const char kHex[] = "0123456789abcdef";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    if (s.size() > kShown)
        out += "...";
    return out;
}

// Why a value cannot be shown or opened as text: not UTF-8, a control character (C0, DEL,
// C1) or a mark that turns the direction of the text around it; null when it is clean.
const char* TextProblem(std::string_view s) {
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t start = i;
        const char32_t cp = NextCodePoint(s, i);
        // A malformed sequence reads as U+FFFD of one byte; the character itself takes three.
        if (cp == 0xFFFD && i - start == 1)
            return "is not UTF-8 text";
        if (cp < 0x20 || (cp >= 0x7F && cp <= 0x9F))
            return "holds a control character";
        if (cp == 0x061C || cp == 0x200E || cp == 0x200F || (cp >= 0x202A && cp <= 0x202E) ||
            (cp >= 0x2066 && cp <= 0x2069))
            return "holds a text direction mark";
    }
    return nullptr;
}

bool IsAsciiLetterOrDigit(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// A store's application identifier: letters, digits, '.' and '_'.
bool IsStoreId(std::string_view s) {
    for (const char c : s) {
        if (!IsAsciiLetterOrDigit(c) && c != '.' && c != '_')
            return false;
    }
    return true;
}

// Host names: labels of letters, digits and '-' joined by single dots.
bool IsHostName(std::string_view s, bool needsDot) {
    if (s.empty() || s.front() == '.' || s.back() == '.' || s.find("..") != std::string_view::npos)
        return false;
    if (needsDot && s.find('.') == std::string_view::npos)
        return false;
    for (const char c : s) {
        if (!IsAsciiLetterOrDigit(c) && c != '-' && c != '.')
            return false;
    }
    return true;
}

// An e-mail address that goes after "mailto:" as it is: one '@', a plain local part and a
// host name. Nothing that a mail program would read as more than the address: no '?', no
// '%' escapes, no ':' of another scheme, no '#', no space.
bool IsMailAddress(std::string_view s) {
    const std::size_t at = s.find('@');
    if (at == std::string_view::npos || at == 0 || s.find('@', at + 1) != std::string_view::npos)
        return false;
    const std::string_view local = s.substr(0, at);
    if (local.front() == '.' || local.back() == '.')
        return false;
    for (const char c : local) {
        if (!IsAsciiLetterOrDigit(c) && c != '.' && c != '_' && c != '+' && c != '-')
            return false;
    }
    return IsHostName(s.substr(at + 1), true);
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = s[i];
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i])
            return false;
    }
    return true;
}

// The site's root: an http or https address of a host (an optional port), with no space
// anywhere and no user name before the host.
bool IsSiteAddress(std::string_view s) {
    std::size_t rest = 0;
    if (StartsWithNoCase(s, "https://")) {
        rest = 8;
    } else if (StartsWithNoCase(s, "http://")) {
        rest = 7;
    } else {
        return false;
    }
    if (s.find(' ') != std::string_view::npos)
        return false;
    std::string_view host = s.substr(rest);
    host = host.substr(0, host.find_first_of("/?#"));
    if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
        const std::string_view port = host.substr(colon + 1);
        if (port.empty() || port.size() > 5 ||
            port.find_first_not_of("0123456789") != std::string_view::npos)
            return false;
        host = host.substr(0, colon);
    }
    return IsHostName(host, false);
}

}  // namespace

Config Config::Parse(std::string_view text) {
    static constexpr const char* kStoreIdKind = "a store id (letters, digits, '.' and '_')";
    Config c;
    // An editor may have saved the file with a byte-order mark.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    // Each value is checked by its kind before it is taken: an address is built from it as
    // it is, so what fails keeps what the key had before (the empty default: no link).
    struct Field {
        std::string_view key;
        std::string Config::*value;
        bool (*valid)(std::string_view);
        const char* kind;
    };
    const Field fields[] = {
        {"site", &Config::site, IsSiteAddress, "an http or https address"},
        {"contact", &Config::contact, IsMailAddress, "an e-mail address"},
        {"app_mirvane", &Config::appMirvane, IsStoreId, kStoreIdKind},
        {"app_caspiro", &Config::appCaspiro, IsStoreId, kStoreIdKind},
        {"app_tembrel", &Config::appTembrel, IsStoreId, kStoreIdKind},
        {"app_tembrelmulti", &Config::appTembrelMulti, IsStoreId, kStoreIdKind},
    };
    int lineNo = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        ++lineNo;
        if (line.empty() || line.front() == '#')
            continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            c.problems.push_back("line " + std::to_string(lineNo) + ": no '=' in \"" +
                                 Escaped(line) + "\"");
            continue;
        }
        const std::string_view key = Trim(line.substr(0, eq));
        const std::string_view value = Trim(line.substr(eq + 1));
        if (key.empty()) {
            c.problems.push_back("line " + std::to_string(lineNo) + ": no key before '='");
            continue;
        }
        for (const Field& f : fields) {
            if (f.key != key)
                continue;
            std::string_view v = value;
            // The page paths are appended with their own leading '/'; what stood before the
            // slashes must not end the address in whitespace ("site = x /").
            if (f.value == &Config::site) {
                while (!v.empty() && v.back() == '/')
                    v = Trim(v.substr(0, v.size() - 1));
            }
            const std::string where = "line " + std::to_string(lineNo) + ": " + std::string(key);
            if (const char* why = TextProblem(v)) {
                c.problems.push_back(where + " " + why + "; the line is ignored");
            } else if (!v.empty() && !f.valid(v)) {
                c.problems.push_back(where + " is not " + f.kind + "; the line is ignored");
            } else {
                c.*f.value = std::string(v);
            }
        }
    }
    return c;
}

Config Config::Load(Resources& resources) {
    const std::optional<std::string> text = resources.LoadBytes("config.ini");
    if (!text)
        return Config{};
    Config c = Parse(*text);
    for (const std::string& p : c.problems)
        std::fprintf(stderr, "config.ini: %s\n", p.c_str());
    return c;
}

}  // namespace mv
