// Writes the generated scene files into the directory named on the command line.
#include "q3dgen_files.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output directory>\n", argv[0]);
        return 2;
    }
    if (!zolvane::q3dgen::writeSamples(argv[1])) {
        std::fprintf(stderr, "q3dgen: could not write every file into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
