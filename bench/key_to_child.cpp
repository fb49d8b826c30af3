// bench_key_to_child: the time from a key event reaching the window to its
// bytes arriving at the child's side of the pseudo-terminal.
//
//   cmake --build build-speed --target bench_key_to_child
//   QT_QPA_PLATFORM=offscreen build-speed/bench/bench_key_to_child
//
// The whole window is built as the program builds it, with the binding
// `(send "a")` on the A key and a child that never reads (sleep). The
// benchmark opens the child's terminal itself (its standard input), puts it
// in raw mode and reads there, so it sees the bytes exactly when the child
// would. One iteration: a press and a release of A sent to the window (a
// short press fires at its release), then a wait for the byte at the child's
// side. The figure covers key dispatch, the binding's lookup, the script,
// the UTF-8 encoding, the write and the terminal's delivery.
#include "child/QAppExec.h"
#include "options/OptionsImpl.h"
#include "screen/view/TextArea.h"
#include "script/ScriptInterpreter.h"
#include "window/MainWindow.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

std::vector<std::string> argStorage;
std::vector<char*> argPointers;

struct ReadOptions {
    Settings settings;
    Scripts scripts;
};
ReadOptions configured;

void readOptions() {
    argStorage = {"/velmora-bench/bin/velmora",
                  "--log=0",
                  "--hold=1",
                  "--set-key.keycode-0x41=(send \"a\")",
                  "-e",
                  "sleep",
                  "1000"};
    for (std::string& s : argStorage)
        argPointers.push_back(s.data());
    argPointers.push_back(nullptr);
    OptionsImpl options;
    options.parse(int(argStorage.size()), argPointers.data(), "/nonexistent/velmora.conf");
    configured = {options.settings(), options.scripts()};
}

void sendKey(QWidget& window, QEvent::Type type) {
    QKeyEvent event(type, Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
    QCoreApplication::sendEvent(&window, &event);
}

// The child's terminal as the child sees it, raw, for reading without waiting.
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

void BM_KeyToChild(benchmark::State& state) {
    ScriptInterpreter interpreter;
    MainWindow window(nullptr, "mainWindow", &interpreter, configured.settings, configured.scripts);
    interpreter.connect(&window);
    window.show();
    window.screen()->doResize();
    window.childProcess()->start();
    // The child's terminal exists once it has passed its start gate.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const int fd = openChildTerminal(window.childProcess()->childPid);
    if (fd < 0) {
        state.SkipWithError("cannot open the child's terminal");
        return;
    }
    char sink[64];
    while (read(fd, sink, sizeof sink) > 0) {
    }
    for (auto _ : state) {
        const auto begin = std::chrono::steady_clock::now();
        sendKey(window, QEvent::KeyPress);
        sendKey(window, QEvent::KeyRelease);
        pollfd p{fd, POLLIN, 0};
        while (poll(&p, 1, 1000) < 0) {
        }
        const ssize_t n = read(fd, sink, sizeof sink);
        const auto end = std::chrono::steady_clock::now();
        if (n != 1 || sink[0] != 'a') {
            state.SkipWithError("the child did not receive exactly \"a\"");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - begin).count());
    }
    close(fd);
    window.childProcess()->stop();
}
BENCHMARK(BM_KeyToChild)->UseManualTime()->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // A runtime directory of its own: a velmora running meanwhile keeps its channel.
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", runtime.path().toLocal8Bit());
    QApplication app(argc, argv);
    readOptions();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
