#pragma once

#include "app/diagnostics/utils.h"

#include <string>

// While an object of this lives, every reported message (printMessage) also
// opens a modal message dialog titled with its level. The diagnostic log
// below knows no window: the program's start and its window give it this.
class MessageDialogs {
public:
    MessageDialogs();
    ~MessageDialogs();
    MessageDialogs(const MessageDialogs&) = delete;
    MessageDialogs& operator=(const MessageDialogs&) = delete;

    // The dialog for one message. Widgets live on the GUI thread only: from
    // another thread it is queued there, and the reporting thread goes on.
    static void show(const std::string& message, const std::string& level);

private:
    MessageReporter before;
};
