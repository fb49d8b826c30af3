/*
 * Hands the arguments to velmoraMain() and returns its exit code.
 */
#include "app/velmora.h"

int main(int argc, char** argv) {
    return velmoraMain(argc, argv);
}
