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
        row("DECRQSS SGR", R"(\eP$qm\e\\)", R"(\eP1$r0m\e\\)");
        row("DECRQSS SGR of a pen", R"(\e[1;4;7;31;48;5;100m\eP$qm\e\\)",
            R"(\eP1$r0;1;4;7;31;48;5;100m\e\\)");
        row("DECRQSS SGR of bright and direct colours", R"(\e[92;38;2;1;2;3m\eP$qm\e\\)",
            R"(\eP1$r0;38;2;1;2;3m\e\\)");
        row("DECRQSS DECSTBM", R"(\eP$qr\e\\)", R"(\eP1$r1;3r\e\\)");
        row("DECRQSS DECSTBM of a region", R"(\e[2;3r\eP$qr\e\\)", R"(\eP1$r2;3r\e\\)");
        row("DECRQSS of junk: invalid, no echo", R"(\eP$qjunk\e\\)", R"(\eP0$r\e\\)");
        row("DECRQSS of a sequence: invalid, no echo", R"(\eP$q0;0$rm\a\e\\)", R"(\eP0$r\e\\)");
        row("XTGETTCAP: nothing reported", R"(\eP+q544e\e\\)", R"(\eP0+r\e\\)");
    }
    void answers() {
        QFETCH(QByteArray, input);
        QFETCH(QString, answer);
        TerminalProbe probe(6, 3);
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
        TerminalSettings settings;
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
