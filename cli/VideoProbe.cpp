#include "cli/VideoProbe.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "core/Conversions.h"
#include "core/DecimalText.h"

#include "fit/FfmpegCommands.h"

extern char** environ;

namespace quorvel::cli {

namespace {

// A value of the flat output, its quotes taken off; empty when absent.
std::string_view FlatValue(std::string_view output, std::string_view key) {
    std::size_t at = 0;
    while (at < output.size()) {
        std::size_t end = output.find('\n', at);
        if (end == std::string_view::npos) end = output.size();
        std::string_view line = output.substr(at, end - at);
        at = end + 1;
        if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != '=') continue;
        line.remove_prefix(key.size() + 1);
        if (line.size() >= 2 && line.front() == '"' && line.back() == '"') line = line.substr(1, line.size() - 2);
        return line;
    }
    return {};
}

std::optional<std::int64_t> WholeNumber(std::string_view text) {
    std::int64_t value = 0;
    const auto read = std::from_chars(text.data(), text.data() + text.size(), value);
    if (read.ec != std::errc() || read.ptr != text.data() + text.size()) return std::nullopt;
    return value;
}

struct Rate {
    std::int64_t numerator;
    std::int64_t denominator;
};

std::optional<Rate> ReadRate(std::string_view text) {
    const std::size_t slash = text.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    const auto numerator = WholeNumber(text.substr(0, slash));
    const auto denominator = WholeNumber(text.substr(slash + 1));
    if (!numerator || !denominator || *numerator <= 0 || *denominator <= 0) return std::nullopt;
    return Rate{*numerator, *denominator};
}

// A point in time, in seconds; any finite value.
std::optional<double> ReadTime(std::string_view text) {
    const RealPrefix number = ParseRealPrefix(text);
    if (number.consumed == 0 || number.consumed != text.size() || !std::isfinite(number.value)) return std::nullopt;
    return number.value;
}

// A length of time, in seconds; above 0.
std::optional<double> ReadSeconds(std::string_view text) {
    const std::optional<double> seconds = ReadTime(text);
    if (!seconds || !(*seconds > 0.0)) return std::nullopt;
    return seconds;
}

ProbeOutcome Failure(std::string cause) {
    ProbeOutcome outcome;
    outcome.error = std::move(cause);
    return outcome;
}

std::string FirstLine(std::string_view text) {
    while (!text.empty() && (text.front() == '\n' || text.front() == ' ')) text.remove_prefix(1);
    return std::string(text.substr(0, text.find('\n')));
}

struct ChildOutput {
    int spawnError = 0;
    std::string out;
    std::string err;
    int status = 0;
};

ChildOutput RunCapturing(const std::vector<std::string>& args) {
    ChildOutput result;
    int outPipe[2];
    int errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0) {
        result.spawnError = errno;
        return result;
    }
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        result.spawnError = errno;
        close(outPipe[0]);
        close(outPipe[1]);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    result.spawnError = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(outPipe[1]);
    close(errPipe[1]);
    if (result.spawnError == 0) {
        pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
        std::string* sinks[2] = {&result.out, &result.err};
        int open = 2;
        while (open > 0) {
            if (poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                break;
            }
            for (int k = 0; k < 2; ++k) {
                if (fds[k].fd < 0 || fds[k].revents == 0) continue;
                char buffer[4096];
                const ssize_t got = read(fds[k].fd, buffer, sizeof buffer);
                if (got > 0) {
                    sinks[k]->append(buffer, static_cast<std::size_t>(got));
                } else if (got == 0 || errno != EINTR) {
                    fds[k].fd = -1;
                    --open;
                }
            }
        }
        while (waitpid(pid, &result.status, 0) < 0 && errno == EINTR) {
        }
    }
    close(outPipe[0]);
    close(errPipe[0]);
    return result;
}

}  // namespace

ProbeOutcome ReadProbeOutput(std::string_view output) {
    constexpr std::string_view kStream = "streams.stream.0.";
    if (output.find(kStream) == std::string_view::npos) return Failure("no video stream");
    auto field = [&](std::string_view name) { return FlatValue(output, std::string(kStream) + std::string(name)); };

    std::optional<Rate> rate = ReadRate(field("avg_frame_rate"));
    if (!rate) rate = ReadRate(field("r_frame_rate"));
    if (!rate) return Failure("the video stream has no frame rate");
    const double framesPerSecond = static_cast<double>(rate->numerator) / static_cast<double>(rate->denominator);

    std::optional<std::int64_t> frames = WholeNumber(field("nb_frames"));
    if (!frames || *frames <= 0) {
        std::optional<double> seconds = ReadSeconds(field("duration"));
        if (!seconds) {
            // The file's duration runs from the file's start; the video may
            // start later (Matroska shifts it by the audio encoder's priming),
            // and only its own span holds its frames.
            seconds = ReadSeconds(FlatValue(output, "format.duration"));
            const std::optional<double> videoStart = ReadTime(field("start_time"));
            const std::optional<double> fileStart = ReadTime(FlatValue(output, "format.start_time"));
            if (seconds && videoStart && fileStart && *videoStart > *fileStart) *seconds -= *videoStart - *fileStart;
        }
        if (!seconds) return Failure("the video stream has neither a frame count nor a duration");
        const double count = std::round(*seconds * static_cast<double>(rate->numerator) /
                                        static_cast<double>(rate->denominator));
        if (!(count < 9e18)) return Failure("the video stream's duration is out of range");
        frames = static_cast<std::int64_t>(count);
    }

    ProbeOutcome outcome;
    outcome.ok = true;
    outcome.framesPerSecond = ShortestDecimalText(framesPerSecond);
    outcome.frames = IntegerText(*frames);
    return outcome;
}

ProbeOutcome ProbeVideo(const std::string& file) {
    struct stat status {};
    if (stat(file.c_str(), &status) != 0) return Failure(std::strerror(errno));
    const ChildOutput child = RunCapturing({"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                                            "stream=avg_frame_rate,r_frame_rate,nb_frames,duration,start_time:format=duration,start_time",
                                            "-of", "flat", "-i", fit::FfmpegFileName(file)});
    if (child.spawnError == ENOENT) return Failure("cannot run ffprobe: not found in PATH (Debian package ffmpeg)");
    if (child.spawnError != 0) return Failure(std::string("cannot run ffprobe: ") + std::strerror(child.spawnError));
    if (!WIFEXITED(child.status) || WEXITSTATUS(child.status) != 0) {
        const std::string said = FirstLine(child.err);
        return Failure("ffprobe failed" + (said.empty() ? std::string() : ": " + said));
    }
    return ReadProbeOutput(child.out);
}

}  // namespace quorvel::cli
