// Hostile configuration: binary garbage, lines of megabytes, cycles and long
// chains of files, thousands of bindings and expressions, key bindings of a
// megabyte, messages of megabytes. Each gives a clear error or the right
// result, and the terminal goes on.
#include "tests/window/WindowSession.h"

#include "app/diagnostics/utils.h"
#include "options/OptionsImpl.h"
#include "platform/ZOptionsMenu.h"
#include "platform/ZSoftKey.h"
#include "tests/support/LogCapture.h"
#include "window/MainWindow.h"
#include "window/MessageDialogs.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <exception>
#include <string>
#include <vector>

namespace {

// Shared by three cases: a bare line, an option's value and a quoted message. The checks compare
// against its size, 10,000,000 bytes.
const std::string megabytes10(10'000'000, 'x');

// Bytes that look like nothing: a fixed pseudo-random sequence.
std::string garbage() {
    std::string bytes;
    unsigned state = 7;
    for (int i = 0; i < 4096; ++i) {
        // Unsigned arithmetic wraps, so the fixed seed gives the same bytes on each run. From 7
        // the state becomes 3429651764; shifted by 16 that is 52332, or 0xCC6C, whose low byte
        // 0x6C is the first one, 'l'.
        state = state * 1103515245u + 12345u;
        bytes += char(state >> 16);
    }
    return bytes;
}

std::string repeated(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i)
        text += line;
    return text;
}

std::string numberedBindings(int count) {
    std::string text = "[set-key]\n";
    // The decimal digits of i are written after 0x, so 10 gives keycode-0x10. Different numbers
    // still give different key codes, so count lines make count separate bindings.
    for (int i = 0; i < count; ++i)
        text += "keycode-0x" + std::to_string(i) + " = (send \"" + std::to_string(i) + "\")\n";
    return text;
}

} // namespace

// Lets the test tables carry lists of file texts in a QVariant. The macro specialises a Qt
// template and so has to stand outside any namespace.
Q_DECLARE_METATYPE(std::string)
Q_DECLARE_METATYPE(std::vector<std::string>)

class HostileConfigTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;

    // Writes the files c1, c2, ... and reads them, c1 named on the command line.
    void readConfiguration(const std::vector<std::string>& files, OptionsImpl& options) {
        for (size_t i = 0; i < files.size(); ++i) {
            QFile file(dir.filePath("c" + QString::number(i + 1)));
            // The directory is shared by all rows, so a name may still hold an earlier row's text;
            // truncating leaves just this row's.
            QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // The size is passed because the text may hold NUL bytes. The file is closed at the
            // end of each round, so everything is on disk before parsing starts.
            file.write(files[i].data(), qint64(files[i].size()));
        }
        std::string first = "--conf-file=" + dir.filePath("c1").toStdString();
        char program[] = "velmora";
        // argv points into first and program, so both must live until parse returns. The null
        // pointer ends the list and is not counted in the 2.
        char* argv[] = {program, first.data(), nullptr};
        QVERIFY(QDir::setCurrent(dir.path())); // the files name each other relatively
        options.parse(2, argv, "/nonexistent/velmora.conf");
    }

private slots:
    void badFilesAreClearErrors_data() {
        QTest::addColumn<std::vector<std::string>>("files");
        // The start of the expected message; whatever the parser adds after it is not compared.
        QTest::addColumn<QString>("error");
        const QString invalid = "the options configuration file contains an invalid line";
        QTest::newRow("binary garbage") << std::vector<std::string>{garbage()} << invalid;
        QTest::newRow("a line of 10 MB") << std::vector<std::string>{megabytes10} << invalid;
        // The parser's own message templates hold such placeholders.
        QTest::newRow("a placeholder as a bad value")
            << std::vector<std::string>{"tab-size = %value%\n"}
            << "the argument ('%value%') for option 'tab-size' is invalid";
        QTest::newRow("a placeholder as an invalid line")
            << std::vector<std::string>{"%invalid_line%\n"}
            << "the options configuration file contains an invalid line '%invalid_line%'";
        // c1 leads to c2, which names c1 again before its bad line. The error can only come up if
        // the reader gets past the cycle and goes on with the rest of c2.
        QTest::newRow("an unknown name after a cycle")
            << std::vector<std::string>{"conf-file = c2\n", "conf-file = c1\nnosuch = 1\n"}
            << "Option \"nosuch\" appears to be unknown";
    }
    void badFilesAreClearErrors() {
        QFETCH(std::vector<std::string>, files);
        QFETCH(QString, error);
        OptionsImpl options;
        try {
            readConfiguration(files, options);
            QFAIL("the configuration was accepted");
        } catch (const std::exception& e) {
            QVERIFY2(QString::fromLatin1(e.what()).startsWith(error), e.what());
        }
    }

    void largeConfigurationsReadWhole_data() {
        QTest::addColumn<std::vector<std::string>>("files");
        QTest::addColumn<int>("filesRead");
        QTest::addColumn<int>("bindings");
        QTest::addColumn<int>("expressions");
        QTest::newRow("a value of 10 MB")
            << std::vector<std::string>{"cursor-char = " + megabytes10 + "\n"} << 2 << 0 << 0;
        // Each file names both, yet each counts once: two files, and the one more that filesRead
        // has in every row.
        QTest::newRow("a cycle, and a file naming itself")
            << std::vector<std::string>{"conf-file = c2\nconf-file = c1\n",
                                        "conf-file = c1\nconf-file = c2\n"}
            << 3 << 0 << 0;
        std::vector<std::string> chain;
        // The loop writes 299 links, c1 naming c2 up to c299 naming c300. The line added after it
        // becomes c300, the end of the chain.
        for (int i = 2; i <= 300; ++i)
            chain.push_back("conf-file = c" + std::to_string(i) + "\n");
        chain.push_back("hold = 0\n");
        QTest::newRow("a chain of 300 files") << chain << 301 << 0 << 0;
        QTest::newRow("10000 bindings")
            << std::vector<std::string>{numberedBindings(10000)} << 2 << 10000 << 0;
        // Repeats of one key replace each other and leave one binding, while the repeated
        // expressions of the next row are all kept.
        QTest::newRow("the same binding 10000 times")
            << std::vector<std::string>{repeated("set-key.keycode-0x41 = nil\n", 10000)} << 2 << 1
            << 0;
        QTest::newRow("10000 start-up expressions")
            << std::vector<std::string>{repeated("eval = (toggle-kbd-mode \"m\")\n", 10000)} << 2
            << 0 << 10000;
    }
    void largeConfigurationsReadWhole() {
        QFETCH(std::vector<std::string>, files);
        QFETCH(int, filesRead);
        QFETCH(int, bindings);
        QFETCH(int, expressions);
        OptionsImpl options;
        readConfiguration(files, options);
        QCOMPARE(int(options.confFiles.size()), filesRead);
        QCOMPARE(int(options.keyActions.size()), bindings);
        // Each file read adds the expression of its viewing entry.
        QCOMPARE(int(options.evalQueue.size()), expressions + filesRead);
        // Only the first row sets this option; in the others it keeps a value of one character.
        QCOMPARE(options.getVarAs<std::string>("cursor-char").size(),
                 QTest::currentDataTag() == QLatin1String("a value of 10 MB") ? megabytes10.size()
                                                                              : 1u);
        if (filesRead == 301)
            QCOMPARE(options.getVarAs<bool>("hold"), false); // the chain's end was read
    }

    // A configuration file whose name holds characters that script strings
    // translate still gets its entry in the viewing menu, showing that file.
    void oddFileNamesGetTheirViewer_data() {
        QTest::addColumn<QString>("name");
        QTest::newRow("a double quote") << "say \"hi\".conf";
        // On disk the name is back\slash\x41\n.conf: \x41 and \n are plain characters in it, which
        // must not turn into a letter and a line break.
        QTest::newRow("backslashes") << "back\\slash\\x41\\n.conf";
        QTest::newRow("the program directory's placeholder") << "${MYPATH}$.conf";
    }
    void oddFileNamesGetTheirViewer() {
        QFETCH(QString, name);
        // The variable stays set for the tests that run later in this process, so each test that
        // depends on it sets or unsets it itself.
        qputenv("VELMORA_DIALOG_TIMEOUT_MS", "0");
        const QString path = dir.filePath(name);
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("hold = 1\n");
        file.close();
        QString option = path; // as the command line writes it
        // The backslash has to come first. Done last, it would also double the backslashes just
        // put before quotes and dollar signs.
        for (const QString c : {"\\", "\"", "$"})
            option.replace(c, "\\" + c);
        // Created before the session, so that warnings from its start-up are caught too.
        LogCapture log;
        WindowSession session({"--conf-file=" + option}, WindowSession::NotStarted);
        QVERIFY2(!log.text().contains("WARN"), qPrintable(log.text()));
        auto* keys = static_cast<ZSoftKey*>(session.window().getCSTWidget());
        ZOptionsMenu* left = keys->optMenu(ZSoftKey::LEFT);
        QCOMPARE(left->count(), 1);
        ZOptionsMenu* viewing = left->subMenu(left->idAt(0));
        QVERIFY(viewing);
        QCOMPARE(viewing->text(viewing->idAt(0)), name);
        session.window().slotMenuItemClicked(viewing->idAt(0));
        QVERIFY2(session.screenLog().contains("### START OF FILE: \"" + path + "\""),
                 qPrintable(session.screenLog()));
        QVERIFY(session.screenLog().contains("hold = 1"));
    }

    // A message quoting megabytes is logged whole; its dialog shows the start.
    void hugeMessageDialogShowsItsStart() {
        qunsetenv("VELMORA_DIALOG_TIMEOUT_MS");
        // Stays -1 if no dialog or label is found, which fails the range check below.
        qsizetype shown = -1;
        // Must be set up before printMessage, which returns only after the dialog is closed: the
        // timer fires inside the dialog's own event loop, while shown is still alive.
        QTimer::singleShot(0, [&shown] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            // The dialog may have several labels; the longest is taken as the message.
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                shown = std::max(shown, label->text().size());
            dialog->close();
        });
        LogCapture log;
        const MessageDialogs dialogs;
        printMessage("the options configuration file contains an invalid line '" + megabytes10 +
                         "'",
                     "ERROR");
        QVERIFY2(shown > 1000 && shown < 4000, qPrintable(QString::number(shown)));
        QVERIFY(log.text().size() > qsizetype(megabytes10.size()));
    }

    // Key bindings of a megabyte run to their end, or to their syntax error.
    void megabyteBindings_data() {
        QTest::addColumn<QString>("binding");
        QTest::addColumn<QByteArray>("sent");
        const QString toggle = "(toggle-kbd-mode \"m\")";
        // 50001 calls of 21 characters are 1,050,021 characters. The count is odd, so mode m ends
        // up on and the A key sends M; one call lost would leave it off and give a.
        QTest::newRow("50001 calls") << toggle.repeated(50001) << QByteArray("M");
        // The calls before the unfinished string still take effect, so the mode is on here as
        // well.
        QTest::newRow("50001 calls, then an error")
            << toggle.repeated(50001) + "(send \"x" << QByteArray("M");
        // Nothing runs, so the mode stays off and A sends its plain a.
        QTest::newRow("a megabyte of open parentheses") << QString(1000000, '(') << QByteArray("a");
        QTest::newRow("a megabyte string")
            << "(send \"" + QString(1000000, 'y') + "\")" << QByteArray(1000000, 'y') + "a";
    }
    void megabyteBindings() {
        QFETCH(QString, binding);
        QFETCH(QByteArray, sent);
        qputenv("VELMORA_DIALOG_TIMEOUT_MS", "0");
        LogCapture log;
        WindowSession session({"--set-key.keycode-0x42=" + binding,
                               "--set-key.keycode-0x41=(send \"a\")",
                               "--set-key.mode-m_keycode-0x41=(send \"M\")"});
        // B runs the long binding; A, pressed after it, shows which mode it left and that keys
        // still work.
        playKeys(session.window(), "dB uB dA uA", 500);
        // On failure only the last 100 bytes are printed, as the input can be a megabyte.
        QVERIFY2(session.childReceived(sent), session.childInput().right(100).constData());
    }
};

QTEST_MAIN(HostileConfigTest)
#include "tst_hostile_config.moc"
