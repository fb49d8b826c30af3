#pragma once

#include <QLabel>

// The window's title strip: one line of the title, cut with an ellipsis
// where it does not fit. Its width is the window's, never the title's, so no
// title can widen the window (and with it the terminal).
class TitleStrip : public QLabel {
    Q_OBJECT
public:
    explicit TitleStrip(QWidget* parent);

    void setTitle(const QString& title);
    const QString& title() const { return fullTitle; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void elide();

    QString fullTitle;
};
