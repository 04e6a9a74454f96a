#include "cli/BashCompletion.h"

#include "core/Fields.h"

#include "fit/ContainerProfile.h"

#include "cli/CommandLine.h"

namespace quorvel::cli {

std::string BashCompletionScript() {
    std::string fieldOptions;
    for (const FieldInfo& field : kFields) {
        if (!IsEditField(field.id)) continue;
        if (!fieldOptions.empty()) fieldOptions += '|';
        fieldOptions += FieldOptionName(field.id);
    }
    std::string allOptions = fieldOptions;
    for (char& c : allOptions)
        if (c == '|') c = ' ';
    allOptions += " --target --container --margin --ffmpeg --probe --json --help -h --version";
    std::string profiles;
    for (const fit::ContainerProfile& profile : fit::kContainerProfiles) {
        if (!profiles.empty()) profiles += ' ';
        profiles += profile.key;
    }

    std::string out =
        "# bash completion for quorvel-cli; generated from the calculator's field table.\n"
        "_quorvel_cli() {\n"
        "    local cur=${COMP_WORDS[COMP_CWORD]}\n"
        "    local prev=\n"
        "    ((COMP_CWORD > 0)) && prev=${COMP_WORDS[COMP_CWORD - 1]}\n"
        "    COMPREPLY=()\n"
        "    # The word after a field option is that field's text, whatever it is;\n"
        "    # so is what follows \"--disk=\" (bash splits the word at '=').\n"
        "    case $prev in\n"
        "        " + fieldOptions + "|--target|--margin) return ;;\n"
        "        --container) mapfile -t COMPREPLY < <(compgen -W '" + profiles + "' -- \"$cur\"); return ;;\n"
        "        --probe|--ffmpeg) mapfile -t COMPREPLY < <(compgen -f -- \"$cur\"); return ;;\n"
        "        =) return ;;\n"
        "    esac\n"
        "    # --ffmpeg takes two names: the word after its input is the output.\n"
        "    if ((COMP_CWORD > 1)) && [[ ${COMP_WORDS[COMP_CWORD - 2]} == --ffmpeg ]]; then\n"
        "        mapfile -t COMPREPLY < <(compgen -f -- \"$cur\")\n"
        "        return\n"
        "    fi\n"
        "    mapfile -t COMPREPLY < <(compgen -W '" + allOptions + "' -- \"$cur\")\n"
        "}\n"
        "complete -F _quorvel_cli quorvel-cli\n";
    return out;
}

}  // namespace quorvel::cli
