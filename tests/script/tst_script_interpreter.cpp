/*
 * Checks ScriptInterpreter at three depths: its value and symbol readers alone, whole scripts
 * through eval, and the message a SyntaxException builds. A reader row puts text into the
 * interpreter, runs one reader through a member pointer and compares both the result and the
 * position where reading stopped. A script row compares what reached std::clog during eval. The
 * options have to be parsed before the string rows, because a string constant may name the
 * program's directory, and one interpreter serves all rows.
 */
#include "options/Options.h"
#include "script/ScriptInterpreter.h"
#include "tests/support/LogCapture.h"

#include <QTest>

#include <optional>
#include <sstream>
#include <string>

Q_DECLARE_METATYPE(std::string)

// Reads the interpreter's own readers directly, and evaluates whole scripts
// with the report read back from the diagnostic log.
class ScriptInterpreterTest : public QObject {
    Q_OBJECT

    ScriptInterpreter interpreter;
    std::optional<LogCapture> log;

    // Resets the position with the text; a position left by the former row would make the next
    // reader start somewhere in the middle.
    void start(const QByteArray& text) {
        interpreter.text = text.toStdString();
        interpreter.pos = 0;
    }

    // Runs a reader on text; returns its value as text, or the reason of its syntax error.
    template <class Reader> QString read(const QByteArray& text, Reader reader, int& posAfter) {
        start(text);
        QString result;
        try {
            std::ostringstream value;
            // Writing to a stream lets one helper serve readers that return an int and readers
            // that return a string.
            value << (interpreter.*reader)();
            result = QString::fromStdString(value.str());
        } catch (const ScriptInterpreter::SyntaxException& e) {
            // Takes the bare reason, as what() may add a marked copy of the script; the place is
            // checked through posAfter instead.
            result = "error: " + QString::fromStdString(e.reason);
        }
        // Set on both paths, so a row also fixes how far a reader got before it failed.
        posAfter = int(interpreter.pos);
        return result;
    }

    void readerColumns() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<int>("posAfter");
    }

private slots:
    void initTestCase() {
        // Syntax errors show a dialog; let it close itself at once.
        qputenv("VELMORA_DIALOG_TIMEOUT_MS", "0");
        // Read as the program reads its options, started as /pd/bin/velmora.
        std::string program = "/pd/bin/velmora";
        char* argv[] = {program.data(), nullptr};
        opts::parse(1, argv, "/nonexistent/velmora.conf");
        log.emplace();
    }
    void cleanupTestCase() { log.reset(); }

    void integers_data() {
        readerColumns();
        // The space is skipped and the minus and 2 are read, so the position is 3, on the
        // parenthesis, which stays unread.
        QTest::newRow("negative") << QByteArray(" -2)") << "-2" << 3;
        QTest::newRow("leading zeros") << QByteArray("007") << "7" << 3;
        QTest::newRow("ends at a non-digit") << QByteArray("3x") << "3" << 1;
        QTest::newRow("largest") << QByteArray("2147483647") << "2147483647" << 10;
        QTest::newRow("smallest") << QByteArray("-2147483648") << "-2147483648" << 11;
        // The minus is already consumed when the space is refused, hence 1; a plus sign is refused
        // at once, hence 0.
        QTest::newRow("space after minus")
            << QByteArray("- 2") << "error: Number starts with a digit" << 1;
        QTest::newRow("plus sign") << QByteArray("+2") << "error: Number starts with a digit" << 0;
        QTest::newRow("nothing") << QByteArray("") << "error: Number starts with a digit" << 0;
        // One above the int maximum: all ten digits are read before the range is refused, so the
        // position is behind the number, not on the digit that overflowed.
        QTest::newRow("too large")
            << QByteArray("2147483648") << "error: Something's wrong with your number" << 10;
        QTest::newRow("too small")
            << QByteArray("-2147483649") << "error: Something's wrong with your number" << 11;
        QTest::newRow("far too large") << QByteArray("123456789012345678901234567890")
                                       << "error: Something's wrong with your number" << 30;
    }
    void integers() {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        QFETCH(int, posAfter);
        int pos = -1;
        QCOMPARE(read(text, &ScriptInterpreter::getValueAsInt, pos), expected);
        QCOMPARE(pos, posAfter);
    }

    void strings_data() {
        readerColumns();
        QTest::newRow("plain") << QByteArray(" \"abc\" ") << "abc" << 6;
        QTest::newRow("empty") << QByteArray("\"\"") << "" << 2;
        QTest::newRow("protected quote") << QByteArray("\"\\\"\"") << "\"" << 4;
        QTest::newRow("protected backslash") << QByteArray("\"\\\\\"") << "\\" << 4;
        QTest::newRow("escapes translated") << QByteArray("\"a\\tb\\x1b\"") << "a\tb\x1b" << 10;
        // The variable becomes the directory of the program followed by "/.."; the position still
        // counts the 13 characters of the source, not the 12 of the result.
        QTest::newRow("program dir") << QByteArray("\"${MYPATH}/x\"") << "/pd/bin/../x" << 13;
        QTest::newRow("no opening quote")
            << QByteArray("abc") << "error: <double quotes> expected as string constant start" << 0;
        QTest::newRow("unclosed") << QByteArray("\"abc")
                                  << "error: <double quotes> expected as string constant end" << 4;
        QTest::newRow("closing quote protected")
            << QByteArray("\"ab\\\"") << "error: <double quotes> expected as string constant end"
            << 5;
        // Only four characters long, yet the position ends at 5: a backslash is passed together
        // with the character after it, even when there is none. The position can therefore lie
        // beyond the text, a case the "past the end" message row covers.
        QTest::newRow("backslash at end")
            << QByteArray("\"ab\\") << "error: <double quotes> expected as string constant end"
            << 5;
    }
    void strings() {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        QFETCH(int, posAfter);
        int pos = -1;
        QCOMPARE(read(text, &ScriptInterpreter::getValueAsString, pos), expected);
        QCOMPARE(pos, posAfter);
    }

    void symbols_data() {
        readerColumns();
        QTest::newRow("skips space, stops at space") << QByteArray("  send2 x") << "send2" << 7;
        QTest::newRow("hyphen and underscore") << QByteArray("a-b_c)") << "a-b_c" << 5;
        QTest::newRow("case kept") << QByteArray("SEND") << "SEND" << 4;
        QTest::newRow("digit first")
            << QByteArray("2send") << "error: Symbol name starts with alphabetic character" << 0;
        QTest::newRow("hyphen first")
            << QByteArray("-a") << "error: Symbol name starts with alphabetic character" << 0;
        // 0xe9 is a letter in Latin-1 but does not start a symbol here. The escape ends before t,
        // as t is no hexadecimal digit.
        QTest::newRow("byte above 127")
            << QByteArray("\xe9t") << "error: Symbol name starts with alphabetic character" << 0;
    }
    void symbols() {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        QFETCH(int, posAfter);
        int pos = -1;
        QCOMPARE(read(text, &ScriptInterpreter::getSymbolAsString, pos), expected);
        QCOMPARE(pos, posAfter);
    }

    void unevaluatedSymbols_data() {
        readerColumns();
        const QString noApostrophe = "error: ' expected at start of unevaluated symbol expression";
        QTest::newRow("plain") << QByteArray("'fullscreen)") << "fullscreen" << 11;
        QTest::newRow("space after apostrophe") << QByteArray("' hide") << "hide" << 6;
        // Unlike the other readers, this one skips no space before its first character; space is
        // allowed only behind the apostrophe.
        QTest::newRow("space before apostrophe") << QByteArray(" 'hide") << noApostrophe << 0;
        QTest::newRow("no apostrophe") << QByteArray("fullscreen") << noApostrophe << 0;
        QTest::newRow("no symbol")
            << QByteArray("'2") << "error: Symbol name starts with alphabetic character" << 1;
    }
    void unevaluatedSymbols() {
        QFETCH(QByteArray, text);
        QFETCH(QString, expected);
        QFETCH(int, posAfter);
        int pos = -1;
        QCOMPARE(read(text, &ScriptInterpreter::getUnevalSymbolAsString, pos), expected);
        QCOMPARE(pos, posAfter);
    }

    // Whole scripts without a window: what the diagnostic log shows.
    void scripts_data() {
        QTest::addColumn<QByteArray>("script");
        QTest::addColumn<QString>("report");
        const QString p = "[WARN]    ScriptInterpreter::EvalException: ";
        QTest::newRow("empty") << QByteArray("") << p + "Nothing to process";
        QTest::newRow("white space only") << QByteArray(" \t\r\n") << "";
        QTest::newRow("nil") << QByteArray("nil") << "";
        QTest::newRow("nil after space") << QByteArray("  nil") << "";
        QTest::newRow("nil ignores the rest") << QByteArray("nil (quit)") << "";
        // Only the leading nil counts, with no check that the word ends there, so a longer word
        // passes silently too.
        QTest::newRow("nil prefix") << QByteArray("nilly") << "";
        QTest::newRow("Nil") << QByteArray("Nil")
                             << p + "\"(\" expected when interpreting \"N[<--]il\"";
        QTest::newRow("no list") << QByteArray("  x")
                                 << p + "\"(\" expected when interpreting \"  x[<--]\"";
        QTest::newRow("unknown function") << QByteArray("(scroll-homer) (foo)")
                                          << p + "Unknown function: \"scroll-homer\" when "
                                                 "interpreting \"(scroll-homer)[<--] (foo)\"";
        // The name foo is read and the space after it skipped, so the position is on b and the
        // marker comes after that letter.
        QTest::newRow("marker after the space behind the name")
            << QByteArray("(foo   bar)")
            << p + "Unknown function: \"foo\" when interpreting \"(foo   b[<--]ar)\"";
        // The missing parenthesis is not what is reported, because the lookup comes first. With
        // the position at the end of the text there is no marker.
        QTest::newRow("name looked up before the parenthesis")
            << QByteArray("(foo") << p + "Unknown function: \"foo\"";
        QTest::newRow("space inside parentheses")
            << QByteArray("( send2 )")
            << p + "Unknown function: \"send2\" when interpreting \"( send2 )[<--]\"";
        QTest::newRow("name read whole")
            << QByteArray("(a-b_c)")
            << p + "Unknown function: \"a-b_c\" when interpreting \"(a-b_c)[<--]\"";
        QTest::newRow("digit first") << QByteArray("(2send)")
                                     << p + "Symbol name starts with alphabetic character when "
                                            "interpreting \"(2[<--]send)\"";
        QTest::newRow("empty list")
            << QByteArray("()")
            << p + "Symbol name starts with alphabetic character when interpreting \"()[<--]\"";
        QTest::newRow("open at end")
            << QByteArray("  (") << p + "Symbol name starts with alphabetic character";
    }
    void scripts() {
        QFETCH(QByteArray, script);
        QFETCH(QString, report);
        // The capture outlives the rows, so what earlier ones logged must go first.
        log->clear();
        interpreter.eval(script.toStdString());
        // The log closes a report with a line end, while a silent script must leave it wholly
        // empty.
        QCOMPARE(log->text(), report.isEmpty() ? report : report + "\n");
    }

    void syntaxExceptionMessage_data() {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<int>("pos");
        QTest::addColumn<QString>("message");
        const QString p = "ScriptInterpreter::EvalException: why";
        // Position 12 is the bracket, the last of 13 characters; the marker goes behind it, not in
        // front.
        QTest::newRow("marker after the character at pos")
            << QByteArray("(scroll-home]") << 12 << p + " when interpreting \"(scroll-home][<--]\"";
        QTest::newRow("at the first character")
            << QByteArray("ab") << 0 << p + " when interpreting \"a[<--]b\"";
        // From the text's size onward there is no character to point at, so the message keeps only
        // the reason.
        QTest::newRow("at the end") << QByteArray("ab") << 2 << p;
        QTest::newRow("past the end") << QByteArray("ab") << 5 << p;
        QTest::newRow("empty text") << QByteArray("") << 0 << p;
    }
    void syntaxExceptionMessage() {
        QFETCH(QByteArray, text);
        QFETCH(int, pos);
        QFETCH(QString, message);
        const ScriptInterpreter::SyntaxException e("why", text.toStdString(), std::size_t(pos));
        QCOMPARE(QString::fromStdString(e.what()), message);
    }
};

QTEST_MAIN(ScriptInterpreterTest)
#include "tst_script_interpreter.moc"
