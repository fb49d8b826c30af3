/*
 * Stacks the title strip, the content and the soft-key bar in one vertical layout without margins.
 * Slot 1 of that layout belongs to the content: a stretch holds it until the first content widget
 * takes its place, and the bar is appended behind it. Replaced widgets are hidden, not deleted.
 * The full-screen choices are stored, so a bar set later obeys them too. Showing and hiding the
 * window is reported to the ZApplication.
 */
#include "platform/ZMainWidget.h"

#include "platform/TitleStrip.h"
#include "platform/ZApplication.h"
#include "platform/ZGlobal.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {
const char* const titleStripStyle =
    "QLabel { color: #f4f7fa; font-weight: bold; padding-left: 8px;"
    " border-bottom: 1px solid #0e1620;"
    " background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3a5068, stop:1 #1f2d3d); }";
}

ZMainWidget::ZMainWidget(QWidget* parent, const char* name, Qt::WindowFlags flags)
    : QWidget(parent, flags) {
    if (name)
        setObjectName(QString::fromLatin1(name));

    titleStrip = new TitleStrip(this);
    titleStrip->setObjectName("titleStrip");
    titleStrip->setFixedHeight(ZGlobal::titleStripHeight);
    titleStrip->setStyleSheet(titleStripStyle);
    statusLabel = new QLabel(titleStrip);
    statusLabel->setObjectName("appStatus");
    statusLabel->setStyleSheet("QLabel { color: #ffd75f; font-weight: bold; padding: 0 6px;"
                               " background: transparent; border: none; }");
    // Stays hidden until setAppStatus() gets a text that is not empty.
    statusLabel->hide();
    auto* stripLayout = new QHBoxLayout(titleStrip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->addStretch(1);
    stripLayout->addWidget(statusLabel);

    layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(titleStrip);
    layout->addStretch(1); // the content's place until there is a content widget

    // Qt applies -geometry only when the window shows: taken now, the window
    // never shows at the phone's size first.
    QSize size(ZGlobal::screenWidth, ZGlobal::screenHeight);
    // Each side counts on its own: a negative one keeps the phone's size, so 300 by -1 opens 300
    // wide and screenHeight high.
    const QSize asked = ZApplication::geometrySize();
    if (asked.width() >= 0)
        size.setWidth(asked.width());
    if (asked.height() >= 0)
        size.setHeight(asked.height());
    resize(size);
}

void ZMainWidget::setAppTitle(const QString& title) {
    titleStrip->setTitle(title);
    setWindowTitle(title);
}

void ZMainWidget::setAppStatus(const QString& status) {
    statusLabel->setText(status);
    statusLabel->setVisible(!status.isEmpty());
}

QString ZMainWidget::appStatus() const {
    return statusLabel->text();
}

void ZMainWidget::setContentWidget(QWidget* widget) {
    if (!widget || widget == content)
        return;
    if (content) {
        layout->removeWidget(content);
        content->hide();
    } else {
        // takeAt() hands the stretch over to the caller, so it must be deleted here; slot 1 is
        // then free.
        delete layout->takeAt(1);
    }
    content = widget;
    layout->insertWidget(1, content, 1);
    content->show();
}

void ZMainWidget::setCSTWidget(QWidget* widget) {
    if (!widget || widget == softKeys)
        return;
    if (softKeys) {
        layout->removeWidget(softKeys);
        softKeys->hide();
    }
    softKeys = widget;
    layout->addWidget(softKeys);
    // A bar set while the soft keys are hidden stays hidden until setFullScreenMode() shows it.
    softKeys->setVisible(!softKeysHidden);
}

void ZMainWidget::setFullScreenMode(bool on, bool hideSoftKeys) {
    fullScreen = on;
    softKeysHidden = hideSoftKeys;
    titleStrip->setVisible(!fullScreen);
    if (softKeys)
        softKeys->setVisible(!softKeysHidden);
}

void ZMainWidget::showEvent(QShowEvent* event) {
    // Without this flag a window not shown yet would count as being in the background, as it is
    // hidden too.
    shownOnce = true;
    // With another kind of application object the cast gives null and nothing is reported.
    if (auto* application = qobject_cast<ZApplication*>(QCoreApplication::instance()))
        application->mainWindowHidden(false);
    QWidget::showEvent(event);
}

void ZMainWidget::hideEvent(QHideEvent* event) {
    if (auto* application = qobject_cast<ZApplication*>(QCoreApplication::instance()))
        application->mainWindowHidden(true);
    QWidget::hideEvent(event);
}
