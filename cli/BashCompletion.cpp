#include "cli/BashCompletion.h"

#include "fit/ContainerProfile.h"
#include "fit/MediaPresets.h"
#include "fit/UploadLimits.h"

#include "cli/CommandLineOptions.h"

namespace quorvel::cli {

namespace {

// The words of an option's own list, for compgen -W.
std::string WordList(const CommandLineOption& option) {
    std::string words;
    for (const std::string& word : option.words) words += (words.empty() ? "" : " ") + word;
    return words;
}

// The presets' keys, which --target takes as names (their names proper hold spaces).
std::string TargetKeys() {
    std::string keys;
    for (const fit::UploadLimit& limit : fit::kUploadLimits)
        keys += (keys.empty() ? "" : " ") + std::string(limit.key);
    for (const fit::MediaPreset& medium : fit::kMediaPresets) keys += " " + std::string(medium.key);
    return keys;
}

// The word bash offers for a value: nothing, names in the folder, the
// profiles, the presets' keys, or the option's own words.
std::string CompletionCommand(ValueCompletion completion, const std::string& profiles,
                              const std::string& words = {}) {
    switch (completion) {
        case ValueCompletion::WORDS:
            return "mapfile -t COMPREPLY < <(compgen -W '" + words + "' -- \"$cur\"); return";
        case ValueCompletion::NOTHING:
            return "return";
        case ValueCompletion::FILE_NAMES:
            return "mapfile -t COMPREPLY < <(compgen -f -- \"$cur\"); return";
        case ValueCompletion::PROFILE_KEYS:
            return "mapfile -t COMPREPLY < <(compgen -W '" + profiles + "' -- \"$cur\"); return";
        case ValueCompletion::TARGET_NAMES:
            return "mapfile -t COMPREPLY < <(compgen -W '" + TargetKeys() + "' -- \"$cur\"); return";
    }
    return "return";
}

}  // namespace

std::string BashCompletionScript() {
    std::string profiles;
    for (const fit::ContainerProfile& profile : fit::ContainerProfilesMadeBy(fit::ProfileMaker::FFMPEG)) {
        if (!profiles.empty()) profiles += ' ';
        profiles += profile.key;
    }

    // The options whose first value each way completes, as one case pattern
    // a way; the words after the first of several values; every spelling.
    std::string patterns[static_cast<int>(ValueCompletion::TARGET_NAMES) + 1];
    std::string ownWords;  // a case line each
    std::string laterValues;
    std::string allOptions;
    for (const CommandLineOption& option : CommandLineOptions()) {
        if (!allOptions.empty()) allOptions += ' ';
        allOptions += option.name;
        if (option.shortName) allOptions += " " + *option.shortName;
        if (option.valueNames.empty()) continue;
        if (option.completion == ValueCompletion::WORDS) {
            ownWords += "        " + option.name + ") " +
                        CompletionCommand(option.completion, profiles, WordList(option)) + " ;;\n";
            continue;
        }
        std::string& pattern = patterns[static_cast<int>(option.completion)];
        if (!pattern.empty()) pattern += '|';
        pattern += option.name;
        for (std::size_t later = 1; later < option.valueNames.size(); ++later) {
            laterValues += "    if ((COMP_CWORD > " + std::to_string(later) +
                           ")) && [[ ${COMP_WORDS[COMP_CWORD - " + std::to_string(later + 1) +
                           "]} == " + option.name + " ]]; then\n";
            laterValues += "        " + CompletionCommand(option.completion, profiles) + "\n";
            laterValues += "    fi\n";
        }
    }

    std::string out =
        "# bash completion for quorvel-cli; generated from its option table.\n"
        "_quorvel_cli() {\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]}\n"
        "    local prev=\n"
        "    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
        "    COMPREPLY=()\n"
        "    # The word after a field option is that field's text, whatever it is;\n"
        "    # so is what follows \"--disk=\" (bash splits the word at '=').\n"
        "    case $prev in\n";
    for (const ValueCompletion completion : {ValueCompletion::NOTHING, ValueCompletion::PROFILE_KEYS,
                                             ValueCompletion::TARGET_NAMES, ValueCompletion::FILE_NAMES}) {
        const std::string& pattern = patterns[static_cast<int>(completion)];
        if (!pattern.empty())
            out += "        " + pattern + ") " + CompletionCommand(completion, profiles) + " ;;\n";
    }
    out += ownWords;
    out +=
        "        =) return ;;\n"
        "    esac\n"
        "    # An option of several values: the words after its first are the others.\n" +
        laterValues + "    mapfile -t COMPREPLY < <(compgen -W '" + allOptions +
        "' -- \"$cur\")\n"
        "}\n"
        "complete -F _quorvel_cli quorvel-cli\n";
    return out;
}

}  // namespace quorvel::cli
