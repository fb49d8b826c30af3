#include "fuzz/ScreenFuzzer.h"

#include "options/Options.h"
#include "platform/TextCodec.h"
#include "screen/TextArea.h"

#include <QImage>

#include <boost/any.hpp>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>

namespace {

class FuzzedScreen : public TextArea {
public:
    FuzzedScreen() : TextArea(nullptr) {}

    void resizeCells(int columns, int rows, int extraX, int extraY) {
        resize(columns * cellSize.width() + extraX, rows * cellSize.height() + extraY);
        doResize();
    }

    void check(const char* step) const {
        const int newest = firstLineNo + lineCount() - 1;
        const int bottom = screenOrigin.y + screenSize.height - 1;
        const bool ok = screenSize.width >= 1 && screenSize.height >= 1 &&
                        firstLineNo <= screenOrigin.y && bottom <= newest &&
                        screenOrigin.y <= cursor.y && cursor.y <= bottom &&
                        firstLineNo <= viewOrigin.y && viewOrigin.y <= screenOrigin.y &&
                        cursor.x >= 0 && ctrlState >= Text && ctrlState <= InSequence;
        if (!ok) {
            std::fprintf(stderr,
                         "broken after %s: first %d lines %d screen %d+%d view %d cursor %d,%d\n",
                         step, firstLineNo, lineCount(), screenOrigin.y, screenSize.height,
                         viewOrigin.y, cursor.x, cursor.y);
            std::abort();
        }
    }

    using TextArea::lineNumberLimit;
};

template <class T> void setOption(const std::string& name, const T& value) {
    auto& values = static_cast<std::map<std::string, boost::program_options::variable_value>&>(
        optionsImpl.vars);
    values[name] = boost::program_options::variable_value(boost::any(value), false);
}

// A small signed count, or one near the ends of int.
int amount(uint8_t command, uint8_t argument) {
    const int small = int8_t(argument);
    if (command & 0x80)
        return small < 0 ? INT_MIN - small - 1 : INT_MAX - small;
    return small;
}

} // namespace

// A command is an escape byte 0xff followed by its code and argument bytes;
// everything else is output. Output is printed in pieces up to the next
// command, so sequences and UTF-8 are split at arbitrary points.
void ScreenFuzzer::run(const uint8_t* data, size_t size) {
    static TextCodec* const codec = TextCodec::codecForName("utf-8");
    // The first byte chooses the options read at construction.
    const uint8_t settings = size > 0 ? data[0] : 0;
    setOption("tab-size", int(settings % 5) - 1);
    setOption("cr-cr-clears-line", (settings & 0x80) != 0);
    FuzzedScreen screen;
    screen.lineNumberLimit = 200; // renumbering is exercised too
    screen.resizeCells(6, 4, 0, 0);
    size_t at = 0;
    const auto next = [&]() -> uint8_t { return at < size ? data[at++] : 0; };
    QImage frame;
    while (at < size) {
        if (data[at] != 0xff) {
            const size_t start = at;
            while (at < size && data[at] != 0xff)
                ++at;
            screen.print(codec->toUnicode(reinterpret_cast<const char*>(data + start),
                                          qsizetype(at - start)));
            screen.check("print");
            continue;
        }
        ++at;
        const uint8_t command = next();
        switch (command % 7) {
        case 0: {
            const int columns = next() % 12;
            const int rows = next() % 10;
            screen.resizeCells(columns, rows, next() % 5, next() % 5);
            break;
        }
        case 1:
            screen.scrollDelta(amount(command, next()));
            break;
        case 2:
            screen.scrollDeltaPages(amount(command, next()));
            break;
        case 3:
            screen.scrollHome();
            break;
        case 4:
            screen.showSuggestedChar(QChar(char16_t(next() | (command & 0x80 ? 0x400 : 0))));
            break;
        case 5:
            frame = QImage(screen.size(), QImage::Format_RGB32);
            if (!frame.isNull())
                screen.render(&frame);
            break;
        default:
            screen.showSuggestedChar(QChar());
            break;
        }
        screen.check("command");
    }
}
