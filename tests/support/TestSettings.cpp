/*
 * Runs OptionsImpl on command lines made up by tests, to give them settings and scripts as the
 * program would read them. readOptions parses afresh at each call, while the two default functions
 * parse once and keep the outcome in a static. They return copies, so a test may change its own.
 */
#include "tests/support/TestSettings.h"

#include "options/OptionsImpl.h"
#include "screen/ModelSettings.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <string>
#include <vector>

ReadOptions readOptions(const QStringList& args, const QString& mainConf,
                        const QString& programPath) {
    std::vector<std::string> words{programPath.toStdString()};
    for (const QString& a : args)
        words.push_back(a.toStdString());
    // These pointers lead into the strings of words, which must not grow from here on.
    std::vector<char*> argv;
    for (std::string& w : words)
        argv.push_back(w.data());
    argv.push_back(nullptr);
    const std::string conf =
        mainConf.isEmpty() ? "/nonexistent/velmora.conf" : mainConf.toStdString();
    OptionsImpl options;
    options.parse(int(words.size()), argv.data(), conf);
    if (mainConf.isEmpty())
        std::erase(options.evalQueue, OptionsImpl::viewingExpression(conf));
    return {options.settings(), options.scripts()};
}

Settings defaultSettings() {
    static const Settings read = [] {
        Settings settings = readOptions({}, {}, QCoreApplication::applicationFilePath()).settings;
        settings.log.enabled = false;
        return settings;
    }();
    return read;
}

TerminalSettings defaultTerminalSettings() {
    static const TerminalSettings made = [] {
        const Settings settings = readOptions().settings;
        return modelSettings(settings.terminal, settings.view);
    }();
    return made;
}
