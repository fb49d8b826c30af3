/*
 * Runs each modal dialog for real and checks the result code, text or number it leaves behind.
 * Since exec() blocks, the input has to be queued first: whenShown() posts a zero-delay timer,
 * exec() starts the dialog's own event loop, and the timer fires inside that loop and hands the
 * dialog to drive(). Once drive() ends the dialog, exec() returns and the test reads the outcome
 * from the dialog object, which is still alive on the stack. The last test queues nothing and
 * relies on an environment variable to end the dialogs.
 */
#include "platform/ZLineEdit.h"
#include "platform/ZMessageDlg.h"
#include "platform/ZNumModule.h"
#include "platform/ZNumPickerDlg.h"
#include "platform/ZSingleCaptureDlg.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

namespace {

// The ways to end a dialog: the two keys go to the focus widget, the two clicks to buttons of the
// dialog's button box.
enum class Finish { Return, Escape, ClickOk, ClickCancel };

// Types into the running dialog's focus widget and finishes it; false when
// the dialog is not as expected.
bool drive(QWidget* dialog, const QString& typed, Finish finish) {
    // The null check comes first, so the lambda never runs without a dialog. The wait is needed
    // because focus may arrive only after the window is activated, and keys need a receiver.
    if (!dialog || !QTest::qWaitFor([dialog] { return dialog->focusWidget() != nullptr; }))
        return false;
    QWidget* focus = dialog->focusWidget();
    // An empty string sends no keys, which leaves the field as it was before the ending.
    QTest::keyClicks(focus, typed);
    auto* buttons = dialog->findChild<QDialogButtonBox*>();
    switch (finish) {
    case Finish::Return:
        QTest::keyClick(focus, Qt::Key_Return);
        return true;
    case Finish::Escape:
        QTest::keyClick(focus, Qt::Key_Escape);
        return true;
    case Finish::ClickOk:
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        return true;
    case Finish::ClickCancel:
        QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        return true;
    }
    // Reached only with a value outside the four enumerators; whenShown() then cancels the dialog.
    return false;
}

// Once a dialog runs: note its title, type, finish. A dialog that cannot be
// driven is cancelled, so that a failure never leaves the test waiting.
void whenShown(const QString& typed, Finish finish, QString* title = nullptr) {
    // The lambda copies its captures because whenShown() returns before the timer fires. Of title
    // only the pointer is copied, so the caller's string must live until exec() returns.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        // Read before driving, because drive() normally closes the dialog.
        if (title && dialog)
            *title = dialog->windowTitle();
        // -1 is neither the 0 of a cancel nor the 1 of an accept, so a comparison of exec() with
        // either one fails.
        if (!drive(dialog, typed, finish) && dialog)
            dialog->done(-1);
    });
}

} // namespace

// The Finish columns and QFETCH carry the value through Qt's metatype system. The macro has to
// stand at global scope, hence its place after the unnamed namespace.
Q_DECLARE_METATYPE(Finish)

class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    // The text column is checked on cancelled rows too.
    void captureDialog_data() {
        QTest::addColumn<QString>("preset");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Finish>("finish");
        QTest::addColumn<int>("result");
        QTest::addColumn<QString>("text");
        QTest::newRow("Return accepts typed text") << ""
                                                   << "ls -l" << Finish::Return << 1 << "ls -l";
        QTest::newRow("OK accepts") << ""
                                    << "1b" << Finish::ClickOk << 1 << "1b";
        // Nothing is selected here, so the keys go after the preset: "echo" and " hi" give "echo
        // hi".
        QTest::newRow("typing after the preset text") << "echo"
                                                      << " hi" << Finish::Return << 1 << "echo hi";
        QTest::newRow("empty entry accepted") << ""
                                              << "" << Finish::Return << 1 << "";
        // Cancelling changes only the result code: the typed "zz" can still be read afterwards.
        QTest::newRow("Escape cancels") << ""
                                        << "zz" << Finish::Escape << 0 << "zz";
        QTest::newRow("Cancel cancels") << ""
                                        << "zz" << Finish::ClickCancel << 0 << "zz";
    }
    void captureDialog() {
        QFETCH(QString, preset);
        QFETCH(QString, typed);
        QFETCH(Finish, finish);
        QFETCH(int, result);
        QFETCH(QString, text);
        QWidget parent;
        ZSingleCaptureDlg dialog("Send string", "Enter string to send",
                                 ZSingleCaptureDlg::TypeLineEdit, &parent, "ZSingleCaptureDlg",
                                 true, {}, 0);
        // Set before exec(), so that the preset is in place when the queued keys arrive.
        dialog.getLineEdit()->setText(preset);
        QString title;
        whenShown(typed, finish, &title);
        QCOMPARE(dialog.exec(), result);
        QCOMPARE(title, QString("Send string"));
        QCOMPARE(dialog.getResultText(), text);
        QCOMPARE(dialog.objectName(), QString("ZSingleCaptureDlg"));
        QStringList labels;
        // findChildren() searches all levels, so the test does not depend on where the layout puts
        // the prompt label.
        for (QLabel* label : dialog.findChildren<QLabel*>())
            labels << label->text();
        QVERIFY(labels.contains("Enter string to send"));
    }

    // selectAll() marks the text so that typing replaces it.
    void selectedTextIsReplaced() {
        ZSingleCaptureDlg dialog("Send character", "Enter hexadecimal character value");
        dialog.getLineEdit()->setText("41");
        // Without the selection the typed "1b" would join the "41" already there instead of
        // replacing it.
        dialog.getLineEdit()->selectAll();
        whenShown("1b", Finish::Return);
        QCOMPARE(dialog.exec(), 1);
        QCOMPARE(dialog.getResultText(), QString("1b"));
    }

    void numberPicker_data() {
        QTest::addColumn<int>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<Finish>("finish");
        QTest::addColumn<int>("result");
        QTest::addColumn<int>("value");
        // The field starts selected, so typed digits replace the start value.
        QTest::newRow("Return takes typed digits") << 0 << "65" << Finish::Return << 1 << 65;
        // No Return precedes the click, so OK itself has to take over the digits still being
        // edited.
        QTest::newRow("OK takes digits not yet confirmed")
            << 0 << "66" << Finish::ClickOk << 1 << 66;
        QTest::newRow("largest value") << 0 << "2147483647" << Finish::Return << 1 << 2147483647;
        // The first ten digits already make 2147483647; the eleventh, a 9, has to be refused
        // rather than overflow or clear the field.
        QTest::newRow("no digits beyond the largest value")
            << 0 << "21474836479" << Finish::Return << 1 << 2147483647;
        // Both letters are dropped and the start value 0 is accepted.
        QTest::newRow("letters are not taken") << 0 << "zz" << Finish::Return << 1 << 0;
        QTest::newRow("untouched start value") << 7 << "" << Finish::Return << 1 << 7;
        // With result 0 the value column is only a filler, as numberPicker() compares the number
        // on accepted rows alone.
        QTest::newRow("Escape cancels") << 0 << "65" << Finish::Escape << 0 << 0;
        QTest::newRow("Cancel cancels") << 0 << "65" << Finish::ClickCancel << 0 << 0;
    }
    void numberPicker() {
        QFETCH(int, start);
        QFETCH(QString, typed);
        QFETCH(Finish, finish);
        QFETCH(int, result);
        QFETCH(int, value);
        QWidget parent;
        ZNumPickerDlg dialog(9, &parent, nullptr, {});
        ZNumModule* number = dialog.getNumModule();
        // The limits go in before the start value, so that it is set within the range the test
        // uses.
        number->setMinValue(0);
        number->setMaxValue(2147483647);
        number->setValue(start);
        QString title;
        whenShown(typed, finish, &title);
        QCOMPARE(dialog.exec(), result);
        QCOMPARE(title, QString("Number"));
        if (result)
            QCOMPARE(dialog.getNumValue(), value);
    }

    void numberPickerStepsWithUpAndDown() {
        ZNumPickerDlg dialog(9);
        dialog.getNumModule()->setMinValue(0);
        dialog.getNumModule()->setMaxValue(10);
        // Starting at the maximum makes the first Up a test of the limit: 10 stays 10, then two
        // Downs give 9 and 8. Had Up gone to 11, the result would be 9.
        dialog.getNumModule()->setValue(10);
        // A timer of its own, as whenShown() can type text but not arrow keys. It too must be
        // queued before exec().
        QTimer::singleShot(0, [] {
            QWidget* dialog = QApplication::activeModalWidget();
            QWidget* focus = dialog->focusWidget();
            QTest::keyClick(focus, Qt::Key_Up); // stays at the top of the range
            QTest::keyClick(focus, Qt::Key_Down);
            QTest::keyClick(focus, Qt::Key_Down);
            QTest::keyClick(focus, Qt::Key_Return);
        });
        QCOMPARE(dialog.exec(), 1);
        QCOMPARE(dialog.getNumValue(), 8);
    }

    void messageDialogCarriesItsTitle() {
        ZMessageDlg dialog("WARN", "the text", ZMessageDlg::TypeOK, 0, nullptr, nullptr, true);
        QString title;
        // With nothing to type, Return is the only key sent.
        whenShown("", Finish::Return, &title);
        QVERIFY(dialog.exec());
        QCOMPARE(title, QString("WARN"));
    }

    // With the test hook set every dialog cancels itself, unattended.
    void testHookCancelsEveryDialog() {
        // Set before any dialog is built, so it holds for both construction and exec(). No input
        // is queued, so each exec() returns only because the dialog ends itself.
        qputenv("VELMORA_DIALOG_TIMEOUT_MS", "0");
        QCOMPARE(ZSingleCaptureDlg("t", "p").exec(), 0);
        QCOMPARE(ZNumPickerDlg(9).exec(), 0);
        QCOMPARE(ZMessageDlg("t", "x").exec(), 0);
        // The environment belongs to the whole process, so the variable is removed again for any
        // dialog run later.
        qunsetenv("VELMORA_DIALOG_TIMEOUT_MS");
    }
};

QTEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"
