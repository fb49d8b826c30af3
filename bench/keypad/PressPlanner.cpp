/*
 * Turns the effects of the phone's keys into short press sequences for texts and named keys. The
 * constructor reads four layers, one for each combination of the digits and predict modes, and
 * each layer lists the ways to type a character, the mode toggles, and the shift and accepting
 * keys. typeIn() searches over a pair of layers, one without and one with digits; type() calls it
 * for plain typing, and typePredictive() for what the engine cannot propose. key() looks through
 * the plain layer's effects directly and uses type() for the letter after a one-shot modifier.
 */
#include "bench/keypad/PressPlanner.h"

#include "input/PredictiveEngine.h"

#include <algorithm>
#include <cctype>
#include <limits>

namespace {

using Effect = KeyEffects::Effect;
using Press = KeyEffects::Press;

// The d-pad codes that turn a picker's pages, as turnTo() presses them.
constexpr int keyRight = 0x1014, keyLeft = 0x1012;
// The arrows' cells of a Ctrl picker, in its order: Up, Down, Left, Right.
const int arrowKeys[] = {0x1013, 0x1015, 0x1012, 0x1014};
// The picker's cells, in the order of its pages: 1-9, *, 0, #.
const int cellKeys[] = {0x31, 0x32, 0x33, 0x34, 0x35, 0x36, 0x37, 0x38, 0x39, 0x2a, 0x30, 0x23};

// Planning relies on knowing all that a press does, so a binding with a second effect is not
// matched, even if its first is of the wanted kind.
bool only(const std::vector<Effect>& effects, Effect::Kind kind) {
    return effects.size() == 1 && effects[0].kind == kind;
}

// The pages of a picker, turned the shorter way round to page p.
std::vector<Press> turnTo(int page, int pages) {
    // With 5 pages, page 3 is 3 steps forward but 2 back, so it gives two presses of Left. A tie,
    // such as page 2 of 4, goes forward, and page 0 needs no turn.
    const bool forward = page <= pages - page;
    return std::vector<Press>(forward ? page : pages - page, {forward ? keyRight : keyLeft, false});
}

size_t cost(const std::vector<Press>& presses) {
    return presses.size();
}

} // namespace

// readLayer() reads the scripts member, so that member has to be declared ahead of the layers:
// members are initialized in the order of their declaration, not of this list.
PressPlanner::PressPlanner(const Scripts& scripts)
    : scripts(scripts), plain(readLayer({})), digits(readLayer({"digits"})),
      predict(readLayer({"predict"})), predictDigits(readLayer({"digits", "predict"})) {}

// Builds a layer in steps that depend on each other: first the characters and toggles from the
// effects with nothing proposed, then the accepting key from a second reading, and last the
// capitals, which are made from the small letters already collected.
PressPlanner::Layer PressPlanner::readLayer(const QStringList& modes) const {
    Layer layer;
    layer.modes = modes;
    layer.effects = KeyEffects::read(scripts, modes, false);
    // Keeps printable ASCII. A character outside Latin-1 becomes 0 in toLatin1() and is dropped
    // here too.
    const auto addOption = [&](char c, Option option) {
        if (c >= ' ' && c <= '~')
            layer.chars[c].push_back(std::move(option));
    };
    for (const auto& [press, effects] : layer.effects) {
        if (effects.empty())
            continue;
        const Effect& e = effects[0];
        if (only(effects, Effect::MultiPress)) {
            const QString& list = e.text;
            for (int i = 0; i < list.size(); ++i) {
                Option option;
                // The place in the list is the number of presses: in a list "abc", b takes two
                // presses of the key and c three.
                option.presses.assign(i + 1, press);
                // A long press proposes nothing more: later presses are short.
                if (press.isLong && i > 0)
                    continue;
                // A short press on a list of several characters leaves the key proposing, since
                // another press would move on to the next one. A list of one character, or a long
                // press, leaves nothing pending.
                option.pending = list.size() > 1 && !press.isLong ? press.code : 0;
                // Same value as pending here, but it describes the start of the option: typed
                // right after a character from this key, its first press would change that
                // character instead of beginning a new one.
                option.firstMultiKey = list.size() > 1 && !press.isLong ? press.code : 0;
                addOption(list[i].toLatin1(), option);
            }
        } else if (only(effects, Effect::Text) && e.text.size() == 1) {
            addOption(e.text[0].toLatin1(), Option{{press}});
        } else if (only(effects, Effect::Mode)) {
            // Presses come ordered by code, short before long, so when several toggle the same
            // mode the last of them is kept.
            layer.toggles[e.text] = press;
        } else if (only(effects, Effect::PickChar)) {
            // A character's cost in a picker is one press to open it, the page turns and one for
            // the cell. The fifth character of page 1 of 3 takes three: the picker's key, Right,
            // then 5. Characters past the twelfth have no cell key.
            for (int p = 0; p < e.pages.size(); ++p)
                for (int j = 0; j < e.pages[p].size() && j < 12; ++j) {
                    Option option;
                    option.presses.push_back(press);
                    for (const Press& turn : turnTo(p, int(e.pages.size())))
                        option.presses.push_back(turn);
                    option.presses.push_back({cellKeys[j], false});
                    addOption(e.pages[p][j].toLatin1(), option);
                }
        }
    }
    // The key that takes a proposed character, asked with one proposed.
    for (const auto& [press, effects] : KeyEffects::read(scripts, modes, true))
        if (only(effects, Effect::Accept) && !press.isLong && !layer.accept)
            layer.accept = press;
    // Capitals: the shift key, then the small letter.
    std::optional<Press>& shift = layer.shift;
    // A short press replaces whatever was found before, while a long one is taken just when there
    // is nothing yet, so a short shift key wins over a long one whatever their order.
    for (const auto& [press, effects] : layer.effects)
        if (only(effects, Effect::Shift) && (!shift || !press.isLong))
            shift = press;
    if (shift)
        for (char c = 'a'; c <= 'z'; ++c) {
            if (!layer.chars.count(c))
                continue;
            // Copied by value, because the small letter's own option has to stay as it is while
            // the capital's is altered.
            for (Option option : layer.chars[c]) {
                // Leaves out small letters reached through a picker: they have several presses and
                // no multi-press key. Single presses and multi-press runs go on.
                if (option.presses.size() != 1 && option.firstMultiKey == 0)
                    continue;
                // A small b as two presses of 2 becomes a capital as shift, 2, 2. The pending key
                // is kept, because the list is still proposing after the capital.
                option.presses.insert(option.presses.begin(), *shift);
                option.firstMultiKey = 0; // the shift key took what was proposed
                option.shifted = true;
                addOption(char(std::toupper(c)), option);
            }
        }
    return layer;
}

// A shortest way through the text: a state is the mode (plain or digits),
// caps lock (plain mode only) and the key left proposing; switching the
// mode or caps lock before a character is allowed at every step.
std::optional<PressPlanner::Plan> PressPlanner::typeIn(const std::string& text, const Layer& base,
                                                       const Layer& digitLayer) const {
    struct State {
        // The largest value marks a state not reached yet, so the first way into it is cheaper by
        // comparison and fills it in.
        size_t cost = std::numeric_limits<size_t>::max();
        std::vector<Press> presses;
        std::vector<double> perChar;
    };
    const Layer* layers[2] = {&base, &digitLayer};
    // states[mode][{caps lock, pending key}] after the characters so far
    using States = std::map<std::pair<bool, int>, State>;
    States states[2];
    // Typing starts in the base mode with caps lock off and nothing proposed, at no cost.
    states[0][{false, 0}] = State{0, {}, {}};
    for (char c : text) {
        // Filled from the states before this character and swapped in afterwards, so every state
        // in a map covers the same number of characters.
        States next[2];
        const bool upper = std::isupper(static_cast<unsigned char>(c));
        const bool lower = std::islower(static_cast<unsigned char>(c));
        for (int mode = 0; mode < 2; ++mode)
            for (const auto& [key, state] : states[mode]) {
                const auto [caps, pending] = key;
                for (int to = 0; to < 2; ++to)
                    for (bool toCaps : {false, true}) {
                        std::vector<Press> lead;
                        int stillPending = pending;
                        if (to != mode) {
                            // Caps lock exists in the base mode alone here, so a switch of mode
                            // needs it off both before and after.
                            if (caps || toCaps)
                                continue;
                            // Looked up in the layer being left, because the press is made while
                            // that layer's bindings are in force.
                            const auto toggle = layers[mode]->toggles.find("digits");
                            if (toggle == layers[mode]->toggles.end())
                                continue;
                            lead.push_back(toggle->second);
                            stillPending = 0; // a script function takes what was proposed
                        }
                        if (toCaps != caps) {
                            // On: shift, then caps lock; off: one more press.
                            if (to != 0 || !layers[0]->shift)
                                continue;
                            lead.insert(lead.end(), toCaps ? 2 : 1, *layers[0]->shift);
                            // The shift press takes the proposed character, so the next one may
                            // start on the same key without the accepting press.
                            stillPending = 0;
                        }
                        // Caps lock types every letter as a capital.
                        if (toCaps && lower)
                            continue;
                        // Under caps lock a capital is typed with the small letter's presses, so A
                        // is looked up as a. Other characters are looked up as they are.
                        const char plainChar =
                            toCaps && upper ? char(std::tolower(static_cast<unsigned char>(c))) : c;
                        const auto found = layers[to]->chars.find(plainChar);
                        if (found == layers[to]->chars.end())
                            continue;
                        for (const Option& option : found->second) {
                            if (toCaps && option.shifted)
                                continue;
                            std::vector<Press> added = lead;
                            // With "abc" on key 2, the text "ab" takes four presses: 2 for a, the
                            // accepting key, then 2 twice for b. Without the accepting press the
                            // key would run on through its list. If the layer has no such key,
                            // this option is out.
                            if (stillPending && option.firstMultiKey == stillPending) {
                                if (!layers[to]->accept)
                                    continue;
                                added.push_back(*layers[to]->accept);
                            }
                            added.insert(added.end(), option.presses.begin(), option.presses.end());
                            State& target = next[to][{toCaps, option.pending}];
                            const size_t total = state.cost + cost(added);
                            // On equal cost the way found first stays.
                            if (total >= target.cost)
                                continue;
                            target.cost = total;
                            target.presses = state.presses;
                            target.presses.insert(target.presses.end(), added.begin(), added.end());
                            target.perChar = state.perChar;
                            // Mode switches, shift presses and the accepting key are charged to
                            // the character that made them necessary, so the entries add up to the
                            // state's cost.
                            target.perChar.push_back(double(cost(added)));
                        }
                    }
            }
        states[0] = std::move(next[0]);
        states[1] = std::move(next[1]);
        if (states[0].empty() && states[1].empty())
            return std::nullopt;
    }
    // The line ends in the mode it began with, caps lock off, so the next
    // one starts there.
    std::optional<Plan> best;
    // Has a meaning once best is set; until then consider() takes whatever it is given.
    size_t bestCost = 0;
    // Compares complete plans, closing presses included, so a cheaper state can lose to one that
    // already ends in the starting mode. The closing presses are charged to the last character; an
    // empty text has none, hence the check for an empty perChar.
    const auto consider = [&](const State& state, std::vector<Press> closing, bool proposing) {
        if (best && state.cost + closing.size() >= bestCost)
            return;
        // A closing press takes the proposed character, so the plan is left proposing just when
        // there is no such press.
        Plan plan{state.presses, state.perChar, proposing && closing.empty()};
        plan.presses.insert(plan.presses.end(), closing.begin(), closing.end());
        if (!plan.perChar.empty())
            plan.perChar.back() += double(closing.size());
        bestCost = state.cost + closing.size();
        best = std::move(plan);
    };
    // With caps lock on, one more shift press turns it off; without it the state can be used as it
    // is.
    for (const auto& [key, state] : states[0]) {
        if (!key.first)
            consider(state, {}, key.second != 0);
        else if (base.shift)
            consider(state, {*base.shift}, false);
    }
    const auto toggleBack = digitLayer.toggles.find("digits");
    if (toggleBack != digitLayer.toggles.end())
        for (const auto& [key, state] : states[1])
            consider(state, {toggleBack->second}, false);
    return best;
}

std::optional<PressPlanner::Plan> PressPlanner::type(const std::string& text) const {
    return typeIn(text, plain, digits);
}

// Splits the text into runs of letters and runs of anything else. Letters go through the engine,
// the rest through typeIn() in the predictive layers. The engine changes on the way, since it
// learns each word that was typed, so the plan depends on the texts planned with the same engine
// before.
std::optional<PressPlanner::Plan> PressPlanner::typePredictive(const std::string& text,
                                                               PredictiveEngine& engine) const {
    std::map<char, std::pair<Press, std::string>> letterKeys;
    std::optional<Press> nextKey;
    // Maps each letter to its key and to that key's whole list, which is what the engine is given.
    // emplace keeps the first key when two carry the same letter.
    for (const auto& [press, effects] : predict.effects)
        if (only(effects, Effect::Predict) && !press.isLong)
            for (QChar c : effects[0].text)
                letterKeys.emplace(c.toLatin1(), std::pair(press, effects[0].text.toStdString()));
    // Needs a reading with something proposed, because the recorder notes PredictNext in that case
    // alone.
    for (const auto& [press, effects] : KeyEffects::read(scripts, predict.modes, true))
        if (only(effects, Effect::PredictNext) && !press.isLong)
            nextKey = press;
    const auto offToggle = predict.toggles.find("predict");

    Plan plan;
    size_t i = 0;
    while (i < text.size()) {
        size_t end = i;
        const auto isLetter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)); };
        // Extends the run while the kind of character stays the same: "ls -la" splits into "ls", "
        // -" and "la".
        while (end < text.size() && isLetter(text[end]) == isLetter(text[i]))
            ++end;
        const std::string piece = text.substr(i, end - i);
        i = end;
        if (!isLetter(piece[0])) {
            const std::optional<Plan> typed = typeIn(piece, predict, predictDigits);
            if (!typed)
                return std::nullopt;
            plan.presses.insert(plan.presses.end(), typed->presses.begin(), typed->presses.end());
            plan.perChar.insert(plan.perChar.end(), typed->perChar.begin(), typed->perChar.end());
            continue;
        }
        // Letters until the word is proposed, then the next word until it is.
        std::vector<Press> word;
        bool found = false;
        engine.clear();
        for (char c : piece) {
            // The key is found by the small letter, but the candidate has to equal the word with
            // its capitals, so "Make" is not satisfied by "make".
            const auto key = letterKeys.find(char(std::tolower(static_cast<unsigned char>(c))));
            if (key == letterKeys.end())
                break;
            word.push_back(key->second.first);
            engine.press(key->second.second);
            if (engine.candidate() == piece) {
                found = true;
                break;
            }
        }
        // The next key comes in after all the letters are pressed and the word is still not the
        // candidate.
        if (!found && nextKey && engine.pressCount() == int(piece.size())) {
            const size_t count = engine.candidates().size();
            // The candidate on show was compared already, so a list of 4 is searched with at most
            // 3 next presses; one more would add cost without a new word.
            for (size_t n = 0; n + 1 < count && !found; ++n) {
                engine.next();
                word.push_back(*nextKey);
                found = engine.candidate() == piece;
            }
        }
        if (found) {
            engine.learn(piece);
            engine.clear();
        } else {
            // A word the engine does not know: the mode off, typed letter by
            // letter, and on again.
            engine.clear();
            // Planned in the plain layers, since the predictive mode is off while the word is
            // spelled. typeIn() ends in plain mode, where the toggle that switches prediction on
            // again is looked up.
            const std::optional<Plan> typed = typeIn(piece, plain, digits);
            if (!typed || offToggle == predict.toggles.end())
                return std::nullopt;
            const auto onToggle = plain.toggles.find("predict");
            if (onToggle == plain.toggles.end())
                return std::nullopt;
            // Replaces the letters tried above, which were pressed on the engine but are not part
            // of the plan.
            word = {offToggle->second};
            word.insert(word.end(), typed->presses.begin(), typed->presses.end());
            word.push_back(onToggle->second);
            // The window knows a spelled word from then on.
            engine.learn(piece);
        }
        plan.presses.insert(plan.presses.end(), word.begin(), word.end());
        // A word's presses belong to no single letter, so they are shared evenly: 5 presses for 4
        // letters count 1.25 each.
        for (size_t k = 0; k < piece.size(); ++k)
            plan.perChar.push_back(double(word.size()) / double(piece.size()));
    }
    return plan;
}

// Looks for the shortest way among direct keys, key pickers, Ctrl pickers and a one-shot modifier
// followed by its letter. Gives nothing when no binding leads to the key.
std::optional<std::vector<Press>> PressPlanner::key(const QString& name) const {
    std::optional<std::vector<Press>> best;
    const auto consider = [&](std::vector<Press> presses) {
        if (!best || presses.size() < best->size())
            best = std::move(presses);
    };
    // "Ctrl-C", "Alt-X": a one-shot modifier and the letter typed after it,
    // or (Ctrl) the letter's cell in a Ctrl picker.
    const bool modified = name.startsWith("Ctrl-") || name.startsWith("Alt-");
    // Means something for a modified name alone; for a plain one such as "Return" it is "Alt",
    // which is why later tests check modified as well.
    const QString modifier = name.startsWith("Ctrl-") ? "Control" : "Alt";
    const QString wanted = modified ? modifier : name;
    const QChar letter = modified ? name.back().toLower() : QChar();
    // Kept apart from best, because a modifier by itself is not yet the key asked for: its letter
    // is added after the loop.
    std::optional<std::vector<Press>> oneShot;
    const auto considerOneShot = [&](std::vector<Press> presses) {
        if (!oneShot || presses.size() < oneShot->size())
            oneShot = std::move(presses);
    };
    for (const auto& [press, effects] : plain.effects) {
        if (effects.size() != 1)
            continue;
        const Effect& e = effects[0];
        if (!modified && e.kind == Effect::Key && e.text == name)
            consider({press});
        if (modified && e.kind == Effect::OneShot && e.text == wanted)
            considerOneShot({press});
        if (modifier == "Control" && modified && e.kind == Effect::PickControl) {
            // A missing page reads as an empty string, where indexOf() gives -1 and the range
            // checks below pass over it.
            const int cell = int(e.pages.value(0).indexOf(letter));
            const int held = int(e.pages.value(1).indexOf(letter));
            const int arrow = int(e.pages.value(2).indexOf(letter));
            if (cell >= 0 && cell < 12)
                consider({press, {cellKeys[cell], false}});
            // Held cells share the keys of the ordinary ones and differ by a long press.
            if (held >= 0 && held < 12)
                consider({press, {cellKeys[held], true}});
            if (arrow >= 0 && arrow < 4)
                consider({press, {arrowKeys[arrow], false}});
        }
        if (e.kind == Effect::PickKey)
            for (int p = 0; p < e.pages.size(); ++p) {
                // A key picker's page is a line of names separated by spaces, so the index is that
                // of a name, not of a character. For "Ctrl-C" the name sought is "Control".
                const QStringList cells = e.pages[p].split(' ', Qt::SkipEmptyParts);
                const int j = int(cells.indexOf(wanted));
                if (j < 0 || j >= 12)
                    continue;
                std::vector<Press> presses{press};
                for (const Press& turn : turnTo(p, int(e.pages.size())))
                    presses.push_back(turn);
                presses.push_back({cellKeys[j], false});
                if (modified)
                    considerOneShot(presses);
                else
                    consider(presses);
            }
    }
    // The shortest modifier is enough to go on with, as the letter costs the same after each. The
    // whole then competes with what a Ctrl picker gave.
    if (modified && oneShot) {
        const std::optional<Plan> typed = type(QString(letter).toStdString());
        if (typed) {
            oneShot->insert(oneShot->end(), typed->presses.begin(), typed->presses.end());
            // Nothing after it would take the letter: the accepting key does.
            if (typed->proposing && plain.accept)
                oneShot->push_back(*plain.accept);
            consider(*oneShot);
        }
    }
    return best;
}
