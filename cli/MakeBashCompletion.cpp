// Writes the bash completion of quorvel-cli to the file named by its one
// argument; run at build time.
#include <cstdio>

#include "cli/BashCompletion.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fputs("usage: quorvel_make_bash_completion OUTPUT\n", stderr);
        return 2;
    }
    std::FILE* out = std::fopen(argv[1], "wb");
    if (!out) {
        std::perror(argv[1]);
        return 1;
    }
    const std::string script = quorvel::cli::BashCompletionScript();
    const bool written = std::fwrite(script.data(), 1, script.size(), out) == script.size();
    if (std::fclose(out) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
