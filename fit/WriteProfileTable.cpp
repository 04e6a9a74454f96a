// Writes the container profile table as JSON (fit/ContainerProfileJson.h),
// at build time, for the measuring script, the end-to-end test and the
// docs' generation and checks:
//   quorvel_profile_table OUTPUT.json
#include <cstdio>
#include <string>

#include "fit/ContainerProfileJson.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: quorvel_profile_table OUTPUT.json\n", stderr);
        return 2;
    }
    const std::string table = quorvel::fit::ContainerProfileTableJson();
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(table.data(), 1, table.size(), file) == table.size();
    if (std::fclose(file) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
