#pragma once

#include "platform/ZDialog.h"

class ZLineEdit;

// A modal one-line text entry: title, prompt, the line and OK/Cancel.
// Return accepts, Escape cancels.
class ZSingleCaptureDlg : public ZDialog {
    Q_OBJECT
public:
    enum CaptureDlgType : int { TypeLineEdit = 0 };

    // The last argument belongs to the framework's form and has no effect here.
    ZSingleCaptureDlg(const QString& title, const QString& prompt,
                      CaptureDlgType type = TypeLineEdit, QWidget* parent = nullptr,
                      const char* name = nullptr, bool modal = true, Qt::WindowFlags flags = {},
                      int reserved = 0);

    ZLineEdit* getLineEdit() const { return lineEdit; }
    QString getResultText() const;

    // Qt selects a dialog's line when it shows; a text set beforehand stays
    // as the caller left it (unselected, the cursor at its end, unless
    // selectAll() was called), so that typing adds to a given text.
    void setVisible(bool visible) override;

private:
    ZLineEdit* lineEdit = nullptr;
};
