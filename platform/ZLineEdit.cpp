/*
 * A plain QLineEdit under the framework's name, with no behaviour added.
 */
#include "platform/ZLineEdit.h"

ZLineEdit::ZLineEdit(QWidget* parent) : QLineEdit(parent) {}
