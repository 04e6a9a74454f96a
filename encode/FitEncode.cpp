#include "encode/FitEncode.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <limits>
#include <random>
#include <string_view>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/DecimalText.h"

#include "encode/ChildProcess.h"
#include "encode/FfmpegProgress.h"
#include "encode/PrintableText.h"
#include "encode/PrivateFolder.h"
#include "encode/TerminationSignals.h"

namespace quorvel::encode {

namespace {

using Clock = std::chrono::steady_clock;

// A base name this long still leaves room in NAME_MAX for our marks.
constexpr std::size_t kLongestKeptName = 200;
// ffmpeg's messages are read back only for their last lines.
constexpr long kLogTailBytes = 65536;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Each attempt's file, beside the output so that the rename stays on one
// file system: hidden, named after the output and us, made exclusively so
// that no one else's file is ever written over. Removed unless handed over.
class AttemptFiles {
public:
    AttemptFiles() = default;
    ~AttemptFiles() {
        for (const std::string& name : m_names) unlink(name.c_str());
    }
    AttemptFiles(const AttemptFiles&) = delete;
    AttemptFiles& operator=(const AttemptFiles&) = delete;

    // Returns 0 or the errno.
    int Make(const std::string& output, std::string& made) {
        const std::size_t slash = output.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : output.substr(0, slash + 1);
        const std::string base = output.substr(folder.size()).substr(0, kLongestKeptName);
        // Not mkstemp: its mode 0600 would stay the output's; this one follows the umask.
        static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
        std::random_device random;
        for (int tries = 0;; ++tries) {
            std::string name = folder + "." + base + ".quorvel-";
            for (int i = 0; i < 8; ++i) name += kLetters[random() % (sizeof kLetters - 1)];
            const int fd = open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd < 0 && errno == EEXIST && tries < 100) continue;
            if (fd < 0) return errno;
            close(fd);
            m_names.push_back(name);
            made = name;
            return 0;
        }
    }
    void Remove(const std::string& name) {
        unlink(name.c_str());
        Release(name);
    }
    void Release(const std::string& name) { std::erase(m_names, name); }

private:
    std::vector<std::string> m_names;
};

// Returns 0 or the errno. Without overwrite, a file that took the name while
// we encoded is never replaced: the kernel's no-replace rename, else a hard
// link (which fails on a name taken), else a look before the rename.
int MoveIntoPlace(const std::string& from, const std::string& to, bool overwrite) {
    if (overwrite) return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return errno;
    if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return 0;
    }
    if (errno != EPERM && errno != EOPNOTSUPP) return errno;
    struct stat status {};
    if (lstat(to.c_str(), &status) == 0) return EEXIST;
    return std::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

// The last lines of ffmpeg's messages, each made safe for a terminal.
std::vector<std::string> LastLines(const std::string& path, std::size_t count) {
    std::vector<std::string> lines;
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return lines;
    const off_t size = lseek(fd, 0, SEEK_END);
    const off_t start = std::max<off_t>(0, size - kLogTailBytes);
    std::string tail(static_cast<std::size_t>(size - start), '\0');
    const ssize_t got = size > 0 ? pread(fd, tail.data(), tail.size(), start) : 0;
    close(fd);
    tail.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    std::string_view rest = tail;
    while (!rest.empty()) {
        const std::size_t end = rest.find_first_of("\r\n");
        const std::string_view line = rest.substr(0, end);
        if (!line.empty()) lines.push_back(PrintableText(line));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    if (lines.size() > count) lines.erase(lines.begin(), lines.end() - static_cast<std::ptrdiff_t>(count));
    return lines;
}

// The sum of the video stream's packets, read by ffprobe as it goes; none
// where ffprobe cannot tell.
std::optional<std::int64_t> VideoStreamBytes(const std::string& file, const TerminationSignals& termination) {
    std::int64_t sum = 0;
    bool readable = true;
    std::string line;
    const auto addLine = [&] {
        while (!line.empty() && (line.back() == ',' || line.back() == '\r')) line.pop_back();
        if (line.empty()) return;
        std::int64_t size = 0;
        const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), size);
        if (error != std::errc() || end != line.data() + line.size() || size < 0 ||
            size > std::numeric_limits<std::int64_t>::max() - sum)
            readable = false;
        else
            sum += size;
        line.clear();
    };
    ChildOptions options;
    options.timeLimit = kMeasureTimeLimit;
    options.outputLimit = 65536;  // of its messages
    options.termination = &termination;
    options.onStandardOutput = [&](std::string_view piece) {
        for (const char c : piece) {
            if (c == '\n')
                addLine();
            else if (line.size() < 32)
                line += c;
            else
                readable = false;
        }
    };
    const ChildResult child = RunChild("ffprobe",
                                       {"-v", "error", "-select_streams", "v:0", "-show_entries",
                                        "packet=size", "-of", "csv=p=0", fit::FfmpegFileName(file)},
                                       options);
    addLine();
    if (child.spawnError != 0 || child.stoppedFor != ChildStop::NONE || !child.exited ||
        child.exitCode != 0 || !readable || sum <= 0)
        return std::nullopt;
    return sum;
}

// How far into the clip a report is: by the output's time, or by its frames
// where the encoder has written nothing yet (VP9's first pass writes no
// packets, so its output's time stays 0).
std::optional<double> ReachedSeconds(const FfmpegProgressReport& report, double framesPerSecond) {
    std::optional<double> reached = report.outputSeconds;
    if (report.frame && *report.frame > 0 && framesPerSecond > 0) {
        const double byFrames = static_cast<double>(*report.frame) / framesPerSecond;
        reached = std::max(reached.value_or(0), byFrames);
    }
    return reached;
}

struct PassRun {
    ChildResult child;
    int logError = 0;
    std::optional<double> reachedSeconds;  // the output's time at ffmpeg's last report
};

PassRun RunPass(const std::vector<std::string>& arguments, const std::string& logPath, int attempt, int pass,
                double clipSeconds, double framesPerSecond, const FitEncodeObserver& observer,
                const TerminationSignals& termination) {
    PassRun run;
    // Each pass's messages alone, so that a failure shows its own.
    const int log = open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (log < 0) {
        run.logError = errno;
        return run;
    }
    const Clock::time_point started = Clock::now();
    FfmpegProgressReader reader([&](const FfmpegProgressReport& report) {
        if (!observer.onProgress) return;
        const double done = ReachedSeconds(report, framesPerSecond).value_or(0);
        const double share = clipSeconds > 0 ? std::clamp(done / clipSeconds, 0.0, 1.0) : 0;
        std::optional<double> speed = report.speed;
        const double elapsed = SecondsSince(started);
        if (!speed && elapsed > 0 && done > 0) speed = done / elapsed;
        std::optional<double> left;
        if (speed && *speed > 0) left = std::max(0.0, clipSeconds - done) / *speed;
        // The last frame starts short of the clip's end: a pass that ends near it read it all.
        const bool whole = report.end && share >= kShortestShareRead;
        observer.onProgress({attempt, pass, whole ? 1.0 : share, speed, report.end ? 0.0 : left});
    });
    ChildOptions options;
    options.standardError = log;
    options.termination = &termination;
    options.onStandardOutput = [&](std::string_view piece) { reader.Read(piece); };
    run.child = RunChild("ffmpeg", arguments, options);
    close(log);
    run.reachedSeconds = ReachedSeconds(reader.Last(), framesPerSecond);
    return run;
}

std::string Named(const std::string& file) {
    return PrintableText(file);
}

}  // namespace

OutputRefusal RefuseOutput(const std::string& input, const std::string& output, bool overwrite) {
    struct stat in {};
    struct stat out {};
    if (stat(input.c_str(), &in) == 0 && stat(output.c_str(), &out) == 0 && in.st_dev == out.st_dev &&
        in.st_ino == out.st_ino)
        return OutputRefusal::SAME_FILE;
    if (output.ends_with('/') || (stat(output.c_str(), &out) == 0 && S_ISDIR(out.st_mode)))
        return OutputRefusal::FOLDER;
    if (!overwrite && lstat(output.c_str(), &out) == 0) return OutputRefusal::EXISTS;
    return OutputRefusal::NONE;
}

std::optional<std::array<std::vector<std::string>, 2>> EncodePassArguments(const FitEncodeRequest& request,
                                                                           std::int64_t videoBitsPerSecond,
                                                                           const fit::PassFiles& files) {
    if (request.profile == nullptr) return std::nullopt;
    fit::FitResult attempt = request.plan;
    attempt.videoBitsPerSecond = videoBitsPerSecond;
    const auto passes = fit::FfmpegPasses(attempt, *request.profile, files, request.passSettings);
    if (!passes) return std::nullopt;
    std::array<std::vector<std::string>, 2> arguments;
    for (std::size_t pass = 0; pass < 2; ++pass) {
        std::vector<std::string>& words = arguments[pass];
        // Global options first; the plan's words after "ffmpeg" as they are.
        words = {"-nostats", "-progress", "pipe:1"};
        if (pass == 1) words.push_back("-y");  // over the empty file made for it, and no other
        for (std::size_t i = 1; i < (*passes)[pass].size(); ++i) words.push_back((*passes)[pass][i].text);
    }
    return arguments;
}

FitEncodeOutcome RunFitEncode(const FitEncodeRequest& request, const FitEncodeObserver& observer,
                              const TerminationSignals& termination) {
    const Clock::time_point started = Clock::now();
    FitEncodeOutcome outcome;
    const auto finish = [&](EncodeStatus status) {
        outcome.status = status;
        outcome.seconds = SecondsSince(started);
        return outcome;
    };
    const auto fail = [&](std::string error) {
        outcome.error = std::move(error);
        return finish(EncodeStatus::FAILED);
    };
    const auto interrupted = [&](int signal) {
        outcome.interruptedBy = signal;
        return finish(EncodeStatus::INTERRUPTED);
    };
    const fit::FitResult& plan = request.plan;
    if (request.profile == nullptr || plan.status != fit::FitStatus::FITS)
        return fail("the plan does not fit the target: nothing to encode");
    outcome.refusal = RefuseOutput(request.input, request.output, request.overwrite);
    if (outcome.refusal != OutputRefusal::NONE) return finish(EncodeStatus::REFUSED);
    if (const int signal = termination.Caught(); signal != 0) return interrupted(signal);

    const PrivateFolder folder("encode");
    if (folder.Path().empty())
        return fail(std::string("cannot make a temporary folder: ") + std::strerror(folder.Error()));
    const std::string passLog = folder.Path() + "/pass";
    const std::string log = folder.Path() + "/ffmpeg.log";
    AttemptFiles files;
    const fit::AttemptGoal goal{
        .targetBytes = plan.targetBytes,
        .marginPercent = plan.marginPercent,
        .bytesBesidesVideo = plan.audioBytes + plan.overheadBytes,
        .sourceVideoBitsPerSecond = request.sourceVideoBitsPerSecond,
        .framesPerSecond = request.framesPerSecond,
    };
    std::vector<fit::AttemptFigures> history;
    std::int64_t rate = plan.videoBitsPerSecond;
    std::string bestFile;
    int best = -1;
    for (int attempt = 1;; ++attempt) {
        std::string made;
        if (const int error = files.Make(request.output, made); error != 0)
            return fail("cannot create a file beside " + Named(request.output) + ": " + std::strerror(error));
        const auto passes = EncodePassArguments(request, rate, {request.input, made, passLog});
        if (!passes) return fail("the plan does not fit the target: nothing to encode");
        for (int pass = 1; pass <= 2; ++pass) {
            const PassRun run = RunPass((*passes)[static_cast<std::size_t>(pass - 1)], log, attempt, pass,
                                        plan.seconds, request.framesPerSecond, observer, termination);
            if (const int signal = termination.Caught(); signal != 0) return interrupted(signal);
            if (run.logError != 0)
                return fail(std::string("cannot write ffmpeg's messages: ") + std::strerror(run.logError));
            const ChildResult& child = run.child;
            if (child.spawnError == ENOENT)
                return fail("cannot run ffmpeg: not found in PATH (Debian package ffmpeg)");
            if (child.spawnError != 0)
                return fail(std::string("cannot run ffmpeg: ") + std::strerror(child.spawnError));
            const std::string where = "pass " + IntegerText(pass) + " of attempt " + IntegerText(attempt);
            if (!child.exited || child.exitCode != 0) {
                outcome.ffmpegMessages = LastLines(log, kFailureLogLines);
                return fail(Named(request.input) + ": ffmpeg failed in " + where + " (" +
                            (child.exited ? "exit status " + IntegerText(child.exitCode)
                                          : std::string("ended by ") + strsignal(child.signal)) +
                            ")");
            }
            // ffmpeg's last lines are its encoder's statistics here: the one line says it.
            if (run.reachedSeconds && *run.reachedSeconds < plan.seconds * kShortestShareRead - 0.5) {
                return fail(Named(request.input) + ": ffmpeg read only " +
                            FixedDecimalText(*run.reachedSeconds, 1) + " s of its " +
                            FixedDecimalText(plan.seconds, 1) + " s; the file is truncated or damaged");
            }
        }
        struct stat written {};
        if (stat(made.c_str(), &written) != 0)
            return fail("cannot read back " + Named(made) + ": " + std::strerror(errno));
        const auto fileBytes = static_cast<std::int64_t>(written.st_size);
        // Within the margin + kFarUnderPercent under the target the file is kept
        // whatever its video stream holds; only a rate to work out needs it.
        const double lowestKept = static_cast<double>(plan.targetBytes) *
                                  (1.0 - (plan.marginPercent + fit::kFarUnderPercent) / 100.0);
        const bool kept = fileBytes <= plan.targetBytes && static_cast<double>(fileBytes) >= lowestKept;
        const EncodeAttempt figures{rate, fileBytes,
                                    kept ? std::nullopt : VideoStreamBytes(made, termination)};
        if (const int signal = termination.Caught(); signal != 0) return interrupted(signal);
        outcome.attempts.push_back(figures);
        history.push_back({figures.videoBitsPerSecond, figures.fileBytes, figures.videoStreamBytes});
        // Only the largest file that fits is worth keeping while the rate moves.
        const bool fits = figures.fileBytes > 0 && figures.fileBytes <= plan.targetBytes;
        if (fits &&
            (best < 0 || figures.fileBytes > outcome.attempts[static_cast<std::size_t>(best)].fileBytes)) {
            if (best >= 0) files.Remove(bestFile);
            best = attempt - 1;
            bestFile = made;
        } else {
            files.Remove(made);
        }
        const fit::AttemptDecision decision = fit::PickNextAttempt(goal, *request.profile, history);
        outcome.lastReason = decision.reason;
        if (observer.onAttempt) observer.onAttempt(attempt, figures, decision);
        if (decision.step == fit::AttemptStep::ENCODE_AGAIN) {
            rate = decision.videoBitsPerSecond;
            continue;
        }
        if (decision.step == fit::AttemptStep::NONE_FITS || best < 0) return finish(EncodeStatus::NONE_FITS);
        if (const int error = MoveIntoPlace(bestFile, request.output, request.overwrite); error != 0) {
            if (error == EEXIST)
                return fail(Named(request.output) + " appeared while encoding; it is left as it is");
            return fail("cannot rename the encoded file to " + Named(request.output) + ": " +
                        std::strerror(error));
        }
        files.Release(bestFile);
        outcome.keptAttempt = best;
        outcome.bytes = outcome.attempts[static_cast<std::size_t>(best)].fileBytes;
        outcome.sharePercent =
            100.0 * static_cast<double>(outcome.bytes) / static_cast<double>(plan.targetBytes);
        return finish(EncodeStatus::WRITTEN);
    }
}

}  // namespace quorvel::encode
