// Writes the bash completion of quorvel-cli to the file named by its one
// argument; run at build time.
#include "core/GeneratedFile.h"

#include "cli/BashCompletion.h"

int main(int argc, char** argv) {
    return quorvel::WriteGeneratedFile(argc, argv, "quorvel_make_bash_completion",
                                       [] { return quorvel::cli::BashCompletionScript(); });
}
