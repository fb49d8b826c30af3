#pragma once

#include <vector>

// The keyboard enhancement flags one screen has (disambiguate, report event
// types, alternate keys, all keys as escape codes, associated text), with
// the stack programs push them on and pop them from. The main and the
// alternate screen each have their own, so a program on the alternate
// screen changes the keys of that screen only.
class KeyboardFlagStack {
public:
    // Every flag this terminal carries out.
    static constexpr int allFlags = 0b11111;
    // Pushes beyond this many drop the oldest entry.
    static constexpr int depth = 16;

    // The flags of the entry on top, or those set while the stack is empty.
    int flags() const { return pushed.empty() ? unpushed : pushed.back(); }
    // Changes the flags in force: how 1 sets exactly these, 2 adds them, 3 removes them.
    void set(int flags, int how);
    void push(int flags);
    // Pops count entries; once the stack is empty no flag is set.
    void pop(int count);
    void reset();

private:
    int& top() { return pushed.empty() ? unpushed : pushed.back(); }

    int unpushed = 0;
    std::vector<int> pushed;
};
