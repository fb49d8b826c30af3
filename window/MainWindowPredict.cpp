#include "window/MainWindow.h"

#include "child/QAppExec.h"
#include "input/PredictiveSources.h"
#include "screen/view/TextArea.h"

#include <cstdlib>
#include <filesystem>
#include <string>

// Predictive typing: the engine proposes a word for the keys pressed; it is
// shown as a multi-press character is (at the cursor and in the title) and
// sent when taken, by any action but another press or a step to the next word.

void MainWindow::readPredictiveSources() {
    using Source = PredictiveEngine::Source;
    if (!commandsRead) {
        const char* path = std::getenv("PATH");
        predictive.setWords(Source::Command, PredictiveSources::commandsOnPath(path ? path : ""));
        predictive.setWords(Source::ShellWord, PredictiveSources::shellWords());
        commandsRead = true;
    }
    const std::string history = PredictiveSources::historyFile();
    std::error_code error;
    const auto written = std::filesystem::last_write_time(history, error);
    if (!error && written != historyWritten) {
        historyWritten = written;
        predictive.setWords(Source::History, PredictiveSources::historyWords(history));
    }
    // The names where the program in the foreground works: the shell's
    // directory at its prompt, or the directory of what it runs.
    const pid_t group = appExec->foregroundGroup();
    predictive.setWords(Source::Directory,
                        group > 0
                            ? PredictiveSources::namesIn("/proc/" + std::to_string(group) + "/cwd")
                            : std::vector<std::string>());
}

void MainWindow::predictKey(const QString& letters) {
    input.slotAcceptLast();
    if (!predictive.composing())
        readPredictiveSources();
    predictive.press(letters.toStdString());
    showPrediction();
}

bool MainWindow::predictNext() {
    if (!predictive.composing())
        return false;
    predictive.next();
    showPrediction();
    return true;
}

bool MainWindow::predictErase() {
    if (!predictive.erase())
        return false;
    showPrediction();
    return true;
}

void MainWindow::acceptPredictedWord() {
    if (!predictive.composing())
        return;
    const std::string word = predictive.candidate();
    predictive.clear();
    predictive.learn(word);
    showPrediction();
    endSpelledWord();
    for (const char c : word)
        typeChar(QChar(c));
    // Learnt already: the letters typed are not a spelled word as well.
    spelledWord.clear();
}

void MainWindow::spellChar(QChar c) {
    const char16_t u = c.unicode();
    if ((u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z'))
        spelledWord += char(u);
    else
        endSpelledWord();
}

void MainWindow::endSpelledWord() {
    if (!spelledWord.empty())
        predictive.learn(spelledWord);
    spelledWord.clear();
}

void MainWindow::showPrediction() {
    const QString word = QString::fromStdString(predictive.candidate());
    proposing = predictive.composing();
    setAppTitle(proposing ? title() + " - \"" + word + "\"" : title());
    textArea->showSuggestedText(word);
}
