#pragma once

#include "options/Scripts.h"
#include "options/Settings.h"
#include "screen/model/TerminalSettings.h"

#include <QString>
#include <QStringList>

// What the program reads from a command line (the words after the
// program's name) and a main configuration file: its settings and its
// scripts. Each call reads through a registry of its own.
struct ReadOptions {
    Settings settings;
    Scripts scripts;
};

// With an empty mainConf there is no main file, and so no start-up entry
// for viewing it: the menus start as the window makes them. programPath is
// the program's first word, which "${MYPATH}" is found from.
ReadOptions readOptions(const QStringList& args = {}, const QString& mainConf = {},
                        const QString& programPath = "/velmora-test/bin/velmora");

// Every option at its default, the program directory the build tree (so the
// shipped font is found), and the output log off.
Settings defaultSettings();

// The terminal model's settings as the program makes them from every option
// at its default. A case about a setting changes it in its copy.
TerminalSettings defaultTerminalSettings();
