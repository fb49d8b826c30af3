#include "window/MainWindow.h"

#include "app/diagnostics/textCodec.h"
#include "app/diagnostics/utils.h"
#include "child/QAppExec.h"
#include "platform/QCopChannel.h"
#include "platform/TextCodec.h"
#include "platform/ZApplication.h"
#include "platform/ZGlobal.h"
#include "platform/ZLineEdit.h"
#include "platform/ZOptionsMenu.h"
#include "platform/ZSoftKey.h"
#include "screen/TerminalSession.h"
#include "screen/view/TextArea.h"
#include "script/ScriptInterpreter.h"
#include "window/LineEditorDialog.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>

#include <pwd.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstdlib>
#include <utility>
#include <vector>

namespace {

const char* const appTitle = "velmora";
const char* const channelName = "nimbrel";

// What the screen shows when the child has ended.
QString statusText(int status) {
    if (status == 0)
        return "EXITED with success";
    if ((status & 0x7f) != 0)
        return "TERMINATED ABNORMALLY\nGNU status: " + QString::number(status);
    return "EXITED with code " + QString::number((status >> 8) & 0xff);
}

// A failure while the child's output is shown is reported; it must not end the process.
template <class Action> void reportFailures(const char* where, Action action) {
    try {
        action();
    } catch (const std::exception& e) {
        printMessage(std::string(where) + ": " + e.what(), "ERROR");
    } catch (...) {
        printMessage(std::string(where) + ": unknown exception", "ERROR");
    }
}

} // namespace

MainWindow::MainWindow(QWidget* parent, const char* name, ScriptInterpreter* interpreter,
                       const Settings& settings, Scripts scripts)
    : ZKbMainWidget(parent, name, {}), settings(settings), ownScripts(std::move(scripts)),
      interpreter(interpreter) {
    const bool fullScreen = settings.window.fullscreen;
    ZMainWidget::setFullScreenMode(fullScreen, fullScreen);
    createUI();
    setupUI();
    setupSK();
    createChild();

    qcopChannel = new QCopChannel(channelName, this, nullptr);
    const QString noChannel = QCopChannel::unavailableReason();
    if (!noChannel.isEmpty())
        logInfo << "The single-instance channel is off: " << noChannel << std::endl;
    connect(qcopChannel, &QCopChannel::received, this, &MainWindow::slotQCopReceived,
            Qt::DirectConnection);
    if (auto* app = qobject_cast<ZApplication*>(QCoreApplication::instance())) {
        connect(app, &ZApplication::appMessage, this, &MainWindow::slotAppMessageReceived);
        connect(app, &ZApplication::signalRaise, this, &MainWindow::slotRaise);
    }
    updateModeStatus();
}

MainWindow::~MainWindow() {
    closing = true;
    appExec->stop();
    delete appExec;
    appExec = nullptr;
    delete qcopChannel;
    qcopChannel = nullptr;
}

void MainWindow::createUI() {
    session = new TerminalSession(settings.terminal, settings.view, settings.log);
    textArea = new TextArea(this, *session, settings.view);
    // A child after its view: the window's end deletes the view first.
    session->setParent(this);
    setContentWidget(textArea);
    connect(textArea, &TextArea::consoleResized, this, &MainWindow::slotResize);
    connect(session, &TerminalSession::answerReady, this, &MainWindow::sendAnswer);
    connect(session, &TerminalSession::titleSet, this, &MainWindow::slotTitleSet);
    connect(session, &TerminalSession::outputShown, this, &MainWindow::slotOutputReady,
            Qt::QueuedConnection);
    // Only when allow-clipboard-write lets the child's output set the clipboard.
    connect(session, &TerminalSession::clipboardWriteRequested, this,
            [](const QString& text) { QGuiApplication::clipboard()->setText(text); });
    connect(textArea, &TextArea::notificationRequested, this,
            [this](const QString& heading, const QString& body) {
                notifier.show(heading.isEmpty() ? title() : heading, body);
            });
    connect(textArea, &TextArea::mouseReport, this, &MainWindow::sendBytes);
    connect(textArea, &TextArea::pasteRequested, this, &MainWindow::pasteFrom);
    connect(textArea, &TextArea::viewScrolled, this, &MainWindow::slotViewScrolled);
    connect(textArea, &TextArea::zoomRequested, this, [this](int steps) {
        acceptPendingChar();
        zoom(steps);
    });
    connect(textArea, &TextArea::contextMenuRequested, this, &MainWindow::showContextMenu);
    if (keyReader.desktopKeys())
        textArea->setAttribute(Qt::WA_InputMethodEnabled);
    connect(&input, &Input::charSuggested, this, &MainWindow::slotCharSuggested,
            Qt::DirectConnection);
    connect(&input, &Input::charConfirmed, this, &MainWindow::slotCharConfirmed,
            Qt::DirectConnection);
}

void MainWindow::setupUI() {
    setAppTitle(appTitle);
}

void MainWindow::setupSK() {
    auto* softKey = new ZSoftKey("CST_2A", this, nullptr);
    setCSTWidget(softKey);
    const char* names[] = {"Left", "Right"};
    for (int key = 0; key < 2; ++key) {
        softKey->setText(ZSoftKey::KEY_IDX(key), names[key], ZSoftKey::TEXT_PRIORITY(0));
        ZOptionsMenu* menu = createMenu(names[key]);
        softKey->setOptMenu(ZSoftKey::KEY_IDX(key), menu);
        menus.insert(names[key], menu);
    }
    softKey->setTextForOptMenuHide("Select");
    softKey->setTextForOptMenuShow("Right", "Cancel");
    // A desktop keyboard's F1 and F2 are the program's, as on any terminal;
    // the menus open from the Menu key, Shift+F10 and the bar's labels.
    setFunctionKeysOpenMenus(!keyReader.desktopKeys());
    contextMenu = new ZOptionsMenu(ZGlobal::getContentR(false), this, "Context", 0, 55);
}

ZOptionsMenu* MainWindow::createMenu(const QString& name) {
    QRect content = ZGlobal::getContentR(false);
    auto* menu = new ZOptionsMenu(content, this, name.toLatin1().constData(), 0, 55);
    connect(menu, &ZOptionsMenu::activated, this, &MainWindow::slotMenuItemClicked);
    return menu;
}

const char* MainWindow::getShellFromPasswd() {
    const passwd* entry = getpwuid(getuid());
    if (!entry || !entry->pw_shell || !*entry->pw_shell)
        return nullptr;
    return entry->pw_shell;
}

QByteArray MainWindow::treeTerminfoDir() const {
    const QString raw = QFile::decodeName(settings.child.programDir.c_str()) + "/share/terminfo";
    const QString absolute = QDir::isAbsolutePath(raw) ? raw : QDir::currentPath() + '/' + raw;
    // Links are resolved before "..": bin may be a link into another tree.
    const QString canonical = QFileInfo(absolute).canonicalFilePath();
    return QFile::encodeName(canonical.isEmpty() ? QDir::cleanPath(absolute) : canonical);
}

void MainWindow::createChild() {
    const Settings::Child& child = settings.child;
    if (child.hasCommand) {
        std::vector<std::string> words = child.command; // writable, as exec takes them
        std::vector<char*> argv;
        for (std::string& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        // "-e" as the last word leaves no command: the exec of nothing fails like any other.
        appExec = new QAppExec(QString::fromLatin1(argv[0] ? argv[0] : ""), argv.data(), nullptr,
                               nullptr);
    } else {
        QString shell = QString::fromLatin1(child.shell.c_str());
        if (shell.isEmpty()) {
            if (const char* env = std::getenv("SHELL"))
                shell = QString::fromLatin1(env);
            else if (const char* login = getShellFromPasswd())
                shell = QString::fromLatin1(login);
            else
                shell = "/bin/sh";
        }
        appExec = new QAppExec(shell, nullptr, nullptr, nullptr);
    }
    appExec->setEnv("TERM", QByteArray::fromStdString(child.term));
    appExec->setEnv("COLORTERM", "truecolor");
    // The entry shipped in the program's tree comes first; an empty last entry
    // stands for the system's own places. The tree is named absolutely and
    // without links: a program started by a relative path would otherwise
    // give a name that means another directory after the child's first cd.
    // A directory name with a colon in it would split into other
    // directories: then only the system's are named.
    const QByteArray terminfo = treeTerminfoDir();
    const QByteArray systemTerminfo = qgetenv("TERMINFO_DIRS");
    if (terminfo.contains(':'))
        logInfo << "The terminfo directory " << terminfo.constData()
                << " has a colon in its name: TERMINFO_DIRS does not name it" << std::endl;
    else
        appExec->setEnv("TERMINFO_DIRS", terminfo + ':' + systemTerminfo);
    // The terminal's size comes from the terminal, never from an inherited variable.
    appExec->unsetEnv("LINES");
    appExec->unsetEnv("COLUMNS");
    // The output is read on the listener thread and announced on this one:
    // it is taken and shown at once, not a turn of the event loop later.
    connect(appExec, &QAppExec::readyRead, this, &MainWindow::slotOutputReady,
            Qt::DirectConnection);
    // The end is shown once: where it was announced, or before quitting.
    connect(
        appExec, &QAppExec::stopped, this, [this] { endToShow = true; }, Qt::DirectConnection);
    connect(appExec, &QAppExec::stopped, this, &MainWindow::slotAppStopped, Qt::QueuedConnection);
}

void MainWindow::send(const QString& text) {
    if (lineEditor) {
        typeIntoLineEditor(text);
        return;
    }
    if (!appExec->running()) {
        slotQuitApp();
        return;
    }
    if (textArea->scrollBack() > 0)
        textArea->scrollHome();
    QByteArray bytes = opts::getTextCodec()->fromUnicode(text);
    const qsizetype nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    if (!bytes.isEmpty())
        appExec->writeBlock(bytes);
}

void MainWindow::sendBytes(const QByteArray& bytes) {
    if (appExec->running() && !bytes.isEmpty())
        appExec->writeBlock(bytes);
}

void MainWindow::sendAnswer(const QByteArray& bytes) {
    if (appExec->running() && !bytes.isEmpty())
        appExec->writeAnswer(bytes);
}

QString MainWindow::title() const {
    const QString shown = childTitle.isEmpty() ? QString(appTitle) : childTitle;
    if (viewLinesBack > 0)
        return shown + " -" + QString::number(viewLinesBack) + " lines";
    return shown;
}

void MainWindow::slotViewScrolled(int linesBack) {
    viewLinesBack = linesBack;
    if (!proposing)
        setAppTitle(title());
}

void MainWindow::slotTitleSet(const QString& text) {
    childTitle = text;
    // A proposed character keeps its place in the title until it is taken.
    if (!proposing)
        setAppTitle(title());
}

void MainWindow::print(const QString& text) {
    session->print(text);
}

void MainWindow::doExit() {
    logInfo << "QApplication::exit() is called" << std::endl;
    // Queued, so the end also comes when the child ends before the event loop runs.
    QMetaObject::invokeMethod(
        qApp, [] { QApplication::exit(0); }, Qt::QueuedConnection);
}

// The child's output is taken once the screen has shown what it was given
// before: meanwhile the child's queue fills and then the child waits.
void MainWindow::slotOutputReady() {
    if (!session->hasBacklog())
        slotReadData();
}

void MainWindow::slotReadData() {
    if (closing)
        return;
    reportFailures("Showing the child's output", [this] {
        QByteArray block;
        if (!appExec->takeOutput(block))
            return; // an earlier call took it
        session->printOutput(block);
    });
}

void MainWindow::slotAppStopped() {
    if (!std::exchange(endToShow, false))
        return;
    reportFailures("Ending the child's run", [this] {
        // The last output comes before the status (the beginning of a character
        // that never got its end shows as U+FFFD before it).
        slotReadData();
        if (settings.window.showStatus)
            print("\n" + statusText(appExec->status));
        if (!settings.window.hold)
            doExit();
    });
}

void MainWindow::slotQuitApp() {
    if (appExec->running()) {
        // The child may end on the listener thread at any moment: act on one copy of its id.
        const pid_t child = appExec->childPid;
        if (child > 0)
            kill(child, SIGHUP);
        if (appExec->running())
            usleep(500);
    }
    // Also announces an end the child came to by itself a moment ago.
    appExec->stop();
    // Hang-up, stop, status, exit: the status is shown before the event loop ends.
    slotAppStopped();
    slotReadData(); // what the child wrote before it ended
    print("\n");
    logInfo << "QApplication::exit() is called" << std::endl;
    QApplication::exit(0);
}

void MainWindow::closeEvent(QCloseEvent* event) {
    event->accept();
    slotQuitApp();
}

void MainWindow::changeEvent(QEvent* event) {
    ZKbMainWidget::changeEvent(event);
    if (event->type() != QEvent::ActivationChange)
        return;
    // Reported on a change only: Qt also tells of activations that change nothing.
    const bool active = isActiveWindow();
    if (active == windowActive)
        return;
    windowActive = active;
    if (session->terminal().modes().focusEvents)
        sendBytes(active ? "\x1b[I" : "\x1b[O");
}

void MainWindow::slotResize() {
    winsize size{};
    session->getSize(&size);
    appExec->setSize(&size);
}

void MainWindow::slotRaise() {
    logInfo << "slotRaise() is activated; trying to unhide" << std::endl;
    printMessage("Now will unhide", "INFO");
    show();
    // Shown again, the window takes the keyboard back from the closed dialog.
    raise();
    activateWindow();
}

void MainWindow::slotQCopReceived(const QByteArray& msg, const QByteArray&) {
    if (msg == "show()") {
        logInfo << "show() is called by QCop; trying to unhide" << std::endl;
        slotRaise();
    } else if (msg == "raise()") {
        logInfo << "raise() is called by QCop; trying to unhide" << std::endl;
        slotRaise();
    }
}

void MainWindow::slotAppMessageReceived(const QByteArray& msg, const QByteArray& data) {
    logInfo << "Wow, appMessage is received" << std::endl;
    slotQCopReceived(msg, data);
}

void MainWindow::slotCharSuggested(const QChar& c) {
    // A proposed space is drawn as an open box, so that it can be seen.
    const QChar drawn = c == ' ' ? QChar(0x2423) : c;
    suggestionShown = c.isPrint();
    const QString shown =
        suggestionShown ? QString(drawn) : "\\x" + QString::number(c.unicode(), 16).toUpper();
    proposing = true;
    setAppTitle(title() + " - \"" + shown + "\"");
    if (lineEditor) {
        // In the line editor the proposal stands selected where it will be typed.
        ZLineEdit* line = lineEditor->getLineEdit();
        line->insert(QString(c));
        line->cursorBackward(true);
        proposingInEditor = true;
        suggestionShown = false;
        return;
    }
    if (suggestionShown)
        textArea->showSuggestedChar(drawn);
}

void MainWindow::slotCharConfirmed(const QChar& c) {
    proposing = false;
    setAppTitle(title());
    if (suggestionShown)
        textArea->showSuggestedChar(QChar());
    suggestionShown = false;
    if (proposingInEditor) {
        proposingInEditor = false;
        if (lineEditor) {
            ZLineEdit* line = lineEditor->getLineEdit();
            // Shown in the line while proposed; with Ctrl or Alt it is no
            // text for the line, as typeChar has it.
            if (takeOneShots()) {
                line->del();
            } else {
                const int end = line->selectionEnd();
                line->deselect();
                if (end >= 0)
                    line->setCursorPosition(end);
            }
            updateModeStatus();
            return;
        }
    }
    if (!c.isNull())
        typeChar(c);
    updateModeStatus();
}

void MainWindow::slotMenuItemClicked(int id) {
    const std::string name = "menu-item-id-" + std::to_string(id);
    if (!ownScripts.has(name))
        return;
    acceptPendingChar();
    runBinding(name);
}

void MainWindow::runBinding(const std::string& name) {
    // Past start-up a failing binding (a bad menu path, say) is reported and the terminal goes on.
    try {
        interpreter->eval(std::string(ownScripts.binding(name)));
    } catch (const std::exception& e) {
        printMessage(e.what(), "ERROR");
    }
    updateModeStatus();
}
