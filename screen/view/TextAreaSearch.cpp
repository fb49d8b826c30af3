/*
 * Finds text in the scrollback and the screen and brings each match into view. search sets up
 * finder and searchNext steps on from current; both hand their result to showMatch, which stores
 * it and calls reveal. The match is kept by line number, so it stays on its text when new lines
 * scroll the screen.
 */
#include "screen/view/TextArea.h"

#include <algorithm>

bool TextArea::search(const std::string& text) {
    // The same text again goes on to the next match, as a search field does.
    if (finder && current && text == finder->text())
        return searchNext(-1);
    current.reset();
    if (text.empty()) {
        finder.reset();
        repaintAll();
        return true;
    }
    finder.emplace(text);
    // The newest match at or above the bottom of the view.
    const TextSearch::Place bottom{model->rows() - 1 - viewBack, model->columns()};
    return showMatch(finder->next(*model, bottom, false));
}

bool TextArea::searchNext(int direction) {
    if (!finder)
        return false;
    const std::optional<TextSearch::Match> from = currentMatch();
    // Without a match, a search for older text starts past the end of the view's last row, one for
    // newer text before the start of its first.
    const TextSearch::Place start =
        from ? from->start
             : TextSearch::Place{direction < 0 ? model->rows() - 1 - viewBack : -viewBack,
                                 direction < 0 ? model->columns() : -1};
    return showMatch(finder->next(*model, start, direction > 0));
}

std::optional<TextSearch::Match> TextArea::currentMatch() const {
    if (!current)
        return std::nullopt;
    const int64_t top = int64_t(model->screenTopNumber());
    return TextSearch::Match{{int(current->startRow - top), current->startColumn},
                             {int(current->endRow - top), current->endColumn}};
}

bool TextArea::showMatch(const std::optional<TextSearch::Match>& match) {
    // A failed search leaves current alone, so the next step starts from the same match.
    if (match) {
        const int64_t top = int64_t(model->screenTopNumber());
        current = NumberedMatch{top + match->start.row, match->start.column, top + match->end.row,
                                match->end.column};
        reveal(match->start.row);
    }
    repaintAll();
    return match.has_value();
}

void TextArea::reveal(int row) {
    const int rows = model->rows();
    if (row >= -viewBack && row < rows - viewBack)
        return;
    // Puts the row mid-view: 24 rows and row -100 give 12 + 100 = 112, limited to the history
    // there is.
    viewBack = std::clamp(rows / 2 - row, 0, model->historySize());
}
