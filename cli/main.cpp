// quorvel-cli: the calculator dialog without a window. Each field option is
// one change of that field's whole text, recalculated exactly as the dialog
// does; then all ten fields are printed. main reads as what it does: parse,
// edits, fit, output (or the encode, in cli/EncodeRun).
#include <csignal>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include <unistd.h>

#include "core/DecimalText.h"
#include "core/FieldIds.h"
#include "core/MemoryFieldSet.h"

#include "fit/ClipPart.h"
#include "fit/FitBlock.h"
#include "fit/FitPlan.h"
#include "fit/PictureShape.h"

#include "encode/HeightMeasurement.h"
#include "encode/PrintableText.h"
#include "encode/TerminationSignals.h"
#include "encode/VideoProbe.h"

#include "cli/CommandLine.h"
#include "cli/EncodeRun.h"
#include "cli/ExitStatus.h"
#include "cli/FitLayout.h"
#include "cli/OutputLayout.h"
#include "cli/StandardStreams.h"
#include "cli/TargetList.h"

namespace {

using namespace quorvel::cli;

// The edits in order; a probe is two of them, the frame rate first, and
// what the last probe found of the source (and its name) goes to the fit.
// Returns the exit status of a failed probe, with the cause complained
// about, or 0.
int UsageError(const std::string& message);

// --from, --to, after the edits: the frames become the part's, so that the
// fit plans its length.
int ApplyClipPart(quorvel::CMemoryCalculator& calculator, bool probed,
                  const quorvel::fit::ClipPartRequest& request, std::optional<quorvel::fit::ClipPart>& part) {
    if (!request.fromSeconds && !request.toSeconds) return kExitSuccess;
    // Typed frames are no clip the passes could cut.
    if (!probed)
        return UsageError(std::string(request.fromSeconds ? "--from" : "--to") +
                          ": without --probe the clip's frames are not known; give --probe FILE");
    const quorvel::FieldTexts texts = calculator.Texts();
    const quorvel::fit::FitFigures figures =
        quorvel::fit::ReadFitFigures(quorvel::ViewsOf(texts), std::nullopt);
    quorvel::fit::ClipPartReading reading =
        quorvel::fit::ReadClipPart(request, figures.frames, figures.framesPerSecond);
    if (!reading.part) return UsageError(reading.refusal);
    part = reading.part;
    calculator.Edit(IDC_FRAMES, quorvel::IntegerText(part->frames));
    return kExitSuccess;
}

int RunEdits(const std::vector<FieldEdit>& edits, const quorvel::fit::ClipPartRequest& partRequest,
             quorvel::FieldTexts& texts, std::optional<quorvel::fit::SourceFacts>& source,
             std::string& sourceFile, std::optional<quorvel::fit::ClipPart>& part) {
    quorvel::CMemoryCalculator calculator;
    calculator.Open();
    for (const FieldEdit& edit : edits) {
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
    if (const int status = ApplyClipPart(calculator, source.has_value(), partRequest, part);
        status != kExitSuccess)
        return status;
    texts = calculator.Texts();
    return kExitSuccess;
}

// --height auto: the plan's rate at the source's height (plain, the block
// made without a height), then each candidate height measured at that rate;
// the best one becomes the request's height (0 where it is the source's
// own picture as the encoder takes it, an odd line cropped: that is the
// height the passes then write). Where nothing can be measured (no plan, no picture size, ffmpeg
// failing), the source's height is kept, and said. Returns the exit status
// of an interrupt, or 0.
int MeasureHeight(const std::string& sourceFile, const quorvel::fit::FitBlock& plain,
                  quorvel::fit::FitRequest& request, std::optional<quorvel::fit::MeasuredHeights>& measured) {
    const quorvel::fit::SourceFacts* source = request.source;
    if (plain.result.status != quorvel::fit::FitStatus::FITS || source == nullptr || !source->width ||
        !source->height) {
        Complain(
            "--height auto: nothing to measure without a plan that fits and the picture's size; "
            "the source's height is kept");
        return kExitSuccess;
    }
    quorvel::encode::HeightMeasurementRequest choice;
    choice.source = sourceFile;
    choice.durationSeconds = plain.result.seconds;
    if (request.part != nullptr) choice.partStartSeconds = request.part->fromSeconds;
    choice.width = *source->width;
    choice.height = *source->height;
    choice.displayAspect = source->displayAspect.value_or(0);
    choice.videoStreamPlace = source->videoStreamPlace;
    choice.profile = request.profile;
    choice.videoBitsPerSecond = plain.result.videoBitsPerSecond;
    choice.framesPerSecond =
        plain.passSettings.constantFramesPerSecond.value_or(plain.figures.framesPerSecond);
    const quorvel::encode::HeightMeasurement found = quorvel::encode::ChooseHeight(choice);
    if (found.interruptedBy != 0) return kExitSignalBase + found.interruptedBy;
    if (!found.ok) {
        Complain("--height auto: " + quorvel::encode::PrintableText(sourceFile) + ": " + found.error +
                 "; the source's height is kept");
        return kExitSuccess;
    }
    measured = quorvel::fit::MeasuredHeights{found.candidates, found.best, found.seconds};
    const quorvel::fit::PictureSize encoded =
        quorvel::fit::EncodedSize({*source->width, *source->height}, request.profile->video);
    request.height = found.best.height == encoded.height ? 0 : found.best.height;
    return kExitSuccess;
}

int UsageError(const std::string& message) {
    Complain(message);
    (void)WriteAll(STDERR_FILENO, "Try 'quorvel-cli --help'.\n");
    return kExitUsage;
}

}  // namespace

// The run; main lets a signal that stopped it end the process after all.
int RunCli(int argc, char** argv) {
    // A closed pipe must show as a failed write we report, not a silent death.
    std::signal(SIGPIPE, SIG_IGN);

    // Parse.
    const std::span<const char* const> args(argv + (argc > 0 ? 1 : 0),
                                            static_cast<std::size_t>(argc > 0 ? argc - 1 : 0));
    const CommandLine commandLine = ParseCommandLine(args);
    switch (commandLine.action) {
        case Action::HELP:
            return WriteOutput(HelpText());
        case Action::VERSION:
            return WriteOutput("quorvel-cli " QUORVEL_VERSION "\n");
        case Action::LIST_TARGETS:
            return WriteOutput(TargetListText());
        case Action::USAGE_ERROR:
            return UsageError(commandLine.error);
        case Action::RUN:
            break;
    }
    const FitOptions& options = commandLine.fit;
    // Before the probe, so that a refusal costs nothing.
    if (options.encode && OutputRefused(options)) return kExitEncodeFailure;

    // Edits.
    quorvel::FieldTexts texts;
    std::optional<quorvel::fit::SourceFacts> source;
    std::string sourceFile;
    std::optional<quorvel::fit::ClipPart> part;
    if (const int status = RunEdits(commandLine.edits, options.part, texts, source, sourceFile, part);
        status != kExitSuccess)
        return status;
    if (!options.requested) return WriteOutput(commandLine.json ? FormatJson(texts) : FormatTable(texts));

    // Fit. The parser sets the profile whenever the fit is asked for.
    quorvel::fit::FitRequest request{.targetBytes = options.targetBytes,
                                     .profile = options.profile,
                                     .marginPercent = options.marginPercent,
                                     .commands = options.commands,
                                     .input = options.input,
                                     .output = options.output,
                                     .source = source ? &*source : nullptr,
                                     .audio = options.audio,
                                     .audioStreams = options.audioStreams,
                                     .height = options.height,
                                     .part = part ? &*part : nullptr,
                                     .subtitles = options.subtitles,
                                     .keepLocation = options.keepLocation};
    // What the probe found decides whether its sound can be copied.
    if (const std::optional<std::string> refusal = quorvel::fit::AudioCopyRefusal(request))
        return UsageError("--audio copy: " + *refusal);
    quorvel::fit::FitBlock fit = quorvel::fit::MakeFitBlock(texts, request);
    std::optional<quorvel::fit::MeasuredHeights> measuredHeights;
    if (options.heightAutomatic) {
        if (const int status = MeasureHeight(sourceFile, fit, request, measuredHeights);
            status != kExitSuccess)
            return status;
        // Made again: the height chosen changes the passes and the picture's lines.
        if (measuredHeights) {
            request.measuredHeights = &*measuredHeights;
            fit = quorvel::fit::MakeFitBlock(texts, request);
        }
    }
    const bool fits = fit.result.status == quorvel::fit::FitStatus::FITS;

    // Output.
    if (options.encode && fits) return EncodeAndWrite(commandLine, fit, texts);
    const int written =
        WriteOutput(commandLine.json ? FormatJson(texts, FormatFitJsonMember(fit, options.targetNote))
                                     : FormatTable(texts) + FormatFitText(fit, options.targetNote));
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
