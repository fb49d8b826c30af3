#include "platform/ZSingleCaptureDlg.h"

#include "platform/DialogTestHook.h"
#include "platform/ZLineEdit.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ZSingleCaptureDlg::ZSingleCaptureDlg(const QString& title, const QString& prompt, CaptureDlgType,
                                     QWidget* parent, const char* name, bool modal,
                                     Qt::WindowFlags flags, int)
    : QDialog(parent, flags) {
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);
    setWindowTitle(title);

    auto* heading = new QLabel(title, this);
    QFont bold = heading->font();
    bold.setBold(true);
    heading->setFont(bold);

    auto* promptLabel = new QLabel(prompt, this);
    promptLabel->setWordWrap(true);
    lineEdit = new ZLineEdit(this);
    promptLabel->setBuddy(lineEdit);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setDefault(true);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(promptLabel);
    layout->addWidget(lineEdit);
    layout->addStretch(1);
    layout->addWidget(buttons);

    applyDialogTestHook(this);
}

QString ZSingleCaptureDlg::getResultText() const {
    return lineEdit->text();
}

void ZSingleCaptureDlg::setVisible(bool visible) {
    const bool selected = lineEdit->hasSelectedText();
    QDialog::setVisible(visible);
    if (visible && !selected)
        lineEdit->deselect();
}
