#pragma once

#include "platform/ZDialog.h"

class ZNumModule;

// A modal number picker titled "Number": the number field and OK/Cancel.
// Return accepts what is typed, Escape cancels.
class ZNumPickerDlg : public ZDialog {
    Q_OBJECT
public:
    // The framework's picker kind; this layer has one picker for every kind.
    explicit ZNumPickerDlg(int kind, QWidget* parent = nullptr, const char* name = nullptr,
                           Qt::WindowFlags flags = {});

    ZNumModule* getNumModule() const { return numModule; }
    int getNumValue() const;

    // Takes typed digits that were not confirmed yet before closing.
    void accept() override;
    // Shows the number selected, so that typed digits replace it.
    void setVisible(bool visible) override;

private:
    ZNumModule* numModule = nullptr;
};
