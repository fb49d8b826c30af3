/*
 * Numbers underline and link pairs, and link targets, so that equal ones share a number. Callers
 * get a link's number first and pass it to intern with the colour.
 */
#include "screen/model/Decorations.h"

Decorations::Decorations() : entries(1) {}

uint16_t Decorations::intern(Color underline, uint32_t link) {
    if (underline == Color() && link == 0)
        return 0;
    const uint64_t key = uint64_t(underline.raw()) << 32 | link;
    const auto known = entryNumbers.find(key);
    if (known != entryNumbers.end())
        return known->second;
    // Entry 0 is the empty one made by the constructor, so the last number given is 65535, the
    // most uint16_t holds.
    if (entries.size() > maxEntries)
        return 0;
    entries.push_back({underline, link});
    const auto number = uint16_t(entries.size() - 1);
    entryNumbers.emplace(key, number);
    return number;
}

uint32_t Decorations::link(const std::string& uri, const std::string& id) {
    // The id and the target together name a link; a NUL cannot occur in either.
    std::string key = id;
    key += '\0';
    key += uri;
    const auto known = linkNumbers.find(key);
    if (known != linkNumbers.end())
        return known->second;
    if (uris.size() >= maxLinks || linkBytes + key.size() > maxLinkBytes)
        return 0;
    // Doubled because the target is stored in uris as well as in the key.
    linkBytes += key.size() * 2;
    uris.push_back(uri);
    const auto number = uint32_t(uris.size());
    linkNumbers.emplace(std::move(key), number);
    return number;
}

const std::string& Decorations::uri(uint32_t link) const {
    return link == 0 || link > uris.size() ? none : uris[link - 1];
}
