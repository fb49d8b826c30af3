#pragma once

#include <QApplication>
#include <QByteArray>

// The phone framework's application object over Qt 6. Qt takes its own
// arguments (-platform, -display, ...) out of argc/argv in the constructor,
// so everything parsed later sees the arguments as Qt left them.
class ZApplication : public QApplication {
    Q_OBJECT
public:
    enum Type { Tty = 0, GuiClient = 1, GuiServer = 2 };

    ZApplication(int& argc, char** argv, Type type = GuiClient);
    ~ZApplication() override;

signals:
    void appMessage(const QByteArray& message, const QByteArray& data);
    void signalRaise();
};
