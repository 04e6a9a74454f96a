#include "cli/CommandLine.h"

#include <algorithm>
#include <optional>

#include "core/Conversions.h"
#include "core/Fields.h"

#include "fit/TargetSize.h"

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

// The value of an option that takes one: after '=' or the next argument.
// False when there is none.
bool TakeValue(std::span<const char* const> args, std::size_t& i, std::string_view name, std::string& value) {
    const std::string_view arg = args[i];
    if (name.size() < arg.size()) {
        value = std::string(arg.substr(name.size() + 1));
        return true;
    }
    if (i + 1 >= args.size()) return false;
    value = args[++i];
    return true;
}

constexpr bool IsFitOption(std::string_view name) {
    return name == "--probe" || name == "--target" || name == "--container" || name == "--margin" ||
           name == "--ffmpeg";
}

// One of the fit's options and its value, or values for --ffmpeg; the
// message of a usage mistake.
std::optional<std::string> ReadFitOption(std::span<const char* const> args, std::size_t& i, std::string_view name,
                                         CommandLine& result) {
    std::string value;
    if (!TakeValue(args, i, name, value) || (name == "--ffmpeg" && i + 1 >= args.size()))
        return "option '" + std::string(name) + "' needs " +
               (name == "--ffmpeg" ? "an input and an output name" : "a text");
    FitOptions& fit = result.fit;
    fit.requested = true;
    if (name == "--probe") {
        result.edits.push_back({0, std::move(value), true});
    } else if (name == "--target") {
        fit.targetBytes = fit::ParseTargetSize(value);
        if (!fit.targetBytes)
            return "--target: '" + value + "' " + std::string(fit::TargetRefusal(value));
    } else if (name == "--container") {
        fit.profile = fit::FindContainerProfile(value);
        if (!fit.profile) return "--container: unknown profile '" + value + "'; one of " + fit::ContainerProfileNames();
    } else if (name == "--margin") {
        const auto margin = fit::ParseMarginPercent(value);
        if (!margin) return "--margin: '" + value + "' " + std::string(fit::kMarginRefusal);
        fit.marginPercent = *margin;
    } else {
        fit.commands = true;
        fit.input = std::move(value);
        fit.output = args[++i];
        if (fit.input.empty() || fit.output.empty()) return "--ffmpeg: a file name cannot be empty";
    }
    return std::nullopt;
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
        if (IsFitOption(name)) {
            if (const auto error = ReadFitOption(args, i, name, result)) return UsageError(*error);
            continue;
        }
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
    if (result.fit.requested && !result.fit.profile) {
        if (result.fit.commands) {
            result.fit.profile = fit::ContainerProfileForFileName(result.fit.output);
            if (!result.fit.profile)
                return UsageError("--ffmpeg: no profile for '" + result.fit.output + "'; give --container, one of " +
                                  fit::ContainerProfileNames());
        } else {
            result.fit.profile = &fit::kDefaultContainerProfile;
        }
    }
    return result;
}

}  // namespace quorvel::cli
