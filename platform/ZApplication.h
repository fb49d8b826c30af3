#pragma once

#include <QApplication>
#include <QByteArray>

class QCopChannel;

// The phone framework's application object over Qt 6. Qt takes its own
// arguments (-platform, -display, ...) out of argc/argv in the constructor,
// so everything parsed later sees the arguments as Qt left them. exec()
// returns the code given to QApplication::exit.
class ZApplication : public QApplication {
    Q_OBJECT
public:
    enum Type { Tty = 0, GuiClient = 1, GuiServer = 2 };

    ZApplication(int& argc, char** argv, Type type = GuiClient);
    ~ZApplication() override;

    // The application's own local channel, "QPE/Application/" followed by
    // the application name (the program's file name unless set otherwise).
    static QByteArray appChannelName();

signals:
    // A message on the application's own channel.
    void appMessage(const QByteArray& message, const QByteArray& data);
    // The window system made the application active while its main window
    // was in the background (shown once, hidden since).
    void signalRaise();

protected:
    bool event(QEvent* event) override;

private:
    bool mainWindowInBackground() const;

    QCopChannel* appChannel = nullptr;
};
