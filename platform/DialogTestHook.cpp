/*
 * Schedules a dialog's rejection from an environment variable.
 */
#include "platform/DialogTestHook.h"

#include <QDialog>
#include <QTimer>

#include <cstdlib>

void applyDialogTestHook(QDialog* dialog) {
    const char* value = std::getenv("VELMORA_DIALOG_TIMEOUT_MS");
    if (!value || !*value)
        return;
    char* end = nullptr;
    long ms = std::strtol(value, &end, 10);
    // Trailing text, as in "50ms", disables the hook.
    if (*end != '\0' || ms < 0)
        return;
    // Destroying the dialog first cancels the call.
    QTimer::singleShot(static_cast<int>(ms), dialog, &QDialog::reject);
}
