#include "encode/FitEncode.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstring>

#include <sys/stat.h>

#include "core/DecimalText.h"

#include "encode/AttemptFiles.h"
#include "encode/AttemptReadBack.h"
#include "encode/ChildProcess.h"
#include "encode/EncodePass.h"
#include "encode/EncodeRoom.h"
#include "encode/EncodeStop.h"
#include "encode/FfmpegLog.h"
#include "encode/KeptSource.h"
#include "encode/PrintableText.h"
#include "encode/PrivateFolder.h"

namespace quorvel::encode {

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

std::string Named(const std::string& file) {
    return PrintableText(file);
}

// An attempt that could not be made: its one line and what ffmpeg said.
struct AttemptFailure {
    std::string error;
    std::vector<std::string> ffmpegMessages;
    bool ffmpegErrors = false;
};

struct AttemptRun {
    int interruptedBy = 0;
    std::optional<AttemptFailure> failure;
    EncodeAttempt figures{};
};

// Where the files of an encode are.
struct EncodePlaces {
    const FitEncodeRequest& request;
    std::string passLog;
    std::string log;
    std::string temporaryBase;  // TMPDIR, where the pass log's folder is
};

// Which file a failing pass is about, by what ffmpeg's error lines name:
// OUTPUT where its file could not be written, TMPDIR where the pass log
// could not (x264 says "stats file"), else INPUT; writing: whether a write
// failed, which fails the attempt whatever ffmpeg's exit status.
struct Fault {
    std::string file;
    bool writing = false;
};

Fault FaultOf(const FfmpegLog& log, const ChildResult& child, const EncodePlaces& places,
              const AttemptFile& file) {
    const FitEncodeRequest& request = places.request;
    if (!child.exited && child.signal == SIGXFSZ) return {request.output, true};
    for (const std::string& line : log.errors) {
        if (line.find(places.passLog) != std::string::npos || line.find("stats file") != std::string::npos)
            return {places.temporaryBase, true};
        if (line.find(file.path) != std::string::npos || SaysNoRoom(line)) return {request.output, true};
    }
    return {request.input, false};
}

AttemptRun RunAttempt(const EncodePlaces& places, AttemptFiles& files, int attempt, std::int64_t rate,
                      const FitEncodeObserver& observer, const EncodeStop& termination, AttemptFile& made) {
    const FitEncodeRequest& request = places.request;
    const fit::FitResult& plan = request.plan;
    AttemptRun run;
    const auto failed = [&](std::string error) {
        run.failure = AttemptFailure{std::move(error), {}, false};
        return run;
    };
    if (const int error = files.Make(made); error != 0)
        return failed("cannot create a file beside " + Named(request.output) + ": " + std::strerror(error));
    const auto passes = EncodePassArguments(request, rate, {request.input, made.handle, places.passLog});
    if (!passes) return failed("the plan does not fit the target: nothing to encode");
    for (int pass = 1; pass <= 2; ++pass) {
        const PassRun ran =
            RunEncodePass((*passes)[static_cast<std::size_t>(pass - 1)], places.log,
                          {attempt, pass, plan.seconds, request.framesPerSecond}, observer, termination);
        if (const int signal = termination.Caught(); signal != 0) {
            run.interruptedBy = signal;
            return run;
        }
        if (ran.logError != 0)
            return failed(std::string("cannot write ffmpeg's messages: ") + std::strerror(ran.logError));
        const ChildResult& child = ran.child;
        if (child.spawnError == ENOENT)
            return failed("cannot run ffmpeg: not found in PATH (Debian package ffmpeg)");
        if (child.spawnError != 0)
            return failed(std::string("cannot run ffmpeg: ") + std::strerror(child.spawnError));
        const FfmpegLog log = ReadFfmpegLog(places.log, made.handle, made.path);
        const Fault fault = FaultOf(log, child, places, made);
        const std::string where = "pass " + IntegerText(pass) + " of attempt " + IntegerText(attempt);
        const bool exitedWell = child.exited && child.exitCode == 0;
        // ffmpeg 5.1 exits 0 after "Error writing trailer ... No space left on device".
        if (!exitedWell || fault.writing) {
            run.failure = AttemptFailure{
                Named(fault.file) + ": ffmpeg failed in " + where + " (" +
                    (!exitedWell ? (child.exited ? "exit status " + IntegerText(child.exitCode)
                                                 : std::string("ended by ") + strsignal(child.signal))
                                 : std::string("a write failed")) +
                    ")",
                log.errors.empty() ? log.lastLines : log.errors, !log.errors.empty()};
            return run;
        }
        // ffmpeg's last lines are its encoder's statistics here: the one line says it.
        if (ran.reachedSeconds && *ran.reachedSeconds < plan.seconds * kShortestShareRead - 0.5)
            return failed(Named(request.input) + ": ffmpeg read only " +
                          FixedDecimalText(*ran.reachedSeconds, 1) + " s of its " +
                          FixedDecimalText(plan.seconds, 1) + " s; the file is truncated or damaged");
    }
    // As many frames as a whole read of the source gives (see kShortestShareRead).
    const double frames = plan.seconds * request.framesPerSecond;
    const auto leastFrames =
        static_cast<std::int64_t>(std::floor(frames * kShortestShareRead - 0.5 * request.framesPerSecond));
    const AttemptReadBack back =
        ReadBackAttempt(made.handle, std::max<std::int64_t>(leastFrames, 1), termination);
    if (const int signal = termination.Caught(); signal != 0) {
        run.interruptedBy = signal;
        return run;
    }
    if (!back.whole) {
        failed(Named(request.output) + ": the file of attempt " + IntegerText(attempt) +
               " does not read back whole (" + back.problem + ")");
        // What ffmpeg marked as errors while it wrote the file may say why.
        run.failure->ffmpegMessages = ReadFfmpegLog(places.log, made.handle, made.path).errors;
        run.failure->ffmpegErrors = !run.failure->ffmpegMessages.empty();
        return run;
    }
    struct stat written {};
    if (fstat(made.descriptor, &written) != 0)
        return failed("cannot read back " + Named(made.path) + ": " + std::strerror(errno));
    run.figures = {rate, static_cast<std::int64_t>(written.st_size), back.videoStreamBytes};
    return run;
}

}  // namespace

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
        words = {"-nostats", "-progress", "pipe:1", "-loglevel", kFfmpegLogLevel};
        if (pass == 1) words.push_back("-y");  // over the empty file made for it, and no other
        for (std::size_t i = 1; i < (*passes)[pass].size(); ++i) words.push_back((*passes)[pass][i].text);
    }
    return arguments;
}

FitEncodeOutcome RunFitEncode(const FitEncodeRequest& request, const FitEncodeObserver& observer,
                              const EncodeStop& termination) {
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

    std::vector<SweptEntry> swept = SweepStaleAttemptFiles(OutputFolder(request.output));
    for (SweptEntry& entry : SweepStalePrivateFolders()) swept.push_back(std::move(entry));
    if (observer.onSwept)
        for (const SweptEntry& entry : swept) observer.onSwept(entry);

    const std::string temporaryBase = TemporaryFolderBase();
    const RoomNeeded needed =
        RoomForEncode(plan.targetBytes, plan.seconds * request.framesPerSecond, plan.width, plan.height);
    if (const auto shortfall = FindRoomShortfall(OutputFolder(request.output), temporaryBase, needed))
        return fail(Named(shortfall->folder) + " has " + IntegerText(shortfall->freeBytes) +
                    " bytes free; the encode needs about " + IntegerText(shortfall->neededBytes) +
                    " there: nothing encoded");

    const PrivateFolder folder("encode");
    if (folder.Path().empty())
        return fail("cannot make a temporary folder in " + Named(temporaryBase) + ": " +
                    std::strerror(folder.Error()));
    const EncodePlaces places{request, folder.Path() + "/pass", folder.Path() + "/ffmpeg.log", temporaryBase};
    AttemptFiles files(request.output);
    const fit::AttemptGoal goal = fit::AttemptGoalOfPlan(plan, request.framesPerSecond);
    const auto moveIntoPlace = [&](const AttemptFile& made) {
        const int error = files.MoveIntoPlace(made, request.overwrite);
        if (error == 0) return false;
        outcome.ffmpegMessages.clear();
        outcome.ffmpegErrors = false;
        if (error == EEXIST)
            fail(Named(request.output) + " appeared while encoding; it is left as it is");
        else if (error == ESTALE)
            fail(Named(made.path) + " was replaced while encoding; " + Named(request.output) +
                 " is left as it is");
        else
            fail("cannot rename the encoded file to " + Named(request.output) + ": " + std::strerror(error));
        return true;
    };
    if (!request.reencode) {
        AttemptFile keptFile;
        const KeptSourceRun kept = KeepSource(request, files, keptFile, places.log, termination);
        if (kept.interruptedBy != 0) return interrupted(kept.interruptedBy);
        outcome.keepingNote = kept.note;
        if (kept.made) {
            if (moveIntoPlace(keptFile)) return outcome;
            outcome.sourceKeeping = kept.decision.keeping;
            outcome.bytes = kept.bytes;
            outcome.sharePercent =
                100.0 * static_cast<double>(outcome.bytes) / static_cast<double>(plan.targetBytes);
            return finish(EncodeStatus::WRITTEN);
        }
    }
    std::vector<fit::AttemptFigures> history;
    std::int64_t rate = plan.videoBitsPerSecond;
    AttemptFile bestFile;
    int best = -1;
    for (int attempt = 1;; ++attempt) {
        AttemptFile made;
        const AttemptRun run = RunAttempt(places, files, attempt, rate, observer, termination, made);
        if (run.interruptedBy != 0) return interrupted(run.interruptedBy);
        if (run.failure) {
            outcome.error = run.failure->error;
            outcome.ffmpegMessages = run.failure->ffmpegMessages;
            outcome.ffmpegErrors = run.failure->ffmpegErrors;
            if (!made.name.empty()) files.Remove(made);
            // A file that fits is kept whatever a later attempt does.
            if (best < 0) return finish(EncodeStatus::FAILED);
            break;
        }
        const EncodeAttempt& figures = run.figures;
        outcome.attempts.push_back(figures);
        history.push_back({figures.videoBitsPerSecond, figures.fileBytes, figures.videoStreamBytes});
        const std::optional<std::int64_t> keptBytes =
            best < 0 ? std::nullopt
                     : std::optional(outcome.attempts[static_cast<std::size_t>(best)].fileBytes);
        if (fit::ReplacesKeptFile(goal, figures.fileBytes, keptBytes)) {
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
        break;
    }
    if (moveIntoPlace(bestFile)) return outcome;
    outcome.keptAttempt = best;
    outcome.bytes = outcome.attempts[static_cast<std::size_t>(best)].fileBytes;
    outcome.sharePercent = 100.0 * static_cast<double>(outcome.bytes) / static_cast<double>(plan.targetBytes);
    return finish(EncodeStatus::WRITTEN);
}

}  // namespace quorvel::encode
