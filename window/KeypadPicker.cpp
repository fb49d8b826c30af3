#include "window/KeypadPicker.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const char* const keyCaps[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"};
constexpr int cellsPerPage = 12;
} // namespace

KeypadPicker::KeypadPicker(const QString& title, const QList<QStringList>& pages, QWidget* parent)
    : ZDialog(title, parent, "KeypadPicker", true, {}), pages(pages) {
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    for (int i = 0; i < cellsPerPage; ++i) {
        auto* cell = new QLabel(this);
        cell->setAlignment(Qt::AlignCenter);
        cell->setMinimumHeight(34);
        cell->setStyleSheet("QLabel { border: 1px solid #8899aa; background: #f4f7fa;"
                            " color: #15202b; }");
        grid->addWidget(cell, i / 3, i % 3);
        cells << cell;
    }
    column()->addLayout(grid);
    pageLabel = new QLabel(this);
    pageLabel->setAlignment(Qt::AlignCenter);
    column()->addWidget(pageLabel);
    finish(QDialogButtonBox::Cancel);
    // The keys are the picker's own: no button takes the arrows or the digits.
    for (QWidget* child : findChildren<QWidget*>())
        child->setFocusPolicy(Qt::NoFocus);
    setFocusPolicy(Qt::StrongFocus);
    showPage(0);
}

int KeypadPicker::cellOfKey(int qtKey) {
    if (qtKey >= Qt::Key_1 && qtKey <= Qt::Key_9)
        return qtKey - Qt::Key_1;
    switch (qtKey) {
    case Qt::Key_Asterisk:
        return 9;
    case Qt::Key_0:
        return 10;
    case Qt::Key_NumberSign:
        return 11;
    default:
        return -1;
    }
}

void KeypadPicker::showPage(int number) {
    page = number;
    const QStringList& labels = pages.value(page);
    for (int i = 0; i < cellsPerPage; ++i) {
        const QString label = labels.value(i);
        cells[i]->setText(
            label.isEmpty()
                ? QString()
                : QString("<small>%1</small><br><b>%2</b>").arg(keyCaps[i], label.toHtmlEscaped()));
    }
    pageLabel->setText(pages.size() > 1
                           ? QString("%1/%2  \u2190 \u2192").arg(page + 1).arg(pages.size())
                           : QString());
}

void KeypadPicker::keyPressEvent(QKeyEvent* event) {
    const int cell = cellOfKey(event->key());
    if (cell >= 0) {
        if (cell < pages.value(page).size() && !pages[page][cell].isEmpty()) {
            chosen = cell;
            accept();
        }
        return;
    }
    const int count = int(pages.size());
    switch (event->key()) {
    case Qt::Key_Right:
    case Qt::Key_Down:
        showPage((page + 1) % count);
        return;
    case Qt::Key_Left:
    case Qt::Key_Up:
        showPage((page + count - 1) % count);
        return;
    default:
        ZDialog::keyPressEvent(event);
    }
}
