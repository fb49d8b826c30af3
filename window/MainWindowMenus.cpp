#include "window/MainWindow.h"

#include "app/diagnostics/utils.h"
#include "platform/ZOptionsMenu.h"
#include "screen/view/TextArea.h"

namespace {

const QString viewConfPrefix = "ViewConfFiles_";

void failPath(const QString& message) {
    runtimeCheck(false, message.toLatin1().constData());
}

} // namespace

void MainWindow::addMenuItem(const QString& path, const QString& script) {
    QString rest = path;
    if (rest.startsWith(viewConfPrefix))
        rest.replace(0, viewConfPrefix.size(),
                     QString::fromLatin1(settings.window.viewConfMenu.c_str()));

    QString pathKey;
    ZOptionsMenu* parentMenu = nullptr;
    qsizetype from = 0;
    for (qsizetype dot = rest.indexOf('.', from); dot >= 0; dot = rest.indexOf('.', from)) {
        if (dot == 0)
            failPath("MainWindow::addMenuItem is dissatisfied by \"" + rest + "\"");
        if (rest[dot - 1] == '\\') {
            rest.remove(dot - 1, 1); // an escaped dot belongs to the name
            from = dot;
            continue;
        }
        const QString name = rest.left(dot);
        pathKey += name;
        ZOptionsMenu* menu = menus.value(pathKey);
        if (!menu) {
            // Only the soft keys' menus and the submenus made below them can hold entries.
            if (!parentMenu)
                failPath("Menu \"" + name + "\" is neither \"Left\" nor \"Right\"");
            menu = createMenu(name);
            parentMenu->insertItem(name, menu, nullptr, true, -1, -1);
            menus.insert(pathKey, menu);
        }
        parentMenu = menu;
        rest = rest.mid(dot + 1);
        pathKey += ".";
        from = 0;
    }
    runtimeCheck(parentMenu != nullptr, "Menu item should be in some menu");
    parentMenu->insertItem(rest, nullptr, this, nullptr, true, false, false, nextMenuItemId, -1);
    ownScripts.bind("menu-item-id-" + std::to_string(nextMenuItemId),
                    script.toLatin1().toStdString());
    ++nextMenuItemId;
}

void MainWindow::showContextMenu(const QPoint& global) {
    // Built anew each time: the left menu may have gained entries, and Copy
    // is there only for a selection.
    contextMenu->clear();
    QAction* copy = contextMenu->addAction("Copy", this, [this] { copySelection(); });
    copy->setEnabled(!textArea->selectedText().isEmpty());
    contextMenu->addAction("Paste", this, [this] { pasteFrom(QClipboard::Clipboard); });
    const QList<QAction*> left = menus.value("Left")->actions();
    if (!left.isEmpty()) {
        contextMenu->addSeparator();
        // The left menu's own entries, so choosing one runs its binding as from there.
        contextMenu->addActions(left);
    }
    contextMenu->popup(global);
}
