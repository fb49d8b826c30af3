#include "platform/ZApplication.h"

ZApplication::ZApplication(int& argc, char** argv, Type) : QApplication(argc, argv) {}

ZApplication::~ZApplication() = default;
