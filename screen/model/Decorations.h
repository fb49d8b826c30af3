#pragma once

#include "screen/model/Cell.h"

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

// What a cell carries beyond its colours and flags, kept once for all cells
// that share it: the underline colour (SGR 58) and the hyperlink (OSC 8).
// A cell holds the number of its entry; 0 is no decoration. The tables only
// grow (cells in the scrollback still name their entries) and are bounded:
// past the bound, new colours and links are not kept and the text shows
// without them.
class Decorations {
public:
    struct Entry {
        Color underline;   // the default: the text's own colour
        uint32_t link = 0; // 1 + the link's index; 0 none
    };

    static constexpr size_t maxEntries = 65535;
    static constexpr size_t maxLinks = 16384;
    static constexpr size_t maxLinkBytes = 4 * 1024 * 1024;

    Decorations();

    // The entry for this pair, made when new; 0 for none or when full.
    uint16_t intern(Color underline, uint32_t link);
    const Entry& at(uint16_t number) const { return entries[number < entries.size() ? number : 0]; }
    // The link for a target and its id (links with one id are one link);
    // 0 when the table is full.
    uint32_t link(const std::string& uri, const std::string& id);
    // The target of a link; empty for 0.
    const std::string& uri(uint32_t link) const;

private:
    std::vector<Entry> entries;
    std::unordered_map<uint64_t, uint16_t> entryNumbers;
    std::vector<std::string> uris;
    std::unordered_map<std::string, uint32_t> linkNumbers;
    size_t linkBytes = 0;
    std::string none;
};
