// A font file made to answer to a family name of our choosing.
#include "platform/DiskFont.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QTest>

class DiskFontTest : public QObject {
    Q_OBJECT

    static QString shippedFont() {
        // Built from the directory of the test program, so the working directory does not matter.
        return QCoreApplication::applicationDirPath() + "/../share/lucon.ttf";
    }

private slots:
    void registersUnderTheGivenFamily_data() {
        QTest::addColumn<QString>("family");
        QTest::newRow("the configured default") << "Lucida Console";
        QTest::newRow("a second name for the same file") << "Velmora Test Mono";
    }
    void registersUnderTheGivenFamily() {
        QFETCH(QString, family);
        QVERIFY(DiskFont::registerFile(family, shippedFont()));
        // Registering the same family and file a second time must succeed as well.
        QVERIFY(DiskFont::registerFile(family, shippedFont())); // again: no harm
        const QFontInfo info(DiskFont::font(family, 16));
        // QFontInfo describes the font that was found, not the one asked for, so both family names
        // expect the same result.
        QCOMPARE(info.family(), "DejaVu Sans Mono");
        QVERIFY(info.fixedPitch());
        QCOMPARE(info.pointSize(), 16);
    }

    void unusableFilesFallBackToMonospace_data() {
        QTest::addColumn<QByteArray>("contents");
        // A null array stands for no file at all; isNull() below tells it from a file with
        // contents.
        QTest::newRow("missing") << QByteArray();
        QTest::newRow("not a font") << QByteArray("just some text\n");
    }
    void unusableFilesFallBackToMonospace() {
        QFETCH(QByteArray, contents);
        QTemporaryDir dir;
        const QString name = dir.filePath("font.ttf");
        if (!contents.isNull()) {
            // The file is closed at the end of this block, which flushes the text to disk before
            // registerFile() looks at it.
            QFile file(name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(contents);
        }
        QVERIFY(!DiskFont::registerFile("Velmora Missing Face", name));
        QVERIFY(QFontInfo(DiskFont::font("Velmora Missing Face", 12)).fixedPitch());
    }
};

// Fonts need a GUI application object, which this main function creates.
QTEST_MAIN(DiskFontTest)
#include "tst_disk_font.moc"
