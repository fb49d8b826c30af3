#pragma once

#include "options/Settings.h"
#include "platform/ZDialog.h"

#include <QList>
#include <QStringList>

class QLabel;
class QTimer;

// A dialog laid out as the phone's keypad: twelve cells a page, chosen by
// the key in the cell's place (1-9, *, 0, #), pages turned with Left and
// Right (or Up and Down). A one-page picker may give each key a second cell,
// chosen by holding the key (past long-key-ms), and cells to the four
// arrows. Nothing is chosen when it is cancelled (Escape, the right soft
// key, Back, clear).
class KeypadPicker : public ZDialog {
    Q_OBJECT
public:
    // pages: the cells' labels, page by page, at most twelve a page; keys:
    // how long a held key is held.
    KeypadPicker(const QString& title, const QList<QStringList>& pages, const Settings::Keys& keys,
                 QWidget* parent);

    // Labels of the cells a held key chooses, in the keys' order; and of
    // the arrows' cells, in the order Up, Down, Left, Right. The arrows then
    // turn no page.
    void setHeldCells(const QStringList& labels);
    void setArrowCells(const QStringList& labels);

    // After exec(): the chosen cell as page and place, or -1 and -1. Places
    // 0-11 are the keys' cells, 12-23 the held keys', 24-27 the arrows'.
    int chosenPage() const { return chosen >= 0 ? page : -1; }
    int chosenCell() const { return chosen; }
    static constexpr int firstHeldCell = 12, firstArrowCell = 24;

    // The cell a key stands for: 0-11 for 1-9, *, 0, #; -1 for other keys.
    static int cellOfKey(int qtKey);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void showPage(int number);
    void choose(int cell);
    bool hasCell(int place) const;

    QList<QStringList> pages;
    QStringList heldLabels;
    QStringList arrowLabels;
    QList<QLabel*> cells;
    QList<QLabel*> arrowCells;
    QLabel* pageLabel = nullptr;
    // The key being held down whose cell has a held one, and its timer.
    int heldKey = 0;
    bool heldLongEnough = false;
    QTimer* holdTimer = nullptr;
    int page = 0;
    int chosen = -1;
};
