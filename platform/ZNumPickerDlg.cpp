/*
 * A dialog around one number field, which gets the focus with its number selected each time the
 * dialog is shown.
 */
#include "platform/ZNumPickerDlg.h"

#include "platform/ZNumModule.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {
const char* const title = "Number";
}

ZNumPickerDlg::ZNumPickerDlg(int, QWidget* parent, const char* name, Qt::WindowFlags flags)
    : ZDialog(title, parent, name, true, flags) {
    numModule = new ZNumModule(this);
    heading()->setBuddy(numModule);
    column()->addWidget(numModule);
    column()->addStretch(1);
    finish(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
}

int ZNumPickerDlg::getNumValue() const {
    return numModule->value();
}

void ZNumPickerDlg::accept() {
    // Typed text becomes the field's value first; otherwise getNumValue() could still return the
    // number from before it.
    numModule->interpretText();
    QDialog::accept();
}

void ZNumPickerDlg::setVisible(bool visible) {
    QDialog::setVisible(visible);
    if (visible) {
        numModule->setFocus(Qt::OtherFocusReason);
        numModule->selectAll();
    }
}
