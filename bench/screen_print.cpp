// bench_screen_print: TextArea::print on an 80x24 screen with the default
// font, fed in 4096-byte blocks decoded from UTF-8 as the child's output is.
//
//   cmake --build build --target bench_screen_print
//   QT_QPA_PLATFORM=offscreen build/bench/bench_screen_print
//
// Workloads (about 4 MB each, made here, the same on every run):
//   dense    lines of 79 printable ASCII characters
//   seq      the lines of `seq 1 N`, short lines that scroll
//   color    words in SGR colours, with resets, CR, EL and TAB
//   utf8     lines mixing ASCII, Latin-1/Cyrillic (2 bytes) and CJK (3 bytes)
// "print" feeds the workload only; "frames" also composes a frame of the
// view every 128 blocks (512 KB), as the GUI thread would paint it.
// BM_FullLog reports what a full default log (665 lines of 79 characters)
// holds, recorded only and with every line drawn; BM_LineDraw compares 16-
// and 32-bit line images: drawing one line of text, composing it into a
// 32-bit frame, and both.
#include "options/Options.h"
#include "platform/DiskFont.h"
#include "screen/TextArea.h"

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <boost/any.hpp>

#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t workloadBytes = 4 << 20;
constexpr size_t blockBytes = 4096;

template <class T> void setOption(const std::string& name, const T& value) {
    auto& values = static_cast<std::map<std::string, boost::program_options::variable_value>&>(
        optionsImpl.vars);
    values[name] = boost::program_options::variable_value(boost::any(value), false);
}

unsigned nextRandom() {
    static unsigned seed = 12345;
    seed = seed * 1103515245u + 12345u;
    return (seed >> 8) & 0x7fffff;
}

std::string denseWorkload(const char* lineEnd) {
    std::string printable;
    for (char c = 0x20; c < 0x7f; ++c)
        printable += c;
    printable += printable;
    std::string out;
    for (int i = 0; out.size() < workloadBytes; ++i)
        out += printable.substr(size_t(i * 7) % 95, 79) + lineEnd;
    return out;
}

std::string seqWorkload() {
    std::string out;
    for (int i = 1; out.size() < workloadBytes; ++i)
        out += std::to_string(i) + "\n";
    return out;
}

std::string colorWorkload() {
    const char* words[] = {"alpha", "bravo", "charlie", "delta", "echo", "error", "warning",
                           "info",  "debug", "ok",      "fail",  "pass", "build", "link"};
    const char* sgr[] = {"31", "32", "33", "34", "35", "36", "37", "1;31", "1;32", "0;33", "7"};
    std::string out;
    while (out.size() < workloadBytes) {
        int column = 0;
        while (column < 66) {
            const std::string word = words[nextRandom() % 14];
            out += std::string("\x1b[") + sgr[nextRandom() % 11] + "m" + word + "\x1b[0m";
            out += nextRandom() % 8 == 0 ? "\t" : " ";
            column += int(word.size()) + 2;
        }
        const unsigned k = nextRandom() % 10;
        out += k == 0 ? "x\bX" : k == 1 ? "\x1b[K" : k == 2 ? "\rOVER\x1b[K" : "";
        out += "\n";
    }
    return out;
}

std::string utf8Workload() {
    std::string out;
    const auto append = [&out](char32_t c) {
        if (c < 0x80) {
            out += char(c);
        } else if (c < 0x800) {
            out += char(0xc0 | (c >> 6));
            out += char(0x80 | (c & 0x3f));
        } else {
            out += char(0xe0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        }
    };
    while (out.size() < workloadBytes) {
        int column = 0;
        while (column < 70) {
            const unsigned kind = nextRandom() % 3;
            for (unsigned n = 2 + nextRandom() % 6; n > 0 && column < 78; --n, ++column)
                append(kind == 0   ? char32_t('a' + nextRandom() % 26)
                       : kind == 1 ? char32_t(nextRandom() % 2 ? 0xe0 + nextRandom() % 0xa0
                                                               : 0x410 + nextRandom() % 0x40)
                                   : char32_t(0x4e00 + nextRandom() % 0x200));
            out += ' ';
            ++column;
        }
        out += "\n";
    }
    return out;
}

// The screen with the view of its internals that the benchmark reports.
class BenchScreen : public TextArea {
public:
    BenchScreen() : TextArea(nullptr) {
        resize(80 * cellSize.width(), 24 * cellSize.height());
        doResize();
    }
    qsizetype lineStoreBytes() const { return lines.memoryUsed(); }
    int storedLines() const { return lineCount(); }
    void drawAllLines() {
        for (int line = firstLineNo; line < firstLineNo + lineCount(); ++line)
            lineImage(line);
    }
};

void feed(benchmark::State& state, const std::string& workload, bool frames) {
    BenchScreen screen;
    QImage frame(screen.size(), QImage::Format_RGB32);
    for (auto _ : state) {
        size_t blocks = 0;
        for (size_t at = 0; at < workload.size(); at += blockBytes) {
            const size_t length = std::min(blockBytes, workload.size() - at);
            screen.print(QString::fromUtf8(workload.data() + at, qsizetype(length)));
            if (frames && ++blocks % 128 == 0)
                screen.render(&frame);
        }
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(workload.size()));
}

const std::string& workload(int which) {
    static const std::vector<std::string> all = {
        denseWorkload("\n"), seqWorkload(), colorWorkload(), utf8Workload(), denseWorkload("\r\n")};
    return all[size_t(which)];
}

void BM_Print(benchmark::State& state) {
    const char* names[] = {"dense", "seq", "color", "utf8", "dense CRLF"};
    state.SetLabel(std::string(names[state.range(0)]) + (state.range(1) ? " + frames" : ""));
    feed(state, workload(int(state.range(0))), state.range(1) != 0);
}

void BM_FullLog(benchmark::State& state) {
    BenchScreen screen;
    for (auto _ : state) {
        screen.print(QString::fromStdString(denseWorkload("\n").substr(0, 665 * 80 - 1)));
        state.counters["lines"] = screen.storedLines();
        state.counters["recorded_bytes"] = double(screen.lineStoreBytes());
        screen.drawAllLines();
        state.counters["drawn_bytes"] = double(screen.lineStoreBytes());
    }
}

// One line drawn and composed into a 32-bit frame, as the paint event does:
// a 16-bit image goes through LineImage::convertTo32 first.
void BM_LineDraw(benchmark::State& state) {
    const bool sixteen = state.range(0) == 16;
    const QFont font = DiskFont::font("Lucida Console", 16);
    const QFontMetrics metrics(font);
    const QSize size(80 * (metrics.maxWidth() + 1), metrics.height());
    RunPainter runs(font, metrics.ascent());
    const QString text = QString::fromStdString(denseWorkload("").substr(0, 79));
    QImage line(size, sixteen ? QImage::Format_RGB16 : QImage::Format_RGB32);
    QImage converted;
    QImage frame(size.width(), size.height() * 24, QImage::Format_RGB32);
    QPainter framePainter(&frame);
    const bool compose = state.range(1) != 0;
    const bool draw = state.range(2) != 0;
    for (auto _ : state) {
        if (draw) {
            line.fill(Qt::black);
            QPainter painter(&line);
            runs.drawRun(painter, QRect(QPoint(0, 0), size), text, Qt::gray, Qt::black);
        }
        if (compose && sixteen) {
            LineImage::convertTo32(line, size.width(), converted);
            framePainter.drawImage(QPoint(0, 0), converted);
        } else if (compose) {
            framePainter.drawImage(QPoint(0, 0), line);
        }
    }
    state.SetItemsProcessed(state.iterations());
}

} // namespace

BENCHMARK(BM_Print)
    ->ArgNames({"workload", "frames"})
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FullLog)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LineDraw)
    ->ArgNames({"bits", "compose", "draw"})
    ->ArgsProduct({{16, 32}, {0, 1}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    optionsImpl.parse(1, argv, "/nonexistent.conf");
    setOption("log", false);
    DiskFont::registerFile("Lucida Console",
                           QString::fromStdString(opts::getVarAs<std::string>("font-file-name")));
    // Every carriage return writes a diagnostic line; they go where a user's
    // standard error would, a file, here /dev/null.
    std::ofstream devNull("/dev/null");
    std::streambuf* const savedClog = std::clog.rdbuf(devNull.rdbuf());
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::clog.rdbuf(savedClog);
    return 0;
}
