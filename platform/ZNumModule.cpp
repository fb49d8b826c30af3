/*
 * A spin box with right-aligned digits that steps faster while held.
 */
#include "platform/ZNumModule.h"

ZNumModule::ZNumModule(QWidget* parent) : QSpinBox(parent) {
    setAlignment(Qt::AlignRight);
    setAccelerated(true);
}
