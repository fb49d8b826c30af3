#pragma once

#include <string>

// Where velmora's own files are: those of the tree the program runs from, and
// a user's own. Every part that names one of these files asks here.
namespace filePlaces {

// The main configuration file of the tree at programDir: programDir/etc/velmora.conf.
// The system's tree (the program in /usr/bin) keeps its configuration where
// the system's is: /etc/velmora.conf.
std::string mainConfFile(const std::string& programDir);

// The user's own configuration file, $XDG_CONFIG_HOME/velmora/velmora.conf
// ($HOME/.config when XDG_CONFIG_HOME is unset or not absolute); empty when
// neither is set.
std::string userConfFile();

// Whether fileName, and the directory it is in, can be written by nobody but
// its owner, who is the user or root: a file others could change would let
// them choose what this user's terminal runs.
bool writableByOwnerOnly(const std::string& fileName);

// The user's output log, for a tree whose log directory the user cannot write:
// $XDG_STATE_HOME/velmora/velmora.log.txt.bin ($HOME/.local/state when unset
// or not absolute); empty when neither is set.
std::string userLogFile();

// Makes the directories of fileName that are missing, each open to its owner alone.
bool makeOwnDirectories(const std::string& fileName);

} // namespace filePlaces
