#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What the terminal model tells the program around it. Every call comes from
// Terminal::feed() (or resize()), on the thread that owns the model.
class TerminalHost {
public:
    virtual ~TerminalHost() = default;
    // Bytes to write to the child: answers to its queries, never anything the
    // output itself chose.
    virtual void answer(std::string_view bytes) = 0;
    // The window title the child set, already cut and without controls.
    virtual void titleChanged(const std::string& title) { (void)title; }
    // One line for the diagnostic log, without its level.
    virtual void diagnostic(std::string_view line) { (void)line; }
    virtual void bell() {}
    // Text the child wants on the clipboard; asked only when that is allowed.
    virtual void clipboardWrite(const std::string& text) { (void)text; }
    // The colour a name stands for ("black", "SlateBlue"), as 0xRRGGBB;
    // false when the name is none the program around knows.
    virtual bool colorNamed(const std::string& name, uint32_t& rgb) {
        (void)name;
        (void)rgb;
        return false;
    }
    // A desktop notification the child asked for (OSC 9, OSC 777), cut and
    // without controls.
    virtual void notify(const std::string& title, const std::string& body) {
        (void)title;
        (void)body;
    }
};
