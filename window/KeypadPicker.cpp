/*
 * Shows labels in a three-column grid and turns a key press into one cell number, which the caller
 * reads once the dialog closes. Plain, held and arrow cells share a single number range, so one
 * check decides for all three whether a place can be chosen. A press is tried on the keypad cells,
 * then on the arrow cells if there are any, then as a page turn, and last by the base dialog. The
 * timer only records that a hold was long enough.
 */
#include "window/KeypadPicker.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const char* const keyCaps[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "*", "0", "#"};
// Caps, key codes and the labels given for the arrows share one index, so all three keep the order
// Up, Down, Left, Right.
const char* const arrowCaps[] = {"\u2191", "\u2193", "\u2190", "\u2192"};
const int arrowKeys[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Left, Qt::Key_Right};
constexpr int cellsPerPage = 12;

QLabel* newCell(QWidget* parent) {
    auto* cell = new QLabel(parent);
    cell->setAlignment(Qt::AlignCenter);
    cell->setMinimumHeight(34);
    cell->setStyleSheet("QLabel { border: 1px solid #8899aa; background: #f4f7fa;"
                        " color: #15202b; }");
    return cell;
}

int arrowOfKey(int qtKey) {
    for (int i = 0; i < 4; ++i)
        if (arrowKeys[i] == qtKey)
            return i;
    return -1;
}
} // namespace

KeypadPicker::KeypadPicker(const QString& title, const QList<QStringList>& pages,
                           const Settings::Keys& keys, QWidget* parent)
    : ZDialog(title, parent, "KeypadPicker", true, {}), pages(pages) {
    auto* grid = new QGridLayout;
    grid->setSpacing(2);
    for (int i = 0; i < cellsPerPage; ++i) {
        QLabel* cell = newCell(this);
        grid->addWidget(cell, i / 3, i % 3);
        cells << cell;
    }
    column()->addLayout(grid);
    auto* arrows = new QHBoxLayout;
    arrows->setSpacing(2);
    for (int i = 0; i < 4; ++i) {
        QLabel* cell = newCell(this);
        cell->hide();
        arrows->addWidget(cell);
        arrowCells << cell;
    }
    column()->addLayout(arrows);
    holdTimer = new QTimer(this);
    holdTimer->setSingleShot(true);
    holdTimer->setInterval(keys.longKeyMs);
    // Held long enough: the held cell it is, marked; it is chosen at the
    // release, so that no repeat of the key reaches the window behind.
    connect(holdTimer, &QTimer::timeout, this, [this] {
        heldLongEnough = true;
        cells[cellOfKey(heldKey)]->setStyleSheet(
            "QLabel { border: 1px solid #15202b; background: #ffd75f; color: #15202b; }");
    });
    pageLabel = new QLabel(this);
    pageLabel->setAlignment(Qt::AlignCenter);
    column()->addWidget(pageLabel);
    finish(QDialogButtonBox::Cancel);
    // The keys are the picker's own: no button takes the arrows or the digits.
    for (QWidget* child : findChildren<QWidget*>())
        child->setFocusPolicy(Qt::NoFocus);
    // The loop above reaches only widgets that exist by then, so a child added later needs its own
    // NoFocus.
    setFocusPolicy(Qt::StrongFocus);
    showPage(0);
}

// Qt's codes for 1 to 9 are consecutive, so Key_5 gives 4; 0 stands between * and # here and is
// mapped by hand.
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

void KeypadPicker::setHeldCells(const QStringList& labels) {
    heldLabels = labels;
    showPage(page);
}

void KeypadPicker::setArrowCells(const QStringList& labels) {
    arrowLabels = labels;
    for (int i = 0; i < 4; ++i) {
        const QString label = labels.value(i);
        arrowCells[i]->setVisible(!label.isEmpty());
        arrowCells[i]->setText(QString("%1 <b>%2</b>").arg(arrowCaps[i], label.toHtmlEscaped()));
    }
    showPage(page);
}

// Ranges are tested from the top down, and a list too short for the place yields an empty label,
// which counts as no cell. Place 26 reads arrow label 2, place 13 held label 1.
bool KeypadPicker::hasCell(int place) const {
    if (place >= firstArrowCell)
        return !arrowLabels.value(place - firstArrowCell).isEmpty();
    if (place >= firstHeldCell)
        return !heldLabels.value(place - firstHeldCell).isEmpty();
    return place >= 0 && !pages.value(page).value(place).isEmpty();
}

void KeypadPicker::choose(int cell) {
    if (!hasCell(cell))
        return;
    chosen = cell;
    accept();
}

void KeypadPicker::showPage(int number) {
    page = number;
    const QStringList& labels = pages.value(page);
    for (int i = 0; i < cellsPerPage; ++i) {
        const QString label = labels.value(i);
        const QString held = heldLabels.value(i);
        QString text;
        if (!label.isEmpty())
            text = QString("<small>%1</small><br><b>%2</b>").arg(keyCaps[i], label.toHtmlEscaped());
        if (!held.isEmpty())
            text += QString(" <small>%1</small>").arg(held.toHtmlEscaped());
        cells[i]->setText(text);
    }
    if (pages.size() > 1)
        pageLabel->setText(QString("%1/%2  \u2190 \u2192").arg(page + 1).arg(pages.size()));
    else
        pageLabel->setText(heldLabels.isEmpty() ? QString() : QString("hold a key: small one"));
}

void KeypadPicker::keyPressEvent(QKeyEvent* event) {
    const int cell = cellOfKey(event->key());
    if (cell >= 0) {
        // A key with a held cell chooses at its release, the held cell once
        // past long-key-ms; its repeats (X marks not all of them) change nothing.
        if (!hasCell(firstHeldCell + cell)) {
            choose(cell);
        } else if (heldKey == 0 && !event->isAutoRepeat()) {
            // Only a first real press gets here: a second key is ignored while one is held, and
            // repeats do not restart the timer.
            heldKey = event->key();
            heldLongEnough = false;
            holdTimer->start();
        }
        return;
    }
    const int arrow = arrowOfKey(event->key());
    if (arrow >= 0 && !arrowLabels.isEmpty()) {
        choose(firstArrowCell + arrow);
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
        // Adding count first avoids a negative remainder: page 0 of 3 gives (0 + 3 - 1) % 3 = 2,
        // the last page.
        showPage((page + count - 1) % count);
        return;
    default:
        ZDialog::keyPressEvent(event);
    }
}

void KeypadPicker::keyReleaseEvent(QKeyEvent* event) {
    if (event->key() != heldKey || event->isAutoRepeat()) {
        ZDialog::keyReleaseEvent(event);
        return;
    }
    // The timer must not outlive the hold: with heldKey at 0 it would index cells with -1.
    // Clearing heldKey also lets another hold begin when a short press finds an empty plain cell
    // and the dialog stays open.
    holdTimer->stop();
    heldKey = 0;
    const int cell = cellOfKey(event->key());
    choose(heldLongEnough ? firstHeldCell + cell : cell);
}
