// libFuzzer entry for the screen: see ScreenFuzzer.h, and run_screen_fuzz.sh
// for how to build and run it.
#include "fuzz/ScreenFuzzer.h"

#include "options/Options.h"

#include <QApplication>

#include <boost/any.hpp>

#include <iostream>
#include <map>
#include <streambuf>

namespace {

// The diagnostic lines of every CR and unsupported sequence go nowhere.
class NullBuffer : public std::streambuf {
protected:
    int overflow(int c) override { return c; }
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Never destroyed: at exit, after libFuzzer's last run, Qt's thread
    // storage is gone before a static application would be.
    static QApplication* const application = new QApplication(*argc, *argv);
    Q_UNUSED(application);
    optionsImpl.parse(1, *argv, "/nonexistent.conf");
    auto& values = static_cast<std::map<std::string, boost::program_options::variable_value>&>(
        optionsImpl.vars);
    values["log"] = boost::program_options::variable_value(boost::any(false), false);
    // A short log, so that trimming comes often.
    values["max-screen-log-size"] = boost::program_options::variable_value(boost::any(30ul), false);
    static NullBuffer nowhere;
    std::clog.rdbuf(&nowhere);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    ScreenFuzzer::run(data, size);
    return 0;
}
