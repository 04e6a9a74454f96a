// quorvel-cli's options, each written once: the argument reading, --help, the
// bash completion and the manual page's check all go through this table.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::cli {

// What the argument reading does with an option and its values.
enum class OptionAction {
    FIELD_EDIT,
    PROBE,
    TARGET,
    CONTAINER,
    MARGIN,
    FFMPEG,
    JSON,
    HELP,
    VERSION,
    AUDIO,
    AUDIO_STREAMS,
    SUBTITLES,
    KEEP_LOCATION,
    HEIGHT,
    FROM,
    TO,
    ENCODE,
    OVERWRITE,
    REENCODE,
    QUIET,
    LIST_TARGETS,
};

// What bash offers for the option's values.
enum class ValueCompletion { NOTHING, FILE_NAMES, PROFILE_KEYS, WORDS, TARGET_NAMES };

// The paragraph of --help the option stands in.
enum class OptionGroup { FIELD, FIT, OTHER };

struct CommandLineOption {
    OptionAction action;
    OptionGroup group;
    bool asksForFit = false;                    // given, the fit block follows the fields
    std::string name;                           // "--target"; what follows '=' is its first value
    std::optional<std::string> shortName = {};  // "-h": the same option, never with '='
    std::vector<std::string> valueNames = {};   // none, {"TEXT"}, or {"INPUT", "OUTPUT"}: one argument each
    std::string help;                           // one paragraph; --help wraps it
    ValueCompletion completion = ValueCompletion::NOTHING;
    std::string missingValues = "a text";  // "option '--margin' needs a text"
    std::optional<int> fieldId = {};       // FIELD_EDIT: the field it edits
    std::vector<std::string> words = {};   // WORDS: the values it takes, each one word
};

// "--" and the field's key with '_' as '-': "--audio-kbit". Edit fields only.
std::string FieldOptionName(int fieldId);

// Every option in --help's order: the edit fields' in the dialog's order,
// then the fit's, then the others.
const std::vector<CommandLineOption>& CommandLineOptions();

// The option spelt exactly so (its name or its short name), or none.
const CommandLineOption* FindCommandLineOption(std::string_view spelling);

}  // namespace quorvel::cli
