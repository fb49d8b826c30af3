#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

class QPushButton;
class ZOptionsMenu;

// The soft-key bar: a left and a right key, each with a label and an
// optional menu. A click on a key's label, or its key (F1 or Qt's Context1
// for the left one, F2 or Context2 for the right one), opens the key's menu.
// While a menu is open the labels name what the keys do in the menu.
class ZSoftKey : public QWidget {
    Q_OBJECT
public:
    enum KEY_IDX : int { LEFT = 0, RIGHT = 1 };
    // The framework ranks label texts; this bar always shows the text set last.
    enum TEXT_PRIORITY : int { PRIORITY_NORMAL = 0 };

    // Every style is drawn as the two-key bar ("CST_2A"); the framework's
    // second widget has no part in it.
    ZSoftKey(const QString& style, QWidget* parent = nullptr, QWidget* second = nullptr);

    // LEFT or RIGHT for the soft keys' own Qt key codes, -1 for any other key.
    static int keyIndexFor(int qtKey);

    // The label while no menu is open.
    void setText(KEY_IDX index, const QString& text, TEXT_PRIORITY priority = PRIORITY_NORMAL);
    void setOptMenu(KEY_IDX index, ZOptionsMenu* menu);
    // While a menu is open the left key chooses the highlighted entry and is
    // labelled with the text given here; without one, with the first text of
    // setTextForOptMenuShow.
    void setTextForOptMenuHide(const QString& text);
    // The labels while a menu is open; the right key then closes the menu.
    void setTextForOptMenuShow(const QString& left, const QString& right);

    // The label shown now.
    QString text(KEY_IDX index) const;
    ZOptionsMenu* optMenu(KEY_IDX index) const;

    // Pops the key's menu up above the bar, its first entry highlighted.
    void openMenu(KEY_IDX index);

private:
    void menuShown(bool shown);
    void updateLabels();

    QPushButton* keys[2] = {};
    QString texts[2];
    QPointer<ZOptionsMenu> menus[2];
    QString chooseText;
    QString openTexts[2];
    bool menuOpen = false;
};
