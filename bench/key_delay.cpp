// bench_key_delay: how long a key takes to act while the child floods the
// screen with hostile output.
//
//   cmake --build build-speed --target bench_key_delay
//   QT_QPA_PLATFORM=offscreen build-speed/bench/bench_key_delay
//
// The whole window is built as the program builds it (1280x800 pixels, the
// binding `(send "a")` on the A key, the output log off), and its child runs
// `cat` of one stream file in an endless loop. While the window's event loop
// runs, a second thread posts a press and a release of A to the window at
// random moments, as the window system would deliver them, and waits for the
// "a" to arrive at the child's side of the terminal (read from the child's
// own terminal, in raw mode). One iteration is one such key: the figure is
// the time from the post to the byte, the queue of the event loop included.
// The counters give the median and the slowest key of the run.
#include "child/QAppExec.h"
#include "options/OptionsImpl.h"
#include "screen/view/TextArea.h"
#include "script/ScriptInterpreter.h"
#include "window/MainWindow.h"

#include <QApplication>
#include <QEventLoop>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Keys per stream; KEY_DELAY_KEYS changes it (a slow build may take seconds a key).
const int keys = qEnvironmentVariableIntValue("KEY_DELAY_KEYS") > 0
                     ? qEnvironmentVariableIntValue("KEY_DELAY_KEYS")
                     : 60;

struct Stream {
    const char* name;
    std::string unit;
};

// Each a few bytes for a lot of work, or plain floods.
const std::vector<Stream> streams = {
    {"yes", "y\n"},
    {"REP of 65535", "a\x1b[65535b"},
    {"erase the screen", "\x1b[2J"},
    {"scroll the screen", "\x1b[999S"},
    {"alternate screen", "\x1b[?1049h\x1b[?1049l"},
    {"wide characters and marks", "\xe4\xb8\xad\xcc\x81x"},
    {"unsupported sequences", "\x1b[?9999h"},
    {"titles of 4096 bytes", "\x1b]0;" + std::string(4096, 't') + "\x07"},
    {"colours and text", "\x1b[38;2;1;2;3;48;5;200mcolour\x1b[0m text "},
};

QTemporaryDir* files = nullptr;
std::vector<std::string> argStorage;
std::vector<char*> argPointers;

std::string streamFile(const Stream& stream) {
    const std::string path = files->filePath(QString::fromLatin1(stream.name)).toStdString();
    std::string data;
    while (data.size() < (1 << 20))
        data += stream.unit;
    QFile file(QString::fromStdString(path));
    file.open(QIODevice::WriteOnly);
    file.write(data.data(), qint64(data.size()));
    return path;
}

struct ReadOptions {
    Settings settings;
    Scripts scripts;
};

ReadOptions readOptions(const std::string& file) {
    argStorage = {"/velmora-bench/bin/velmora",          "--log=0", "--hold=1", "--trace-screen=1",
                  "--set-key.keycode-0x41=(send \"a\")", "-e",      "sh",       "-c",
                  "while :; do cat \"$0\"; done",        file};
    argPointers.clear();
    for (std::string& s : argStorage)
        argPointers.push_back(s.data());
    argPointers.push_back(nullptr);
    OptionsImpl options;
    options.parse(int(argStorage.size()), argPointers.data(), "/nonexistent/velmora.conf");
    return {options.settings(), options.scripts()};
}

int openChildTerminal(pid_t child) {
    const std::string path = "/proc/" + std::to_string(child) + "/fd/0";
    const int fd = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return -1;
    termios tio{};
    tcgetattr(fd, &tio);
    cfmakeraw(&tio);
    tcsetattr(fd, TCSANOW, &tio);
    return fd;
}

void postKey(QWidget* window, QEvent::Type type) {
    QCoreApplication::postEvent(
        window, new QKeyEvent(type, Qt::Key_A, Qt::NoModifier, QStringLiteral("a")));
}

// The second thread: keys at random moments, each timed to its byte.
std::vector<double> timeKeys(QWidget* window, int fd) {
    std::vector<double> seconds;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> pauseMs(20, 120);
    char got[64];
    for (int i = 0; i < keys; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs(random)));
        while (read(fd, got, sizeof got) > 0) {
        }
        const auto begin = Clock::now();
        postKey(window, QEvent::KeyPress);
        postKey(window, QEvent::KeyRelease);
        bool arrived = false;
        while (!arrived && Clock::now() - begin < std::chrono::seconds(30)) {
            pollfd p{fd, POLLIN, 0};
            poll(&p, 1, 100);
            const ssize_t n = read(fd, got, sizeof got);
            arrived = n > 0 && std::find(got, got + n, 'a') != got + n;
        }
        seconds.push_back(std::chrono::duration<double>(Clock::now() - begin).count());
    }
    return seconds;
}

void BM_KeyDelay(benchmark::State& state) {
    const Stream& stream = streams[size_t(state.range(0))];
    state.SetLabel(stream.name);
    ReadOptions read = readOptions(streamFile(stream));
    ScriptInterpreter interpreter;
    MainWindow window(nullptr, "mainWindow", &interpreter, read.settings, std::move(read.scripts));
    interpreter.connect(&window);
    window.resize(1280, 800);
    window.show();
    window.screen()->doResize();
    window.childProcess()->start();
    // The flood is under way before the first key.
    QEventLoop settle;
    QTimer::singleShot(500, &settle, &QEventLoop::quit);
    settle.exec();
    const int fd = openChildTerminal(window.childProcess()->childPid);
    if (fd < 0) {
        state.SkipWithError("cannot open the child's terminal");
        return;
    }
    std::vector<double> seconds;
    QEventLoop loop;
    std::thread keysThread([&] {
        seconds = timeKeys(&window, fd);
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    loop.exec();
    keysThread.join();
    close(fd);
    window.childProcess()->stop();

    size_t i = 0;
    for (auto _ : state)
        state.SetIterationTime(seconds[i++ % seconds.size()]);
    std::sort(seconds.begin(), seconds.end());
    state.counters["median_ms"] = seconds[seconds.size() / 2] * 1000;
    state.counters["max_ms"] = seconds.back() * 1000;
}
BENCHMARK(BM_KeyDelay)
    ->DenseRange(0, int(streams.size()) - 1)
    ->Iterations(keys)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A runtime directory of its own: a velmora running meanwhile keeps its channel.
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QTemporaryDir streamFiles;
    files = &streamFiles;
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
