// bench_keypad_presses: how many presses of a phone's keys a shell takes.
//
//   cmake --build build --target bench_keypad_presses
//   QT_QPA_PLATFORM=offscreen build/bench/bench_keypad_presses [--lines=N] [--no-play]
//       [--worst=N]   (the N lines with the most presses a character, each way)
//
// Reads the shipped configuration as the program reads it with
// --desktop-keys=0 (the build tree's etc/velmora.conf and the phone key map
// it names), derives from what the bindings make each key do the fewest
// presses that type every line of bench/keypad/corpus.txt (shell command
// lines collected from this machine's manuals, examples, completions and
// scripts by bench/keypad/collect_corpus.py) and the special keys, and then
// plays every plan into a real window offscreen whose child records what it
// receives: a figure counts only when the bytes the child got are the line
// (then CR for the Enter press). Multi-press typing covers every line;
// predictive typing the odd lines, with the even ones as the shell's
// history ($HISTFILE), the commands on PATH and the names in the working
// directory, as the window reads them.
#include "bench/keypad/KeyPlayback.h"
#include "bench/keypad/PressPlanner.h"
#include "child/QAppExec.h"
#include "input/PredictiveEngine.h"
#include "input/PredictiveSources.h"
#include "options/OptionsImpl.h"
#include "screen/TerminalSession.h"
#include "screen/view/TextArea.h"
#include "script/ScriptInterpreter.h"
#include "window/MainWindow.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// argPointers points into the strings of argStorage. Both live outside readOptions() so that the
// pointers stay valid after it returns; changing the strings would break them.
std::vector<std::string> argStorage;
std::vector<char*> argPointers;

// The options as the installed program reads them, with a recording child.
void readOptions(const QString& recording) {
    // The long-key time has to agree with the 40 given to KeyPlayback::play(), which holds a long
    // press 15 ms beyond it. Raw mode without echo lets the child record each byte as it arrives,
    // so Enter is stored as CR and not turned into a newline.
    argStorage = {VELMORA_BUILD_DIR "/bin/velmora",
                  "--desktop-keys=0",
                  "--log=0",
                  "--long-key-ms=40",
                  "--key-accept-ms=60000",
                  "-e",
                  "sh",
                  "-c",
                  ("stty raw -echo; exec cat > '" + recording + "'").toStdString()};
    argPointers.clear();
    for (std::string& s : argStorage)
        argPointers.push_back(s.data());
    // Ends the array as argv ends; the count passed to parse() leaves it out.
    argPointers.push_back(nullptr);
    optionsImpl.parse(int(argStorage.size()), argPointers.data(),
                      VELMORA_BUILD_DIR "/etc/velmora.conf");
}

// A file that cannot be opened reads as empty, which covers the time before the child has created
// its recording.
QByteArray readFile(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Looks up to 200 times, 10 ms apart, so a wrong result costs about two seconds and a right one
// returns at once. qWait() runs the event loop meanwhile, which the window needs to pass its keys
// on.
bool received(const QString& recording, const QByteArray& expected) {
    for (int i = 0; i < 200 && readFile(recording) != expected; ++i)
        QTest::qWait(10);
    return readFile(recording) == expected;
}

std::string classOf(char c) {
    if (std::islower(static_cast<unsigned char>(c)))
        return "letters a-z";
    if (std::isupper(static_cast<unsigned char>(c)))
        return "capitals A-Z";
    if (std::isdigit(static_cast<unsigned char>(c)))
        return "digits";
    if (c == ' ')
        return "space";
    return "symbols";
}

// Adds up presses and characters over many lines. In the pairs of both maps the first number is
// presses and the second the characters counted.
struct Tally {
    double presses = 0;
    long chars = 0;
    std::map<std::string, std::pair<double, long>> classes;
    std::map<char, std::pair<double, long>> symbols;
    // The plan has to be one made for this very line: perChar is read with the line's own index,
    // one entry a byte.
    void add(const std::string& line, const PressPlanner::Plan& plan) {
        for (size_t i = 0; i < line.size(); ++i) {
            presses += plan.perChar[i];
            ++chars;
            auto& cls = classes[classOf(line[i])];
            cls.first += plan.perChar[i];
            ++cls.second;
            if (classOf(line[i]) == "symbols") {
                symbols[line[i]].first += plan.perChar[i];
                ++symbols[line[i]].second;
            }
        }
    }
    // The total is guarded against an empty tally. The classes need no guard, since an entry
    // appears when its first character is counted.
    void print(const char* title) const {
        std::printf("\n%s: %ld characters, %.0f presses, %.3f presses per character\n", title,
                    chars, presses, chars ? presses / double(chars) : 0.0);
        std::printf("  %-14s %8s %9s %9s\n", "class", "chars", "presses", "per char");
        for (const auto& [name, t] : classes)
            std::printf("  %-14s %8ld %9.0f %9.2f\n", name.c_str(), t.second, t.first,
                        t.first / double(t.second));
    }
    void printSymbols() const {
        std::printf("  symbols, presses each (times met):");
        // Starts a new row before every sixth entry, the first included, and puts a comma before
        // the others.
        int n = 0;
        for (const auto& [c, t] : symbols)
            std::printf("%s %c %.1f (%ld)", n++ % 6 ? "," : "\n   ", c, t.first / double(t.second),
                        t.second);
        std::printf("\n");
    }
};

} // namespace

int main(int argc, char** argv) {
    // Has to be set before QApplication is constructed, which picks its platform then. It replaces
    // a value from the caller's environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Below zero means no limit.
    int limit = -1;
    int worst = 0;
    std::string corpusFile = VELMORA_SOURCE_DIR "/bench/keypad/corpus.txt";
    bool playing = true;
    // Arguments that match none of these are passed over without a message.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a.starts_with("--lines="))
            limit = std::stoi(a.substr(8));
        else if (a == "--no-play")
            playing = false;
        else if (a.starts_with("--corpus="))
            corpusFile = a.substr(9);
        else if (a.starts_with("--worst="))
            worst = std::stoi(a.substr(8));
    }
    // Holds the child's recording and the history file, and removes them when main() returns.
    QTemporaryDir dir;
    const QString recording = dir.filePath("input");
    std::vector<std::string> lines;
    {
        std::ifstream corpus(corpusFile);
        // Empty lines are skipped before the limit is tested, so they do not use it up.
        for (std::string line; std::getline(corpus, line);)
            if (!line.empty() && (limit < 0 || int(lines.size()) < limit))
                lines.push_back(line);
    }
    // The even lines are the history the predictive mode reads.
    const QString history = dir.filePath("history");
    {
        std::ofstream out(history.toStdString());
        for (size_t i = 0; i < lines.size(); i += 2)
            out << lines[i] << "\n";
    }
    qputenv("HISTFILE", history.toLocal8Bit());
    // Comes after the corpus is read, so a relative --corpus path is taken from the caller's
    // directory. The engine below is given the names of this same directory.
    QDir::setCurrent(VELMORA_SOURCE_DIR);

    QApplication app(argc, argv);
    readOptions(recording);
    Scripts configured = optionsImpl.scripts();
    // The planner holds its own Scripts member, so it is not affected when startWindow() later
    // moves configured away.
    const PressPlanner planner(configured);
    int failures = 0;

    // Declared before the window, which is given a raw pointer to it: locals are destroyed in
    // reverse order, so the window goes first.
    std::unique_ptr<ScriptInterpreter> scripts;
    std::unique_ptr<MainWindow> window;
    QByteArray expected;
    // Begins a session with an empty recording. The old window goes before its interpreter is
    // replaced, and the old recording is removed and expected cleared together, because received()
    // compares the two as a whole.
    const auto startWindow = [&] {
        window.reset();
        QFile::remove(recording);
        expected.clear();
        scripts = std::make_unique<ScriptInterpreter>();
        // Only the first window runs the start-up expressions.
        window = std::make_unique<MainWindow>(
            nullptr, "mainWindow", scripts.get(), optionsImpl.settings(),
            std::exchange(configured, Scripts(optionsImpl.keyActions, {})));
        scripts->connect(window.get());
        // Start-up expressions are run after the interpreter is connected, so that their actions
        // reach this window, and one at a time until an empty string says none are left.
        for (std::string e = window->scripts().popStartUp(); !e.empty();
             e = window->scripts().popStartUp())
            scripts->eval(e);
        window->show();
        window->screen()->doResize();
        window->childProcess()->start();
        // Gives the shell time to set raw mode and open the recording before the first key
        // arrives.
        QTest::qWait(200);
    };
    // Plays one plan and checks the child's bytes. The recording grows through the session, so
    // expected grows with it and the comparison covers everything since startWindow(). With
    // --no-play it returns before it touches the window, which does not exist then.
    const auto play = [&](const std::vector<KeyEffects::Press>& presses, const QByteArray& bytes,
                          const std::string& what) {
        if (!playing)
            return;
        if (qEnvironmentVariableIsSet("KEYPAD_TRACE")) {
            std::fprintf(stderr, "PLAY %s:", what.c_str());
            // Codes are printed in hex, with L for a long press: L31 is the key 0x31 held.
            for (const auto& p : presses)
                std::fprintf(stderr, " %s%x", p.isLong ? "L" : "", p.code);
            std::fprintf(stderr, "\n");
        }
        KeyPlayback::play(*window, presses, 40);
        expected += bytes;
        if (!received(recording, expected)) {
            ++failures;
            // Skips what earlier plans had sent, so that just this plan's part of the recording is
            // printed.
            std::printf("MISMATCH %s\n  sent %s\n  got  %s\n", what.c_str(),
                        bytes.toPercentEncoding().constData(),
                        readFile(recording)
                            .mid(expected.size() - bytes.size())
                            .toPercentEncoding()
                            .constData());
            // Goes on from what the child really got; otherwise one wrong plan would make each
            // later comparison fail too.
            expected = readFile(recording);
        }
    };

    // The special keys, each played with cursor keys in normal and in
    // application mode.
    const std::vector<KeyEffects::Press> enter =
        planner.key("Return").value_or(std::vector<KeyEffects::Press>{});
    if (playing)
        startWindow();
    std::printf("keys (presses):");
    // Each name with the bytes the child should receive while cursor keys are in normal mode. An
    // empty string marks a key whose presses are counted but not played.
    const std::pair<const char*, const char*> keys[] = {
        {"Return", "\r"},      {"Backspace", "\x7f"}, {"Up", "\x1b[A"},
        {"Down", "\x1b[B"},    {"Left", "\x1b[D"},    {"Right", "\x1b[C"},
        {"Escape", "\x1b"},    {"Tab", "\t"},         {"Alt", ""},
        {"Alt-X", "\x1bx"},    {"Ctrl-C", "\x03"},    {"Home", "\x1b[H"},
        {"End", "\x1b[F"},     {"PageUp", "\x1b[5~"}, {"PageDown", "\x1b[6~"},
        {"Insert", "\x1b[2~"}, {"Delete", "\x1b[3~"}, {"F1", "\x1bOP"},
        {"F2", "\x1bOQ"},      {"F3", "\x1bOR"},      {"F4", "\x1bOS"},
        {"F5", "\x1b[15~"},    {"F6", "\x1b[17~"},    {"F7", "\x1b[18~"},
        {"F8", "\x1b[19~"},    {"F9", "\x1b[20~"},    {"F10", "\x1b[21~"},
        {"F11", "\x1b[23~"},   {"F12", "\x1b[24~"}};
    // A key without a plan makes the exit status 1, as a wrong playback does.
    int keysMissing = 0;
    for (const auto& [name, bytes] : keys) {
        const auto presses = planner.key(name);
        std::printf(" %s %s", name, presses ? std::to_string(presses->size()).c_str() : "none");
        // A modifier alone sends nothing: it is played with its letter.
        if (presses && *bytes)
            play(*presses, bytes, name);
        else if (!presses)
            ++keysMissing;
    }
    std::printf("\n");
    // Ctrl with every letter.
    std::printf("Ctrl+letter (presses):");
    size_t ctrlMax = 0, ctrlSum = 0;
    for (char c = 'A'; c <= 'Z'; ++c) {
        const std::string name = std::string("Ctrl-") + c;
        const auto presses = planner.key(QString::fromStdString(name));
        if (!presses) {
            ++keysMissing;
            std::printf(" %c none", c);
            continue;
        }
        ctrlMax = std::max(ctrlMax, presses->size());
        ctrlSum += presses->size();
        std::printf(" %c %zu", c, presses->size());
        // A control character is the letter's place in the alphabet: C gives 'C' - 'A' + 1 = 3.
        play(*presses, QByteArray(1, char(c - 'A' + 1)), name);
    }
    std::printf("\n  max %zu, mean %.2f\n", ctrlMax, double(ctrlSum) / 26.0);
    if (playing) {
        // Switches the cursor keys to application mode, in which they send ESC O instead of ESC [
        // before the letter. The mode is reset after the four arrows, so the lines that follow run
        // in normal mode.
        window->terminalSession().printOutput("\x1b[?1h");
        const std::pair<const char*, const char*> application[] = {
            {"Up", "\x1bOA"}, {"Down", "\x1bOB"}, {"Left", "\x1bOD"}, {"Right", "\x1bOC"}};
        for (const auto& [name, bytes] : application)
            if (const auto presses = planner.key(name))
                play(*presses, bytes, std::string(name) + " (application cursor keys)");
        window->terminalSession().printOutput("\x1b[?1l");
    }

    // multiOdd repeats the multi-press count for the odd lines alone, to set beside the predictive
    // figures, which are taken from those lines.
    Tally multi, multiOdd, predicted;
    // Presses a character and the line, for the worst ones.
    std::vector<std::pair<double, std::string>> multiLines, predictedLines;
    // An average over the characters, so long and short lines can be ranked together; a plan
    // without characters gives 0.
    const auto perChar = [](const PressPlanner::Plan& plan) {
        double sum = 0;
        for (double p : plan.perChar)
            sum += p;
        return plan.perChar.empty() ? 0.0 : sum / double(plan.perChar.size());
    };
    // Takes the list by value because it sorts it. Reverse iterators with the ordinary order put
    // the highest average first.
    const auto printWorst = [&](const char* title,
                                std::vector<std::pair<double, std::string>> all) {
        if (worst <= 0)
            return;
        std::sort(all.rbegin(), all.rend());
        std::printf("  %s, the lines with the most presses a character:\n", title);
        for (size_t i = 0; i < all.size() && int(i) < worst; ++i)
            std::printf("    %.2f  %s\n", all[i].first, all[i].second.c_str());
    };
    int unreachable = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::optional<PressPlanner::Plan> plan = planner.type(lines[i]);
        if (!plan) {
            // The line stays out of the tallies and is not played, and it makes the exit status 1.
            ++unreachable;
            std::printf("UNREACHABLE %s\n", lines[i].c_str());
            continue;
        }
        multi.add(lines[i], *plan);
        multiLines.emplace_back(perChar(*plan), lines[i]);
        if (i % 2)
            multiOdd.add(lines[i], *plan);
        // Enter is played but not tallied, as the tallies read perChar. Its press also takes a
        // last character that is still proposed, so the next line begins with nothing pending.
        std::vector<KeyEffects::Press> presses = plan->presses;
        presses.insert(presses.end(), enter.begin(), enter.end());
        play(presses, QByteArray::fromStdString(lines[i]) + "\r", "line " + lines[i]);
    }
    multi.print("multi-press, every line");
    multi.printSymbols();
    printWorst("multi-press", multiLines);
    multiOdd.print("multi-press, odd lines");

    // Predictive: a fresh window (a fresh engine), the mode switched on once.
    PredictiveEngine engine;
    engine.setWords(PredictiveEngine::Source::Command,
                    PredictiveSources::commandsOnPath(qgetenv("PATH").toStdString()));
    engine.setWords(PredictiveEngine::Source::ShellWord, PredictiveSources::shellWords());
    engine.setWords(PredictiveEngine::Source::History,
                    PredictiveSources::historyWords(history.toStdString()));
    engine.setWords(PredictiveEngine::Source::Directory,
                    PredictiveSources::namesIn(VELMORA_SOURCE_DIR));
    if (playing) {
        startWindow();
        // Once is enough for all the lines: a predictive plan that leaves the mode to spell a word
        // switches it on again.
        scripts->eval("(toggle-kbd-mode \"predict\")");
    }
    // Each line is planned and then played before the next is planned. The engine learns while
    // planning and the window while playing, so both have to meet the lines in the same order.
    for (size_t i = 1; i < lines.size(); i += 2) {
        const std::optional<PressPlanner::Plan> plan = planner.typePredictive(lines[i], engine);
        if (!plan) {
            std::printf("UNREACHABLE (predictive) %s\n", lines[i].c_str());
            continue;
        }
        predicted.add(lines[i], *plan);
        predictedLines.emplace_back(perChar(*plan), lines[i]);
        std::vector<KeyEffects::Press> presses = plan->presses;
        presses.insert(presses.end(), enter.begin(), enter.end());
        play(presses, QByteArray::fromStdString(lines[i]) + "\r", "predictive line " + lines[i]);
    }
    predicted.print("predictive, odd lines");
    printWorst("predictive", predictedLines);
    // The string built for the failure count is a temporary that lives until the end of this whole
    // call, so its c_str() is still valid when printf reads it.
    std::printf("\n%zu lines, %d unreachable; %s\n", lines.size(), unreachable,
                playing ? (failures ? (std::to_string(failures) + " plans played wrong").c_str()
                                    : "every plan played into the window gave its bytes")
                        : "not played");
    // Closes the window while the application, the interpreter and the temporary directory still
    // exist.
    window.reset();
    // Fails on a plan played wrong, a line multi-press typing cannot reach or a key without a
    // plan.
    return failures || unreachable || keysMissing ? 1 : 0;
}
