/*
 * Drives a terminal model with bytes in backslash notation and turns its cells, damage and replies
 * into short strings that tests compare. Input passes through unescape() into the model, whose
 * callbacks append to public lists. The take methods hand over what has gathered and empty it, so
 * each call reports only what came since the last.
 */
#include "TerminalProbe.h"

QByteArray unescape(const QByteArray& text) {
    QByteArray out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // A lone backslash at the very end has nothing to escape and is kept as it is.
        if (c != '\\' || i + 1 == text.size()) {
            out += c;
            continue;
        }
        switch (const char next = text[++i]) {
        case 'e':
            out += '\x1b';
            break;
        case 'a':
            out += '\a';
            break;
        case 'b':
            out += '\b';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        case 'x':
            // For "\x1bc", i is on the x: "1b" gives 27, i ends on the b, and the loop goes on
            // with the c.
            out += char(text.mid(i + 1, 2).toInt(nullptr, 16));
            i += 2;
            break;
        default:
            out += next;
            break;
        }
    }
    return out;
}

QString escaped(const QByteArray& bytes) {
    QString out;
    for (const char c : bytes) {
        // Where char is signed, 0xe4 would be negative; as uchar it is 228 and prints as \xe4.
        const auto b = uchar(c);
        if (b == 0x1b)
            out += "\\e";
        else if (b == '\a')
            out += "\\a";
        else if (b == '\\')
            out += "\\\\";
        else if (b < 0x20 || b >= 0x7f)
            out += QString("\\x%1").arg(b, 2, 16, QChar('0'));
        else
            out += QChar(b);
    }
    return out;
}

TerminalSettings eightColumnTabs() {
    TerminalSettings settings = defaultTerminalSettings();
    settings.tabSize = 8;
    return settings;
}

TerminalProbe::TerminalProbe(int columns, int rows, const TerminalSettings& settings)
    : term(settings, this) {
    term.resize(columns, rows);
    // Damage from the set-up is dropped, so damagedRows() starts out empty.
    term.clearDamage();
}

namespace {

QString symbols(const Line& line) {
    QString out;
    for (int x = 0; x < line.width(); ++x) {
        const Cell& c = line[x];
        if (c.attrs & WideTail)
            out += '_';
        else if (c.ch == U' ')
            out += '.';
        else
            out += QString::fromUcs4(&c.ch, 1);
        // Marks follow their base without a cell of their own, so a row's string can be longer
        // than its width.
        const std::u32string marks = line.marksAt(x);
        out += QString::fromStdU32String(marks);
    }
    return out;
}

} // namespace

QString TerminalProbe::row(int y) const {
    return symbols(term.line(y));
}

// Index 0 is the oldest row.
QString TerminalProbe::historyRow(int index) const {
    return symbols(term.historyLine(index));
}

QString TerminalProbe::cells() const {
    QStringList rows;
    for (int y = 0; y < term.rows(); ++y)
        rows << row(y);
    return rows.join('/');
}

QString TerminalProbe::damagedRows() const {
    QStringList rows;
    for (int y = 0; y < term.rows(); ++y)
        if (term.rowDamaged(y))
            rows << QString::number(y);
    return rows.join(',');
}

QString TerminalProbe::takeAnswers() {
    const QString out = escaped(answers);
    answers.clear();
    return out;
}

QStringList TerminalProbe::takeDiagnostics() {
    QStringList out;
    out.swap(diagnostics);
    return out;
}

void TerminalProbe::answer(std::string_view bytes) {
    // The length is passed along, so a zero byte within an answer is kept.
    answers.append(bytes.data(), qsizetype(bytes.size()));
}

void TerminalProbe::titleChanged(const std::string& title) {
    titles << QString::fromStdString(title);
}

void TerminalProbe::diagnostic(std::string_view line) {
    diagnostics << QString::fromUtf8(line.data(), qsizetype(line.size()));
}

void TerminalProbe::clipboardWrite(const std::string& text) {
    clipboardWrites << QString::fromStdString(text);
}

void TerminalProbe::notify(const std::string& title, const std::string& body) {
    notifications << QString::fromStdString(title) + "|" + QString::fromStdString(body);
}

bool TerminalProbe::colorNamed(const std::string& name, uint32_t& rgb) {
    // For any other name rgb stays untouched.
    if (name != "teal")
        return false;
    rgb = 0x008080;
    return true;
}
