#include "platform/ZDialog.h"

#include "platform/DialogTestHook.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

ZDialog::ZDialog(const QString& title, QWidget* parent, const char* name, bool modal,
                 Qt::WindowFlags flags)
    : QDialog(parent, flags) {
    if (name)
        setObjectName(QString::fromLatin1(name));
    setModal(modal);
    setWindowTitle(title);

    headingLabel = new QLabel(title, this);
    QFont bold = headingLabel->font();
    bold.setBold(true);
    headingLabel->setFont(bold);

    layout = new QVBoxLayout(this);
    layout->addWidget(headingLabel);
}

void ZDialog::done(int result) {
    QDialog::done(result);
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        owner && owner->isVisible()) {
        owner->raise();
        owner->activateWindow();
    }
}

void ZDialog::finish(QDialogButtonBox::StandardButtons buttons) {
    auto* box = new QDialogButtonBox(buttons, this);
    QPushButton* ok = box->button(QDialogButtonBox::Ok);
    ok->setDefault(true);
    ok->setAutoDefault(true);
    // accept() is virtual: a dialog that must take typed input first overrides it.
    connect(box, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
    applyDialogTestHook(this);
}
