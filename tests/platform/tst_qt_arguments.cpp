// Which words of a command line Qt reads as its own, and the size a -geometry gives.
#include "platform/QtArguments.h"

#include <QTest>
#include <QWidget>

#include <vector>

class QtArgumentsTest : public QObject {
    Q_OBJECT

private slots:
    // The length counts the words an option takes up: 2 with a separate value, 1 for a flag or a
    // joined value, 0 for a word that is not Qt's and is left to the program.
    void optionLength_data() {
        QTest::addColumn<QByteArrayList>("words");
        QTest::addColumn<int>("length");
        QTest::newRow("with a value") << QByteArrayList{"-platform", "offscreen"} << 2;
        QTest::newRow("two dashes") << QByteArrayList{"--platform", "offscreen"} << 2;
        QTest::newRow("xcb's own") << QByteArrayList{"-display", ":0"} << 2;
        QTest::newRow("geometry") << QByteArrayList{"-geometry", "80x24"} << 2;
        // Nothing follows, so the length must not reach past the end of the arguments.
        QTest::newRow("value missing at the end") << QByteArrayList{"-style"} << 1;
        QTest::newRow("flag") << QByteArrayList{"-reverse", "x"} << 1;
        QTest::newRow("joined value") << QByteArrayList{"-style=fusion", "x"} << 1;
        QTest::newRow("joined value, two dashes") << QByteArrayList{"--stylesheet=a.qss"} << 1;
        QTest::newRow("the program's option") << QByteArrayList{"--hold=0"} << 0;
        QTest::newRow("the program's -e") << QByteArrayList{"-e", "sh"} << 0;
        // Names must match in full: neither a longer word nor a shortened one is taken for Qt's
        // option.
        QTest::newRow("a longer name") << QByteArrayList{"-platformx", "y"} << 0;
        QTest::newRow("a prefix") << QByteArrayList{"-plat", "y"} << 0;
        QTest::newRow("no dash") << QByteArrayList{"platform", "y"} << 0;
        QTest::newRow("dashes only") << QByteArrayList{"--", "y"} << 0;
        QTest::newRow("three dashes") << QByteArrayList{"---reverse"} << 0;
    }
    void optionLength() {
        QFETCH(QByteArrayList, words);
        QFETCH(int, length);
        // The program name fills index 0, so the words under test begin at index 1, the position
        // passed below.
        words.prepend("velmora");
        std::vector<char*> argv;
        // The pointers reach into the byte arrays of the list, which must stay unchanged for as
        // long as argv is used.
        for (QByteArray& word : words)
            argv.push_back(word.data());
        QCOMPARE(QtArguments::optionLength(int(argv.size()), argv.data(), 1), length);
    }

    void valueIsTheLastOne() {
        // The option appears three times. The second value overrides the first, and the last one,
        // having no value, must not wipe out "offscreen".
        QByteArrayList words{"velmora",    "-platform", "xcb",    "-reverse",
                             "--platform", "offscreen", "--hold", "-platform"};
        std::vector<char*> argv;
        for (QByteArray& word : words)
            argv.push_back(word.data());
        QCOMPARE(QtArguments::value(int(argv.size()), argv.data(), "platform"), "offscreen");
        // An option that is not there gives a null pointer.
        QCOMPARE(QtArguments::value(int(argv.size()), argv.data(), "display"), nullptr);
    }

    void geometrySize_data() {
        QTest::addColumn<QByteArray>("geometry");
        QTest::addColumn<QSize>("size");
        // Only the part before the first sign that starts a place is used. A dimension that is
        // missing comes back as -1, each on its own.
        QTest::newRow("size and place") << QByteArray("640x400+10-20") << QSize(640, 400);
        QTest::newRow("size") << QByteArray("640x400") << QSize(640, 400);
        QTest::newRow("place only") << QByteArray("+10+20") << QSize(-1, -1);
        QTest::newRow("width only") << QByteArray("640") << QSize(640, -1);
        QTest::newRow("place first") << QByteArray("-0+0") << QSize(-1, -1);
        QTest::newRow("not a geometry") << QByteArray("big") << QSize(-1, -1);
        QTest::newRow("empty") << QByteArray("") << QSize(-1, -1);
        QTest::newRow("ends after x") << QByteArray("640x") << QSize(640, -1);
        // The number does not fit into an int, so it is held at the largest size a widget may have
        // and must not wrap round.
        QTest::newRow("huge") << QByteArray("99999999999999x5") << QSize(QWIDGETSIZE_MAX, 5);
    }
    void geometrySize() {
        QFETCH(QByteArray, geometry);
        QFETCH(QSize, size);
        QCOMPARE(QtArguments::geometrySize(geometry.constData()), size);
    }

    // A null pointer, as value() gives for an absent option, counts as no size at all.
    void noGeometry() { QCOMPARE(QtArguments::geometrySize(nullptr), QSize(-1, -1)); }
};

// No application object is made, so nothing has taken Qt's options out of an argument list
// beforehand; the functions work on bare words.
QTEST_APPLESS_MAIN(QtArgumentsTest)
#include "tst_qt_arguments.moc"
