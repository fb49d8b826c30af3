#pragma once

#include "input/Input.h"
#include "input/KeyReader.h"
#include "input/PredictiveEngine.h"
#include "options/Scripts.h"
#include "options/Settings.h"
#include "platform/ZKbMainWidget.h"
#include "script/ScriptActions.h"
#include "window/DesktopNotifier.h"
#include "window/MessageDialogs.h"

#include <QClipboard>
#include <QMap>
#include <QPointer>
#include <QString>

#include <atomic>
#include <filesystem>
#include <string>

class QAppExec;
class QCopChannel;
class QCloseEvent;
class QKeyEvent;
class LineEditorDialog;
class ScriptInterpreter;
class TerminalSession;
class TextArea;
class ZOptionsMenu;

// The one window: the terminal session and its view, the soft keys with
// their menus, the child process, the key reader, the multi-press input and
// the single-instance channel. Scripts reach it through its ScriptActions.
class MainWindow : public ZKbMainWidget, public ScriptActions, private KeyReader::Target {
    Q_OBJECT
public:
    // scripts: the configured bindings and start-up expressions, kept by the
    // window from now on.
    MainWindow(QWidget* parent, const char* name, ScriptInterpreter* interpreter,
               const Settings& settings, Scripts scripts);
    ~MainWindow() override;

    static const char* getShellFromPasswd();
    // The program tree's terminfo directory, absolute and canonical.
    QByteArray treeTerminfoDir() const;

    void send(const QString& text) override;
    // Bytes for the child as they are: the terminal's answers, pastes, keys.
    void sendBytes(const QByteArray& bytes);
    // The terminal's answers to the child's queries: bounded while unread.
    void sendAnswer(const QByteArray& bytes);
    void print(const QString& text);
    void doExit();

    // Bytes the user typed (keys, pastes): the view goes back to the live
    // screen; after the child's end they quit, as text sent does.
    void typeBytes(const QByteArray& bytes);
    // The primary selection or the clipboard, as typed text.
    void pasteFrom(QClipboard::Mode mode);
    void toggleKbdMode(const QString& mode) override;
    void addMenuItem(const QString& path, const QString& script) override;
    // The right button's menu: Copy, Paste and the left soft key's entries.
    void showContextMenu(const QPoint& global);
    void setFullScreenMode(bool on);

    QAppExec* childProcess() const { return appExec; }
    TerminalSession& terminalSession() const { return *session; }
    TextArea* screen() const { return textArea; }
    // The bindings, the menu entries' scripts and what is left of the start-up expressions.
    Scripts& scripts() { return ownScripts; }

public slots:
    void slotMenuItemClicked(int id);
    void slotReadData();
    void slotOutputReady();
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
    // Asks for a text to find in the scrollback and the screen (the last one
    // offered again); an empty text ends the search.
    void slotSearchDlg();
    void slotHide();
    void slotHome();
    // The title the child set (OSC 0/2).
    void slotTitleSet(const QString& title);
    // The view moved back into the scrollback or home: the title says how far.
    void slotViewScrolled(int linesBack);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    // Text from an input method (dead keys, compose) is typed like keys.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Closing the window from the desktop quits like the script function "quit".
    void closeEvent(QCloseEvent* event) override;
    // In the line editor, the keys with a binding; the others type as the editor's own.
    bool takesDialogKey(int code) const override;
    // Focus in and out are reported to a program that asked for it (1004).
    void changeEvent(QEvent* event) override;

private:
    friend class MainWindowTest;

    // ScriptActions
    void pasteClipboard() override;
    bool sendKey(const QString& name) override;
    bool oneShot(const QString& modifier) override;
    void suggestChar(const QString& chars) override;
    void shiftLockCapsLock() override;
    void acceptPendingChar() override;
    bool charProposed() const override;
    void pickChar(const QStringList& pages) override;
    void pickKey(const QStringList& pages) override;
    void pickControl(const QString& cells, const QString& heldCells,
                     const QString& arrowCells) override;
    void report(const QString& text) override;
    void askAndSendChar() override;
    void askAndSendHexChar() override;
    void askAndSendString() override;
    void showFile(const QString& name) override;
    void scrollHome() override;
    void scrollPages(int pages) override;
    void scrollToPrompt(int direction) override;
    void chooseLink() override;
    std::string screenText() const override;
    void zoom(int steps) override;
    void predictKey(const QString& letters) override;
    bool predictNext() override;
    bool predictErase() override;
    void askAndSearch() override;
    void search(const std::string& text) override;
    void searchNext(int direction) override;
    void toggleFullScreen() override;
    void hideWindow() override;
    void quit() override;

    // KeyReader::Target
    void runBinding(const std::string& name) override;
    void typeKey(const QByteArray& bytes) override;
    void copySelection() override;
    void paste(bool primary) override;
    ProgramKeyModes programModes() const override;

    // Predictive typing (MainWindowPredict.cpp).
    void readPredictiveSources();
    void acceptPredictedWord();
    void showPrediction();
    // A word spelled letter by letter (multi-press, the pickers) is known
    // to predictive typing once it ends, as a word taken there is.
    void spellChar(QChar c);
    void endSpelledWord();

    // A character the keypad typed (multi-press, a picker): into the line
    // editor while it is open, else to the child, with the one-shot
    // modifiers applied as a keyboard's held ones would be.
    void typeChar(QChar c);
    void lineEditorKey(int code);
    // Text a binding sends while the line editor is open goes into its line;
    // a line end sends the line.
    void typeIntoLineEditor(const QString& text);
    Qt::KeyboardModifiers takeOneShots();
    void takeKeyboardBack(const QWidget& closedDialog);
    // The keyboard's modes at the title strip's right end.
    void updateModeStatus();

    void createUI();
    void setupUI();
    void setupSK();
    void createChild();
    ZOptionsMenu* createMenu(const QString& name);
    QString title() const;

    const Settings settings;
    Scripts ownScripts;
    // What the window and its scripts report is shown while it lives.
    const MessageDialogs messageDialogs;
    QAppExec* appExec = nullptr;
    TerminalSession* session = nullptr;
    TextArea* textArea = nullptr;
    Input input{settings.keys};
    ScriptInterpreter* interpreter = nullptr;
    QCopChannel* qcopChannel = nullptr;
    QMap<QString, ZOptionsMenu*> menus;
    ZOptionsMenu* contextMenu = nullptr;
    std::atomic<bool> closing = false;
    int nextMenuItemId = 1001;
    bool suggestionShown = false;
    // The child's end was announced and its status not yet shown.
    bool endToShow = false;
    // Whether the window had the keyboard at the last activation change.
    bool windowActive = false;
    QString childTitle;
    int viewLinesBack = 0;
    // A multi-press character is proposed: it holds the title.
    bool proposing = false;
    // The modifiers the next character or key typed gets.
    Qt::KeyboardModifiers oneShots;
    // "Send string" while the phone's keys type into it.
    QPointer<LineEditorDialog> lineEditor;
    // The proposed character stands selected in the line editor.
    bool proposingInEditor = false;
    bool lineEndChosen = false;
    // A report stands in the title strip for reportMs.
    QString reportShown;
    static constexpr int reportMs = 4000;
    KeyReader keyReader{*this, settings.keys, ownScripts};
    DesktopNotifier notifier;
    PredictiveEngine predictive;
    std::string spelledWord;
    bool commandsRead = false;
    std::filesystem::file_time_type historyWritten;
};
