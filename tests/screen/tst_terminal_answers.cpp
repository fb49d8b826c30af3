// What the terminal writes back to the child, and what it never does: output
// may come from a file or a remote host, so no answer carries text that
// output chose, and no string grows memory.
#include "TerminalProbe.h"

#include <QTest>

namespace {

// An OSC, DCS or other string of a megabyte, in reads of 4 KiB.
void feedLong(TerminalProbe& probe, const QByteArray& head, const QByteArray& filler,
              const QByteArray& end) {
    probe.feed(head);
    QByteArray piece;
    while (piece.size() < 4096)
        piece += filler;
    for (qsizetype fed = 0; fed < 1024 * 1024; fed += piece.size())
        probe.feedRaw(piece);
    probe.feed(end);
}

} // namespace

class TerminalAnswersTest : public QObject {
    Q_OBJECT

private slots:
    void answers_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("answer");
        const auto row = [](const char* name, const char* input, const char* answer) {
            QTest::newRow(name) << QByteArray(input) << QString(answer);
        };
        row("DA1", R"(\e[c)", R"(\e[?62;22c)");
        row("DA1 with 0", R"(\e[0c)", R"(\e[?62;22c)");
        row("DA1 with another parameter", R"(\e[1c)", "");
        row("DA2", R"(\e[>c)", R"(\e[>1;10402;0c)");
        row("DA3 is not answered", R"(\e[=c)", "");
        row("DSR 5", R"(\e[5n)", R"(\e[0n)");
        row("DSR 6", R"(\e[3;4H\e[6n)", R"(\e[3;4R)");
        row("DSR 6 with a wrap pending", R"(abcdef\e[6n)", R"(\e[1;6R)");
        row("DSR 6 in origin mode counts from the region", R"(\e[2;3r\e[?6h\e[2;2H\e[6n)",
            R"(\e[2;2R)");
        row("DSR 6 after origin mode", R"(\e[2;3r\e[?6h\e[2;2H\e[?6l\e[3;2H\e[6n)", R"(\e[3;2R)");
        row("DEC DSR 6", R"(\e[2;5H\e[?6n)", R"(\e[?2;5R)");
        row("DSR of another kind", R"(\e[15n)", "");
        row("DECREQTPARM", R"(\e[x)", R"(\e[2;1;1;128;128;1;0x)");
        row("DECREQTPARM solicited", R"(\e[1x)", R"(\e[3;1;1;128;128;1;0x)");
        row("answers in order", R"(\e[5n\e[6n\e[c)", R"(\e[0n\e[1;1R\e[?62;22c)");
        row("DECRQM DECCKM reset", R"(\e[?1$p)", R"(\e[?1;2$y)");
        row("DECRQM DECCKM set", R"(\e[?1h\e[?1$p)", R"(\e[?1;1$y)");
        row("DECRQM DECOM", R"(\e[?6h\e[?6$p)", R"(\e[?6;1$y)");
        row("DECRQM DECAWM", R"(\e[?7$p)", R"(\e[?7;1$y)");
        row("DECRQM DECTCEM", R"(\e[?25l\e[?25$p)", R"(\e[?25;2$y)");
        row("DECRQM 1049", R"(\e[?1049h\e[?1049$p)", R"(\e[?1049;1$y)");
        row("DECRQM 1000", R"(\e[?1000h\e[?1000$p)", R"(\e[?1000;1$y)");
        row("DECRQM 1002", R"(\e[?1002$p)", R"(\e[?1002;2$y)");
        row("DECRQM 1006", R"(\e[?1006h\e[?1006$p)", R"(\e[?1006;1$y)");
        row("DECRQM 2004", R"(\e[?2004h\e[?2004$p)", R"(\e[?2004;1$y)");
        row("DECRQM 2026", R"(\e[?2026$p)", R"(\e[?2026;2$y)");
        row("DECRQM 47", R"(\e[?47h\e[?47$p)", R"(\e[?47;1$y)");
        row("DECRQM 1047 after 47", R"(\e[?47h\e[?1047$p)", R"(\e[?1047;1$y)");
        row("DECRQM 1049 left", R"(\e[?1049h\e[?1049l\e[?1049$p)", R"(\e[?1049;2$y)");
        row("DECRQM 1003", R"(\e[?1003h\e[?1003$p)", R"(\e[?1003;1$y)");
        row("DECRQM 1000 after 1003", R"(\e[?1000h\e[?1003h\e[?1000$p)", R"(\e[?1000;2$y)");
        row("DECRQM 1004", R"(\e[?1004h\e[?1004$p)", R"(\e[?1004;1$y)");
        row("DECRQM of an unknown mode", R"(\e[?9999$p)", R"(\e[?9999;0$y)");
        row("DECRQM IRM", R"(\e[4h\e[4$p)", R"(\e[4;1$y)");
        row("DECRQM of an unknown ANSI mode", R"(\e[3$p)", R"(\e[3;0$y)");
        row("XTVERSION", R"(\e[>q)", R"(\eP>|velmora\e\\)");
        row("XTVERSION with 0", R"(\e[>0q)", R"(\eP>|velmora\e\\)");
        row("CSI 18 t: the size in cells", R"(\e[18t)", R"(\e[8;3;6t)");
        row("OSC 10 ended by BEL", R"(\e]10;?\a)", R"(\e]10;rgb:8080/8080/8080\a)");
        row("OSC 10 ended by ST", R"(\e]10;?\e\\)", R"(\e]10;rgb:8080/8080/8080\e\\)");
        row("OSC 11", R"(\e]11;?\a)", R"(\e]11;rgb:0000/0000/0000\a)");
        row("OSC 10 with two queries", R"(\e]10;?;?\a)",
            R"(\e]10;rgb:8080/8080/8080\a\e]11;rgb:0000/0000/0000\a)");
        row("OSC 4", R"(\e]4;1;?\e\\)", R"(\e]4;1;rgb:ffff/0000/0000\e\\)");
        row("OSC 4 of the cube", R"(\e]4;21;?\a)", R"(\e]4;21;rgb:0000/0000/ffff\a)");
        row("OSC 4 with two queries", R"(\e]4;1;?;232;?\a)",
            R"(\e]4;1;rgb:ffff/0000/0000\a\e]4;232;rgb:0808/0808/0808\a)");
        row("OSC 4 out of range", R"(\e]4;256;?\a)", "");
        row("OSC 4 setting a colour", R"(\e]4;1;rgb:00/00/00\a)", "");
        row("OSC 4 set then queried", R"(\e]4;1;rgb:12/34/56\a\e]4;1;?\a)",
            R"(\e]4;1;rgb:1212/3434/5656\a)");
        row("OSC 4 set with one-digit components", R"(\e]4;1;rgb:f/8/0\a\e]4;1;?\a)",
            R"(\e]4;1;rgb:ffff/8888/0000\a)");
        row("OSC 4 set with four-digit components", R"(\e]4;1;rgb:ffff/8000/0101\a\e]4;1;?\a)",
            R"(\e]4;1;rgb:ffff/8080/0101\a)");
        row("OSC 4 set with #RRGGBB", R"(\e]4;200;#a0b0c0\a\e]4;200;?\a)",
            R"(\e]4;200;rgb:a0a0/b0b0/c0c0\a)");
        row("OSC 4 set with #RGB: the high bits", R"(\e]4;1;#fa0\a\e]4;1;?\a)",
            R"(\e]4;1;rgb:f0f0/a0a0/0000\a)");
        row("OSC 4 set of two entries", R"(\e]4;1;#010203;2;#040506\a\e]4;2;?;1;?\a)",
            R"(\e]4;2;rgb:0404/0505/0606\a\e]4;1;rgb:0101/0202/0303\a)");
        row("OSC 4 with a malformed colour keeps it", R"(\e]4;1;rgb:zz/00/00\a\e]4;1;?\a)",
            R"(\e]4;1;rgb:ffff/0000/0000\a)");
        row("OSC 4 with a colour name", R"(\e]4;1;teal\a\e]4;1;?\a)",
            R"(\e]4;1;rgb:0000/8080/8080\a)");
        row("OSC 11 with a colour name", R"(\e]11;teal\a\e]11;?\a)",
            R"(\e]11;rgb:0000/8080/8080\a)");
        row("OSC 4 with an unknown name keeps it", R"(\e]4;1;bluish\a\e]4;1;?\a)",
            R"(\e]4;1;rgb:ffff/0000/0000\a)");
        row("OSC 104 resets one entry", R"(\e]4;1;#000000;2;#000000\a\e]104;1\a\e]4;1;?;2;?\a)",
            R"(\e]4;1;rgb:ffff/0000/0000\a\e]4;2;rgb:0000/0000/0000\a)");
        row("OSC 104 alone resets all", R"(\e]4;1;#000000;2;#000000\a\e]104\a\e]4;1;?;2;?\a)",
            R"(\e]4;1;rgb:ffff/0000/0000\a\e]4;2;rgb:0000/ffff/0000\a)");
        row("OSC 10 set then queried", R"(\e]10;#102030\a\e]10;?\a)",
            R"(\e]10;rgb:1010/2020/3030\a)");
        row("OSC 10 sets 11 with its second value", R"(\e]10;#102030;#405060\a\e]11;?\a)",
            R"(\e]11;rgb:4040/5050/6060\a)");
        row("OSC 11 set then queried", R"(\e]11;rgb:ff/ff/ff\a\e]11;?\e\\)",
            R"(\e]11;rgb:ffff/ffff/ffff\e\\)");
        row("OSC 12 is the text colour by default", R"(\e]12;?\a)",
            R"(\e]12;rgb:8080/8080/8080\a)");
        row("OSC 12 set then queried", R"(\e]12;#00ff00\a\e]12;?\a)",
            R"(\e]12;rgb:0000/ffff/0000\a)");
        row("OSC 110 resets the text colour", R"(\e]10;#102030\a\e]110\a\e]10;?\a)",
            R"(\e]10;rgb:8080/8080/8080\a)");
        row("OSC 111 resets the background", R"(\e]11;#102030\a\e]111\a\e]11;?\a)",
            R"(\e]11;rgb:0000/0000/0000\a)");
        row("OSC 112 resets the cursor", R"(\e]12;#102030\a\e]112\a\e]12;?\a)",
            R"(\e]12;rgb:8080/8080/8080\a)");
        row("OSC 111 leaves the text colour", R"(\e]10;#102030\a\e]111\a\e]10;?\a)",
            R"(\e]10;rgb:1010/2020/3030\a)");
        row("RIS resets the colours", R"(\e]4;1;#000000\a\e]10;#102030\a\ec\e]4;1;?\a\e]10;?\a)",
            R"(\e]4;1;rgb:ffff/0000/0000\a\e]10;rgb:8080/8080/8080\a)");
        row("DECRQSS SGR", R"(\eP$qm\e\\)", R"(\eP1$r0m\e\\)");
        row("DECRQSS SGR of a pen", R"(\e[1;4;7;31;48;5;100m\eP$qm\e\\)",
            R"(\eP1$r0;1;4;7;31;48;5;100m\e\\)");
        row("DECRQSS SGR of bright and direct colours", R"(\e[92;38;2;1;2;3m\eP$qm\e\\)",
            R"(\eP1$r0;38;2;1;2;3m\e\\)");
        row("DECRQSS SGR of underline styles and colour", R"(\e[4:3;58;5;9m\eP$qm\e\\)",
            R"(\eP1$r0;4:3;58;5;9m\e\\)");
        row("DECRQSS SGR of a direct underline colour", R"(\e[4:5;58:2::1:2:3m\eP$qm\e\\)",
            R"(\eP1$r0;4:5;58;2;1;2;3m\e\\)");
        row("DECRQSS SGR of double underline, overline, blink", R"(\e[21;53;5m\eP$qm\e\\)",
            R"(\eP1$r0;21;5;53m\e\\)");
        row("DECRQSS SGR of a dotted underline", R"(\e[4:4m\eP$qm\e\\)", R"(\eP1$r0;4:4m\e\\)");
        row("DECRQSS DECSCUSR by default", R"(\eP$q q\e\\)", R"(\eP1$r4 q\e\\)");
        row("DECRQSS DECSCUSR steady block", R"(\e[2 q\eP$q q\e\\)", R"(\eP1$r2 q\e\\)");
        row("DECRQSS DECSCUSR blinking block", R"(\e[1 q\eP$q q\e\\)", R"(\eP1$r1 q\e\\)");
        row("DECRQSS DECSCUSR blinking underline", R"(\e[3 q\eP$q q\e\\)", R"(\eP1$r3 q\e\\)");
        row("DECRQSS DECSCUSR bar", R"(\e[6 q\eP$q q\e\\)", R"(\eP1$r6 q\e\\)");
        row("DECRQSS DECSCUSR blinking bar", R"(\e[5 q\eP$q q\e\\)", R"(\eP1$r5 q\e\\)");
        row("DECRQSS DECSCUSR after DECSET 12", R"(\e[6 q\e[?12h\eP$q q\e\\)", R"(\eP1$r5 q\e\\)");
        row("DECRQSS DECSCUSR back to the default", R"(\e[6 q\e[0 q\eP$q q\e\\)",
            R"(\eP1$r4 q\e\\)");
        row("DECRQSS DECSCUSR out of range is ignored", R"(\e[2 q\e[9 q\eP$q q\e\\)",
            R"(\eP1$r2 q\e\\)");
        row("DECRQSS DECSCUSR after RIS", R"(\e[2 q\ec\eP$q q\e\\)", R"(\eP1$r4 q\e\\)");
        row("DECRQM 12 set by DECSCUSR", R"(\e[1 q\e[?12$p)", R"(\e[?12;1$y)");
        row("DECRQM 12 reset", R"(\e[?12h\e[?12l\e[?12$p)", R"(\e[?12;2$y)");
        row("DECRQSS DECSTBM", R"(\eP$qr\e\\)", R"(\eP1$r1;3r\e\\)");
        row("DECRQSS DECSTBM of a region", R"(\e[2;3r\eP$qr\e\\)", R"(\eP1$r2;3r\e\\)");
        row("DECRQSS of junk: invalid, no echo", R"(\eP$qjunk\e\\)", R"(\eP0$r\e\\)");
        row("DECRQSS of a sequence: invalid, no echo", R"(\eP$q0;0$rm\a\e\\)", R"(\eP0$r\e\\)");
        row("XTGETTCAP TN", R"(\eP+q544e\e\\)", R"(\eP1+r544E=76656C6D6F7261\e\\)");
        row("XTGETTCAP Co in lower-case hex", R"(\eP+q436f\e\\)", R"(\eP1+r436F=323536\e\\)");
        row("XTGETTCAP colors", R"(\eP+q636F6C6F7273\e\\)", R"(\eP1+r636F6C6F7273=323536\e\\)");
        row("XTGETTCAP RGB", R"(\eP+q524742\e\\)", R"(\eP1+r524742=382F382F38\e\\)");
        row("XTGETTCAP a flag", R"(\eP+q5463\e\\)", R"(\eP1+r5463\e\\)");
        row("XTGETTCAP Smulx", R"(\eP+q536D756C78\e\\)",
            R"(\eP1+r536D756C78=1B5B343A25703125646D\e\\)");
        row("XTGETTCAP a key", R"(\eP+q6B63757531\e\\)", R"(\eP1+r6B63757531=1B4F41\e\\)");
        row("XTGETTCAP two names", R"(\eP+q436F;524742\e\\)",
            R"(\eP1+r436F=323536\e\\\eP1+r524742=382F382F38\e\\)");
        row("XTGETTCAP unknown: not found, no echo", R"(\eP+q6E6F6E65\e\\)", R"(\eP0+r\e\\)");
        row("XTGETTCAP stops at the first unknown", R"(\eP+q436F;6E6F6E65;524742\e\\)",
            R"(\eP1+r436F=323536\e\\\eP0+r\e\\)");
        row("XTGETTCAP of bad hex", R"(\eP+q4G\e\\)", R"(\eP0+r\e\\)");
        row("XTGETTCAP of an odd length", R"(\eP+q436\e\\)", R"(\eP0+r\e\\)");
    }
    void answers() {
        QFETCH(QByteArray, input);
        QFETCH(QString, answer);
        // The name and version answered are the ones the model is given.
        TerminalSettings settings = defaultTerminalSettings();
        settings.termName = "velmora";
        settings.version = "velmora";
        TerminalProbe probe(6, 3, settings);
        probe.feed(input);
        QCOMPARE(probe.takeAnswers(), answer);
    }

    // Inputs that try to make the terminal type text of their choosing.
    void neverAnswered_data() {
        QTest::addColumn<QByteArray>("input");
        const auto row = [](const char* name, const char* input) {
            QTest::newRow(name) << QByteArray(input);
        };
        row("title then CSI 21 t", R"(\e]2;rm -rf ~\n\a\e[21t)");
        row("icon name then CSI 20 t", R"(\e]1;evil\a\e[20t)");
        row("OSC 52 read", R"(\e]52;c;?\a)");
        row("OSC 52 read of the primary selection", R"(\e]52;p;?\e\\)");
        row("ENQ", R"(\x05)");
        row("the window's pixel size", R"(\e[14t)");
        row("the screen's size", R"(\e[19t)");
        row("DECRQSS longer than the bound", "");
        row("OSC 10 longer than the bound", "");
    }
    void neverAnswered() {
        QFETCH(QByteArray, input);
        TerminalProbe probe(6, 3);
        const QString name = QTest::currentDataTag();
        if (name == "DECRQSS longer than the bound")
            feedLong(probe, R"(\eP$q)", "m", R"(\e\\)");
        else if (name == "OSC 10 longer than the bound")
            feedLong(probe, R"(\e]10)", ";?", R"(\a)");
        else
            probe.feed(input);
        QCOMPARE(probe.takeAnswers(), QString());
    }

    void title_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("title");
        const auto row = [](const char* name, const char* input, const QString& title) {
            QTest::newRow(name) << QByteArray(input) << title;
        };
        row("OSC 0", R"(\e]0;root@vm: ~\a)", "root@vm: ~");
        row("OSC 1 names the icon, not the title", R"(\e]2;title\a\e]1;icon\a)", "title");
        row("OSC 2 ended by ST", R"(\e]2;title\e\\)", "title");
        row("UTF-8", R"(\e]2;caf\xc3\xa9 \xe4\xb8\xad\a)", "café 中");
        row("control characters are dropped", R"(\e]2;a\x01b\x7fc\xc2\x9bd\xc2\x85e\a)", "abcde");
        row("invalid UTF-8 is dropped", R"(\e]2;a\xffb\xe4\xb8c\a)", "abc");
        row("empty", R"(\e]2;x\a\e]2;\a)", "");
        row("text after the title is printed, not taken", R"(\e]0;t\aroot)", "t");
    }
    void title() {
        QFETCH(QByteArray, input);
        QFETCH(QString, title);
        TerminalProbe probe(8, 3);
        probe.feed(input);
        QCOMPARE(QString::fromStdString(probe.term.title()), title);
        QVERIFY(!probe.titles.isEmpty());
        QCOMPARE(probe.titles.last(), title);
    }

    // CSI 22 t saves the title, CSI 23 t brings it back (and tells the window).
    void titleStack_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QString>("title");
        const auto row = [](const char* name, const char* input, const char* title) {
            QTest::newRow(name) << QByteArray(input) << QString(title);
        };
        row("push, set, pop", R"(\e]2;one\e[22;0t\e]2;two\e[23;0t)", "one");
        row("push and pop without a parameter", R"(\e]2;one\e[22t\e]2;two\e[23t)", "one");
        row("the window title alone", R"(\e]2;one\e[22;2t\e]2;two\e[23;2t)", "one");
        row("two levels", R"(\e]2;a\e[22t\e]2;b\e[22t\e]2;c\e[23t\e[23t)", "a");
        row("pop of an empty stack", R"(\e]2;one\e[23t)", "one");
        row("an unknown kind", R"(\e]2;one\e[22;3t\e]2;two\e[23t)", "two");
        row("RIS empties the stack", R"(\e]2;one\e[22t\ec\e]2;two\e[23t)", "two");
    }
    void titleStack() {
        QFETCH(QByteArray, input);
        QFETCH(QString, title);
        TerminalProbe probe(8, 3);
        probe.feed(input);
        QCOMPARE(QString::fromStdString(probe.term.title()), title);
        QCOMPARE(probe.titles.last(), title);
        QCOMPARE(probe.takeAnswers(), QString());
    }

    // The stack is bounded: past ten titles the oldest go.
    void titleStackIsBounded() {
        TerminalProbe probe(8, 3);
        for (int i = 0; i < 100000; ++i)
            probe.feed(QByteArray(R"(\e]2;)") + QByteArray::number(i) + R"(\e[22t)");
        for (int i = 0; i < 20; ++i)
            probe.feed(R"(\e[23t)");
        QCOMPARE(QString::fromStdString(probe.term.title()), QString("99990"));
    }

    void notifications_data() {
        QTest::addColumn<QByteArray>("input");
        QTest::addColumn<QStringList>("shown");
        const auto row = [](const char* name, const char* input, const QStringList& shown) {
            QTest::newRow(name) << QByteArray(input) << shown;
        };
        row("OSC 9", R"(\e]9;build done\a)", {"|build done"});
        row("OSC 777", R"(\e]777;notify;make;build done\e\\)", {"make|build done"});
        row("OSC 777 with semicolons in the text", R"(\e]777;notify;t;a;b\a)", {"t|a;b"});
        row("controls are dropped", R"(\e]9;a\x01b\xc2\x9bc\a)", {"|abc"});
        row("OSC 9 progress is not text", R"(\e]9;4;1;50\a)", {});
        row("OSC 777 of another kind", R"(\e]777;preexec\a)", {});
        row("OSC 9 of a number alone", R"(\e]9;12\a)", {});
    }
    void notifications() {
        QFETCH(QByteArray, input);
        QFETCH(QStringList, shown);
        TerminalProbe probe(8, 3);
        probe.feed(input);
        QCOMPARE(probe.notifications, shown);
        QCOMPARE(probe.takeAnswers(), QString());
    }

    // OSC 133 ; A marks the line where a prompt starts; the marks go with
    // the lines into the scrollback and are found from either side.
    void promptMarks() {
        TerminalProbe probe(8, 3);
        probe.feed(R"(\e]133;A\a$ one\r\nout\r\n\e]133;A\a$ two\r\n\e]133;B\aout\r\nout\r\n)"
                   R"(\e]133;A\a$ )");
        // Lines: 0 "$ one", 1 "out", 2 "$ two", 3 "out", 4 "out", 5 "$ " (row 2 of the screen).
        QCOMPARE(probe.term.historySize(), 3);
        QCOMPARE(probe.term.findPrompt(6, -1), 5);
        QCOMPARE(probe.term.findPrompt(5, -1), 2);
        QCOMPARE(probe.term.findPrompt(2, -1), 0);
        QCOMPARE(probe.term.findPrompt(0, -1), -1);
        QCOMPARE(probe.term.findPrompt(0, 1), 2);
        QCOMPARE(probe.term.findPrompt(2, 1), 5);
        QCOMPARE(probe.term.findPrompt(5, 1), -1);
        // A line cleared loses its mark.
        probe.feed(R"(\e[2J)");
        QCOMPARE(probe.term.findPrompt(2, 1), -1);
    }

    // A prompt's mark stays on the row where its line starts when the
    // screen's width changes and the lines are wrapped again.
    void promptMarksAfterAResize() {
        TerminalProbe probe(8, 4);
        probe.feed(R"(\e]133;A\a$ a long command\r\nout\r\n\e]133;A\a$ )");
        probe.term.resize(5, 4);
        probe.term.resize(20, 4);
        // Lines again as written: "$ a long command", "out", "$ ".
        QCOMPARE(probe.term.historySize(), 0);
        QCOMPARE(probe.term.findPrompt(-1, 1), 0);
        QCOMPARE(probe.term.findPrompt(0, 1), 2);
        QCOMPARE(probe.term.findPrompt(2, 1), -1);
    }

    // A clipboard's worth of text (up to a megabyte of OSC 52) is taken;
    // more is consumed and not acted on.
    void longClipboardWrite() {
        TerminalSettings settings = defaultTerminalSettings();
        settings.allowClipboardWrite = true;
        TerminalProbe probe(8, 3, settings);
        const QByteArray text(200000, 'x');
        probe.feedRaw("\x1b]52;c;" + text.toBase64() + "\x07");
        QCOMPARE(probe.clipboardWrites.size(), 1);
        QCOMPARE(probe.clipboardWrites.first().size(), text.size());
        feedLong(probe, R"(\e]52;c;)", "eHh4", R"(\aafter)");
        QCOMPARE(probe.clipboardWrites.size(), 1);
        QCOMPARE(probe.term.rowText(0), std::string("after"));
    }

    void titleAfterTitleIsShown() {
        TerminalProbe probe(8, 3);
        probe.feed(R"(\e]0;root@vm: ~\aroot@vm:~# )");
        QCOMPARE(probe.term.rowText(0), std::string("root@vm:"));
        QCOMPARE(probe.term.rowText(1), std::string("~#"));
    }

    // A megabyte title reaches the window cut to the bound, at the end of a
    // character, never with half of one.
    void longTitleIsCut_data() {
        QTest::addColumn<QByteArray>("filler");
        QTest::newRow("ASCII") << QByteArray("x");
        QTest::newRow("two-byte characters") << QByteArray("\xc3\xa9");
        QTest::newRow("three-byte characters") << QByteArray("\xe4\xb8\xad");
        QTest::newRow("four-byte characters") << QByteArray("\xf0\x9f\x98\x80");
    }
    void longTitleIsCut() {
        QFETCH(QByteArray, filler);
        TerminalProbe probe(8, 3);
        feedLong(probe, R"(\e]2;)", filler, R"(\aafter)");
        const std::string& title = probe.term.title();
        QVERIFY(title.size() <= 4096);
        QVERIFY(title.size() > 4096 - 2 - 2 * size_t(filler.size()));
        QCOMPARE(title.size() % size_t(filler.size()), size_t(0));
        QCOMPARE(QByteArray::fromStdString(title),
                 filler.repeated(qsizetype(title.size()) / filler.size()));
        QCOMPARE(probe.titles.size(), 1);
        QCOMPARE(probe.term.rowText(0), std::string("after"));
    }

    // Strings past the bound are consumed to their end, and what follows them
    // is shown.
    void longStringsAreConsumed_data() {
        QTest::addColumn<QByteArray>("head");
        QTest::addColumn<QByteArray>("end");
        QTest::newRow("OSC") << QByteArray(R"(\e]9;)") << QByteArray(R"(\a)");
        QTest::newRow("DCS") << QByteArray(R"(\eP1$q)") << QByteArray(R"(\e\\)");
        QTest::newRow("APC") << QByteArray(R"(\e_)") << QByteArray(R"(\e\\)");
        QTest::newRow("PM") << QByteArray(R"(\e^)") << QByteArray(R"(\e\\)");
        QTest::newRow("SOS") << QByteArray(R"(\eX)") << QByteArray(R"(\e\\)");
    }
    void longStringsAreConsumed() {
        QFETCH(QByteArray, head);
        QFETCH(QByteArray, end);
        TerminalProbe probe(8, 3);
        feedLong(probe, head, "abc;?", end + "after");
        QCOMPARE(probe.cells(), "after.../......../........");
        QCOMPARE(probe.takeAnswers(), QString());
    }

    void clipboardWrite_data() {
        QTest::addColumn<bool>("allowed");
        QTest::addColumn<QStringList>("written");
        QTest::newRow("off by default") << false << QStringList();
        QTest::newRow("allowed") << true << QStringList{"hello"};
    }
    void clipboardWrite() {
        QFETCH(bool, allowed);
        QFETCH(QStringList, written);
        TerminalSettings settings = defaultTerminalSettings();
        settings.allowClipboardWrite = allowed;
        TerminalProbe probe(8, 3, settings);
        probe.feed(R"(\e]52;c;aGVsbG8=\a\e]52;c;?\a)");
        QCOMPARE(probe.clipboardWrites, written);
        QCOMPARE(probe.takeAnswers(), QString());
    }

    // Each query answered once, and nothing kept in the model between them.
    void floodOfQueries() {
        TerminalProbe probe(8, 3);
        QByteArray flood;
        for (int i = 0; i < 10000; ++i)
            flood += "\x1b[6n";
        probe.feedRaw(flood);
        QCOMPARE(probe.answers, QByteArray("\x1b[1;1R").repeated(10000));
    }
};

QTEST_APPLESS_MAIN(TerminalAnswersTest)
#include "tst_terminal_answers.moc"
