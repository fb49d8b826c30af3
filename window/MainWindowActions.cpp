#include "window/MainWindow.h"

#include "app/utils.h"
#include "screen/view/TextArea.h"

// What scripts do to the window (ScriptActions), each on the operation
// that carries it out.

void MainWindow::pasteClipboard() {
    pasteFrom(QClipboard::Clipboard);
}

void MainWindow::suggestChar(const QString& chars) {
    input.suggestChar(chars);
}

void MainWindow::shiftLockCapsLock() {
    input.shiftLockCapsLock();
    updateModeStatus();
}

void MainWindow::acceptPendingChar() {
    input.slotAcceptLast();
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

std::string MainWindow::screenText() const {
    return textArea->terminal().screenText();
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
