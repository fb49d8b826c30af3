/*
 * Turns mouse and wheel events over the text area into either reports for the program in the
 * terminal or local selecting, pasting, a context menu and scrolling. reportsMouse makes that
 * choice for presses, releases and wheel turns. A left press that stays local sets selecting, and
 * the moves and the release after it belong to the selection until that flag is cleared. cellAt
 * and selectionPoint map pixels to cells, and reportedCell, kept by reportMouse, lets the move
 * handler drop repeats within one cell.
 */
#include "screen/view/TextArea.h"

#include "input/MouseReport.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

// Lines the view moves for one step of the wheel.
constexpr int wheelLines = 3;
// Qt gives the turn in eighths of a degree, and a usual notch is 15 degrees: 15 * 8 = 120.
constexpr int wheelStep = 120;

int reportedButton(Qt::MouseButton button) {
    switch (button) {
    case Qt::LeftButton:
        return MouseReport::Left;
    case Qt::MiddleButton:
        return MouseReport::Middle;
    case Qt::RightButton:
        return MouseReport::Right;
    default:
        // Callers report a button only when the value is 0 or more.
        return -1;
    }
}

// The button a drag reports: the first one held.
int heldButton(Qt::MouseButtons buttons) {
    if (buttons & Qt::LeftButton)
        return MouseReport::Left;
    if (buttons & Qt::MiddleButton)
        return MouseReport::Middle;
    if (buttons & Qt::RightButton)
        return MouseReport::Right;
    // Reached in moves with none of the three buttons down, which Motion mode reports too.
    return MouseReport::NoButton;
}

} // namespace

QString TextArea::selectedText() const {
    if (!selection.isCurrent(*model))
        return {};
    return QString::fromStdString(selection.text(*model));
}

bool TextArea::reportsMouse(Qt::KeyboardModifiers modifiers) const {
    // Shift keeps the mouse for the user, so selecting and the menu still work while the program
    // asks for reports.
    return model->modes().mouse != TerminalModes::Mouse::Off && !(modifiers & Qt::ShiftModifier);
}

QPoint TextArea::cellAt(QPointF at) const {
    const QRect contents = contentsRect();
    // With cells 10 pixels wide and contents from x = 2, x = 27 gives 25 / 10 = 2.5, so column 2.
    const int column = int(std::floor((at.x() - contents.left()) / cell.width()));
    const int row = int(std::floor((at.y() - contents.top()) / cell.height()));
    // Positions outside the contents, as in a drag past the edge, land in the nearest border cell.
    // The model needs at least one row and one column, since std::clamp requires a lower bound no
    // greater than the upper.
    return {std::clamp(column, 0, model->columns() - 1), std::clamp(row, 0, model->rows() - 1)};
}

Selection::Point TextArea::selectionPoint(QPointF at) const {
    const QRect contents = contentsRect();
    const double column = (at.x() - contents.left()) / cell.width();
    // Rows count from the top of the live screen: with viewBack = 5 the view's top row is -5. The
    // column keeps its fraction and may reach columns(), the right edge of the last cell.
    return {cellAt(at).y() - viewBack, std::clamp(column, 0.0, double(model->columns()))};
}

void TextArea::reportMouse(MouseReport::Kind kind, int button, Qt::KeyboardModifiers modifiers,
                           QPointF at) {
    const QPoint where = cellAt(at);
    const QByteArray bytes =
        MouseReport::encode(kind, button, modifiers, where.x(), where.y(), model->modes().mouseSgr);
    // Recorded even when the encoder returns nothing, so further moves in this cell are not
    // encoded again.
    reportedCell = where;
    if (!bytes.isEmpty())
        emit mouseReport(bytes);
}

void TextArea::mousePressEvent(QMouseEvent* event) {
    event->accept();
    const int button = reportedButton(event->button());
    // Tested first and returning for every button, so a press meant for the program does not also
    // paste, open the menu or select.
    if (reportsMouse(event->modifiers())) {
        if (button >= 0)
            reportMouse(MouseReport::Kind::Press, button, event->modifiers(), event->position());
        return;
    }
    if (event->button() == Qt::MiddleButton) {
        emit pasteRequested(QClipboard::Selection);
        return;
    }
    if (event->button() == Qt::RightButton) {
        emit contextMenuRequested(event->globalPosition().toPoint());
        return;
    }
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint at = cellAt(event->position());
    // isValid comes first because the clock has not been started before the first press, and its
    // elapsed time means nothing then.
    const bool again =
        clickClock.isValid() && at == clickCell &&
        clickClock.elapsed() < QGuiApplication::styleHints()->mouseDoubleClickInterval();
    // Quick presses on one cell count 1, 2, 3 and then 1 again (3 % 3 + 1), choosing character,
    // word and line in turn.
    clicks = again ? clicks % 3 + 1 : 1;
    clickClock.start();
    clickCell = at;
    const Selection::Unit unit = clicks == 1   ? Selection::Unit::Character
                                 : clicks == 2 ? Selection::Unit::Word
                                               : Selection::Unit::Line;
    selection.start(*model, selectionPoint(event->position()), unit);
    selecting = true;
    repaintAll();
}

void TextArea::mouseMoveEvent(QMouseEvent* event) {
    event->accept();
    // A drag begun as a selection stays one even if Shift is let go on the way, so this comes
    // before the mouse modes.
    if (selecting && (event->buttons() & Qt::LeftButton)) {
        selection.extend(*model, selectionPoint(event->position()));
        repaintAll();
        return;
    }
    const TerminalModes::Mouse mode = model->modes().mouse;
    const bool held = event->buttons() & (Qt::LeftButton | Qt::MiddleButton | Qt::RightButton);
    const bool wanted =
        mode == TerminalModes::Mouse::Motion || (mode == TerminalModes::Mouse::Drags && held);
    // Motion is reported once per cell, not once per pixel.
    if (!wanted || !reportsMouse(event->modifiers()) || cellAt(event->position()) == reportedCell)
        return;
    reportMouse(MouseReport::Kind::Motion, heldButton(event->buttons()), event->modifiers(),
                event->position());
}

void TextArea::mouseReleaseEvent(QMouseEvent* event) {
    event->accept();
    if (selecting && event->button() == Qt::LeftButton) {
        selecting = false;
        const QString text = selectedText();
        QClipboard* clipboard = QGuiApplication::clipboard();
        // An empty selection leaves the selection clipboard as it was; platforms without that
        // clipboard are passed over.
        if (!text.isEmpty() && clipboard->supportsSelection())
            clipboard->setText(text, QClipboard::Selection);
        return;
    }
    const int button = reportedButton(event->button());
    if (button >= 0 && reportsMouse(event->modifiers()))
        reportMouse(MouseReport::Kind::Release, button, event->modifiers(), event->position());
}

void TextArea::wheelEvent(QWheelEvent* event) {
    event->accept();
    const int steps = event->angleDelta().y() / wheelStep;
    if (steps == 0)
        return;
    if (reportsMouse(event->modifiers())) {
        const int button = steps > 0 ? MouseReport::WheelUp : MouseReport::WheelDown;
        // The program gets one press per step and no release: an angle of 240 gives 240 / 120 = 2
        // presses.
        for (int i = 0; i < std::abs(steps); ++i)
            reportMouse(MouseReport::Kind::Press, button, event->modifiers(), event->position());
        return;
    }
    // The sign turns round here: an angle of -240 is -2 steps and becomes scrollDelta(6).
    scrollDelta(-steps * wheelLines);
}
