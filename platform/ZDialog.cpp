/*
 * Builds the common frame of a dialog and handles the keys that close it. The constructor sets up
 * the column with its heading, a derived class adds its content, and finish() then appends the
 * buttons and starts the key filter. Both the buttons and the filtered keys end in accept() or
 * reject(), and closing through done() brings the parent's window forward again.
 */
#include "platform/ZDialog.h"

#include "platform/DialogTestHook.h"
#include "platform/ZSoftKey.h"

#include <QAbstractSpinBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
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
    // A dialog without a parent, or whose parent's window is hidden, has nothing to hand the focus
    // to.
    if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr;
        owner && owner->isVisible()) {
        owner->raise();
        owner->activateWindow();
    }
}

void ZDialog::finish(QDialogButtonBox::StandardButtons buttons) {
    auto* box = new QDialogButtonBox(buttons, this);
    if (QPushButton* ok = box->button(QDialogButtonBox::Ok)) {
        ok->setDefault(true);
        ok->setAutoDefault(true);
    }
    // accept() is virtual: a dialog that must take typed input first overrides it.
    connect(box, &QDialogButtonBox::accepted, this, [this] { accept(); });
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
    installEventFilter(this);
    // Only children that exist now are watched, so finish() must come after the content is added.
    // A key goes to the focused child first, and the filter sees it before that child does.
    for (QWidget* child : findChildren<QWidget*>())
        child->installEventFilter(this);
    applyDialogTestHook(this);
}

namespace {

// Clear leaves a dialog only where it has nothing to erase.
bool nothingToErase(const QWidget* focus) {
    if (const auto* line = qobject_cast<const QLineEdit*>(focus))
        return line->text().isEmpty();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(focus))
        return spin->text().isEmpty();
    // No focus widget, or one that is neither a line edit nor a spin box, counts as having nothing
    // to erase.
    return true;
}

} // namespace

bool ZDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const int softKey = ZSoftKey::keyIndexFor(key->key());
    if (softKey == ZSoftKey::LEFT) {
        accept();
        return true;
    }
    // With text in the focused field, Backspace falls through to the field and deletes there.
    if (softKey == ZSoftKey::RIGHT || key->key() == Qt::Key_Back ||
        (key->key() == Qt::Key_Backspace && nothingToErase(focusWidget()))) {
        reject();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
