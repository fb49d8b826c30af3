#include "platform/ZNumPickerDlg.h"

#include "platform/DialogTestHook.h"
#include "platform/ZNumModule.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const char* const title = "Number";
}

ZNumPickerDlg::ZNumPickerDlg(int, QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(true);
    setWindowTitle(title);

    auto* heading = new QLabel(title, this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    numModule = new ZNumModule(this);
    heading->setBuddy(numModule);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &ZNumPickerDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(numModule);
    layout->addStretch(1);
    layout->addWidget(buttons);

    applyDialogTestHook(this);
}

int ZNumPickerDlg::getNumValue() const {
    return numModule->value();
}

void ZNumPickerDlg::accept() {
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
