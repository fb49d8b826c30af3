/*
 * Builds the soft keys' pop-up menus on QMenu and finds their entries by id. The id lives in the
 * action's data: both insertItem() forms store it through placeEntry(), and idAt() and entry()
 * read it back. Inserting a submenu also links it to this menu, and the right soft key follows
 * these links upwards to close the whole chain. The left soft key is turned into Return, and other
 * keys go to QMenu unchanged.
 */
#include "platform/ZOptionsMenu.h"

#include "platform/ZSoftKey.h"

#include <QIcon>
#include <QKeyEvent>
#include <QPixmap>

namespace {
const char* const menuStyle =
    "QMenu { background: #fbfcfd; color: #15202b; border: 1px solid #44586c; padding: 3px 0; }"
    "QMenu::item { padding: 6px 24px 6px 12px; }"
    "QMenu::item:selected { background: #2d6cb5; color: #ffffff; }"
    "QMenu::item:disabled { color: #98a4b0; }";
}

ZOptionsMenu::ZOptionsMenu(const QRect& contentRect, QWidget* parent, const char* name,
                           unsigned int, int)
    : QMenu(parent) {
    if (name) {
        setObjectName(QString::fromLatin1(name));
        setWindowTitle(objectName()); // how window lists and test tools find the pop-up
    }
    setMinimumWidth(contentRect.width() / 2);
    setStyleSheet(menuStyle);
}

// The submenu must not be null. Its own menu action serves as the entry, so QMenu opens it without
// a connection here.
int ZOptionsMenu::insertItem(const QString& text, ZOptionsMenu* submenu, const QPixmap* pixmap,
                             bool enabled, int id, int index) {
    submenu->setTitle(text);
    submenu->setWindowTitle(text);
    submenu->parentMenu = this;
    QAction* action = submenu->menuAction();
    if (pixmap)
        action->setIcon(QIcon(*pixmap));
    action->setEnabled(enabled);
    return placeEntry(action, id, index);
}

int ZOptionsMenu::insertItem(const QString& text, const QPixmap* pixmap, const QObject*,
                             const char*, bool enabled, bool checkable, bool checked, int id,
                             int index) {
    auto* action = new QAction(text, this);
    if (pixmap)
        action->setIcon(QIcon(*pixmap));
    action->setEnabled(enabled);
    action->setCheckable(checkable);
    action->setChecked(checked);
    // The signal must carry the id actually given, which differs from the argument when that is
    // -1.
    const int given = placeEntry(action, id, index);
    // The entry's own signal, not QMenu::triggered, which parent menus repeat.
    connect(action, &QAction::triggered, this, [this, given] { emit activated(given); });
    return given;
}

int ZOptionsMenu::idAt(int index) const {
    const QList<QAction*> list = actions();
    return index >= 0 && index < list.size() ? list[index]->data().toInt() : -1;
}

QString ZOptionsMenu::text(int id) const {
    const QAction* action = entry(id);
    return action ? action->text() : QString();
}

ZOptionsMenu* ZOptionsMenu::subMenu(int id) const {
    const QAction* action = entry(id);
    return action ? qobject_cast<ZOptionsMenu*>(action->menu()) : nullptr;
}

void ZOptionsMenu::highlightFirstEntry() {
    // As the Down key does it: setActiveAction() would also open a submenu
    // that comes first.
    if (activeAction())
        return;
    // Without an active entry, Down goes to the first one that can be chosen; with one it would
    // move on, hence the return above.
    QKeyEvent down(QEvent::KeyPress, Qt::Key_Down, Qt::NoModifier);
    QMenu::keyPressEvent(&down);
}

void ZOptionsMenu::keyPressEvent(QKeyEvent* event) {
    switch (ZSoftKey::keyIndexFor(event->key())) {
    case ZSoftKey::LEFT: {
        QKeyEvent choose(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QMenu::keyPressEvent(&choose);
        event->accept();
        break;
    }
    case ZSoftKey::RIGHT:
        closeChain();
        event->accept();
        break;
    default:
        QMenu::keyPressEvent(event);
    }
}

int ZOptionsMenu::placeEntry(QAction* action, int id, int index) {
    // Generated ids count down from -2 in each menu, which keeps them clear of -1, the answer of
    // idAt() for no entry.
    if (id == -1)
        id = nextAutoId--;
    action->setData(id);
    const QList<QAction*> list = actions();
    // In a menu of three entries, index 1 inserts before the second, while -1 or 3 appends.
    if (index >= 0 && index < list.size())
        insertAction(list[index], action);
    else
        addAction(action);
    return id;
}

QAction* ZOptionsMenu::entry(int id) const {
    // The first match wins. An action without data is passed over, as its toInt() would read as id
    // 0.
    for (QAction* action : actions())
        if (action->data().isValid() && action->data().toInt() == id)
            return action;
    return nullptr;
}

void ZOptionsMenu::closeChain() {
    // Ends at the top menu, whose parentMenu is null.
    for (ZOptionsMenu* menu = this; menu; menu = menu->parentMenu)
        menu->hide();
}
