/*
 * Runs the modal dialogs that send a string or a single character and that ask for a search text,
 * and prints a file into the terminal between two marker lines. Each dialog lives on its slot's
 * stack, so its result is read after exec() returns and before the slot ends. Without desktop
 * keys, slotSendString also sets lineEditor, which turns keypad typing into the dialog instead of
 * the child.
 */
#include "window/MainWindow.h"

#include "app/diagnostics/utils.h"
#include "platform/ZLineEdit.h"
#include "platform/ZNumModule.h"
#include "platform/ZNumPickerDlg.h"
#include "platform/ZSingleCaptureDlg.h"
#include "screen/view/TextArea.h"
#include "window/LineEditorDialog.h"

#include <QFile>
#include <QTextStream>

namespace {
const QString frameStart = "\x1b[1;32m";
const QString frameEnd = "\n\x1b[0m";
} // namespace

void MainWindow::slotSendString(const QString& text) {
    const bool phone = !keyReader.desktopKeys();
    // The line end is as the user chose it last time.
    LineEditorDialog dialog(this, lineEndChosen);
    dialog.getLineEdit()->setText(text);
    if (phone) {
        lineEditor = &dialog;
        setKeyedDialog(&dialog);
        // A character still proposed when the editor closes belongs to its line.
        connect(&dialog, &QDialog::finished, this, [this] { input.slotAcceptLast(); });
    }
    const bool accepted = dialog.exec();
    // Cleared only after exec(), because the finished handler runs inside it and still has to
    // reach the editor. It must be null before takeKeyboardBack, which would otherwise activate
    // the closed editor, and before the dialog leaves the stack.
    lineEditor = nullptr;
    takeKeyboardBack(dialog);
    setKeyedDialog(nullptr);
    proposingInEditor = false;
    // Kept even when the dialog was cancelled.
    lineEndChosen = dialog.lineEnd();
    if (accepted)
        send(dialog.textToSend());
}

void MainWindow::slotSearchDlg() {
    ZSingleCaptureDlg dialog("Search", "Text to find", ZSingleCaptureDlg::TypeLineEdit, this,
                             "ZSingleCaptureDlg", true, {}, 0);
    dialog.getLineEdit()->setText(QString::fromStdString(textArea->searchText()));
    dialog.getLineEdit()->selectAll();
    if (dialog.exec())
        search(dialog.getResultText().toStdString());
}

void MainWindow::slotSendHexChar() {
    ZSingleCaptureDlg dialog("Send character", "Enter hexadecimal character value",
                             ZSingleCaptureDlg::TypeLineEdit, this, "ZSingleCaptureDlg", true, {},
                             0);
    dialog.getLineEdit()->selectAll();
    if (!dialog.exec())
        return;
    bool ok = false;
    // "41" gives 0x41 and sends "A"; text that is no hexadecimal number clears ok and sends
    // nothing.
    const uint code = dialog.getResultText().toUInt(&ok, 16);
    if (ok)
        send(QString(QChar(char16_t(code & 0xffff))));
}

void MainWindow::slotSendChar() {
    ZNumPickerDlg dialog(9, this, nullptr, {});
    ZNumModule* number = dialog.getNumModule();
    number->setMinValue(0);
    number->setMaxValue(2147483647);
    number->setValue(0);
    if (dialog.exec() == 1)
        send(QString(QChar(char16_t(dialog.getNumValue() & 0xffff))));
}

void MainWindow::slotCatDlg(const char* name) {
    slotCatDlg(QString::fromLatin1(name));
}

void MainWindow::slotCatDlg(const QString& name) {
    QFile file(name);
    // Both marker lines are printed even if the open fails, so an unreadable file shows as an
    // empty frame.
    const bool opened = file.open(QIODevice::ReadOnly);
    print("\n");
    print(frameStart + "### START OF FILE: \"" + name + "\"" + frameEnd);
    if (opened) {
        QTextStream stream(&file);
        QString line;
        while (stream.readLineInto(&line))
            print(line + "\n");
    } else {
        logInfo << "Cannot open \"" << name << "\" to show it: " << file.errorString() << std::endl;
    }
    print(frameStart + "### END OF FILE: \"" + name + "\"" + frameEnd);
}

void MainWindow::slotHide() {
    hide();
}

void MainWindow::slotHome() {
    textArea->scrollHome();
}

void MainWindow::setFullScreenMode(bool on) {
    ZMainWidget::setFullScreenMode(on, on);
}
