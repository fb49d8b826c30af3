// The predictive engine as tables: words from their sources and key presses
// in, candidates out; and the sources read from files.
#include "input/PredictiveEngine.h"
#include "input/PredictiveSources.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>

namespace {

// The keys of every phone, by digit.
const char* const keyLetters[] = {"", "", "abc", "def", "ghi", "jkl", "mno", "pqrs", "tuv", "wxyz"};

// "h:" history (space-separated, repeats count), "d:" directory, "c:"
// commands, "s:" shell words; sources separated by "|".
PredictiveEngine engineOf(const QString& text) {
    PredictiveEngine engine;
    for (const QString& part : text.split('|', Qt::SkipEmptyParts)) {
        const QString kind = part.section(':', 0, 0).trimmed();
        std::vector<std::string> words;
        for (const QString& w : part.section(':', 1).split(' ', Qt::SkipEmptyParts))
            words.push_back(w.toStdString());
        const auto source = kind == "h"   ? PredictiveEngine::Source::History
                            : kind == "d" ? PredictiveEngine::Source::Directory
                            : kind == "c" ? PredictiveEngine::Source::Command
                                          : PredictiveEngine::Source::ShellWord;
        engine.setWords(source, words);
    }
    return engine;
}

// Digits press their keys, "n" steps to the next candidate, "<" erases.
void play(PredictiveEngine& engine, const QString& keys) {
    for (QChar k : keys) {
        if (k == 'n')
            engine.next();
        else if (k == '<')
            engine.erase();
        else
            engine.press(keyLetters[k.digitValue()]);
    }
}

QStringList listOf(const std::vector<std::string>& words) {
    QStringList list;
    for (const std::string& w : words)
        list << QString::fromStdString(w);
    return list;
}

} // namespace

class PredictiveEngineTest : public QObject {
    Q_OBJECT

private slots:
    void candidates_data() {
        QTest::addColumn<QString>("words");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<QStringList>("candidates");
        QTest::addColumn<QString>("candidate");
        QTest::newRow("one press per letter") << "c: ls cat grep"
                                              << "57" << QStringList{"ls"} << "ls";
        QTest::newRow("exact length first, then completions")
            << "c: ls lsblk lsof kr"
            << "57" << QStringList{"kr", "ls", "lsof", "lsblk"} << "kr";
        QTest::newRow("exact length first, however much a completion is used")
            << "c: ls | h: lsblk lsblk"
            << "57" << QStringList{"ls", "lsblk"} << "ls";
        QTest::newRow("history outranks a command") << "c: kr ls | h: ls ls"
                                                    << "57" << QStringList{"ls", "kr"} << "ls";
        QTest::newRow("a name in the directory outranks a command")
            << "c: make | d: nake"
            << "6253" << QStringList{"nake", "make"} << "nake";
        QTest::newRow("the shell's own words outrank commands")
            << "c: fi | s: if"
            << "43" << QStringList{"if"} << "if";
        QTest::newRow("completions by use, then shorter")
            << "c: systemctl systemd | h: systemctl"
            << "7978" << QStringList{"systemctl", "systemd"} << "systemctl";
        QTest::newRow("case is kept, matched without it")
            << "d: Makefile README"
            << "6253" << QStringList{"Makefile"} << "Makefile";
        QTest::newRow("next steps through and wraps") << "c: kr ls"
                                                      << "57nn" << QStringList{"kr", "ls"} << "kr";
        QTest::newRow("next once") << "c: kr ls"
                                   << "57n" << QStringList{"kr", "ls"} << "ls";
        QTest::newRow("erase takes the last press back")
            << "c: ls lsblk"
            << "57<<57" << QStringList{"ls", "lsblk"} << "ls";
        QTest::newRow("no known word: the keys' first letters") << "c: ls"
                                                                << "944" << QStringList{} << "wgg";
        QTest::newRow("nothing pressed: nothing proposed") << "c: ls"
                                                           << "" << QStringList{} << "";
        QTest::newRow("a word met in several sources counts in each")
            << "c: git gist | h: gist | d: git"
            << "447" << QStringList{"gist"} << "gist";
    }
    void candidates() {
        QFETCH(QString, words);
        QFETCH(QString, keys);
        QFETCH(QStringList, candidates);
        QFETCH(QString, candidate);
        PredictiveEngine engine = engineOf(words);
        play(engine, keys);
        QCOMPARE(listOf(engine.candidates()), candidates);
        QCOMPARE(QString::fromStdString(engine.candidate()), candidate);
    }

    // A word taken counts as history from then on; a source read again
    // replaces only its own words.
    void learningAndRereading() {
        PredictiveEngine engine = engineOf("c: kr ls");
        play(engine, "57");
        QCOMPARE(QString::fromStdString(engine.candidate()), "kr");
        engine.clear();
        engine.learn("ls");
        play(engine, "57");
        QCOMPARE(QString::fromStdString(engine.candidate()), "ls");
        engine.clear();
        engine.setWords(PredictiveEngine::Source::Command, {"kr", "jp"});
        play(engine, "57");
        QCOMPARE(listOf(engine.candidates()), (QStringList{"ls", "jp", "kr"}));
    }

    void wordsOfText_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("words");
        QTest::newRow("a command line")
            << "git commit -m \"fix it\"" << QStringList{"git", "commit", "m", "fix", "it"};
        QTest::newRow("paths and numbers") << "ls /usr/lib/x86_64-linux-gnu"
                                           << QStringList{"ls", "usr", "lib", "x", "linux", "gnu"};
        QTest::newRow("no letters") << "123 -- %" << QStringList{};
    }
    void wordsOfText() {
        QFETCH(QString, text);
        QFETCH(QStringList, words);
        QCOMPARE(listOf(PredictiveEngine::words(text.toStdString())), words);
    }

    // What the system gives: executables on PATH (not other files, not
    // relative entries), names in a directory, the end of a history file.
    void sources() {
        QTemporaryDir dir;
        const std::string bin = dir.filePath("bin").toStdString();
        const std::string work = dir.filePath("work").toStdString();
        QVERIFY(QDir().mkpath(QString::fromStdString(bin)));
        QVERIFY(QDir().mkpath(QString::fromStdString(work)));
        const auto write = [](const std::string& name, const std::string& text, bool run) {
            std::ofstream(name) << text;
            QFile::setPermissions(QString::fromStdString(name),
                                  run ? QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                      : QFileDevice::ReadOwner);
        };
        write(bin + "/frobnicate", "", true);
        write(bin + "/notes.txt", "", false);
        write(work + "/Makefile", "", false);
        write(work + "/read-me.md", "", false);
        write(work + "/history", "#1700000000\nmake install\nls -la\n", false);
        write(work + "/planted", "", true);
        QVERIFY(QDir::setCurrent(dir.path()));
        QCOMPARE(listOf(PredictiveSources::commandsOnPath(bin + "::work")),
                 QStringList{"frobnicate"});
        QStringList names = listOf(PredictiveSources::namesIn(work));
        names.sort();
        QCOMPARE(names, (QStringList{"Makefile", "history", "md", "me", "planted", "read"}));
        QCOMPARE(listOf(PredictiveSources::historyWords(work + "/history")),
                 (QStringList{"make", "install", "ls", "la"}));
        QCOMPARE(listOf(PredictiveSources::historyWords(work + "/none")), QStringList{});
    }
};

QTEST_MAIN(PredictiveEngineTest)
#include "tst_predictive_engine.moc"
