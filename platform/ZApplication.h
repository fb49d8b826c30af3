#pragma once

#include <QApplication>
#include <QByteArray>
#include <QSize>

class QCopChannel;
class X11IdleScreen;

// The phone framework's application object over Qt 6. Qt takes its own
// arguments (-platform, -display, ...) out of argc/argv in the constructor;
// the program hands it only the words that are Qt's. exec() returns the code
// given to QApplication::exit.
class ZApplication : public QApplication {
    Q_OBJECT
public:
    enum Type { Tty = 0, GuiClient = 1, GuiServer = 2 };

    ZApplication(int& argc, char** argv, Type type = GuiClient);
    ~ZApplication() override;

    // The application's own local channel, "QPE/Application/" followed by
    // the application name (the program's file name unless set otherwise).
    static QByteArray appChannelName();

    // Whether Qt can open a window system with these arguments. Without a
    // platform named (-platform, QT_QPA_PLATFORM) Qt opens X11 or Wayland,
    // and without their display it aborts the process.
    static bool windowSystemAvailable(int argc, char* const* argv);

    // The window size that -geometry (-qwindowgeometry) asked for, -1 for a
    // side it left out. Qt applies it only when the window shows; the main
    // window takes it from the start.
    static QSize geometrySize();

    // The main window went to the background (true) or came back: meanwhile
    // the select key on the idle screen (the X11 root window, when nothing
    // else has the keyboard) raises the application.
    void mainWindowHidden(bool hidden);

signals:
    // A message on the application's own channel.
    void appMessage(const QByteArray& message, const QByteArray& data);
    // The window system made the application active while its main window
    // was in the background (shown once, hidden since); not when one of the
    // program's own windows, a dialog or a menu, took the focus.
    void signalRaise();

protected:
    bool event(QEvent* event) override;

private:
    bool mainWindowInBackground() const;
    bool ownWindowActive() const;

    QCopChannel* appChannel = nullptr;
    X11IdleScreen* idleScreen = nullptr;
};
