#pragma once

#include "screen/model/Terminal.h"
#include "screen/model/TerminalHost.h"
#include "tests/support/TestSettings.h"

#include <QByteArray>
#include <QPoint>
#include <QString>
#include <QStringList>

// Test notation for bytes, so tables read as the sequences they hold:
// \e ESC, \a BEL, \b BS, \t HT, \n LF, \r CR, \\ a backslash, \xHH any byte
// (always two hex digits, so "\x1bc" cannot swallow the letter after it).
QByteArray unescape(const QByteArray& text);
// The other way: ESC as \e, BEL as \a, other controls, DEL and bytes above 0x7f as \xHH.
QString escaped(const QByteArray& bytes);

// The defaults with tab stops every 8 columns, as xterm has them: for the
// cases judged by xterm's screen.
TerminalSettings eightColumnTabs();

// A terminal model with a host that records what it is told: the answers to
// the child, the diagnostic lines, the titles, the bells, the clipboard.
class TerminalProbe : public TerminalHost {
public:
    explicit TerminalProbe(int columns, int rows,
                           const TerminalSettings& settings = defaultTerminalSettings());

    // Feeds bytes written in the notation above.
    void feed(const QByteArray& text) { feedRaw(unescape(text)); }
    void feedRaw(const QByteArray& bytes) { term.feed(bytes.constData(), size_t(bytes.size())); }

    // The live screen one symbol a cell, rows joined by '/': '.' a blank,
    // '_' the second half of a wide character, a character followed by its
    // combining marks otherwise.
    QString cells() const;
    QString row(int y) const;
    QString historyRow(int index) const;
    QPoint cursor() const { return {term.cursor().x, term.cursor().y}; }
    // The rows whose damage is set, as "0,3".
    QString damagedRows() const;

    // What was answered (in the notation above) and logged since the last take.
    QString takeAnswers();
    QStringList takeDiagnostics();

    Terminal term;
    QByteArray answers;
    QStringList diagnostics;
    QStringList titles;
    QStringList clipboardWrites;
    // "title|body" for each notification.
    QStringList notifications;
    int bells = 0;

private:
    void answer(std::string_view bytes) override;
    void titleChanged(const std::string& title) override;
    void diagnostic(std::string_view line) override;
    void bell() override { ++bells; }
    void clipboardWrite(const std::string& text) override;
    void notify(const std::string& title, const std::string& body) override;
    // Knows one name, "teal".
    bool colorNamed(const std::string& name, uint32_t& rgb) override;
};
