// Writes the version record that the resource script includes as raw
// RT_VERSION data:  quorvel_make_version <file>
#include <cstdio>

#include "res/FileBytes.h"
#include "res/VersionRecord.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: quorvel_make_version <file>\n");
        return 2;
    }
    if (!quorvel::res::WriteWholeFile(argv[1], quorvel::res::VersionRecordBytes())) {
        std::fprintf(stderr, "quorvel_make_version: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
