#include "cli/CommandLine.h"

#include <algorithm>

#include "core/Fields.h"

namespace quorvel::cli {

namespace {

CommandLine UsageError(std::string message) {
    CommandLine result;
    result.action = Action::USAGE_ERROR;
    result.error = std::move(message);
    return result;
}

CommandLine Stop(Action action) {
    CommandLine result;
    result.action = action;
    return result;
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

std::optional<int> FieldIdForOption(std::string_view option) {
    for (const FieldInfo& field : kFields)
        if (IsEditField(field.id) && FieldOptionName(field.id) == option) return field.id;
    return std::nullopt;
}

CommandLine ParseCommandLine(std::span<const char* const> args) {
    CommandLine result;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--help" || arg == "-h") return Stop(Action::HELP);
        if (arg == "--version") return Stop(Action::VERSION);
        if (arg == "--json") {
            result.json = true;
            continue;
        }
        const std::string_view name = arg.substr(0, arg.find('='));
        if (const auto id = FieldIdForOption(name)) {
            if (name.size() < arg.size()) {
                result.edits.push_back({*id, std::string(arg.substr(name.size() + 1))});
            } else if (i + 1 < args.size()) {
                result.edits.push_back({*id, std::string(args[++i])});
            } else {
                return UsageError("option '" + std::string(name) + "' needs a text");
            }
            continue;
        }
        // "-" and "--" are no options at all, just arguments we do not take.
        if (arg.size() > 1 && arg[0] == '-' && arg != "--")
            return UsageError("unknown option '" + std::string(arg) + "'");
        return UsageError("unexpected argument '" + std::string(arg) + "'");
    }
    return result;
}

}  // namespace quorvel::cli
