// Settings of the build that are not the player's choices: the web site root, the contact
// address and the store identifiers of the four apps, read from "config.ini" in the data
// folder. Every value defaults to empty, and an empty value means "open nothing".
//
// The file: one `key = value` per line; blank lines and lines starting with '#' are skipped;
// whitespace around keys and values is trimmed; a '#' inside a value is part of it (web
// addresses may hold one); unknown keys are ignored; a later line overrides an earlier one.
//
// Addresses are built from the values as they are, so each is checked by its kind first: the
// site is an http or https address of a host name, the contact a plain e-mail address (no
// '?', '%', '#' or scheme of its own), a store id letters, digits, '.' and '_'; and no value
// holds anything but UTF-8 text without control characters or text direction marks. A line
// that fails is reported and ignored, as a line without '=' is: the key keeps what it had.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace mv {

class Resources;

struct Config {
    std::string site;             // key "site": web site root, without a trailing '/'
    std::string contact;          // key "contact": the maker's e-mail address
    std::string appMirvane;       // key "app_mirvane": store identifier of this game
    std::string appCaspiro;       // key "app_caspiro"
    std::string appTembrel;       // key "app_tembrel"
    std::string appTembrelMulti;  // key "app_tembrelmulti"

    // Lines that could not be read or were refused, as "line N: <why>", for the caller to
    // show: printable ASCII only, whatever bytes the line held.
    std::vector<std::string> problems;

    // Reads the text of a config file.
    static Config Parse(std::string_view text);
    // Reads "config.ini" from the resources; a missing file gives the empty defaults, and
    // each unreadable line is reported on stderr once.
    static Config Load(Resources& resources);
};

}  // namespace mv
