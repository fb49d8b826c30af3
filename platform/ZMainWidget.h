#pragma once

#include <QWidget>

class QLabel;
class TitleStrip;
class QVBoxLayout;

// The phone's application window: a title strip, the content widget and the
// soft-key bar, top to bottom. It opens at the phone's screen size, or at the
// size -geometry asks for, and can be resized; the content takes all the room
// the other two leave.
class ZMainWidget : public QWidget {
    Q_OBJECT
public:
    explicit ZMainWidget(QWidget* parent = nullptr, const char* name = nullptr,
                         Qt::WindowFlags flags = {});

    // The title strip's text (cut with an ellipsis where it does not fit),
    // and the window's title for the window system.
    void setAppTitle(const QString& title);
    // A short text at the title strip's right end (the keyboard's modes);
    // the window system's title does not show it.
    void setAppStatus(const QString& status);
    QString appStatus() const;

    // The widget becomes a child of this window; a widget set before is taken
    // out of the layout and hidden, and stays a child.
    void setContentWidget(QWidget* widget);
    QWidget* getContentWidget() const { return content; }

    // The soft-key bar, shown below the content.
    void setCSTWidget(QWidget* widget);
    QWidget* getCSTWidget() const { return softKeys; }

    // fullScreen hides the title strip, hideSoftKeys the soft-key bar; with
    // both the content fills the whole window.
    void setFullScreenMode(bool fullScreen, bool hideSoftKeys = false);
    bool getFullScreenMode() const { return fullScreen; }

    // Shown once and hidden since: the application is in the background.
    bool isInBackground() const { return shownOnce && isHidden(); }

protected:
    void showEvent(QShowEvent* event) override;
    // Hidden, the window can be raised again from the phone's idle screen.
    void hideEvent(QHideEvent* event) override;

private:
    TitleStrip* titleStrip = nullptr;
    QLabel* statusLabel = nullptr;
    QVBoxLayout* layout = nullptr;
    QWidget* content = nullptr;
    QWidget* softKeys = nullptr;
    bool fullScreen = false;
    bool softKeysHidden = false;
    bool shownOnce = false;
};
