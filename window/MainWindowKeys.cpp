/*
 * Turns key, input method and clipboard events into bytes for the child. Keys go through
 * keyReader, while committed and pasted text ends in typeBytes. typeKey and pasteFrom first accept
 * a pending proposal, so the child gets the input in the order it was typed.
 */
#include "window/MainWindow.h"

#include "child/QAppExec.h"
#include "input/PasteEncoder.h"
#include "screen/TerminalSession.h"
#include "screen/view/TextArea.h"

#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>

void MainWindow::keyPressEvent(QKeyEvent* event) {
    if (isHidden())
        return;
    keyReader.press(*event);
    event->accept();
}

void MainWindow::keyReleaseEvent(QKeyEvent* event) {
    if (isHidden())
        return;
    keyReader.release(*event);
    event->accept();
}

// With desktop keys, text composed by an input method goes to the child, whichever widget of this
// window was to get it. Dialogs are windows of their own and keep their events. A composition step
// that commits nothing is consumed without sending.
bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::InputMethod && keyReader.desktopKeys() && !isHidden()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (widget && widget->window() == this) {
            const QString text = static_cast<QInputMethodEvent*>(event)->commitString();
            if (!text.isEmpty())
                typeKey(text.toUtf8());
            event->accept();
            return true;
        }
    }
    return ZKbMainWidget::eventFilter(watched, event);
}

bool MainWindow::takesDialogKey(int code) const {
    return code > 0 && keyReader.bound(code);
}

void MainWindow::toggleKbdMode(const QString& mode) {
    keyReader.toggleMode(mode);
    updateModeStatus();
}

void MainWindow::typeKey(const QByteArray& bytes) {
    // A proposed character or word comes before what the next key types.
    acceptPendingChar();
    typeBytes(bytes);
}

// Leaves proposals alone, because accepting a word itself comes through here by way of typeChar.
// With the child gone, the next input quits the application.
void MainWindow::typeBytes(const QByteArray& bytes) {
    if (!appExec->running()) {
        slotQuitApp();
        return;
    }
    if (textArea->scrollBack() > 0)
        textArea->scrollHome();
    sendBytes(bytes);
}

ProgramKeyModes MainWindow::programModes() const {
    const TerminalModes& modes = session->terminal().modes();
    return {modes.cursorKeysApplication, modes.keypadApplication, modes.modifyOtherKeys,
            modes.keyboardFlags};
}

void MainWindow::copySelection() {
    const QString text = textArea->selectedText();
    if (!text.isEmpty())
        QGuiApplication::clipboard()->setText(text, QClipboard::Clipboard);
}

void MainWindow::paste(bool primary) {
    pasteFrom(primary ? QClipboard::Selection : QClipboard::Clipboard);
}

void MainWindow::pasteFrom(QClipboard::Mode mode) {
    acceptPendingChar();
    const QString text = QGuiApplication::clipboard()->text(mode);
    const QByteArray bytes = PasteEncoder::encode(text, session->terminal().modes().bracketedPaste);
    // An empty paste stops here, so it neither scrolls the view home nor quits.
    if (!bytes.isEmpty())
        typeBytes(bytes);
}
