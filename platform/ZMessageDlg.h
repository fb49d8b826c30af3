#pragma once

#include "platform/ZDialog.h"

class QString;

// A modal message: title, text and one button. Return, Escape and a click
// on the button all close it.
class ZMessageDlg : public ZDialog {
    Q_OBJECT
public:
    enum MessageDlgType { TypeConfirm = 0, TypeChoose = 1, TypeOK = 2 };

    ZMessageDlg(const QString& title, const QString& text, MessageDlgType type = TypeOK,
                int timeout = 0, QWidget* parent = nullptr, const char* name = nullptr,
                bool modal = true, Qt::WindowFlags flags = {});
};
