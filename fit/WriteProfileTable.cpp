// Writes the container profile table as JSON (fit/ContainerProfileJson.h),
// at build time, for the measuring script, the end-to-end test and the
// docs' generation and checks:
//   quorvel_profile_table OUTPUT.json
#include <string>

#include "core/GeneratedFile.h"

#include "fit/ContainerProfileJson.h"

int main(int argc, char** argv) {
    return quorvel::WriteGeneratedFile(argc, argv, "quorvel_profile_table",
                                       [] { return quorvel::fit::ContainerProfileTableJson(); });
}
