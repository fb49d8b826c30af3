#pragma once

#include "options/Settings.h"

#include <QChar>
#include <QObject>
#include <QString>

class QTimer;

// Multi-press character input: repeated presses of one key step through its
// characters, and the one shown last becomes final after a pause, on another
// key, or on any other action. Also keeps the one-character shift and the
// caps lock. It knows nothing of keys, only of the strings bound to them.
class Input : public QObject {
    Q_OBJECT

public:
    explicit Input(const Settings::Keys& keys);

    // One press of a key carrying chars.
    void suggestChar(const QString& chars);
    // Steps the case state: none, shift for one character, caps lock, none.
    void shiftLockCapsLock();

    // A tentative character waits to be taken.
    bool pending() const { return !accepted; }
    enum class Case { None, Shift, CapsLock };
    Case caseState() const {
        return capsLock ? Case::CapsLock : shiftLock ? Case::Shift : Case::None;
    }

public slots:
    // Makes a pending tentative character final.
    void slotAcceptLast();

signals:
    void charSuggested(const QChar& c);
    void charConfirmed(const QChar& c);

private:
    QChar withCase(QChar c) const;

    bool accepted = true;
    bool shiftLock = false;
    bool capsLock = false;
    // Runs exactly while a tentative character is pending.
    QTimer* acceptTimer = nullptr;
    int acceptMs = 0;
    QString keyChars;
    QChar current;
    qsizetype index = 0;
};
