/*
 * Builds a dialog with a prompt, a one-line field and OK/Cancel, and returns the field's text. The
 * type and the last argument are ignored.
 */
#include "platform/ZSingleCaptureDlg.h"

#include "platform/ZLineEdit.h"

#include <QLabel>
#include <QVBoxLayout>

ZSingleCaptureDlg::ZSingleCaptureDlg(const QString& title, const QString& prompt, CaptureDlgType,
                                     QWidget* parent, const char* name, bool modal,
                                     Qt::WindowFlags flags, int)
    : ZDialog(title, parent, name, modal, flags) {
    auto* promptLabel = new QLabel(prompt, this);
    promptLabel->setWordWrap(true);
    lineEdit = new ZLineEdit(this);
    promptLabel->setBuddy(lineEdit);
    column()->addWidget(promptLabel);
    column()->addWidget(lineEdit);
    column()->addStretch(1);
    finish(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
}

QString ZSingleCaptureDlg::getResultText() const {
    return lineEdit->text();
}

void ZSingleCaptureDlg::setVisible(bool visible) {
    // Noted before the dialog shows, as showing may select the text; only a selection the caller
    // did not make is removed.
    const bool selected = lineEdit->hasSelectedText();
    QDialog::setVisible(visible);
    if (visible && !selected)
        lineEdit->deselect();
}
