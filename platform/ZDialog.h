#pragma once

#include <QDialog>
#include <QDialogButtonBox>

class QLabel;
class QVBoxLayout;

// What the layer's dialogs share: modal, titled for the window system and by
// a bold heading, the content in a column, the buttons at the bottom; Return
// presses the default button (OK), Escape cancels. The phone's keys leave it
// too: the left soft key accepts, the right one cancels, and so do Back and
// clear (Backspace) where there is no text to erase.
class ZDialog : public QDialog {
    Q_OBJECT
public:
    // Closed, the dialog gives the keyboard back to the window it belongs to:
    // without a window manager nobody else would, and with the pointer outside
    // the window the X focus falls back to the root.
    void done(int result) override;

protected:
    ZDialog(const QString& title, QWidget* parent, const char* name, bool modal,
            Qt::WindowFlags flags);

    QLabel* heading() const { return headingLabel; }
    QVBoxLayout* column() const { return layout; }
    // Adds the buttons below the content, OK as the default, and arms the test hook.
    void finish(QDialogButtonBox::StandardButtons buttons);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLabel* headingLabel = nullptr;
    QVBoxLayout* layout = nullptr;
};
