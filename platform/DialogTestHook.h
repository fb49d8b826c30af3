#pragma once

class QDialog;

// Test hook: when the environment variable VELMORA_DIALOG_TIMEOUT_MS holds a
// number N, every modal dialog of this layer cancels itself N milliseconds
// after it is built, so tests can run the real program without a person to
// close its dialogs. Unset (the normal case) it does nothing.
void applyDialogTestHook(QDialog* dialog);
