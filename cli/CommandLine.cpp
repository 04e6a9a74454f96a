#include "cli/CommandLine.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "core/Fields.h"
#include "core/JsonText.h"

#include "fit/FfmpegCommands.h"
#include "fit/FitSettings.h"
#include "fit/SourceSettings.h"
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

// One of the fit's settings, read by the fit's own reader as it comes, so
// that the first mistake on the line is the one reported; the message of a
// refusal.
std::optional<std::string> ReadFitSetting(std::string_view option, const fit::FitSettingsTexts& text,
                                          FitOptions& fit) {
    const fit::FitSettingsReading reading = fit::ReadFitSettings(text);
    if (!reading.settings) return fit::RefusalMessage(reading.refusals.front(), option, "'");
    if (text.target) {
        fit.targetBytes = reading.settings->targetBytes;
        fit.targetNote = fit::TargetReadingNote(*text.target);
    }
    if (text.container) fit.profile = reading.settings->profile;
    if (text.margin) fit.marginPercent = reading.settings->marginPercent;
    return std::nullopt;
}

// --ffmpeg's or --encode's INPUT and OUTPUT, which go into the passes as
// they are; the message of a refusal.
std::optional<std::string> ReadPassNames(std::string_view option, std::vector<std::string>& values,
                                         FitOptions& fit) {
    fit.input = std::move(values[0]);
    fit.output = std::move(values[1]);
    const std::string label(option);
    if (fit.input.empty() || fit.output.empty()) return label + ": a file name cannot be empty";
    if (auto refusal = fit::PassNameRefusal("input", fit.input)) return label + ": " + *refusal;
    if (auto refusal = fit::PassNameRefusal("output", fit.output)) return label + ": " + *refusal;
    return std::nullopt;
}

std::string HexByte(unsigned char byte) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X", byte);
    return hex;
}

// JSON strings are Unicode: bytes outside UTF-8 would come out as other
// characters, naming another file.
std::optional<std::string> JsonRefusal(std::string_view option, std::string_view role,
                                       std::string_view name) {
    for (std::string_view rest = name; !rest.empty();) {
        const std::size_t length = Utf8SequenceLength(rest);
        if (length == 0)
            return std::string(option) + ": the " + std::string(role) + " name is not valid UTF-8 (byte " +
                   HexByte(static_cast<unsigned char>(rest.front())) +
                   "), and JSON cannot carry its bytes; without --json the passes keep them";
        rest.remove_prefix(length);
    }
    return std::nullopt;
}

// "--audio: 'mp3' is not one of encode, copy, none".
std::string WordRefusal(const CommandLineOption& option, std::string_view text) {
    std::string words;
    for (const std::string& word : option.words) words += (words.empty() ? "" : ", ") + word;
    return option.name + ": '" + std::string(text) + "' is not one of " + words;
}

}  // namespace

std::optional<int> FieldIdForOption(std::string_view option) {
    const CommandLineOption* found = FindCommandLineOption(option);
    if (!found || found->action != OptionAction::FIELD_EDIT) return std::nullopt;
    return found->fieldId;
}

CommandLine ParseCommandLine(std::span<const char* const> args) {
    CommandLine result;
    FitOptions& fit = result.fit;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        const std::string_view name = arg.substr(0, arg.find('='));
        const CommandLineOption* option = FindCommandLineOption(name);
        // Only an option with values takes '=', and only its long name does.
        if (option && name != arg && (option->valueNames.empty() || option->name != name)) option = nullptr;
        if (!option) {
            // "-" and "--" are no options at all, just arguments we do not take.
            if (arg.size() > 1 && arg[0] == '-' && arg != "--")
                return UsageError("unknown option '" + std::string(arg) + "'");
            return UsageError("unexpected argument '" + std::string(arg) + "'");
        }

        // Each value in turn: the first after '=' or as the next argument,
        // each further one as the next argument.
        std::vector<std::string> values;
        if (name != arg) values.emplace_back(arg.substr(name.size() + 1));
        while (values.size() < option->valueNames.size()) {
            if (i + 1 >= args.size())
                return UsageError("option '" + option->name + "' needs " + option->missingValues);
            ++i;
            values.emplace_back(args[i]);
        }

        if (option->asksForFit) fit.requested = true;
        switch (option->action) {
            case OptionAction::FIELD_EDIT:
                result.edits.push_back({*option->fieldId, std::move(values[0])});
                break;
            case OptionAction::PROBE:
                result.edits.push_back({0, std::move(values[0]), true});
                break;
            case OptionAction::TARGET:
                if (auto refusal = ReadFitSetting(option->name, {.target = values[0]}, fit))
                    return UsageError(std::move(*refusal));
                break;
            case OptionAction::CONTAINER:
                if (auto refusal = ReadFitSetting(option->name, {.container = values[0]}, fit))
                    return UsageError(std::move(*refusal));
                break;
            case OptionAction::MARGIN:
                if (auto refusal = ReadFitSetting(option->name, {.margin = values[0]}, fit))
                    return UsageError(std::move(*refusal));
                break;
            case OptionAction::FFMPEG:
                fit.commands = true;
                fit.commandsPrinted = true;
                if (auto refusal = ReadPassNames(option->name, values, fit))
                    return UsageError(std::move(*refusal));
                break;
            case OptionAction::AUDIO: {
                const std::optional<fit::AudioMode> mode = fit::ParseAudioMode(values[0]);
                if (!mode) return UsageError(WordRefusal(*option, values[0]));
                fit.audio = *mode;
                break;
            }
            case OptionAction::AUDIO_STREAMS: {
                const std::optional<fit::AudioStreamChoice> choice = fit::ParseAudioStreamChoice(values[0]);
                if (!choice) return UsageError(WordRefusal(*option, values[0]));
                fit.audioStreams = *choice;
                break;
            }
            case OptionAction::SUBTITLES: {
                const std::optional<fit::SubtitleChoice> choice = fit::ParseSubtitleChoice(values[0]);
                if (!choice) return UsageError(WordRefusal(*option, values[0]));
                fit.subtitles = *choice;
                break;
            }
            case OptionAction::KEEP_LOCATION:
                fit.keepLocation = true;
                break;
            case OptionAction::HEIGHT: {
                const std::optional<fit::HeightRequest> height = fit::ParseHeight(values[0]);
                if (!height) return UsageError(fit::HeightRefusal("--height", values[0], "'", true));
                fit.heightAutomatic = height->automatic;
                fit.height = height->lines;
                break;
            }
            case OptionAction::FROM:
            case OptionAction::TO: {
                const std::optional<double> seconds = fit::ParseClipTime(values[0]);
                if (!seconds)
                    return UsageError(
                        option->name + ": '" + values[0] +
                        "' is not a time: seconds (12.5), M:SS (1:05) or H:MM:SS.mmm (1:02:03.5)");
                (option->action == OptionAction::FROM ? fit.part.fromSeconds : fit.part.toSeconds) = *seconds;
                break;
            }
            case OptionAction::ENCODE:
                fit.commands = true;
                fit.encode = true;
                if (auto refusal = ReadPassNames(option->name, values, fit))
                    return UsageError(std::move(*refusal));
                // Probed here, so that the edits after it can change what it read.
                result.edits.push_back({0, fit.input, true});
                break;
            case OptionAction::OVERWRITE:
                fit.overwrite = true;
                break;
            case OptionAction::REENCODE:
                fit.reencode = true;
                break;
            case OptionAction::QUIET:
                fit.quiet = true;
                break;
            case OptionAction::JSON:
                result.json = true;
                break;
            case OptionAction::HELP:
                return Stop(Action::HELP);
            case OptionAction::VERSION:
                return Stop(Action::VERSION);
            case OptionAction::LIST_TARGETS:
                return Stop(Action::LIST_TARGETS);
        }
    }
    // Only a probe tells what the source's sound is.
    const bool probed = std::any_of(result.edits.begin(), result.edits.end(),
                                    [](const FieldEdit& edit) { return edit.probe; });
    if (fit.audio == fit::AudioMode::COPY && !probed)
        return UsageError("--audio copy: without --probe there is no sound to budget; give --probe FILE");
    if (fit.heightAutomatic && !probed)
        return UsageError("--height auto: without --probe there is no picture to measure; give --probe FILE");
    const bool partAsked = fit.part.fromSeconds || fit.part.toSeconds;
    const char* partOption = fit.part.fromSeconds ? "--from" : "--to";
    // A copy keeps whole packets of sound, which cannot end with the part's frames.
    if (partAsked && fit.audio == fit::AudioMode::COPY)
        return UsageError(std::string(partOption) +
                          ": the sound of a part is cut, so it cannot be copied; "
                          "give --audio encode or none");
    if (fit.audioStreams == fit::AudioStreamChoice::ALL && !probed)
        return UsageError(
            "--audio-streams all: without --probe the streams are not known; give --probe FILE");
    const std::string_view namesOption = fit.encode ? "--encode" : "--ffmpeg";
    if (fit.encode && fit.commandsPrinted)
        return UsageError("--encode prints the passes it runs: give it without --ffmpeg");
    if (!fit.encode && (fit.overwrite || fit.reencode || fit.quiet))
        return UsageError(std::string("option '") +
                          (fit.overwrite  ? "--overwrite"
                           : fit.reencode ? "--reencode"
                                          : "--quiet") +
                          "' goes with --encode");
    if (fit.commands && result.json) {
        if (auto refusal = JsonRefusal(namesOption, "input", fit.input))
            return UsageError(std::move(*refusal));
        if (auto refusal = JsonRefusal(namesOption, "output", fit.output))
            return UsageError(std::move(*refusal));
    }
    if (fit.requested && !fit.profile) {
        if (fit.commands) {
            fit.profile = fit::ContainerProfileForFileName(fit.output);
            if (!fit.profile)
                return UsageError(std::string(namesOption) + ": no profile for '" + fit.output +
                                  "'; give --container, one of " + fit::ContainerProfileNames());
        } else {
            fit.profile = &fit::kDefaultContainerProfile;
        }
    }
    return result;
}

}  // namespace quorvel::cli
