// bench_screen_print: the terminal model alone, and the model with its view
// (a frame painted for every 16 ms of input), on an 80x24 screen with the
// default font, fed in 4096-byte blocks as the child's output is.
//
//   cmake --build build --target bench_screen_print
//   QT_QPA_PLATFORM=offscreen build/bench/bench_screen_print
//
// Workloads (about 4 MB each, made here, the same on every run; lines end in
// CR LF, as the terminal driver delivers a program's line ends):
//   dense    lines of 79 printable ASCII characters
//   seq      the lines of `seq 1 N`, short lines that scroll
//   color    words in SGR colours, with resets, CR, EL and TAB
//   utf8     lines mixing ASCII, Latin-1/Cyrillic (2 bytes) and CJK (3 bytes)
//   region   lines scrolling inside a scroll region with a fixed status line
//   refresh  a full-screen repaint with cursor positioning on every line
//   sgr256   256-colour and true-colour SGR on every word
//   wide     lines of CJK characters, two cells each
// BM_Frame times the paint alone: a screenful of new output is fed outside
// the timing, then the whole view is painted.
// BM_Scrollback reports the memory of a 100 000-line scrollback of 79
// characters a line.
// BM_Resize wraps a 10 000-line scrollback and its screen again: 80 columns
// to 53 and back, two resizes an iteration, on lines of the dense and utf8
// workloads and on lines of 200 characters (three rows each at 80 columns).
// BM_Search looks through a 100 000-line scrollback of dense lines: the one
// match in its oldest line, found from the bottom (every line read), and all
// matches of a text found on every line or two, gathered.
#include "options/OptionsImpl.h"
#include "platform/DiskFont.h"
#include "screen/ModelSettings.h"
#include "screen/TerminalSession.h"
#include "screen/model/Terminal.h"
#include "screen/model/TerminalHost.h"
#include "screen/model/TextSearch.h"
#include "screen/view/TextArea.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <fstream>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr size_t workloadBytes = 4 << 20;
constexpr size_t blockBytes = 4096;

// The defaults, with the output log and the screen's own INFO lines off.
Settings benchSettings{};

// The model's settings, as the view makes them from benchSettings.
TerminalSettings modelBenchSettings() {
    return modelSettings(benchSettings.terminal, benchSettings.view);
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
        out += std::to_string(i) + "\r\n";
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
        out += "\r\n";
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
        out += "\r\n";
    }
    return out;
}

// The screen with the view of its internals that the benchmark reports.
std::string regionWorkload() {
    std::string out = "\x1b[2J\x1b[1;23r\x1b[24;1H\x1b[7m status line \x1b[m\x1b[23;1H";
    for (int i = 0; out.size() < workloadBytes; ++i)
        out += "\r\nregion line " + std::to_string(i) +
               " scrolls inside the margins, the status stays";
    return out;
}

std::string refreshWorkload() {
    std::string out;
    for (int frame = 0; out.size() < workloadBytes; ++frame) {
        out += "\x1b[H";
        for (int row = 1; row <= 24; ++row) {
            out += "\x1b[" + std::to_string(row) + ";1H";
            out += "\x1b[1m" + std::to_string(1000 + (frame * 7 + row) % 9000) +
                   "\x1b[m root 20 0 " + std::to_string(frame % 100) + ".3 " +
                   std::to_string(row * 13 % 97) + ".1 S  0:0" + std::to_string(row % 10) +
                   " process-" + std::to_string(row);
            out += "\x1b[K";
        }
    }
    return out;
}

std::string sgr256Workload() {
    const char* words[] = {"alpha", "bravo", "charlie", "delta", "echo", "foxtrot", "golf"};
    std::string out;
    while (out.size() < workloadBytes) {
        for (int column = 0; column < 70;) {
            const std::string word = words[nextRandom() % 7];
            if (nextRandom() % 2)
                out += "\x1b[38;5;" + std::to_string(nextRandom() % 256) + "m";
            else
                out += "\x1b[38;2;" + std::to_string(nextRandom() % 256) + ";" +
                       std::to_string(nextRandom() % 256) + ";" +
                       std::to_string(nextRandom() % 256) + "m";
            out += word + "\x1b[m ";
            column += int(word.size()) + 1;
        }
        out += "\r\n";
    }
    return out;
}

std::string wideWorkload() {
    std::string out;
    while (out.size() < workloadBytes) {
        for (int column = 0; column < 78; column += 2) {
            const char32_t c = 0x4e00 + nextRandom() % 0x5000;
            out += char(0xe0 | (c >> 12));
            out += char(0x80 | ((c >> 6) & 0x3f));
            out += char(0x80 | (c & 0x3f));
        }
        out += "\r\n";
    }
    return out;
}

const char* const workloadNames[] = {"dense",  "seq",     "color",  "utf8",
                                     "region", "refresh", "sgr256", "wide"};

const std::string& workload(int which) {
    static const std::vector<std::string> all = {
        denseWorkload("\r\n"), seqWorkload(),     colorWorkload(),  utf8Workload(),
        regionWorkload(),      refreshWorkload(), sgr256Workload(), wideWorkload()};
    return all[size_t(which)];
}

// Answers go nowhere.
class QuietHost : public TerminalHost {
public:
    void answer(std::string_view) override {}
};

void BM_Model(benchmark::State& state) {
    const std::string& bytes = workload(int(state.range(0)));
    state.SetLabel(workloadNames[state.range(0)]);
    QuietHost host;
    Terminal terminal(modelBenchSettings(), &host);
    terminal.resize(80, 24);
    for (auto _ : state) {
        for (size_t at = 0; at < bytes.size(); at += blockBytes)
            terminal.feed(bytes.data() + at, std::min(blockBytes, bytes.size() - at));
        terminal.clearDamage();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

// The view paints a frame whenever 16 ms of input have gone by, as the GUI
// thread does while output streams in.
void BM_View(benchmark::State& state) {
    const std::string& text = workload(int(state.range(0)));
    const QByteArray bytes(text.data(), qsizetype(text.size()));
    state.SetLabel(std::string(workloadNames[state.range(0)]) + " + frames");
    TerminalSession session(benchSettings.terminal, benchSettings.view, benchSettings.log);
    TextArea screen(nullptr, session, benchSettings.view);
    screen.resize(screen.sizeForCells(80, 24));
    screen.doResize();
    QImage frame(screen.size(), QImage::Format_RGB32);
    int64_t frames = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        for (qsizetype at = 0; at < bytes.size(); at += qsizetype(blockBytes)) {
            session.printOutput(bytes.mid(at, qsizetype(blockBytes)));
            if (clock.elapsed() >= 16) {
                screen.render(&frame);
                ++frames;
                clock.restart();
            }
        }
    }
    state.counters["frames"] = double(frames) / double(state.iterations());
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes.size()));
}

void BM_Frame(benchmark::State& state) {
    const std::string& text = workload(int(state.range(0)));
    state.SetLabel(std::string(workloadNames[state.range(0)]) + " frame");
    TerminalSession session(benchSettings.terminal, benchSettings.view, benchSettings.log);
    TextArea screen(nullptr, session, benchSettings.view);
    screen.resize(screen.sizeForCells(80, 24));
    screen.doResize();
    QImage frame(screen.size(), QImage::Format_RGB32);
    constexpr size_t screenful = 2048;
    size_t at = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (at >= text.size())
            at = 0;
        session.printOutput(
            QByteArray(text.data() + at, qsizetype(std::min(screenful, text.size() - at))));
        at += screenful;
        state.ResumeTiming();
        screen.render(&frame);
    }
}

void BM_Scrollback(benchmark::State& state) {
    for (auto _ : state) {
        const size_t before = mallinfo2().uordblks;
        QuietHost host;
        TerminalSettings settings = modelBenchSettings();
        settings.maxLogLines = 100001;
        Terminal terminal(settings, &host);
        terminal.resize(80, 24);
        // As many lines as the limit keeps before it trims (the screen's rows count too).
        const std::string dense = denseWorkload("\r\n");
        const size_t lineBytes = 81;
        for (int line = 0; line < 99975 + 23; ++line)
            terminal.feed(dense.data() + size_t(line % 50000) * lineBytes, lineBytes);
        state.counters["lines"] = terminal.historySize();
        state.counters["bytes_per_line"] =
            double(mallinfo2().uordblks - before) / double(terminal.historySize());
    }
}

std::unique_ptr<Terminal> filledTerminal(QuietHost& host, int lines, const std::string& text) {
    TerminalSettings settings = modelBenchSettings();
    settings.maxLogLines = 1000000;
    auto terminal = std::make_unique<Terminal>(settings, &host);
    terminal->resize(80, 24);
    size_t at = 0;
    for (int line = 0; line < lines; ++line) {
        const size_t end = text.find('\n', at);
        terminal->feed(text.data() + at, end + 1 - at);
        at = end + 1 < text.size() ? end + 1 : 0;
    }
    return terminal;
}

std::string longLines() {
    std::string out;
    for (int i = 0; out.size() < workloadBytes / 4; ++i) {
        for (int k = 0; k < 200; ++k)
            out += char('a' + (i + k) % 26);
        out += "\r\n";
    }
    return out;
}

void BM_Resize(benchmark::State& state) {
    const char* names[] = {"dense", "utf8", "200-character lines"};
    const std::string text = state.range(0) == 0   ? denseWorkload("\r\n")
                             : state.range(0) == 1 ? utf8Workload()
                                                   : longLines();
    state.SetLabel(std::string(names[state.range(0)]) + ", two resizes");
    QuietHost host;
    const auto terminal = filledTerminal(host, 10000 + 24, text);
    for (auto _ : state) {
        terminal->resize(53, 24);
        terminal->resize(80, 24);
    }
    state.counters["lines"] = terminal->historySize();
}

void BM_Search(benchmark::State& state) {
    QuietHost host;
    static const auto terminal = [&] {
        auto t = filledTerminal(host, 1, "needle in the oldest line\r\n");
        const std::string dense = denseWorkload("\r\n");
        for (size_t at = 0, lines = 1; lines < 100000 + 23; ++lines) {
            const size_t end = dense.find('\n', at);
            t->feed(dense.data() + at, end + 1 - at);
            at = end + 1 < dense.size() ? end + 1 : 0;
        }
        return t;
    }();
    const bool counting = state.range(0) == 1;
    state.SetLabel(counting ? "all matches of \"ABC\"" : "find the oldest line's match");
    const TextSearch oldest("NEEDLE");
    const TextSearch common("ABC");
    int found = 0;
    for (auto _ : state) {
        if (counting) {
            found =
                int(common.within(*terminal, -terminal->historySize(), terminal->rows()).size());
        } else {
            const auto match = oldest.next(*terminal, {terminal->rows() - 1, 0}, false);
            found = match ? match->start.row : 0;
        }
        benchmark::DoNotOptimize(found);
    }
    state.counters["lines"] = terminal->historySize() + terminal->rows();
    state.counters["found"] = found;
}

} // namespace

BENCHMARK(BM_Model)->ArgName("workload")->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_View)->ArgName("workload")->DenseRange(0, 7)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Frame)->ArgName("workload")->DenseRange(0, 7)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Scrollback)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resize)->ArgName("lines")->DenseRange(0, 2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search)->ArgName("kind")->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication application(argc, argv);
    OptionsImpl options;
    options.parse(1, argv, "/nonexistent.conf");
    benchSettings = options.settings();
    benchSettings.log.enabled = false;
    benchSettings.terminal.traceScreen = false;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
