#pragma once

#include <QLineEdit>

// The framework's one-line text field.
class ZLineEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit ZLineEdit(QWidget* parent = nullptr);
};
