// The arguments of quorvel-cli, read from left to right. A field option's
// TEXT is always the next argument (or what follows '='), whatever it looks
// like, so any text at all can be passed.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fit/ClipPart.h"
#include "fit/ContainerProfile.h"
#include "fit/FitPlan.h"
#include "fit/SubtitleKeeping.h"

#include "cli/CommandLineOptions.h"

namespace quorvel::cli {

struct FieldEdit {
    int id;
    std::string text;
    bool probe = false;  // --probe or --encode: text is a file whose frame rate and count become two edits
};

// The fit's options; any of them asks for the fit block.
struct FitOptions {
    bool requested = false;
    std::optional<double> targetBytes;               // none: the dialog's disk space
    std::string targetNote;                          // how --target's text was read, where not obvious
    const fit::ContainerProfile* profile = nullptr;  // --container's, OUTPUT's extension or mp4
    double marginPercent = fit::kDefaultMarginPercent;
    bool commands = false;  // --ffmpeg, or --encode
    std::string input;
    std::string output;
    fit::AudioMode audio = fit::AudioMode::ENCODE;
    fit::AudioStreamChoice audioStreams = fit::AudioStreamChoice::FIRST;
    fit::SubtitleChoice subtitles = fit::SubtitleChoice::KEEP;
    bool keepLocation = false;     // --keep-location
    std::int64_t height = 0;       // --height's lines; 0: as the source is
    bool heightAutomatic = false;  // --height auto: the height measured best for the planned rate
    fit::ClipPartRequest part;     // --from, --to
    bool commandsPrinted = false;  // --ffmpeg itself
    bool encode = false;           // --encode: and run the passes
    bool overwrite = false;        // --overwrite
    bool reencode = false;         // --reencode
    bool quiet = false;            // --quiet
};

enum class Action { RUN, HELP, VERSION, LIST_TARGETS, USAGE_ERROR };

struct CommandLine {
    Action action = Action::RUN;
    bool json = false;
    std::vector<FieldEdit> edits;  // in the order given
    FitOptions fit;
    std::string error;  // for USAGE_ERROR: the first line, without the program name
};

// The field an option names, spelt out in full, or nothing.
std::optional<int> FieldIdForOption(std::string_view option);

// args without the program name.
CommandLine ParseCommandLine(std::span<const char* const> args);

}  // namespace quorvel::cli
