#include "cli/StandardStreams.h"

#include <cerrno>
#include <cstring>
#include <string>

#include <unistd.h>

#include "cli/ExitStatus.h"

namespace quorvel::cli {

int WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t written = write(fd, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

void Complain(std::string_view message) {
    const std::string line = "quorvel-cli: " + std::string(message) + "\n";
    (void)WriteAll(STDERR_FILENO, line);
}

int WriteOutput(std::string_view output) {
    int error = WriteAll(STDOUT_FILENO, output);
    if (error == 0 && close(STDOUT_FILENO) != 0 && errno != EINTR) error = errno;
    if (error == 0) return kExitSuccess;
    Complain(std::string("cannot write the output: ") + std::strerror(error));
    return kExitWriteFailure;
}

}  // namespace quorvel::cli
