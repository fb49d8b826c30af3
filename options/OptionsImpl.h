#pragma once

#include "options/Scripts.h"
#include "options/Settings.h"

#include <boost/any.hpp>
#include <boost/program_options.hpp>

#include <deque>
#include <list>
#include <map>
#include <set>
#include <string>

// The one table of settings, shared by the command line and the key=value
// configuration files, and everything read from them: option values, key
// bindings, start-up expressions and the command given after "-e".
class OptionsImpl {
public:
    OptionsImpl();

    void generateDescriptions();

    // The whole reading sequence: defaults, main configuration file, command
    // line, then every further configuration file. An empty confFile means
    // the tree's own (filePlaces::mainConfFile); the user's own file follows it.
    void parse(int argc, char** argv, std::string confFile);
    void parseConf(const std::string& fileName);
    void parseUnregistered(boost::program_options::basic_parsed_options<char> parsed);
    void storeAppending(const boost::program_options::basic_parsed_options<char>& parsed,
                        boost::program_options::variables_map& vm, bool utf8);

    template <class T> T getVarAs(const std::string& name) const;
    // The values read, by the part of the program that uses them.
    Settings settings() const;
    // The key bindings and start-up expressions read.
    Scripts scripts() const;
    std::string translateEscSeqBackslash(std::string text) const;

    // The start-up expression that adds a menu entry showing fileName.
    static std::string viewingExpression(const std::string& fileName);

    boost::program_options::variables_map vars;
    boost::program_options::options_description generalOptions;
    boost::program_options::options_description multipleOptions;
    boost::program_options::options_description hiddenOptions;
    boost::program_options::options_description documentedOptions;
    boost::program_options::options_description parsedOptions;
    boost::program_options::positional_options_description positional;
    char** execArgs = nullptr;
    std::map<std::string, std::string> keyActions;
    std::deque<std::string> evalQueue;
    std::list<std::string> confFiles;
    std::list<std::string>::iterator curConfFile;
    std::string programDir;
    std::string programPath;

private:
    void appendConfFile(const std::string& fileName);
    void parsePhoneConf(const boost::program_options::parsed_options& commandLine);
    void readUserConf();
    static std::string deriveProgramDir(const std::string& programPath);

    // Identities of the files in confFiles, so a file named again (directly
    // or in a cycle) is read only once.
    std::set<std::string> confFileIdentities;
};

template <class T> T OptionsImpl::getVarAs(const std::string& name) const {
    return boost::any_cast<const T&>(vars[name].value());
}

template <> std::string OptionsImpl::getVarAs<std::string>(const std::string& name) const;

extern OptionsImpl optionsImpl;
