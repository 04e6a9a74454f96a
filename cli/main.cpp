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

#include "encode/VideoProbe.h"

#include "cli/CommandLine.h"
#include "cli/FitLayout.h"
#include "cli/OutputLayout.h"

namespace {

constexpr int kExitSuccess = 0;
constexpr int kExitWriteFailure = 1;
constexpr int kExitProbeFailure = 1;
constexpr int kExitUsage = 2;
// A script that asked for the passes learns that there are none to run.
constexpr int kExitDoesNotFit = 3;
constexpr int kExitSignalBase = 128;  // + the signal that ended a probe, as a shell reports a death by it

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
// what the last probe found of the source goes to the fit. Returns the exit
// status of a failed probe, with the cause complained about, or 0.
int RunEdits(const std::vector<quorvel::cli::FieldEdit>& edits, quorvel::FieldTexts& texts,
             std::optional<quorvel::fit::SourceFacts>& source) {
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
    }
    texts = calculator.Texts();
    return kExitSuccess;
}

}  // namespace

int main(int argc, char** argv) {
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
    quorvel::FieldTexts texts;
    std::optional<quorvel::fit::SourceFacts> source;
    if (const int status = RunEdits(commandLine.edits, texts, source); status != kExitSuccess) return status;
    if (!commandLine.fit.requested)
        return WriteOutput(commandLine.json ? quorvel::cli::FormatJson(texts)
                                            : quorvel::cli::FormatTable(texts));
    // The parser sets the profile whenever the fit is asked for.
    const quorvel::cli::FitOptions& options = commandLine.fit;
    const quorvel::fit::FitRequest request{.targetBytes = options.targetBytes,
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
    const quorvel::fit::FitBlock fit = quorvel::fit::MakeFitBlock(texts, request);
    const int written =
        WriteOutput(commandLine.json ? quorvel::cli::FormatJson(texts, quorvel::cli::FormatFitJsonMember(fit))
                                     : quorvel::cli::FormatTable(texts) + quorvel::cli::FormatFitText(fit));
    if (written == kExitSuccess && options.commands && fit.result.status != quorvel::fit::FitStatus::FITS)
        return kExitDoesNotFit;
    return written;
}
