#pragma once

#include "platform/ZSingleCaptureDlg.h"

class QCheckBox;

// "Send string": a line to compose and correct before it is sent, with the
// choice of a line end after it. On the phone's keys the window types into
// it (multi-press, erase, the cursor keys); Up and Down switch the line end.
class LineEditorDialog : public ZSingleCaptureDlg {
    Q_OBJECT
public:
    LineEditorDialog(QWidget* parent, bool lineEnd);

    bool lineEnd() const;
    void toggleLineEnd();
    // What to send: the line, and CR when the line end is chosen.
    QString textToSend() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCheckBox* lineEndBox = nullptr;
};
