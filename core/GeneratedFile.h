// The main of a generator run at build time (the bash completion, the page's
// data, the profile table): its one argument names the file it writes, and
// either the whole text is written or it fails, naming the file, so that the
// build stops rather than go on with half a file.
#pragma once

#include <cstdio>
#include <string>

namespace quorvel {

// text() is called only once the arguments are right.
template <typename MakeText>
int WriteGeneratedFile(int argc, char** argv, const char* toolName, MakeText&& text) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", toolName);
        return 2;
    }
    const std::string contents = text();
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    const bool written = std::fwrite(contents.data(), 1, contents.size(), file) == contents.size();
    if (std::fclose(file) != 0 || !written) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}

}  // namespace quorvel
