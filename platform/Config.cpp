/*
 * Turns the `key = value` lines of config.ini into a Config. Parse() works on text alone and
 * collects what it cannot read in `problems`, carrying on with the next line; Load() fetches the
 * file, prints those problems and returns a default Config when there is no file.
 */
#include "platform/Config.h"

#include <cstdio>
#include <optional>
#include <string>

#include "platform/Resources.h"

namespace mv {

namespace {

// The result is a view into the caller's text. '\n' is not in the set because Parse() has already
// split on it; '\r' is, so files with CRLF line ends read the same.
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

}  // namespace

Config Config::Parse(std::string_view text) {
    Config c;
    // An editor may have saved the file with a byte-order mark.
    if (text.substr(0, 3) == "\xEF\xBB\xBF")
        text.remove_prefix(3);
    struct Field {
        std::string_view key;
        std::string Config::*value;
    };
    const Field fields[] = {
        {"site", &Config::site},
        {"contact", &Config::contact},
        {"app_mirvane", &Config::appMirvane},
        {"app_caspiro", &Config::appCaspiro},
        {"app_tembrel", &Config::appTembrel},
        {"app_tembrelmulti", &Config::appTembrelMulti},
    };
    int lineNo = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        // Counted before blank lines and comments are skipped, so that the number matches what an
        // editor shows.
        ++lineNo;
        if (line.empty() || line.front() == '#')
            continue;
        // Only the first '=' splits the line, so a value may hold more of them: "site = a=b" gives
        // "a=b".
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) {
            c.problems.push_back("line " + std::to_string(lineNo) + ": no '=' in \"" +
                                 std::string(line) + "\"");
            continue;
        }
        const std::string_view key = Trim(line.substr(0, eq));
        const std::string_view value = Trim(line.substr(eq + 1));
        if (key.empty()) {
            c.problems.push_back("line " + std::to_string(lineNo) + ": no key before '='");
            continue;
        }
        // A key that is not in the table is ignored without a problem being noted, and a repeated
        // key overwrites the earlier value.
        for (const Field& f : fields) {
            if (f.key == key)
                c.*f.value = std::string(value);
        }
    }
    // The page paths are appended with their own leading '/'; what stood before the slashes
    // must not end the address in whitespace ("site = x /").
    while (!c.site.empty() && c.site.back() == '/')
        c.site = std::string(Trim(std::string_view(c.site).substr(0, c.site.size() - 1)));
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
