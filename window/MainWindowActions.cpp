#include "window/MainWindow.h"

#include "app/diagnostics/utils.h"
#include "platform/ZGlobal.h"
#include "platform/ZOptionsMenu.h"
#include "screen/TerminalSession.h"
#include "screen/view/TextArea.h"

// What scripts do to the window (ScriptActions), each on the operation
// that carries it out.

void MainWindow::pasteClipboard() {
    pasteFrom(QClipboard::Clipboard);
}

void MainWindow::suggestChar(const QString& chars) {
    acceptPredictedWord();
    input.suggestChar(chars);
}

void MainWindow::shiftLockCapsLock() {
    input.shiftLockCapsLock();
    updateModeStatus();
}

void MainWindow::acceptPendingChar() {
    input.slotAcceptLast();
    acceptPredictedWord();
}

void MainWindow::askAndSendChar() {
    slotSendChar();
}

void MainWindow::askAndSendHexChar() {
    slotSendHexChar();
}

void MainWindow::askAndSendString() {
    slotSendString(QString());
}

void MainWindow::showFile(const QString& name) {
    slotCatDlg(name);
}

void MainWindow::askAndSearch() {
    slotSearchDlg();
}

// A text that is nowhere is said so; the user would otherwise wait for a
// highlight that does not come.
void MainWindow::search(const std::string& text) {
    if (!textArea->search(text))
        printMessage("Not found: \"" + text + "\"", "INFO");
}

void MainWindow::searchNext(int direction) {
    if (textArea->searchText().empty())
        slotSearchDlg();
    else if (!textArea->searchNext(direction))
        printMessage("Not found: \"" + textArea->searchText() + "\"", "INFO");
}

void MainWindow::scrollHome() {
    slotHome();
}

void MainWindow::scrollPages(int pages) {
    textArea->scrollDeltaPages(pages);
}

void MainWindow::scrollToPrompt(int direction) {
    textArea->scrollToPrompt(direction);
}

// Each link as a submenu: open it with the desktop's opener, or type it to
// the child as if pasted.
void MainWindow::chooseLink() {
    const QStringList links = textArea->linksShown();
    if (links.isEmpty()) {
        printMessage("No links on the screen", "INFO");
        return;
    }
    ZOptionsMenu menu(ZGlobal::getContentR(false), this, "Links", 0, 55);
    for (const QString& url : links) {
        QMenu* entry = menu.addMenu(url.size() > 40 ? url.left(39) + QChar(0x2026) : url);
        entry->addAction("Open", [url] { TextArea::openLink(url); });
        entry->addAction("Send", [this, url] { typeBytes(url.toUtf8()); });
    }
    menu.exec(textArea->mapToGlobal(QPoint(0, 0)));
}

void MainWindow::zoom(int steps) {
    textArea->zoom(steps);
}

std::string MainWindow::screenText() const {
    return session->terminal().screenText();
}

void MainWindow::toggleFullScreen() {
    setFullScreenMode(!getFullScreenMode());
}

void MainWindow::hideWindow() {
    slotHide();
}

void MainWindow::quit() {
    slotQuitApp();
}
