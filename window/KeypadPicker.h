#pragma once

#include "platform/ZDialog.h"

#include <QList>
#include <QStringList>

class QLabel;

// A dialog laid out as the phone's keypad: twelve cells a page, chosen by
// the key in the cell's place (1-9, *, 0, #), pages turned with Left and
// Right (or Up and Down). Nothing is chosen when it is cancelled (Escape,
// the right soft key, Back, clear).
class KeypadPicker : public ZDialog {
    Q_OBJECT
public:
    // pages: the cells' labels, page by page, at most twelve a page.
    KeypadPicker(const QString& title, const QList<QStringList>& pages, QWidget* parent);

    // After exec(): the chosen cell as page and place, or -1 and -1.
    int chosenPage() const { return chosen >= 0 ? page : -1; }
    int chosenCell() const { return chosen; }

    // The cell a key stands for: 0-11 for 1-9, *, 0, #; -1 for other keys.
    static int cellOfKey(int qtKey);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void showPage(int number);

    QList<QStringList> pages;
    QList<QLabel*> cells;
    QLabel* pageLabel = nullptr;
    int page = 0;
    int chosen = -1;
};
