#pragma once

#include <QMenu>

class QPixmap;

// A soft key's pop-up menu. Entries carry ids; choosing an entry, by mouse or
// keyboard, emits activated(id) from the menu that holds the entry, never
// from the menus above it. Up/Down move, Right or Return opens a submenu,
// Return or the left soft key chooses, Left or Escape closes one level, the
// right soft key closes the whole chain.
class ZOptionsMenu : public QMenu {
    Q_OBJECT
public:
    // The content rectangle bounds the menu's width: it is at least half of
    // it wide. The flags and the widget class id have no effect here.
    ZOptionsMenu(const QRect& contentRect, QWidget* parent = nullptr, const char* name = nullptr,
                 unsigned int flags = 0, int widgetClassId = 55);

    // An entry that opens submenu; returns the entry's id (a new negative one
    // for id -1). index -1, or one past the end, appends.
    int insertItem(const QString& text, ZOptionsMenu* submenu, const QPixmap* pixmap = nullptr,
                   bool enabled = true, int id = -1, int index = -1);
    // An entry reported through activated(id). receiver and member are part
    // of the framework's form and unused: the entry reports only by signal.
    int insertItem(const QString& text, const QPixmap* pixmap, const QObject* receiver,
                   const char* member, bool enabled = true, bool checkable = false,
                   bool checked = false, int id = -1, int index = -1);

    int count() const { return int(actions().size()); }
    int idAt(int index) const;           // -1 outside the menu
    QString text(int id) const;          // empty for an unknown id
    ZOptionsMenu* subMenu(int id) const; // null unless the entry opens a submenu

    // Highlights the first entry that can be chosen, as the Down key does.
    void highlightFirstEntry();

signals:
    void activated(int id);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int placeEntry(QAction* action, int id, int index);
    QAction* entry(int id) const;
    void closeChain();

    ZOptionsMenu* parentMenu = nullptr;
    int nextAutoId = -2;
};
