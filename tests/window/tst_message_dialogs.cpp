#include "window/MessageDialogs.h"

#include "tests/support/LogCapture.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <optional>
#include <thread>

// The dialogs reported messages open while a MessageDialogs lives.
class MessageDialogsTest : public QObject {
    Q_OBJECT

    std::optional<LogCapture> log;

    // The title and the texts of the next modal dialog, closed as a user would.
    struct Seen {
        QString title;
        QString text;
        bool closed = false;
    };
    static void closeNextDialog(Seen& seen, int how) {
        QTimer::singleShot(0, [&seen, how] {
            QWidget* dialog = QApplication::activeModalWidget();
            if (!dialog)
                return;
            seen.title = dialog->windowTitle();
            for (const QLabel* label : dialog->findChildren<QLabel*>())
                seen.text += label->text() + "|";
            if (how == 0)
                QTest::keyClick(dialog, Qt::Key_Return);
            else if (how == 1)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                QTest::mouseClick(dialog->findChild<QPushButton*>(), Qt::LeftButton);
            seen.closed = !dialog->isVisible();
        });
    }

private slots:
    void init() { log.emplace(); }
    void cleanup() { log.reset(); }

    // Titled with the level, the message in it; Return, Escape and a click
    // on the button all close it.
    void messageDialogCloses_data() {
        QTest::addColumn<int>("how");
        QTest::addColumn<QString>("level");
        QTest::newRow("return") << 0 << "ERROR";
        QTest::newRow("escape") << 1 << "WARN";
        QTest::newRow("click") << 2 << "INFO";
    }
    void messageDialogCloses() {
        QFETCH(int, how);
        QFETCH(QString, level);
        const MessageDialogs dialogs;
        Seen seen;
        closeNextDialog(seen, how);
        printMessage("the text", level.toStdString());
        QCOMPARE(seen.title, level);
        QVERIFY(seen.closed);
        QVERIFY(seen.text.contains(level + "|"));
        QVERIFY(seen.text.contains("the text|"));
        QCOMPARE(log->text(), QString("[%1]").arg(level).leftJustified(10) + "the text\n");
    }

    // Once the dialogs' owner is gone, a message is a log line again.
    void noDialogAfterItsOwner() {
        { const MessageDialogs dialogs; }
        Seen seen;
        closeNextDialog(seen, 1);
        printMessage("the text", "WARN");
        QTest::qWait(0);
        QVERIFY(seen.title.isEmpty());
        QCOMPARE(log->text(), "[WARN]    the text\n");
    }

    // From another thread the dialog comes on the GUI thread, and the
    // reporting thread does not wait for it.
    void fromAnotherThread() {
        const MessageDialogs dialogs;
        std::thread([] { printMessage("from the listener", "ERROR"); }).join();
        QCOMPARE(log->text(), "[ERROR]   from the listener\n");
        Seen seen;
        closeNextDialog(seen, 1);
        QTRY_VERIFY(seen.closed);
        QCOMPARE(seen.title, "ERROR");
        QVERIFY(seen.text.contains("from the listener|"));
    }
};

QTEST_MAIN(MessageDialogsTest)
#include "tst_message_dialogs.moc"
