/*
 * Adds a check box to a one-line text dialog and joins both into the string to send, so the caller
 * need not look at the box itself.
 */
#include "window/LineEditorDialog.h"

#include "platform/ZLineEdit.h"

#include <QCheckBox>
#include <QKeyEvent>
#include <QVBoxLayout>

LineEditorDialog::LineEditorDialog(QWidget* parent, bool lineEnd)
    : ZSingleCaptureDlg("Send string", "Enter string to send", TypeLineEdit, parent,
                        "ZSingleCaptureDlg", true, {}, 0) {
    lineEndBox = new QCheckBox("With a line end (Up/Down)", this);
    lineEndBox->setObjectName("lineEnd");
    lineEndBox->setChecked(lineEnd);
    // Keyboard focus stays on the line; the box changes by a click or through toggleLineEnd().
    lineEndBox->setFocusPolicy(Qt::NoFocus);
    // Below the line, above the stretch and the buttons.
    column()->insertWidget(column()->indexOf(getLineEdit()) + 1, lineEndBox);
}

bool LineEditorDialog::lineEnd() const {
    return lineEndBox->isChecked();
}

void LineEditorDialog::toggleLineEnd() {
    lineEndBox->setChecked(!lineEndBox->isChecked());
}

// With the box checked, "ls" becomes "ls\r" and an empty line still sends a lone CR.
QString LineEditorDialog::textToSend() const {
    return getResultText() + (lineEnd() ? "\r" : "");
}

void LineEditorDialog::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        toggleLineEnd();
        return;
    }
    ZSingleCaptureDlg::keyPressEvent(event);
}
