#include "app/velmora.h"

#include "app/utils.h"
#include "options/Options.h"
#include "platform/TextCodec.h"
#include "platform/ZApplication.h"
#include "script/ScriptInterpreter.h"

#include <boost/version.hpp>

#include <iostream>
#include <new>

namespace opts {
const char* const ioEncoding = "utf-8";
TextCodec* const textCodec = TextCodec::codecForName(ioEncoding, 0);
TextCodec* getTextCodec() {
    return textCodec;
}
} // namespace opts

namespace {
const char* const programName = "velmora";
const char* const versionText = "1.4.2-ezx-v8-kestor-sdk";
} // namespace

void version() {
    std::cout << programName << " " << versionText << std::endl;
    std::cout << std::endl;
    std::cout << "Built with Qt " << QT_VERSION_STR << " and Boost " << BOOST_VERSION / 100000
              << "." << BOOST_VERSION / 100 % 1000 << std::endl;
}

void help() {
    version();
    std::cout << std::endl;
    std::cout << "Terminal emulator for Motorola EM30 (and maybe other Motomagx/MotoEZX phones)\n"
                 "Written by the velmora developers\n";
    std::cout << "There is README file" << std::endl;
    std::cout << std::endl;
    std::cout << "Usage: " << programName << " [options] [SHELL-NAME]" << std::endl;
    std::cout << std::endl;
    opts::help();
    std::cout << std::endl;
    std::cout << "If \"-e\" is not given, shell name can be specified at line end" << std::endl;
}

int velmoraMain(int argc, char** argv) {
    std::set_new_handler(myNewHandler);
    ZApplication application(argc, argv, ZApplication::GuiClient);
    try {
        ScriptInterpreter interpreter;
        opts::parse(argc, argv, "");
        if (opts::isVarSpecified("version")) {
            version();
            return 0;
        }
        if (opts::isVarSpecified("help")) {
            help();
            return 0;
        }
        logInfo << "Options read; the terminal window is not built yet, so nothing is started"
                << std::endl;
        return 0;
    } catch (const std::exception& e) {
        printMessage(e.what(), "ERROR");
    } catch (...) {
        printMessage("unknown exception", "ERROR");
    }
    return 1;
}
