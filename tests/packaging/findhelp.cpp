// Prints the help document that the designer's Help command opens for a program in the given
// folder, or nothing when it finds none: the package test asks it about the unpacked programs.

#include <cstdio>

#include <QString>

#include "app/menucommands.h"

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: findhelp PROGRAM_FOLDER\n");
        return 1;
    }
    std::printf("%s\n", qPrintable(findHelpDocument(QString::fromLocal8Bit(argv[1]))));
    return 0;
}
