/*
 * Takes characters and named keys to the line editor while one is open, and otherwise to the child
 * as encoded bytes. typeChar and sendKey are the ways in, and the pickers end in one of them or in
 * oneShot. One-shot modifiers gather in oneShots until the next character or key spends them
 * through takeOneShots. Typed letters are also collected into a spelled word, which a named key or
 * a modified character ends. The title and status strips are kept in step with this state.
 */
#include "window/MainWindow.h"

#include "app/diagnostics/textCodec.h"
#include "app/diagnostics/utils.h"
#include "input/KeyEncoder.h"
#include "input/KeyNames.h"
#include "options/Options.h"
#include "platform/KeyCodes.h"
#include "platform/TextCodec.h"
#include "platform/ZLineEdit.h"
#include "screen/view/TextArea.h"
#include "window/KeypadPicker.h"
#include "window/LineEditorDialog.h"

#include <QTimer>

// What the keypad types: characters, named keys, the one-shot modifiers,
// the pickers and the line editor.

namespace {

const QString oneShotNames[] = {"Control", "Alt"};

QString cellLabel(QChar c) {
    return c == ' ' ? QString("space") : QString(c);
}

} // namespace

// Clears the modifiers as it hands them over, so a second call for the same key would get none;
// callers keep the result.
Qt::KeyboardModifiers MainWindow::takeOneShots() {
    const Qt::KeyboardModifiers taken = oneShots;
    oneShots = {};
    if (taken)
        updateModeStatus();
    return taken;
}

void MainWindow::typeChar(QChar c) {
    if (lineEditor) {
        // A character with Ctrl or Alt is a key for a program, no text for the line.
        if (!takeOneShots())
            lineEditor->getLineEdit()->insert(QString(c));
        return;
    }
    // A modified character is a command and not part of a word, so it ends the spelled word. With
    // Ctrl held over, "c" is encoded under the code of "C" with "c" as its text; without modifiers
    // it goes through the text codec.
    const Qt::KeyboardModifiers modifiers = takeOneShots();
    if (modifiers)
        endSpelledWord();
    else
        spellChar(c);
    // Letters have the codes of their capitals, as the keyboard's keys do.
    const QByteArray bytes =
        modifiers && c.unicode() < 0x1000
            ? KeyEncoder::encode(c.toUpper().unicode(), modifiers, QString(c), programModes())
            : opts::getTextCodec()->fromUnicode(QString(c));
    if (!bytes.isEmpty())
        typeBytes(bytes);
}

// False means only that the name is unknown, and then modifiers and spelled word are untouched. A
// known key returns true even if it encodes to no bytes.
bool MainWindow::sendKey(const QString& name) {
    const int code = KeyNames::code(name);
    if (code < 0)
        return false;
    if (lineEditor) {
        // The editor's keys take no modifiers; they are dropped here so that they do not linger
        // for a later key.
        takeOneShots();
        lineEditorKey(code);
        return true;
    }
    endSpelledWord();
    const QByteArray bytes = KeyEncoder::encode(code, takeOneShots(), QString(), programModes());
    if (!bytes.isEmpty())
        typeBytes(bytes);
    return true;
}

// Needs an open line editor. The first line end accepts the dialog and drops what follows:
// "ab\ncd" inserts "ab" and closes. Other unprintable characters, such as a tab, are skipped.
void MainWindow::typeIntoLineEditor(const QString& text) {
    for (QChar c : text) {
        if (c == '\r' || c == '\n') {
            lineEditor->accept();
            return;
        }
        if (c.isPrint())
            lineEditor->getLineEdit()->insert(QString(c));
    }
}

void MainWindow::lineEditorKey(int code) {
    ZLineEdit* line = lineEditor->getLineEdit();
    switch (code) {
    case keyBackspace:
        // Clear on an empty line leaves the editor, as it leaves other dialogs.
        if (line->text().isEmpty())
            lineEditor->reject();
        else
            line->backspace();
        break;
    case keyDelete:
        line->del();
        break;
    case keyLeft:
        line->cursorBackward(false);
        break;
    case keyRight:
        line->cursorForward(false);
        break;
    case keyHome:
        line->home(false);
        break;
    case keyEnd:
        line->end(false);
        break;
    case keyUp:
    case keyDown:
        lineEditor->toggleLineEnd();
        break;
    case keyReturn:
    case keyEnter:
        lineEditor->accept();
        break;
    case keyEscape:
        lineEditor->reject();
        break;
    default:
        break;
    }
}

// Naming the same modifier twice takes it off again, and Control and Alt can be on together. False
// tells the caller that the name is no modifier and may be a key.
bool MainWindow::oneShot(const QString& modifier) {
    if (modifier == oneShotNames[0])
        oneShots ^= Qt::ControlModifier;
    else if (modifier == oneShotNames[1])
        oneShots ^= Qt::AltModifier;
    else
        return false;
    updateModeStatus();
    return true;
}

bool MainWindow::charProposed() const {
    return input.pending() || predictive.composing();
}

// Each character gets one label, so the chosen page and cell index straight into pages. With pages
// "ab" and "c d", page 1 cell 1 is the space, labelled "space" because a blank cell would not show
// it.
void MainWindow::pickChar(const QStringList& pages) {
    QList<QStringList> labels;
    for (const QString& page : pages) {
        QStringList cells;
        for (QChar c : page)
            cells << cellLabel(c);
        labels << cells;
    }
    KeypadPicker picker("Symbols", labels, settings.keys, this);
    const bool chosen = picker.exec() && picker.chosenCell() >= 0;
    takeKeyboardBack(picker);
    if (chosen)
        typeChar(pages[picker.chosenPage()][picker.chosenCell()]);
}

// The words are kept beside their labels, since the label shown may differ from the name that
// sendKey looks up. "Control" is labelled by hand because it is handled as a one-shot and not as a
// key.
void MainWindow::pickKey(const QStringList& pages) {
    QList<QStringList> names;
    QList<QStringList> labels;
    for (const QString& page : pages) {
        const QStringList words = page.split(' ', Qt::SkipEmptyParts);
        QStringList cells;
        for (const QString& word : words)
            cells << (word == "Control" ? QString("Ctrl") : KeyNames::label(word));
        names << words;
        labels << cells;
    }
    KeypadPicker picker("Keys", labels, settings.keys, this);
    const bool chosen = picker.exec() && picker.chosenCell() >= 0;
    takeKeyboardBack(picker);
    if (!chosen)
        return;
    const QString name = names[picker.chosenPage()][picker.chosenCell()];
    if (!oneShot(name) && !sendKey(name))
        printMessage("No key is named \"" + name.toStdString() + "\"", "WARN");
}

void MainWindow::pickControl(const QString& cells, const QString& heldCells,
                             const QString& arrowCells) {
    // A space becomes an empty label instead of being left out, so cell numbers still match
    // positions in the string.
    const auto labels = [](const QString& chars) {
        QStringList out;
        for (QChar c : chars)
            out << (c == ' ' ? QString() : "^" + QString(c.toUpper()));
        return out;
    };
    KeypadPicker picker("Ctrl", {labels(cells)}, settings.keys, this);
    picker.setHeldCells(labels(heldCells));
    picker.setArrowCells(labels(arrowCells));
    const bool chosen = picker.exec() && picker.chosenCell() >= 0;
    takeKeyboardBack(picker);
    if (!chosen)
        return;
    const int cell = picker.chosenCell();
    // One number covers three ranges: plain cells from 0, then held cells, then arrow cells. The
    // highest range is tested first, and its start is subtracted: firstHeldCell + 2 is
    // heldCells[2].
    const QChar c =
        cell >= KeypadPicker::firstArrowCell  ? arrowCells[cell - KeypadPicker::firstArrowCell]
        : cell >= KeypadPicker::firstHeldCell ? heldCells[cell - KeypadPicker::firstHeldCell]
                                              : cells[cell];
    // Set and not toggled, or a Ctrl already waiting would be switched off. A waiting Alt stays
    // and joins it; typeChar spends both.
    oneShots |= Qt::ControlModifier;
    typeChar(c);
}

// Without a window manager nobody hands the keyboard back when a dialog
// closes; the keys would then go nowhere. A dialog opened from the line
// editor gives it back to the editor.
void MainWindow::takeKeyboardBack(const QWidget& closedDialog) {
    QWidget* next = closedDialog.parentWidget() ? closedDialog.parentWidget()->window() : this;
    if (lineEditor)
        next = lineEditor;
    next->activateWindow();
}

// In the title strip for a while, and in the diagnostic log: a message box
// would hold up every key and script until it is closed.
void MainWindow::report(const QString& text) {
    logInfo << text.toStdString() << std::endl;
    reportShown = text;
    setAppTitle(text);
    // If a second report replaces the first, the first one's timer finds another text and leaves
    // it alone. While a word is proposed the title belongs to it, and showPrediction restores the
    // plain title afterwards.
    QTimer::singleShot(reportMs, this, [this, text] {
        if (reportShown != text)
            return;
        reportShown.clear();
        if (!proposing)
            setAppTitle(title());
    });
}

// The typing mode is shown only where the keypad types; digits win over predict, and predict over
// the letter case. Shift with a waiting Ctrl reads "Abc Ctrl"; with desktop keys and no keypad
// mode only " Ctrl" is built, hence the trimming.
void MainWindow::updateModeStatus() {
    QString status;
    if (!keyReader.desktopKeys() || keyReader.modeActive("keypad")) {
        if (keyReader.modeActive("digits")) {
            status = "123";
        } else if (keyReader.modeActive("predict")) {
            status = "word";
        } else {
            switch (input.caseState()) {
            case Input::Case::None:
                status = "abc";
                break;
            case Input::Case::Shift:
                status = "Abc";
                break;
            case Input::Case::CapsLock:
                status = "ABC";
                break;
            }
        }
    }
    if (oneShots & Qt::ControlModifier)
        status += " Ctrl";
    if (oneShots & Qt::AltModifier)
        status += " Alt";
    setAppStatus(status.trimmed());
}
