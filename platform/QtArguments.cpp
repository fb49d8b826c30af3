/*
 * Recognises Qt's own options in a command line and reads their values, leaving argv as it is.
 * optionLength() checks one word against three tables: options whose value is the next word, plain
 * flags, and options with the value joined on by an equals sign. value() walks the words in steps
 * of that length, so a word that serves as a value is not taken for an option. geometrySize()
 * works on its own, on the text of a geometry value.
 */
#include "platform/QtArguments.h"

#include <QWidget>

#include <algorithm>
#include <cctype>
#include <string_view>

namespace {

// Read by QGuiApplication, QApplication and the xcb platform of Qt 6.
constexpr std::string_view withValue[] = {"platform",
                                          "platformpluginpath",
                                          "platformtheme",
                                          "plugin",
                                          "qwindowgeometry",
                                          "geometry",
                                          "qwindowtitle",
                                          "title",
                                          "qwindowicon",
                                          "icon",
                                          "session",
                                          "style",
                                          "stylesheet",
                                          "display",
                                          "name",
                                          "visual"};
constexpr std::string_view flags[] = {"reverse", "testability", "widgetcount", "nograb",
                                      "dograb",  "qdevel",      "qdebug"};
constexpr std::string_view withJoinedValue[] = {"style=", "stylesheet=", "qmljsdebugger="};

// The word without its one or two leading dashes; empty when it has none.
std::string_view optionName(const char* word) {
    std::string_view name(word);
    if (name.size() < 2 || name[0] != '-')
        return {};
    // A bare "--" leaves an empty name, which optionLength() counts as no option.
    name.remove_prefix(name[1] == '-' ? 2 : 1);
    return name;
}

template <std::size_t N> bool among(std::string_view name, const std::string_view (&names)[N]) {
    for (std::string_view known : names)
        if (name == known)
            return true;
    return false;
}

} // namespace

int QtArguments::optionLength(int argc, char* const* argv, int index) {
    const std::string_view name = optionName(argv[index]);
    if (name.empty())
        return 0;
    // As the last word, such an option has no value to take and counts alone. So a result of 2
    // tells value() that the next word exists.
    if (among(name, withValue))
        return index + 1 < argc ? 2 : 1;
    if (among(name, flags))
        return 1;
    for (std::string_view prefix : withJoinedValue)
        if (name.substr(0, prefix.size()) == prefix)
            return 1;
    return 0;
}

const char* QtArguments::value(int argc, char* const* argv, std::string_view name) {
    const char* found = nullptr;
    for (int i = 1; i < argc;) {
        const int length = optionLength(argc, argv, i);
        if (length == 2 && optionName(argv[i]) == name)
            found = argv[i + 1];
        i += length > 0 ? length : 1;
    }
    return found;
}

QSize QtArguments::geometrySize(const char* geometry) {
    constexpr int largestSide = QWIDGETSIZE_MAX;
    QSize size(-1, -1);
    bool widthRead = false;
    const std::string_view text(geometry ? geometry : "");
    std::size_t at = 0;
    // Up to four signed or "x"-led numbers; a leading number is the width.
    for (int token = 0; token < 4 && at < text.size(); ++token) {
        // For "640x400+10-20" the four rounds take 640 as the width and 400 as the height, then
        // pass over +10 and -20.
        const char lead = text[at];
        const bool isSize = lead == 'x' || std::isdigit(static_cast<unsigned char>(lead));
        if (lead == '+' || lead == '-' || lead == 'x')
            ++at;
        else if (!isSize)
            break;
        const std::size_t digits = at;
        int value = 0;
        // Capping after each digit keeps the next multiplication by ten within an int, however
        // long the number is.
        for (; at < text.size() && std::isdigit(static_cast<unsigned char>(text[at])); ++at)
            value = std::min(value * 10 + (text[at] - '0'), largestSide);
        // A sign or an x without digits ends the parse but keeps what was read: "640x" gives width
        // 640 and height -1.
        if (at == digits)
            break;
        if (!isSize)
            continue; // a position: Qt places the window itself
        if (widthRead)
            size.setHeight(value);
        else
            size.setWidth(value);
        widthRead = true;
    }
    return size;
}
