// quorvel-cli: the calculator dialog without a window. Each field option is
// one change of that field's whole text, recalculated exactly as the dialog
// does; then all ten fields are printed.
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <unistd.h>

#include "core/FieldIds.h"
#include "core/MemoryFieldSet.h"

#include "fit/FitBlock.h"

#include "encode/FitEncode.h"
#include "encode/HeightChoice.h"
#include "encode/PrintableText.h"
#include "encode/TerminationSignals.h"
#include "encode/VideoProbe.h"

#include "cli/CommandLine.h"
#include "cli/EncodeLayout.h"
#include "cli/FitLayout.h"
#include "cli/OutputLayout.h"

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitWriteFailure = 1;
constexpr int kExitProbeFailure = 1;
constexpr int kExitUsage = 2;
// A script that asked for the passes learns that there are none to run.
constexpr int kExitDoesNotFit = 3;
constexpr int kExitSignalBase = 128;   // + the signal that ended a probe, as a shell reports a death by it
constexpr int kExitEncodeFailure = 1;  // refused, failed, or no attempt fits: no OUTPUT written

// Returns 0 or the errno of the failed write.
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

// Nothing more can be done if stderr fails too.
void Complain(std::string_view message) {
    const std::string line = "quorvel-cli: " + std::string(message) + "\n";
    (void)WriteAll(STDERR_FILENO, line);
}

int WriteOutput(std::string_view output) {
    int error = WriteAll(STDOUT_FILENO, output);
    // A file system may report a failed write only when the file is closed.
    if (error == 0 && close(STDOUT_FILENO) != 0 && errno != EINTR) error = errno;
    if (error == 0) return kExitSuccess;
    Complain(std::string("cannot write the output: ") + std::strerror(error));
    return kExitWriteFailure;
}

// The edits in order; a probe is two of them, the frame rate first, and
// what the last probe found of the source (and its name) goes to the fit.
// Returns the exit status of a failed probe, with the cause complained
// about, or 0.
int RunEdits(const std::vector<quorvel::cli::FieldEdit>& edits, quorvel::FieldTexts& texts,
             std::optional<quorvel::fit::SourceFacts>& source, std::string& sourceFile) {
    quorvel::CMemoryCalculator calculator;
    calculator.Open();
    for (const quorvel::cli::FieldEdit& edit : edits) {
        if (!edit.probe) {
            calculator.Edit(edit.id, edit.text);
            continue;
        }
        const quorvel::encode::ProbeOutcome probe = quorvel::encode::ProbeVideo(edit.text);
        if (probe.interruptedBy != 0) return kExitSignalBase + probe.interruptedBy;
        if (!probe.ok) {
            Complain(edit.text + ": " + probe.error);
            return kExitProbeFailure;
        }
        calculator.Edit(IDC_FPS, probe.framesPerSecond);
        calculator.Edit(IDC_FRAMES, probe.frames);
        source = probe.source;
        sourceFile = edit.text;
    }
    texts = calculator.Texts();
    return kExitSuccess;
}

// --height auto: the plan's rate at the source's height, then each
// candidate height measured at that rate; the best one becomes the
// request's height (0 where it is the source's own). Where nothing can be
// measured (no plan, no picture size, ffmpeg failing), the source's height is
// kept, and said. Returns the exit status of an interrupt, or 0.
int MeasureHeight(const std::string& sourceFile, const quorvel::FieldTexts& texts,
                  quorvel::fit::FitRequest& request, std::optional<quorvel::fit::MeasuredHeights>& measured) {
    const quorvel::fit::FitBlock plain = quorvel::fit::MakeFitBlock(texts, request);
    const quorvel::fit::SourceFacts* source = request.source;
    if (plain.result.status != quorvel::fit::FitStatus::FITS || source == nullptr || !source->width ||
        !source->height) {
        Complain(
            "--height auto: nothing to measure without a plan that fits and the picture's size; "
            "the source's height is kept");
        return kExitSuccess;
    }
    quorvel::encode::HeightChoiceRequest choice;
    choice.source = sourceFile;
    choice.durationSeconds = plain.result.seconds;
    choice.width = *source->width;
    choice.height = *source->height;
    choice.displayAspect = source->displayAspect.value_or(0);
    choice.profile = request.profile;
    choice.videoBitsPerSecond = plain.result.videoBitsPerSecond;
    choice.framesPerSecond = plain.passSettings.constantFramesPerSecond.value_or(
        quorvel::fit::ReadFitFigures(quorvel::ViewsOf(texts), request.targetBytes).framesPerSecond);
    const quorvel::encode::HeightChoice found = quorvel::encode::ChooseHeight(choice);
    if (found.interruptedBy != 0) return kExitSignalBase + found.interruptedBy;
    if (!found.ok) {
        Complain("--height auto: " + quorvel::encode::PrintableText(sourceFile) + ": " + found.error +
                 "; the source's height is kept");
        return kExitSuccess;
    }
    measured = quorvel::fit::MeasuredHeights{found.candidates, found.best, found.seconds};
    const bool own = !found.candidates.empty() && found.best.height == found.candidates.front().height;
    request.height = own ? 0 : found.best.height;
    return kExitSuccess;
}

// --encode's check before anything runs; the cause complained about.
bool OutputRefused(const quorvel::cli::FitOptions& options) {
    using quorvel::encode::OutputRefusal;
    const std::string output = quorvel::encode::PrintableText(options.output);
    switch (quorvel::encode::RefuseOutput(options.input, options.output, options.overwrite)) {
        case OutputRefusal::NONE:
            return false;
        case OutputRefusal::EXISTS:
            Complain(output + " exists; give --overwrite to replace it");
            break;
        case OutputRefusal::SAME_FILE:
            Complain(quorvel::encode::PrintableText(options.input) + " and " + output +
                     " are the same file; give another OUTPUT");
            break;
        case OutputRefusal::FOLDER:
            Complain(output + " is a folder; give a file name");
            break;
    }
    return true;
}

// Runs the encode of a fit that fits, with its progress, attempts and
// summary on stderr; the outcome for --json.
quorvel::encode::FitEncodeOutcome RunEncode(const quorvel::cli::FitOptions& options,
                                            const quorvel::fit::FitBlock& fit,
                                            const quorvel::FieldTexts& texts) {
    const quorvel::encode::TerminationSignals termination;
    quorvel::encode::FitEncodeRequest request;
    request.plan = fit.result;
    request.profile = options.profile;
    request.passSettings = fit.passSettings;
    if (fit.result.sourceVideoBitsPerSecond > 0)
        request.sourceVideoBitsPerSecond = fit.result.sourceVideoBitsPerSecond;
    request.framesPerSecond =
        quorvel::fit::ReadFitFigures(quorvel::ViewsOf(texts), options.targetBytes).framesPerSecond;
    request.input = options.input;
    request.output = options.output;
    request.overwrite = options.overwrite;

    quorvel::cli::ProgressDisplay display(isatty(STDERR_FILENO) == 1);
    quorvel::encode::FitEncodeObserver observer;
    if (!options.quiet) {
        observer.onProgress = [&](const quorvel::encode::EncodeProgress& progress) {
            (void)WriteAll(STDERR_FILENO, display.Show(progress));
        };
        observer.onAttempt = [&](int attempt, const quorvel::encode::EncodeAttempt& figures,
                                 const quorvel::fit::AttemptDecision& decision) {
            (void)WriteAll(STDERR_FILENO,
                           display.Clear() +
                               quorvel::cli::AttemptText(attempt, figures, decision, fit.result.targetBytes) +
                               "\n");
        };
    }
    const quorvel::encode::FitEncodeOutcome outcome =
        quorvel::encode::RunFitEncode(request, observer, termination);
    (void)WriteAll(STDERR_FILENO, display.Clear());
    using quorvel::encode::EncodeStatus;
    switch (outcome.status) {
        case EncodeStatus::WRITTEN:
            (void)WriteAll(STDERR_FILENO, quorvel::cli::SummaryText(options.output, outcome) + "\n");
            break;
        case EncodeStatus::REFUSED:
            (void)OutputRefused(options);
            break;
        case EncodeStatus::NONE_FITS:
            Complain(quorvel::encode::PrintableText(options.output) +
                     " not written: no attempt came out at most the target");
            break;
        case EncodeStatus::FAILED:
            Complain(outcome.error);
            if (!outcome.ffmpegMessages.empty()) {
                std::string lines = "ffmpeg's last messages:\n";
                for (const std::string& line : outcome.ffmpegMessages) lines += "  " + line + "\n";
                (void)WriteAll(STDERR_FILENO, lines);
            }
            break;
        case EncodeStatus::INTERRUPTED:
            break;
    }
    return outcome;
}

// The fit block first, as without --encode (on stdout at once; with --json
// in the one object, after the encode), then the encode.
int EncodeAndWrite(const quorvel::cli::CommandLine& commandLine, const quorvel::fit::FitBlock& fit,
                   const quorvel::FieldTexts& texts) {
    const quorvel::cli::FitOptions& options = commandLine.fit;
    if (!commandLine.json) {
        const std::string block = quorvel::cli::FormatTable(texts) + quorvel::cli::FormatFitText(fit);
        if (const int error = WriteAll(STDOUT_FILENO, block); error != 0) {
            Complain(std::string("cannot write the output: ") + std::strerror(error));
            return kExitWriteFailure;
        }
    }
    const quorvel::encode::FitEncodeOutcome outcome = RunEncode(options, fit, texts);
    if (outcome.status == quorvel::encode::EncodeStatus::INTERRUPTED)
        return kExitSignalBase + outcome.interruptedBy;
    const bool written = outcome.status == quorvel::encode::EncodeStatus::WRITTEN;
    std::string json;
    if (commandLine.json) {
        std::string members = quorvel::cli::FormatFitJsonMember(fit);
        if (written) members += "," + quorvel::cli::FormatEncodeJsonMember(options.output, outcome);
        json = quorvel::cli::FormatJson(texts, members);
    }
    const int status = WriteOutput(json);
    return written ? status : kExitEncodeFailure;
}

}  // namespace

// The run; main lets a signal that stopped it end the process after all.
int RunCli(int argc, char** argv) {
    // A closed pipe must show as a failed write we report, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);

    using quorvel::cli::Action;
    const std::span<const char* const> args(argv + (argc > 0 ? 1 : 0),
                                            static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
    const quorvel::cli::CommandLine commandLine = quorvel::cli::ParseCommandLine(args);
    switch (commandLine.action) {
        case Action::HELP:
            return WriteOutput(quorvel::cli::HelpText());
        case Action::VERSION:
            return WriteOutput("quorvel-cli " QUORVEL_VERSION "\n");
        case Action::USAGE_ERROR:
            Complain(commandLine.error);
            (void)WriteAll(STDERR_FILENO, "Try 'quorvel-cli --help'.\n");
            return kExitUsage;
        case Action::RUN:
            break;
    }
    // Before the probe, so that a refusal costs nothing.
    if (commandLine.fit.encode && OutputRefused(commandLine.fit)) return kExitEncodeFailure;
    quorvel::FieldTexts texts;
    std::optional<quorvel::fit::SourceFacts> source;
    std::string sourceFile;
    if (const int status = RunEdits(commandLine.edits, texts, source, sourceFile); status != kExitSuccess)
        return status;
    if (!commandLine.fit.requested)
        return WriteOutput(commandLine.json ? quorvel::cli::FormatJson(texts)
                                            : quorvel::cli::FormatTable(texts));
    // The parser sets the profile whenever the fit is asked for.
    const quorvel::cli::FitOptions& options = commandLine.fit;
    quorvel::fit::FitRequest request{.targetBytes = options.targetBytes,
                                     .profile = options.profile,
                                     .marginPercent = options.marginPercent,
                                     .commands = options.commands,
                                     .input = options.input,
                                     .output = options.output,
                                     .source = source ? &*source : nullptr,
                                     .audio = options.audio,
                                     .audioStreams = options.audioStreams,
                                     .height = options.height};
    // What the probe found decides whether its sound can be copied.
    if (const std::optional<std::string> refusal = quorvel::fit::AudioCopyRefusal(request)) {
        Complain("--audio copy: " + *refusal);
        (void)WriteAll(STDERR_FILENO, "Try 'quorvel-cli --help'.\n");
        return kExitUsage;
    }
    std::optional<quorvel::fit::MeasuredHeights> measuredHeights;
    if (options.heightAutomatic) {
        if (const int status = MeasureHeight(sourceFile, texts, request, measuredHeights);
            status != kExitSuccess)
            return status;
        if (measuredHeights) request.measuredHeights = &*measuredHeights;
    }
    const quorvel::fit::FitBlock fit = quorvel::fit::MakeFitBlock(texts, request);
    const bool fits = fit.result.status == quorvel::fit::FitStatus::FITS;
    if (options.encode && fits) return EncodeAndWrite(commandLine, fit, texts);
    const int written =
        WriteOutput(commandLine.json ? quorvel::cli::FormatJson(texts, quorvel::cli::FormatFitJsonMember(fit))
                                     : quorvel::cli::FormatTable(texts) + quorvel::cli::FormatFitText(fit));
    if (written == kExitSuccess && options.commands && !fits) {
        if (options.encode)
            Complain(quorvel::encode::PrintableText(options.output) + " not written: the plan does not fit");
        return kExitDoesNotFit;
    }
    return written;
}

int main(int argc, char** argv) {
    return quorvel::encode::TerminationSignals::EndRun(RunCli(argc, argv),
                                                       "quorvel-cli: interrupted; no file written\n");
}
