#include "cli/EncodeRun.h"

#include <cstring>
#include <string>

#include <unistd.h>

#include "encode/BlockEncode.h"
#include "encode/FitEncode.h"
#include "encode/PrintableText.h"
#include "encode/TerminationSignals.h"

#include "cli/EncodeLayout.h"
#include "cli/ExitStatus.h"
#include "cli/FitLayout.h"
#include "cli/OutputLayout.h"
#include "cli/StandardStreams.h"

namespace quorvel::cli {

namespace {

using encode::EncodeStatus;
using encode::PrintableText;

void ShowFfmpegMessages(const encode::FitEncodeOutcome& outcome) {
    if (outcome.ffmpegMessages.empty()) return;
    std::string lines = outcome.ffmpegErrors ? "ffmpeg's errors:\n" : "ffmpeg's last messages:\n";
    for (const std::string& line : outcome.ffmpegMessages) lines += "  " + line + "\n";
    (void)WriteAll(STDERR_FILENO, lines);
}

// Runs the encode of a fit that fits, with its progress, attempts and
// summary on stderr; the outcome for --json.
encode::FitEncodeOutcome RunEncode(const FitOptions& options, const fit::FitBlock& fit) {
    const encode::TerminationSignals termination;
    encode::FitEncodeRequest request =
        encode::BlockEncodeRequest(fit, options.input, options.output, options.overwrite);
    request.reencode = options.reencode;

    ProgressDisplay display(isatty(STDERR_FILENO) == 1);
    encode::FitEncodeObserver observer;
    // What a killed run left is said even with --quiet: a file of ours went.
    observer.onSwept = [](const encode::SweptEntry& entry) {
        Complain("removed " + PrintableText(entry.path) + ", left by an earlier run (pid " +
                 std::to_string(entry.ownerPid) + ") that was stopped");
    };
    if (!options.quiet) {
        observer.onProgress = [&](const encode::EncodeProgress& progress) {
            (void)WriteAll(STDERR_FILENO, display.Show(progress));
        };
        observer.onAttempt = [&](int attempt, const encode::EncodeAttempt& figures,
                                 const fit::AttemptDecision& decision) {
            (void)WriteAll(
                STDERR_FILENO,
                display.Clear() + AttemptText(attempt, figures, decision, fit.result.targetBytes) + "\n");
        };
    }
    const encode::FitEncodeOutcome outcome = encode::RunFitEncode(request, observer, termination);
    (void)WriteAll(STDERR_FILENO, display.Clear());
    if (!outcome.keepingNote.empty()) Complain(outcome.keepingNote);
    switch (outcome.status) {
        case EncodeStatus::WRITTEN:
            // A later attempt that failed leaves the file that fits; its cause is still worth a line.
            if (!outcome.error.empty()) {
                Complain(outcome.error + "; the file of attempt " + std::to_string(outcome.keptAttempt + 1) +
                         " is kept");
                ShowFfmpegMessages(outcome);
            }
            (void)WriteAll(STDERR_FILENO, SummaryText(options.output, outcome) + "\n");
            break;
        case EncodeStatus::REFUSED:
            (void)OutputRefused(options);
            break;
        case EncodeStatus::NONE_FITS:
            Complain(PrintableText(options.output) + " not written: no attempt came out at most the target");
            break;
        case EncodeStatus::FAILED:
            Complain(outcome.error);
            ShowFfmpegMessages(outcome);
            break;
        case EncodeStatus::INTERRUPTED:
            break;
    }
    return outcome;
}

}  // namespace

bool OutputRefused(const FitOptions& options) {
    using encode::OutputRefusal;
    const std::string output = PrintableText(options.output);
    const std::string folder = PrintableText(encode::OutputFolder(options.output));
    switch (encode::RefuseOutput(options.input, options.output, options.overwrite)) {
        case OutputRefusal::NONE:
            return false;
        case OutputRefusal::EXISTS:
            Complain(output + " exists; give --overwrite to replace it");
            break;
        case OutputRefusal::SAME_FILE:
            Complain(PrintableText(options.input) + " and " + output +
                     " are the same file; give another OUTPUT");
            break;
        case OutputRefusal::FOLDER:
            Complain(output + " is a folder; give a file name");
            break;
        case OutputRefusal::NOT_A_FILE:
            Complain(output +
                     " is not a regular file (a device, FIFO or socket) and is never replaced; give "
                     "another OUTPUT");
            break;
        case OutputRefusal::NO_FOLDER:
            Complain(folder + ": no such folder for " + output);
            break;
        case OutputRefusal::FOLDER_LOCKED:
            Complain(folder + ": cannot write in this folder; give another OUTPUT");
            break;
    }
    return true;
}

int EncodeAndWrite(const CommandLine& commandLine, const fit::FitBlock& fit, const FieldTexts& texts) {
    const FitOptions& options = commandLine.fit;
    if (!commandLine.json) {
        const std::string block = FormatTable(texts) + FormatFitText(fit, options.targetNote);
        if (const int error = WriteAll(STDOUT_FILENO, block); error != 0) {
            Complain(std::string("cannot write the output: ") + std::strerror(error));
            return kExitWriteFailure;
        }
    }
    const encode::FitEncodeOutcome outcome = RunEncode(options, fit);
    if (outcome.status == EncodeStatus::INTERRUPTED) return kExitSignalBase + outcome.interruptedBy;
    if (outcome.status != EncodeStatus::WRITTEN) {
        (void)WriteOutput(commandLine.json ? FormatJson(texts, FormatFitJsonMember(fit, options.targetNote))
                                           : "");
        return kExitEncodeFailure;
    }
    const std::string json = commandLine.json
                                 ? FormatJson(texts, FormatFitJsonMember(fit, options.targetNote) + "," +
                                                         FormatEncodeJsonMember(options.output, outcome))
                                 : "";
    // OUTPUT is written: a report that cannot be is said (WriteOutput does), and the status stays the file's.
    (void)WriteOutput(json);
    return kExitSuccess;
}

}  // namespace quorvel::cli
