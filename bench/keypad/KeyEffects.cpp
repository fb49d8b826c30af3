/*
 * Finds out what a phone key does by evaluating its binding in a ScriptInterpreter connected to a
 * Recorder, which stores an Effect where a window would act. For each key code, short and long,
 * read() builds the binding's name, looks it up in the Scripts, runs it and keeps the recorded
 * list under that Press. The proposed flag stands in for the window's state, so one binding can
 * give different effects for its two values.
 */
#include "bench/keypad/KeyEffects.h"

#include "script/ScriptActions.h"
#include "script/ScriptInterpreter.h"

#include <cstdio>

namespace {

using Effect = KeyEffects::Effect;

// Writes down what a binding asks the window to do.
class Recorder : public ScriptActions {
public:
    std::vector<Effect> effects;
    // What a script is told when it asks whether something is proposed. It has to be set before
    // eval, because the accepting and predicting actions consult it while the binding runs.
    bool proposed = false;

    void add(Effect::Kind kind, const QString& text = {}, const QStringList& pages = {}) {
        effects.push_back({kind, text, pages});
    }
    void send(const QString& text) override { add(Effect::Text, text); }
    bool sendKey(const QString& name) override {
        add(Effect::Key, name);
        return true;
    }
    bool oneShot(const QString& modifier) override {
        add(Effect::OneShot, modifier);
        return true;
    }
    void pasteClipboard() override { add(Effect::Other); }
    void suggestChar(const QString& chars) override { add(Effect::MultiPress, chars); }
    void shiftLockCapsLock() override { add(Effect::Shift); }
    void acceptPendingChar() override {
        if (proposed)
            add(Effect::Accept);
    }
    bool charProposed() const override { return proposed; }
    void askAndSendChar() override { add(Effect::Other); }
    void askAndSendHexChar() override { add(Effect::Other); }
    void askAndSendString() override { add(Effect::Other); }
    void showFile(const QString&) override { add(Effect::Other); }
    void pickChar(const QStringList& pages) override { add(Effect::PickChar, {}, pages); }
    void pickKey(const QStringList& pages) override { add(Effect::PickKey, {}, pages); }
    void pickControl(const QString& cells, const QString& held, const QString& arrows) override {
        add(Effect::PickControl, {}, {cells, held, arrows});
    }
    // Leaves no effect, so a binding that does nothing but report ends with an empty list and
    // read() drops it.
    void report(const QString&) override {}
    void scrollHome() override { add(Effect::Other); }
    void scrollPages(int) override { add(Effect::Other); }
    std::string screenText() const override { return {}; }
    void zoom(int) override { add(Effect::Other); }
    void predictKey(const QString& letters) override { add(Effect::Predict, letters); }
    // The result goes back to the script, so a binding can go on to another action when nothing is
    // proposed.
    bool predictNext() override {
        if (proposed)
            add(Effect::PredictNext);
        return proposed;
    }
    bool predictErase() override { return proposed; }
    void toggleKbdMode(const QString& mode) override { add(Effect::Mode, mode); }
    void toggleFullScreen() override { add(Effect::Other); }
    void hideWindow() override { add(Effect::Other); }
    void quit() override { add(Effect::Other); }
    void addMenuItem(const QString&, const QString&) override {}
    void askAndSearch() override { add(Effect::Other); }
    void search(const std::string&) override { add(Effect::Other); }
    void searchNext(int) override { add(Effect::Other); }
};

// A long press of 0x1012 gives "long_keycode-0x1012": lower-case hex, without padding.
std::string keyName(int code, bool isLong) {
    char hex[16];
    std::snprintf(hex, sizeof hex, "%x", code);
    return std::string(isLong ? "long_" : "") + "keycode-0x" + hex;
}

} // namespace

const std::vector<int>& KeyEffects::phoneKeys() {
    static const std::vector<int> keys{0x30,   0x31,   0x32,   0x33,   0x34,   0x35,
                                       0x36,   0x37,   0x38,   0x39,   0x2a,   0x23,
                                       0x1004, 0x1003, 0x1012, 0x1013, 0x1014, 0x1015};
    return keys;
}

std::map<KeyEffects::Press, std::vector<Effect>>
KeyEffects::read(const Scripts& scripts, const QStringList& modes, bool proposed) {
    std::string prefix;
    // The names join in the order given: digits and predict make "mode-digits_mode-predict_", so
    // the same modes in another order look up a different binding.
    for (const QString& mode : modes)
        prefix += "mode-" + mode.toStdString() + "_";
    std::map<Press, std::vector<Effect>> all;
    for (int code : phoneKeys())
        for (bool isLong : {false, true}) {
            const std::string name = keyName(code, isLong);
            // The phone's lookup: with the modes first, then the plain name.
            const std::string found = scripts.has(prefix + name) ? prefix + name : name;
            if (!scripts.has(found))
                continue;
            // A new recorder and interpreter for each binding keep one key's effects out of the
            // next key's list.
            Recorder recorder;
            recorder.proposed = proposed;
            ScriptInterpreter interpreter;
            interpreter.connect(&recorder);
            interpreter.eval(scripts.binding(found));
            // A press without a binding or without an effect gets no entry in the result.
            if (!recorder.effects.empty())
                all[{code, isLong}] = recorder.effects;
        }
    return all;
}
