/*
 * Draws the two-key bar, places each key's menu and relabels the keys while a menu is open. A
 * click goes to openMenu(); the menu's own aboutToShow and aboutToHide signals then switch
 * menuOpen, so the labels follow however the menu was opened or closed. The texts for both states
 * are stored, and updateLabels() works out both labels from them after every change, so the texts
 * can be set in any order.
 */
#include "platform/ZSoftKey.h"

#include "platform/ZGlobal.h"
#include "platform/ZOptionsMenu.h"

#include <QHBoxLayout>
#include <QPushButton>

namespace {
const char* const barStyle =
    "ZSoftKey { border-top: 1px solid #0e1620;"
    " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #33475c, stop:1 #17222e); }"
    "QPushButton { color: #f4f7fa; font-weight: bold; border: none; padding: 0 10px;"
    " background: transparent; }"
    "QPushButton:pressed { background: rgba(255, 255, 255, 40); }";
}

ZSoftKey::ZSoftKey(const QString&, QWidget* parent, QWidget*) : QWidget(parent) {
    // A QWidget subclass without its own painting needs this attribute for the style sheet's
    // background and border to appear.
    setAttribute(Qt::WA_StyledBackground);
    setFixedHeight(ZGlobal::softKeyBarHeight);
    setStyleSheet(barStyle);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    for (int index : {LEFT, RIGHT}) {
        auto* key = new QPushButton(this);
        key->setObjectName(index == LEFT ? "leftSoftKey" : "rightSoftKey");
        key->setFocusPolicy(Qt::NoFocus); // keys belong to the window, not to the bar
        key->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
        connect(key, &QPushButton::clicked, this, [this, index] { openMenu(KEY_IDX(index)); });
        keys[index] = key;
    }
    layout->addWidget(keys[LEFT]);
    layout->addStretch(1);
    layout->addWidget(keys[RIGHT]);
}

int ZSoftKey::keyIndexFor(int qtKey) {
    switch (qtKey) {
    case Qt::Key_F1:
    case Qt::Key_Context1:
        return LEFT;
    case Qt::Key_F2:
    case Qt::Key_Context2:
        return RIGHT;
    default:
        return -1;
    }
}

void ZSoftKey::setText(KEY_IDX index, const QString& text, TEXT_PRIORITY) {
    texts[index] = text;
    updateLabels();
}

void ZSoftKey::setOptMenu(KEY_IDX index, ZOptionsMenu* menu) {
    // A menu taken off the key must no longer change the labels. The pointer is null if that menu
    // has been deleted meanwhile.
    if (menus[index])
        disconnect(menus[index], nullptr, this, nullptr);
    menus[index] = menu;
    if (!menu)
        return;
    connect(menu, &QMenu::aboutToShow, this, [this] { menuShown(true); });
    connect(menu, &QMenu::aboutToHide, this, [this] { menuShown(false); });
}

void ZSoftKey::setTextForOptMenuHide(const QString& text) {
    chooseText = text;
    updateLabels();
}

void ZSoftKey::setTextForOptMenuShow(const QString& left, const QString& right) {
    openTexts[LEFT] = left;
    openTexts[RIGHT] = right;
    updateLabels();
}

QString ZSoftKey::text(KEY_IDX index) const {
    return keys[index]->text();
}

ZOptionsMenu* ZSoftKey::optMenu(KEY_IDX index) const {
    return menus[index];
}

void ZSoftKey::openMenu(KEY_IDX index) {
    ZOptionsMenu* menu = menus[index];
    if (!menu || menu->isVisible())
        return;
    // Above the bar, or above the window's bottom edge while the bar is hidden.
    const QWidget* frame = window();
    const QRect area(frame->mapToGlobal(QPoint(0, 0)), frame->size());
    // QRect::bottom() is the last row inside: a window 320 high at y 0 has bottom() 319, and its
    // edge is 320.
    const int bottom = isVisible() ? mapToGlobal(QPoint(0, 0)).y() : area.bottom() + 1;
    const QSize size = menu->sizeHint();
    // The right menu ends at the window's right edge: with that edge at 240 and a menu 100 wide, x
    // is 140.
    const int x = index == LEFT ? area.left() : area.right() + 1 - size.width();
    menu->popup(QPoint(x, bottom - size.height()));
    menu->highlightFirstEntry();
}

void ZSoftKey::menuShown(bool shown) {
    menuOpen = shown;
    updateLabels();
}

void ZSoftKey::updateLabels() {
    QString left = texts[LEFT];
    QString right = texts[RIGHT];
    if (menuOpen) {
        // The text from setTextForOptMenuHide() goes before the one from setTextForOptMenuShow().
        // Where the text for an open menu is empty, the key keeps its normal label.
        const QString& choose = chooseText.isEmpty() ? openTexts[LEFT] : chooseText;
        if (!choose.isEmpty())
            left = choose;
        if (!openTexts[RIGHT].isEmpty())
            right = openTexts[RIGHT];
    }
    keys[LEFT]->setText(left);
    keys[RIGHT]->setText(right);
}
