/*
 * Feeds menu paths to a real window and to a small model, then compares the two. Each line is
 * added to both at once, and the failure texts must agree before the next line is tried. After the
 * last line the menu trees are walked side by side and the script bindings are looked up by entry
 * id. The model and the window must start from the same view-conf-menu value, or their paths
 * diverge.
 */
#include "fuzz/MenuFuzzer.h"

#include "fuzz/FuzzWindow.h"
#include "platform/ZOptionsMenu.h"
#include "window/MainWindow.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>
#include <vector>

namespace {

[[noreturn]] void broken(const QString& what) {
    std::fprintf(stderr, "menus: %s\n", what.toLatin1().constData());
    std::abort();
}

// The expected menus: entries in order, each an item with its id or a submenu.
struct Menu {
    // A submenu's id stays 0 and is not compared; the pointer is owned by the Model.
    struct Entry {
        QString text;
        int id = 0;
        Menu* submenu = nullptr;
    };
    QList<Entry> entries;
};

class Model {
public:
    // viewConfMenu: where the viewing entries go (the option view-conf-menu).
    explicit Model(const QString& viewConfMenu) : viewConfMenu(viewConfMenu) {
        menus["Left"] = make();
        menus["Right"] = make();
    }

    Menu* menu(const QString& key) const { return menus.value(key); }

    // The failure message, or an empty one after adding the entry.
    QString add(const QString& path) {
        QString rest = path;
        // The prefix is replaced before the path is split, so dots in the option's value separate
        // menus as well.
        const QString prefix = "ViewConfFiles_";
        if (rest.startsWith(prefix))
            rest = viewConfMenu + rest.mid(prefix.size());
        QString key;
        Menu* parent = nullptr;
        QString name;
        // For "Left.a\.b.c" the first dot selects Left, the escaped one turns the name "a\" into
        // "a.", and the last creates the submenu "a.b" under the key "Left.a.b"; "c" is left as
        // the item. Since keys join names with plain dots, "Left.a.b.c" finds that same submenu
        // for its "b".
        for (qsizetype i = 0; i < rest.size(); ++i) {
            if (rest[i] != '.') {
                name += rest[i];
                continue;
            }
            // Menus made earlier in the path stay after a failure: "Left.x..y" fails at the second
            // of the two dots but leaves an empty submenu x, which the final comparison expects in
            // the window too.
            if (name.isEmpty())
                return "MainWindow::addMenuItem is dissatisfied by \"" + rest.mid(i) + "\"";
            if (i > 0 && rest[i - 1] == '\\') {
                name.back() = '.';
                continue;
            }
            key += name;
            Menu* found = menus.value(key);
            if (!found) {
                // A parent is missing only at the first name, so only Left and Right can start a
                // path.
                if (!parent)
                    return "Menu \"" + name + "\" is neither \"Left\" nor \"Right\"";
                found = make();
                parent->entries.append({name, 0, found});
                menus[key] = found;
            }
            parent = found;
            key += '.';
            name.clear();
        }
        if (!parent)
            return "Menu item should be in some menu";
        // A path ending in a dot, such as "Left.", adds an item with empty text. Ids are used up
        // only on success.
        parent->entries.append({name, nextId++, nullptr});
        return {};
    }

    int nextId = 1001;

private:
    Menu* make() {
        // Held by pointer, so the raw pointers in the map and the entries stay valid when the
        // vector grows.
        all.push_back(std::make_unique<Menu>());
        return all.back().get();
    }

    std::vector<std::unique_ptr<Menu>> all;
    QString viewConfMenu;
    QMap<QString, Menu*> menus;
};

// Walks both trees in step; the counts are compared first, so the index is valid in both.
void compare(const ZOptionsMenu* actual, const Menu* expected, const QString& where) {
    if (actual->count() != expected->entries.size())
        broken(where + ": " + QString::number(actual->count()) + " entries, expected " +
               QString::number(expected->entries.size()));
    for (int i = 0; i < actual->count(); ++i) {
        const Menu::Entry& entry = expected->entries[i];
        const int id = actual->idAt(i);
        const QString at = where + "[" + QString::number(i) + "]";
        if (actual->text(id) != entry.text)
            broken(at + ": text \"" + actual->text(id) + "\", expected \"" + entry.text + "\"");
        ZOptionsMenu* submenu = actual->subMenu(id);
        if (bool(submenu) != bool(entry.submenu))
            broken(at + ": submenu or item differs");
        if (submenu)
            compare(submenu, entry.submenu, at + "." + entry.text);
        else if (id != entry.id)
            broken(at + ": id " + QString::number(id) + ", expected " + QString::number(entry.id));
    }
}

} // namespace

int MenuFuzzer::run(const uint8_t* data, size_t size) {
    const QList<QByteArray> lines =
        QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)).split('\n');
    FuzzWindow fixture;
    MainWindow& window = fixture.window();
    Model model(QString::fromLatin1(fixture.settings().window.viewConfMenu.c_str()));
    std::vector<QString> scripts;
    for (const QByteArray& line : lines) {
        // The script below is built from this cut path, so both sides see the same text.
        const QString path = QString::fromLatin1(line.constData()); // up to a NUL
        const QString expected = model.add(path);
        const QString script = "(send \"" + path + "\")";
        QString failure;
        try {
            window.addMenuItem(path, script);
        } catch (const std::runtime_error& e) {
            failure = QString::fromLatin1(e.what());
        }
        if (failure != expected)
            broken("\"" + path + "\" failed with \"" + failure + "\", expected \"" + expected +
                   "\"");
        if (expected.isEmpty())
            scripts.push_back(script); // entry 1001 + its index
    }

    const std::vector<ZOptionsMenu*> softKeys = fixture.softKeyMenus();
    compare(softKeys[0], model.menu("Left"), "Left");
    compare(softKeys[1], model.menu("Right"), "Right");
    for (size_t i = 0; i < scripts.size(); ++i) {
        const std::string name = "menu-item-id-" + std::to_string(1001 + i);
        if (!window.scripts().has(name) ||
            QString::fromLatin1(window.scripts().binding(name).c_str()) != scripts[i])
            broken(QString::fromStdString(name) + " is not bound to its entry's script");
    }
    // The model's next id is the first unused one, so a binding there means the window counted an
    // entry the model refused.
    if (window.scripts().has("menu-item-id-" + std::to_string(model.nextId)))
        broken("a binding beyond the last entry");
    return 0;
}
