#pragma once

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>

class MainWindow;
class QWidget;
class ScriptInterpreter;

// A whole terminal as the program builds it: options read from a command
// line, the window, its interpreter connected, the start-up expressions run,
// the window shown and sized, and the child started. By default the child is
// a raw-mode cat that writes what it receives to a file, and everything the
// screen shows goes to an output log, so a test reads both roads back.
class WindowSession {
public:
    enum Child {
        Recorder,         // the recording cat, started
        ChildFromOptions, // whatever the options choose, started
        NotStarted        // the recording cat, not started
    };

    // args: options after the program name; mainConf: the main configuration
    // file (none when empty).
    explicit WindowSession(const QStringList& args = {}, Child child = Recorder,
                           const QString& mainConf = {});
    ~WindowSession();

    MainWindow& window() const { return *mainWindow; }
    ScriptInterpreter& interpreter() const { return *scripts; }
    QString path(const QString& name) const { return dir.filePath(name); }

    // What the child received, and what the screen showed, so far.
    QByteArray childInput() const;
    QString screenLog() const;

    // Waits (briefly) until the child has received exactly expected.
    bool childReceived(const QByteArray& expected) const;

private:
    QTemporaryDir dir;
    std::unique_ptr<ScriptInterpreter> scripts;
    std::unique_ptr<MainWindow> mainWindow;
};

// Plays key events on a window: "dK" press, "rK" auto-repeat (as X11 reports
// it: a repeat release, then a repeat press), "uK" release, "w" a pause
// longer than longKeyMs. K is a character (letters by their key, A for a or
// A) or a key name: Return, Shift, Control, CapsLock, F3, Up, Backspace.
void playKeys(QWidget& window, const QString& sequence, int longKeyMs);
