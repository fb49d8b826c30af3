/*
 * Builds the message dialog: a word-wrapped text that can be selected and takes the spare height,
 * above an OK button. Type and timeout are ignored.
 */
#include "platform/ZMessageDlg.h"

#include <QLabel>
#include <QVBoxLayout>

ZMessageDlg::ZMessageDlg(const QString& title, const QString& text, MessageDlgType, int,
                         QWidget* parent, const char* name, bool modal, Qt::WindowFlags flags)
    : ZDialog(title, parent, name, modal, flags) {
    auto* body = new QLabel(text, this);
    body->setWordWrap(true);
    body->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column()->addWidget(body, 1);
    finish(QDialogButtonBox::Ok);
}
