#pragma once

#include <QDialog>

class ZLineEdit;

// A modal one-line text entry: title, prompt, the line and OK/Cancel.
// Return accepts, Escape cancels.
class ZSingleCaptureDlg : public QDialog {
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

private:
    ZLineEdit* lineEdit = nullptr;
};
