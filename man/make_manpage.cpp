// Writes the manual page: make_manpage TEMPLATE VERSION OUTPUT.
#include "man/ManPage.h"
#include "options/OptionsImpl.h"

#include <fstream>
#include <iostream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: make_manpage TEMPLATE VERSION OUTPUT" << std::endl;
        return 2;
    }
    std::ifstream in(argv[1]);
    std::stringstream pageTemplate;
    pageTemplate << in.rdbuf();
    std::ofstream out(argv[3]);
    out << manPage::page(pageTemplate.str(),
                         argv[2], // The groups that --help's "All documented options" is made of.
                         {&optionsImpl.generalOptions, &optionsImpl.multipleOptions});
    if (!in || !out) {
        std::cerr << "make_manpage: " << argv[1] << " or " << argv[3] << " failed" << std::endl;
        return 1;
    }
    return 0;
}
