// Shows the platform layer's window as the program uses it, with sample
// terminal text, for looking at it and for the README's screenshot.
//   platform_showcase [--open-menu] [--grab FILE]
// --open-menu opens the left soft key's menu and its submenu; --grab saves the
// window (without pop-ups) to FILE and quits.
#include "platform/ZApplication.h"
#include "platform/ZGlobal.h"
#include "platform/ZKbMainWidget.h"
#include "platform/ZOptionsMenu.h"
#include "platform/ZSoftKey.h"

#include <QFontDatabase>
#include <QKeyEvent>
#include <QLabel>
#include <QTimer>

// Builds a window with a text label as its content and a soft key bar with two menus, one of which
// holds a submenu, then shows it and enters the event loop. The two options only start single-shot
// timers before the loop; their work is done once it runs. With both given, the grab is due first
// and quits the program, so the menu is not normally reached.
int main(int argc, char** argv) {
    ZApplication app(argc, argv);
    const QStringList args = app.arguments();
    // -1 when the option is absent. Index 0 is the program's own name, so a real match is above 0.
    const qsizetype grab = args.indexOf("--grab");

    ZKbMainWidget window(nullptr, "mainWindow");
    auto* screen = new QLabel(&window);
    screen->setText("$ uname -sr\nLinux 2.6.10_dev\n$ ls /mmc/mmca1\nDCIM  music  velmora\n$ "
                    "cd velmora\n$ ./bin/velmora --help\n...\n$ ");
    screen->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    screen->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    screen->setStyleSheet("QLabel { background: black; color: #d8d8d8; padding: 2px; }");
    window.setContentWidget(screen);
    window.setAppTitle("velmora");

    auto* softKey = new ZSoftKey("CST_2A", &window, nullptr);
    window.setCSTWidget(softKey);
    const QRect content = ZGlobal::getContentR(false);
    auto* left = new ZOptionsMenu(content, &window, "Left", 0, 55);
    auto* right = new ZOptionsMenu(content, &window, "Right", 0, 55);
    auto* conf = new ZOptionsMenu(content, &window, "View Conf...", 0, 55);
    left->insertItem("Send string...", nullptr, nullptr, nullptr, true, false, false, 1001, -1);
    left->insertItem("Send character...", nullptr, nullptr, nullptr, true, false, false, 1002, -1);
    // The overload that takes a menu: conf opens from this entry. It is the third one inserted,
    // and the --open-menu code picks it by that position.
    left->insertItem("View Conf...", conf, nullptr, true, -1, -1);
    left->insertItem("Full screen", nullptr, nullptr, nullptr, true, false, false, 1003, -1);
    conf->insertItem("velmora.conf", nullptr, nullptr, nullptr, true, false, false, 1004, -1);
    conf->insertItem("keys.conf", nullptr, nullptr, nullptr, true, false, false, 1005, -1);
    right->insertItem("Scroll home", nullptr, nullptr, nullptr, true, false, false, 1006, -1);
    right->insertItem("Hide", nullptr, nullptr, nullptr, true, false, false, 1007, -1);
    right->insertItem("Quit", nullptr, nullptr, nullptr, true, false, false, 1008, -1);
    softKey->setText(ZSoftKey::LEFT, "Left");
    softKey->setText(ZSoftKey::RIGHT, "Right");
    softKey->setOptMenu(ZSoftKey::LEFT, left);
    softKey->setOptMenu(ZSoftKey::RIGHT, right);
    softKey->setTextForOptMenuHide("Select");
    softKey->setTextForOptMenuShow("Right", "Cancel");
    window.show();

    // Needs a word after "--grab"; as the last word it is ignored and the window just stays open.
    // With "--grab a.png", grab is 1, the size is 3, and args[2] is the file.
    if (grab > 0 && grab + 1 < args.size()) {
        // The lambda captures locals by reference, which is sound because they live until exec()
        // returns. The delay gives the window time to appear before it is drawn into the picture.
        QTimer::singleShot(200, [&] {
            window.grab().save(args[grab + 1]);
            app.quit();
        });
    }
    if (args.contains("--open-menu")) {
        QTimer::singleShot(300, [&] {
            softKey->openMenu(ZSoftKey::LEFT);
            // Index 2 is "View Conf..."; inserting an entry above it means changing this number.
            left->setActiveAction(left->actions().at(2));
            // The right arrow key opens the submenu of the active entry, so that entry must be set
            // first. sendEvent delivers at once, which lets the event live on the stack.
            QKeyEvent open(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
            QApplication::sendEvent(left, &open);
        });
    }
    return app.exec();
}
