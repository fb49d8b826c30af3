// The settings value made once after parsing: every option lands in its
// field, with the table's default when no source gives it; the scripts
// read come out in their order.
#include "options/Options.h"
#include "tests/support/TestSettings.h"

#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

namespace {

// Runs option words through readOptions and compares the resulting Settings and scripts with
// literal expected values. To let one table-driven test cover fields of different types, the text
// overloads turn a string, flag or number into a QString, and fields() maps a dotted field name to
// a lambda that reads that field as such text. Two tests are fed by data slots that build rows of
// arguments and expected results, while the others hold their input inline. Each test parses anew,
// so no result is carried from one to the next. The last test goes through opts::parse and
// opts::settings() instead, and there the parse must come before the first look at the settings.
QString text(const std::string& s) {
    return QString::fromStdString(s);
}
// A string literal passed to text would land here, not in the std::string overload, because
// pointer to bool is a built-in conversion and wins over a constructor. The fields passed in are
// therefore expected to have exactly one of the four parameter types.
QString text(bool b) {
    return b ? "true" : "false";
}
QString text(int n) {
    return QString::number(n);
}
// Needed for fields of type unsigned long: with only the bool and int overloads the call would be
// ambiguous, as both conversions rank the same.
QString text(unsigned long n) {
    return QString::number(n);
}

// Each field of Settings, read as text by its name.
const QMap<QString, std::function<QString(const Settings&)>>& fields() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. A field can be named in a test row once it has an entry here, and the key must match
    // the row's text exactly.
    static const QMap<QString, std::function<QString(const Settings&)>> all{
        {"terminal.tabSize", [](const Settings& s) { return text(s.terminal.tabSize); }},
        {"terminal.crCrClearsLine",
         [](const Settings& s) { return text(s.terminal.crCrClearsLine); }},
        {"terminal.maxScreenLogSize",
         [](const Settings& s) { return text(s.terminal.maxScreenLogSize); }},
        {"terminal.traceScreen", [](const Settings& s) { return text(s.terminal.traceScreen); }},
        {"terminal.allowClipboardWrite",
         [](const Settings& s) { return text(s.terminal.allowClipboardWrite); }},
        {"terminal.termName", [](const Settings& s) { return text(s.terminal.termName); }},
        {"view.font", [](const Settings& s) { return text(s.view.font); }},
        {"view.fontFileName", [](const Settings& s) { return text(s.view.fontFileName); }},
        {"view.faceSize", [](const Settings& s) { return text(s.view.faceSize); }},
        {"view.foreground", [](const Settings& s) { return text(s.view.foreground); }},
        {"view.background", [](const Settings& s) { return text(s.view.background); }},
        {"view.palette", [](const Settings& s) { return text(s.view.palette); }},
        {"view.standardPalette", [](const Settings& s) { return text(s.view.standardPalette); }},
        {"view.suggestionColor", [](const Settings& s) { return text(s.view.suggestionColor); }},
        {"view.cursorChar", [](const Settings& s) { return text(s.view.cursorChar); }},
        {"view.boldIsBright", [](const Settings& s) { return text(s.view.boldIsBright); }},
        {"view.visualBell", [](const Settings& s) { return text(s.view.visualBell); }},
        {"view.notifications", [](const Settings& s) { return text(s.view.notifications); }},
        {"log.enabled", [](const Settings& s) { return text(s.log.enabled); }},
        {"log.file", [](const Settings& s) { return text(s.log.file); }},
        {"log.fileIsDefault", [](const Settings& s) { return text(s.log.fileIsDefault); }},
        {"log.maxFileSize", [](const Settings& s) { return text(s.log.maxFileSize); }},
        {"keys.longKeyMs", [](const Settings& s) { return text(s.keys.longKeyMs); }},
        {"keys.keyAcceptMs", [](const Settings& s) { return text(s.keys.keyAcceptMs); }},
        {"keys.desktopKeys", [](const Settings& s) { return text(s.keys.desktopKeys); }},
        {"child.shell", [](const Settings& s) { return text(s.child.shell); }},
        {"child.term", [](const Settings& s) { return text(s.child.term); }},
        {"child.hasCommand", [](const Settings& s) { return text(s.child.hasCommand); }},
        {"child.command",
         [](const Settings& s) {
             // Joins the words into one comparable text: ls, -l and --hold=1 become
             // "ls|-l|--hold=1". An empty command gives "", the same as no command at all, which
             // is why commandAfterE also checks hasCommand.
             QStringList words;
             for (const std::string& w : s.child.command)
                 words << text(w);
             return words.join('|');
         }},
        {"child.programDir", [](const Settings& s) { return text(s.child.programDir); }},
        {"window.fullscreen", [](const Settings& s) { return text(s.window.fullscreen); }},
        {"window.hold", [](const Settings& s) { return text(s.window.hold); }},
        {"window.showStatus", [](const Settings& s) { return text(s.window.showStatus); }},
        {"window.unhide", [](const Settings& s) { return text(s.window.unhide); }},
        {"window.size", [](const Settings& s) { return text(s.window.size); }},
        {"window.viewConfMenu", [](const Settings& s) { return text(s.window.viewConfMenu); }},
    };
    return all;
}

// The ".." stays in the text and is not resolved: the row with ${MYPATH}/f.ttf expects
// "/velmora-test/bin/../f.ttf", and child.programDir expects this value as it stands.
const QString tree = "/velmora-test/bin/..";

} // namespace

// Qt Test runs the private slots in the order declared. A slot whose name ends in _data is not a
// test itself but fills the table for the slot of the same name without the suffix, which then
// runs once per row.
class SettingsTest : public QObject {
    Q_OBJECT

private slots:
    // With no source every field has the table's default; a field given on
    // the command line has that value, string values escape-translated.
    void fieldsFromTheTable_data() {
        // The column names and types must agree with the QFETCH lines in fieldsFromTheTable, as
        // they are matched at run time, not by the compiler.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        const QString defaultLog = tree + "/var/log/velmora.log.txt.bin";
        // Most fields have a default row and a row whose option gives a different value, so an
        // option that is ignored fails its row. The standardPalette row passes a single colour to
        // --palette and still expects the full sixteen: that option must not alter the standard
        // palette.
        const struct {
            const char* option; // empty: the default
            const char* field;
            // A QString, not a literal like its neighbours, because some expected values are put
            // together from tree at run time.
            QString expected;
        } rows[] = {
            {"", "terminal.tabSize", "2"},
            {"--tab-size=5", "terminal.tabSize", "5"},
            {"", "terminal.crCrClearsLine", "false"},
            {"--cr-cr-clears-line=1", "terminal.crCrClearsLine", "true"},
            {"", "terminal.maxScreenLogSize", "666"},
            {"--max-screen-log-size=10", "terminal.maxScreenLogSize", "10"},
            {"", "terminal.traceScreen", "true"},
            {"--trace-screen=0", "terminal.traceScreen", "false"},
            {"", "terminal.allowClipboardWrite", "false"},
            {"--allow-clipboard-write=1", "terminal.allowClipboardWrite", "true"},
            {"", "terminal.termName", "xterm-velmora-256color"},
            {"--term=xterm-256color", "terminal.termName", "xterm-256color"},
            {"", "view.font", "Lucida Console"},
            {"--font=Noto Sans Mono", "view.font", "Noto Sans Mono"},
            {"", "view.fontFileName", tree + "/share/lucon.ttf"},
            {"--font-file-name=${MYPATH}/f.ttf", "view.fontFileName", tree + "/f.ttf"},
            {"", "view.faceSize", "16"},
            {"--face-size=9", "view.faceSize", "9"},
            {"", "view.foreground", "#808080"},
            {"--foreground=#123456", "view.foreground", "#123456"},
            {"", "view.background", "#000000"},
            {"--background=#654321", "view.background", "#654321"},
            {"--palette=#111111,,#333333", "view.palette", "#111111,,#333333"},
            {"--palette=#111111", "view.standardPalette",
             "#000000, #ff0000, #00ff00, #ffff00, #0000ff, #ff00ff, #00ffff, #ffffff, "
             "#7f7f7f, #ff6060, #60ff60, #ffff80, #6060ff, #ff80ff, #80ffff, #ffffff"},
            {"", "view.suggestionColor", "#00FFFF"},
            {"--suggestion-color=#ff0000", "view.suggestionColor", "#ff0000"},
            {"", "view.cursorChar", "_"},
            {"--cursor-char=\\x23", "view.cursorChar", "#"},
            {"", "view.boldIsBright", "false"},
            {"--bold-is-bright=1", "view.boldIsBright", "true"},
            {"", "view.visualBell", "false"},
            {"--visual-bell=1", "view.visualBell", "true"},
            {"", "view.notifications", "false"},
            {"--notifications=1", "view.notifications", "true"},
            {"", "log.enabled", "true"},
            {"--log=0", "log.enabled", "false"},
            {"", "log.file", defaultLog},
            {"", "log.fileIsDefault", "true"},
            {"--log-file=/tmp/x.log", "log.file", "/tmp/x.log"},
            {"--log-file=/tmp/x.log", "log.fileIsDefault", "false"},
            // Named, even as the default's own text: the user chose the place.
            {"--log-file=${MYPATH}/var/log/velmora.log.txt.bin", "log.fileIsDefault", "false"},
            {"", "log.maxFileSize", "100000"},
            {"--max-log-file-size=7", "log.maxFileSize", "7"},
            {"", "keys.longKeyMs", "500"},
            {"--long-key-ms=30", "keys.longKeyMs", "30"},
            {"", "keys.keyAcceptMs", "1000"},
            {"--key-accept-ms=40", "keys.keyAcceptMs", "40"},
            {"", "keys.desktopKeys", "false"},
            {"--desktop-keys=1", "keys.desktopKeys", "true"},
            {"", "child.shell", ""},
            {"zsh", "child.shell", "zsh"},
            {"", "child.term", "xterm-velmora-256color"},
            {"--term=vt100", "child.term", "vt100"},
            {"", "child.programDir", tree},
            {"", "window.fullscreen", "false"},
            {"--fullscreen=1", "window.fullscreen", "true"},
            {"", "window.hold", "true"},
            {"--hold=0", "window.hold", "false"},
            {"", "window.showStatus", "true"},
            {"--show-status=0", "window.showStatus", "false"},
            {"", "window.unhide", "false"},
            {"--unhide=1", "window.unhide", "true"},
            {"", "window.size", ""},
            {"--size=80x24", "window.size", "80x24"},
            {"", "window.viewConfMenu", "Left.View Conf\\.\\.\\."},
            {"--view-conf-menu=Right.Files", "window.viewConfMenu", "Right.Files"},
        };
        for (const auto& row : rows) {
            const QString option = row.option;
            // The row name is a printf format, so both choices must be plain char pointers; it
            // reads "terminal.tabSize default" or "terminal.tabSize --tab-size=5". An empty option
            // becomes an empty list, not a list with one empty word, which would be an argument of
            // its own.
            QTest::addRow("%s %s", row.field, option.isEmpty() ? "default" : row.option)
                << (option.isEmpty() ? QStringList{} : QStringList{option}) << QString(row.field)
                << row.expected;
        }
    }
    void fieldsFromTheTable() {
        QFETCH(QStringList, args);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        // Must come before the lookup: on a const QMap, operator[] returns an empty std::function
        // for an unknown name, and calling that throws. Here a misspelt field fails with its name
        // shown.
        QVERIFY2(fields().contains(field), qPrintable(field));
        QCOMPARE(fields()[field](readOptions(args).settings), expected);
    }

    // The words after "-e" are the command, options among them included;
    // without "-e" there is none.
    void commandAfterE_data() {
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("hasCommand");
        QTest::addColumn<QString>("command");
        // Every row starts with --hold=0, against a default of true, so the test also sees that
        // options before "-e" still count.
        QTest::newRow("none") << QStringList{"--hold=0"} << false << "";
        QTest::newRow("words and an option")
            << QStringList{"--hold=0", "-e", "ls", "-l", "--hold=1"} << true << "ls|-l|--hold=1";
        // No words follow, yet hasCommand is true: the flag records that "-e" was given, not that
        // the command has words.
        QTest::newRow("-e last") << QStringList{"--hold=0", "-e"} << true << "";
    }
    void commandAfterE() {
        QFETCH(QStringList, args);
        QFETCH(bool, hasCommand);
        QFETCH(QString, command);
        const Settings settings = readOptions(args).settings;
        QCOMPARE(settings.child.hasCommand, hasCommand);
        QCOMPARE(fields()["child.command"](settings), command);
        // In the row with --hold=1 after "-e" this would be true if the parser took the command's
        // own words as options.
        QCOMPARE(settings.window.hold, false);
    }

    // The main file's values are in the settings, the command line's over them.
    void mainFileUnderTheCommandLine() {
        QTemporaryDir dir;
        QFile conf(dir.filePath("main.conf"));
        QVERIFY(conf.open(QIODevice::WriteOnly));
        // Both values differ from the defaults 2 and 16. tab-size is set only here and must come
        // through as 7; face-size is 11 here and 12 on the command line, so 12 must win.
        conf.write("tab-size = 7\nface-size = 11\n");
        // Closing writes out QFile's buffer; without it the parser could find the file still
        // empty.
        conf.close();
        const Settings settings = readOptions({"--face-size=12"}, conf.fileName()).settings;
        QCOMPARE(settings.terminal.tabSize, 7);
        QCOMPARE(settings.view.faceSize, 12);
    }

    // Bindings by name, a later one replacing an earlier; start-up
    // expressions in their order, then "" once none is left.
    void scriptsRead() {
        // Not const, since popStartUp takes expressions out and bind adds a binding. The two kinds
        // of option are interleaved, so each must keep its own order regardless of the other.
        ReadOptions read =
            readOptions({"--set-key.keycode-0x41=(send \"a\")", "--eval=(send \"1\")",
                         "--set-key.keycode-0x41=(send \"b\")", "--eval=(send \"2\")"});
        QVERIFY(read.scripts.has("keycode-0x41"));
        QCOMPARE(read.scripts.binding("keycode-0x41"), std::string("(send \"b\")"));
        QVERIFY(!read.scripts.has("keycode-0x42"));
        // An unknown name yields an empty string, not a failure.
        QCOMPARE(read.scripts.binding("keycode-0x42"), std::string());
        QCOMPARE(read.scripts.popStartUp(), std::string("(send \"1\")"));
        QCOMPARE(read.scripts.popStartUp(), std::string("(send \"2\")"));
        QCOMPARE(read.scripts.popStartUp(), std::string());
        // Bindings can also be added after parsing, under a name that no option gave.
        read.scripts.bind("menu-item-id-1001", "(send \"m\")");
        QCOMPARE(read.scripts.binding("menu-item-id-1001"), std::string("(send \"m\")"));
    }

    // The start-up code's parse makes the settings the program is built with.
    void parseMakesTheSettings() {
        // argv needs writable characters, so the words are std::strings that outlive the call, and
        // data() hands out their buffers. The count passed is 3, leaving out the closing null
        // pointer.
        std::string words[] = {"/velmora-test/bin/velmora", "--tab-size=3", "--hold=0"};
        char* argv[] = {words[0].data(), words[1].data(), words[2].data(), nullptr};
        opts::parse(3, argv, "/nonexistent/velmora.conf");
        QCOMPARE(opts::settings().terminal.tabSize, 3);
        QCOMPARE(opts::settings().window.hold, false);
        // Neither source sets the face size, so the table's default of 16 must reach these
        // settings too.
        QCOMPARE(opts::settings().view.faceSize, 16);
    }
};

QTEST_MAIN(SettingsTest)
#include "tst_settings.moc"
