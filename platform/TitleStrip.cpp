/*
 * Shows as much of a title as fits the label. The full title is kept apart from the shown text, so
 * each resize cuts it afresh and a wider strip brings the hidden end back.
 */
#include "platform/TitleStrip.h"

#include <QFontMetrics>
#include <QResizeEvent>

TitleStrip::TitleStrip(QWidget* parent) : QLabel(parent) {
    // The layout gives the strip the window's width, whatever its text asks for.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    setMinimumWidth(0);
    setTextFormat(Qt::PlainText);
    setWordWrap(false);
}

void TitleStrip::setTitle(const QString& title) {
    fullTitle = title;
    elide();
}

void TitleStrip::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    elide();
}

void TitleStrip::elide() {
    const int room = std::max(0, contentsRect().width() - margin() * 2 - indent());
    setText(fontMetrics().elidedText(fullTitle, Qt::ElideRight, room));
}
