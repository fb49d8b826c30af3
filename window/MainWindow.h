#pragma once

#include "input/Input.h"
#include "platform/ZKbMainWidget.h"

#include <QElapsedTimer>
#include <QMap>
#include <QString>

#include <atomic>
#include <string>

class QAppExec;
class QCopChannel;
class QCloseEvent;
class QKeyEvent;
class ScriptInterpreter;
class TextArea;
class ZOptionsMenu;

// The one window: the terminal screen, the soft keys with their menus, the
// child process, the multi-press input and the single-instance channel.
class MainWindow : public ZKbMainWidget {
    Q_OBJECT
public:
    MainWindow(QWidget* parent, const char* name, ScriptInterpreter* interpreter);
    ~MainWindow() override;

    static const char* getShellFromPasswd();

    void send(const QString& text);
    void print(const QString& text);
    void doExit();

    void fireKey(int keyCode, bool isLong);
    void toggleKbdMode(const QString& mode);
    void addMenuItem(const QString& path, const QString& script);
    void setFullScreenMode(bool on);

    QAppExec* childProcess() const { return appExec; }
    TextArea* screen() const { return textArea; }

public slots:
    void slotMenuItemClicked(int id);
    void slotReadData();
    void slotCharSuggested(const QChar& c);
    void slotCharConfirmed(const QChar& c);
    void slotQCopReceived(const QByteArray& msg, const QByteArray& data);
    void slotAppMessageReceived(const QByteArray& msg, const QByteArray& data);
    void slotRaise();
    void slotAppStopped();
    void slotResize();
    void slotQuitApp();
    void slotSendChar();
    void slotSendHexChar();
    void slotSendString(const QString& text);
    void slotCatDlg(const char* name);
    void slotCatDlg(const QString& name);
    void slotHide();
    void slotHome();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Closing the window from the desktop quits like the script function "quit".
    void closeEvent(QCloseEvent* event) override;

private:
    friend class BuiltinFunctions;
    friend class MainWindowTest;

    void createUI();
    void setupUI();
    void setupSK();
    void createChild();
    ZOptionsMenu* createMenu(const QString& name);
    int longKeyMs() const;
    void runBinding(const std::string& name);

    QAppExec* appExec = nullptr;
    TextArea* textArea = nullptr;
    Input input;
    ScriptInterpreter* interpreter = nullptr;
    QCopChannel* qcopChannel = nullptr;
    QMap<QString, bool> kbdModes;
    QMap<QString, ZOptionsMenu*> menus;
    std::atomic<bool> closing = false;
    int nextMenuItemId = 1001;
    bool suggestionShown = false;
    QElapsedTimer keyTime;
    int lastKey = 0;
    bool longKeyFired = false;
    // The child's output road (listener thread): the first bytes of a
    // character whose rest is still to be read.
    QByteArray partialChar;
};
