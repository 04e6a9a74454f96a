#include "cli/CommandLineOptions.h"

#include <algorithm>
#include <charconv>

#include "core/Fields.h"

#include "fit/ContainerProfile.h"
#include "fit/FitPlan.h"
#include "fit/SourceSettings.h"
#include "fit/SubtitleKeeping.h"

#include "dialog/DialogControls.h"

namespace quorvel::cli {

namespace {

// "a, b or c", for prose.
std::string ListedWithOr(const std::vector<std::string_view>& words) {
    std::string out;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (i > 0) out += i + 1 == words.size() ? " or " : ", ";
        out += words[i];
    }
    return out;
}

std::vector<std::string_view> ProfileKeys() {
    std::vector<std::string_view> keys;
    for (const fit::ContainerProfile& profile : fit::ContainerProfilesMadeBy(fit::ProfileMaker::FFMPEG))
        keys.push_back(profile.key);
    return keys;
}

std::string Shortest(double value) {
    char digits[32];
    const auto written = std::to_chars(digits, digits + sizeof digits, value);
    return std::string(digits, written.ptr);
}

std::vector<std::string> AudioModeWords() {
    std::vector<std::string> words;
    for (const fit::AudioModeWord& word : fit::kAudioModeWords) words.emplace_back(word.word);
    return words;
}

std::vector<std::string> AudioStreamWords() {
    std::vector<std::string> words;
    for (const fit::AudioStreamWord& word : fit::kAudioStreamWords) words.emplace_back(word.word);
    return words;
}

std::vector<std::string> SubtitleWords() {
    std::vector<std::string> words;
    for (const fit::SubtitleWord& word : fit::kSubtitleWords) words.emplace_back(word.word);
    return words;
}

std::vector<CommandLineOption> MakeOptions() {
    std::vector<CommandLineOption> options;
    for (const FieldInfo& field : kFields) {
        if (!IsEditField(field.id)) continue;
        std::string_view label = dialog::LabelTextFor(field.id).value_or("");
        if (label.ends_with(':')) label.remove_suffix(1);
        options.push_back({.action = OptionAction::FIELD_EDIT,
                           .group = OptionGroup::FIELD,
                           .name = FieldOptionName(field.id),
                           .valueNames = {"TEXT"},
                           .help = std::string(label),
                           .fieldId = field.id});
    }
    const std::string defaultProfile(fit::kDefaultContainerProfile.key);
    const CommandLineOption fitAndOthers[] = {
        {.action = OptionAction::TARGET,
         .group = OptionGroup::FIT,
         .asksForFit = true,
         .name = "--target",
         .valueNames = {"SIZE"},
         .help = "the fit's own target: a number and a unit, case ignored: B; kB, MB, GB (1000, 1000^2, "
                 "1000^3 bytes; k, M, G alike); KiB, MiB, GiB (1024, 1024^2, 1024^3 bytes); a comma as the "
                 "decimal mark only where it cannot group thousands; or an upload limit's or a disc's name "
                 "(--list-targets). A bare number is MB as the dialog counts them (1048576 bytes). Default: "
                 "the dialog's disk space",
         .completion = ValueCompletion::TARGET_NAMES},
        {.action = OptionAction::CONTAINER,
         .group = OptionGroup::FIT,
         .asksForFit = true,
         .name = "--container",
         .valueNames = {"NAME"},
         .help = ListedWithOr(ProfileKeys()) + " (default: OUTPUT's extension, else " + defaultProfile + ")",
         .completion = ValueCompletion::PROFILE_KEYS},
        {.action = OptionAction::MARGIN,
         .group = OptionGroup::FIT,
         .asksForFit = true,
         .name = "--margin",
         .valueNames = {"PERCENT"},
         .help = "the share of the target kept free, 0 to " + Shortest(fit::kLargestMarginPercent) +
                 "; default " + Shortest(fit::kDefaultMarginPercent)},
        {.action = OptionAction::FFMPEG,
         .group = OptionGroup::FIT,
         .asksForFit = true,
         .name = "--ffmpeg",
         .valueNames = {"INPUT", "OUTPUT"},
         .help = "print the two ffmpeg passes that make OUTPUT",
         .completion = ValueCompletion::FILE_NAMES,
         .missingValues = "an input and an output name"},
        {.action = OptionAction::PROBE,
         .group = OptionGroup::FIT,
         .asksForFit = true,
         .name = "--probe",
         .valueNames = {"FILE"},
         .help = "FILE's frame rate and frame count, read by ffprobe, as two edits, the frame rate first",
         .completion = ValueCompletion::FILE_NAMES},
        {.action = OptionAction::AUDIO,
         .group = OptionGroup::FIT,
         .asksForFit = true,
         .name = "--audio",
         .valueNames = {"MODE"},
         .help =
             "encode (the dialog's audio rate; default), copy (the source's sound as it is, budgeted at its "
             "bytes; needs --probe) or none",
         .completion = ValueCompletion::WORDS,
         .words = AudioModeWords()},
        {.action = OptionAction::AUDIO_STREAMS,
         .group = OptionGroup::FIT,
         .asksForFit = true,
         .name = "--audio-streams",
         .valueNames = {"WHICH"},
         .help = "first (default) or all of the source's audio streams, each budgeted; all needs --probe",
         .completion = ValueCompletion::WORDS,
         .words = AudioStreamWords()},
        {.action = OptionAction::SUBTITLES,
         .group = OptionGroup::FIT,
         .asksForFit = true,
         .name = "--subtitles",
         .valueNames = {"WHICH"},
         .help = "keep (default: the source's subtitle streams the container holds, text converted to its "
                 "own text codec, each budgeted at its bytes; the rest left out with a note) or none",
         .completion = ValueCompletion::WORDS,
         .words = SubtitleWords()},
        {.action = OptionAction::KEEP_LOCATION,
         .group = OptionGroup::FIT,
         .asksForFit = true,
         .name = "--keep-location",
         .help = "keep the source's tags that tell where it was made (location, location-eng, "
                 "com.apple.quicktime.location.ISO6709), which are otherwise left out"},
        {.action = OptionAction::HEIGHT,
         .group = OptionGroup::FIT,
         .asksForFit = true,
         .name = "--height",
         .valueNames = {"LINES"},
         .help = "scale the picture to LINES lines (even, " + std::to_string(fit::kLeastHeightLines) +
                 " to " + std::to_string(fit::kMostHeightLines) + "), the width from the source's shape; " +
                 std::string(fit::kAutomaticHeightWord) +
                 ": the height whose picture ffmpeg's ssim scores best at the planned rate, measured on "
                 "samples of the source (needs --probe)",
         .completion = ValueCompletion::WORDS,
         .words = {std::string(fit::kAutomaticHeightWord)}},
        {.action = OptionAction::FROM,
         .group = OptionGroup::FIT,
         .asksForFit = true,
         .name = "--from",
         .valueNames = {"TIME"},
         .help = "keep the part of the clip from TIME on (seconds, M:SS or H:MM:SS, with a fraction after "
                 "'.' where wanted): the fit plans the part and both passes cut its frames and its sound; "
                 "default: the clip's start (needs --probe)"},
        {.action = OptionAction::TO,
         .group = OptionGroup::FIT,
         .asksForFit = true,
         .name = "--to",
         .valueNames = {"TIME"},
         .help = "end the part before TIME, written as for --from; default: the clip's end (needs --probe)"},
        {.action = OptionAction::ENCODE,
         .group = OptionGroup::FIT,
         .asksForFit = true,
         .name = "--encode",
         .valueNames = {"INPUT", "OUTPUT"},
         .help = "probe INPUT as --probe does, in this place, plan as --ffmpeg does, then run the two passes "
                 "and write OUTPUT, encoding again at another rate until the file is at most the target",
         .completion = ValueCompletion::FILE_NAMES,
         .missingValues = "an input and an output name"},
        {.action = OptionAction::OVERWRITE,
         .group = OptionGroup::FIT,
         .name = "--overwrite",
         .help = "let --encode replace an existing OUTPUT"},
        {.action = OptionAction::REENCODE,
         .group = OptionGroup::FIT,
         .name = "--reencode",
         .help = "let --encode encode a source that is already at most the target, for a smaller file still, "
                 "rather than write its streams unchanged"},
        {.action = OptionAction::QUIET,
         .group = OptionGroup::FIT,
         .name = "--quiet",
         .help = "show no progress and no attempts of --encode, only its summary and errors"},
        {.action = OptionAction::LIST_TARGETS,
         .group = OptionGroup::OTHER,
         .name = "--list-targets",
         .help = "print the upload limits --target takes by name (the file size each offers, the limit as "
                 "published, where and when it was read) and the discs' largest files, and exit"},
        {.action = OptionAction::JSON,
         .group = OptionGroup::OTHER,
         .name = "--json",
         .help = "print one JSON object instead of the table"},
        {.action = OptionAction::HELP,
         .group = OptionGroup::OTHER,
         .name = "--help",
         .shortName = "-h",
         .help = "print this help and exit"},
        {.action = OptionAction::VERSION,
         .group = OptionGroup::OTHER,
         .name = "--version",
         .help = "print the version and exit"},
    };
    options.insert(options.end(), std::begin(fitAndOthers), std::end(fitAndOthers));
    return options;
}

}  // namespace

std::string FieldOptionName(int fieldId) {
    const auto index = FieldIndex(fieldId);
    if (!index || !IsEditField(fieldId)) return {};
    std::string name = "--";
    name += kFields[*index].key;
    std::replace(name.begin(), name.end(), '_', '-');
    return name;
}

const std::vector<CommandLineOption>& CommandLineOptions() {
    static const std::vector<CommandLineOption> options = MakeOptions();
    return options;
}

const CommandLineOption* FindCommandLineOption(std::string_view spelling) {
    for (const CommandLineOption& option : CommandLineOptions())
        if (option.name == spelling || option.shortName == spelling) return &option;
    return nullptr;
}

}  // namespace quorvel::cli
