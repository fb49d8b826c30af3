#pragma once

#include <QSpinBox>

// The number field of the number picker: digits are typed, Up and Down step.
class ZNumModule : public QSpinBox {
    Q_OBJECT
public:
    explicit ZNumModule(QWidget* parent = nullptr);

    void setMinValue(int value) { setMinimum(value); }
    void setMaxValue(int value) { setMaximum(value); }
};
