/*
 * Assembles a terminal window around a temporary directory, where the child's input and the
 * screen's output end up as files that the tests read back. The order of construction matters:
 * options are parsed first, the interpreter is connected to the window before start-up expressions
 * run, and the child starts only after the window is shown and sized. Key events are sent straight
 * to the window, without the desktop.
 */
#include "tests/window/WindowSession.h"

#include "child/QAppExec.h"
#include "screen/view/TextArea.h"
#include "script/ScriptInterpreter.h"
#include "tests/support/TestSettings.h"
#include "window/MainWindow.h"

#include <QFile>
#include <QKeyEvent>
#include <QMap>
#include <QTest>

#include <string>
#include <vector>

namespace {

QByteArray readFile(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int qtKey(const QString& name) {
    static const QMap<QString, int> named{
        {"Return", Qt::Key_Return},      {"Shift", Qt::Key_Shift}, {"Control", Qt::Key_Control},
        {"CapsLock", Qt::Key_CapsLock},  {"F3", Qt::Key_F3},       {"Up", Qt::Key_Up},
        {"Backspace", Qt::Key_Backspace}};
    // A single character becomes its upper-case code, which is how Qt numbers letter keys: "a"
    // gives 0x41, Qt::Key_A. An unknown longer name gives 0.
    return name.size() == 1 ? int(name[0].toUpper().unicode()) : named.value(name);
}

void sendKey(QWidget& window, QEvent::Type type, int key, bool autoRepeat) {
    QKeyEvent event(type, key, Qt::NoModifier, QString(), autoRepeat);
    QCoreApplication::sendEvent(&window, &event);
}

} // namespace

void playKeys(QWidget& window, const QString& sequence, int longKeyMs) {
    for (const QString& step : sequence.split(' ', Qt::SkipEmptyParts)) {
        if (step == "w") {
            // The extra 40 ms put the pause clearly beyond the long-key limit.
            QTest::qWait(longKeyMs + 40);
            continue;
        }
        const int key = qtKey(step.mid(1));
        if (step[0] == 'd') {
            sendKey(window, QEvent::KeyPress, key, false);
        } else if (step[0] == 'r') {
            sendKey(window, QEvent::KeyRelease, key, true);
            sendKey(window, QEvent::KeyPress, key, true);
        } else {
            sendKey(window, QEvent::KeyRelease, key, false);
        }
    }
}

WindowSession::WindowSession(const QStringList& args, Child child, const QString& mainConf) {
    QStringList all{"--log=1", "--log-file=" + path("screen.log"), "--max-log-file-size=0"};
    all += args;
    // The path is quoted for the shell. Raw mode without echo makes the file hold exactly the
    // bytes sent, with no line editing in between.
    if (child != ChildFromOptions)
        all += {"-e", "sh", "-c", "stty raw -echo; exec cat > '" + path("input") + "'"};
    ReadOptions read = readOptions(all, mainConf);
    scripts = std::make_unique<ScriptInterpreter>();
    mainWindow = std::make_unique<MainWindow>(nullptr, "mainWindow", scripts.get(), read.settings,
                                              std::move(read.scripts));
    scripts->connect(mainWindow.get());
    // Each expression is removed as it is fetched, and an empty string marks the end of the queue.
    for (std::string e = mainWindow->scripts().popStartUp(); !e.empty();
         e = mainWindow->scripts().popStartUp())
        scripts->eval(e);
    mainWindow->show();
    mainWindow->screen()->doResize();
    if (child != NotStarted) {
        mainWindow->childProcess()->start();
        // The child is ready for input once its terminal is raw.
        QTest::qWait(150);
    }
}

WindowSession::~WindowSession() {
    // The window was given a plain pointer to the interpreter, so it has to go first.
    mainWindow.reset();
    scripts.reset();
}

QByteArray WindowSession::childInput() const {
    return readFile(path("input"));
}

QString WindowSession::screenLog() const {
    return QString::fromUtf8(readFile(path("screen.log")));
}

bool WindowSession::childReceived(const QByteArray& expected) const {
    // Polls up to 100 times, 20 ms apart, so a mismatch takes about two seconds to fail. The whole
    // input is compared, so extra bytes count as a mismatch too.
    for (int i = 0; i < 100 && childInput() != expected; ++i)
        QTest::qWait(20);
    return childInput() == expected;
}
