/*
 * Changes flags in place on the top entry, so what is set after a push goes away with the pop.
 */
#include "screen/model/KeyboardFlagStack.h"

#include <algorithm>

void KeyboardFlagStack::set(int flags, int how) {
    flags &= allFlags;
    switch (how) {
    case 1:
        top() = flags;
        break;
    case 2:
        top() |= flags;
        break;
    case 3:
        top() &= ~flags;
        break;
    default:
        break;
    }
}

void KeyboardFlagStack::push(int flags) {
    if (int(pushed.size()) == depth)
        pushed.erase(pushed.begin());
    pushed.push_back(flags & allFlags);
}

void KeyboardFlagStack::pop(int count) {
    count = std::max(1, count);
    // Popping the last entry also clears unpushed: flags set before the first push do not come
    // back.
    if (count >= int(pushed.size()))
        reset();
    else
        pushed.resize(pushed.size() - size_t(count));
}

void KeyboardFlagStack::reset() {
    unpushed = 0;
    pushed.clear();
}
