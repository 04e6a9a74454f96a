#include "fit/FfmpegCommands.h"

#include "core/DecimalText.h"

namespace quorvel::fit {

namespace {

// words, then a space and the options unless there are none.
void AppendOptions(std::string& words, std::string_view options) {
    if (options.empty()) return;
    words += ' ';
    words += options;
}

// words, then the row's pass options with the pass log's shell word in place.
void AppendPassOptions(std::string& words, std::string_view options, std::string_view passLogWord) {
    if (options.empty()) return;
    words += ' ';
    for (std::size_t at = options.find(kPassLogName); at != std::string_view::npos;
         at = options.find(kPassLogName)) {
        words += options.substr(0, at);
        words += passLogWord;
        options.remove_prefix(at + kPassLogName.size());
    }
    words += options;
}

}  // namespace

std::optional<std::string> PassNameRefusal(std::string_view role, std::string_view name) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    for (const char c : name) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) continue;
        return "the " + std::string(role) + " name holds the control character 0x" + kHex[byte >> 4] +
               kHex[byte & 0xF] + "; each printed pass must be one line";
    }
    return std::nullopt;
}

std::string ShellQuote(std::string_view word) {
    std::string quoted = "'";
    for (const char c : word) {
        if (c == '\'')
            quoted += "'\\''";
        else
            quoted += c;
    }
    quoted += '\'';
    return quoted;
}

std::string FfmpegFileName(std::string_view name) {
    if (name.starts_with('/')) return std::string(name);
    if (name.starts_with('-') || name.find(':') != std::string_view::npos) return "./" + std::string(name);
    return std::string(name);
}

std::optional<std::array<std::string, 2>> FfmpegCommands(const FitResult& result,
                                                         const ContainerProfile& profile,
                                                         std::string_view input, std::string_view output,
                                                         SourceSound sourceSound) {
    if (result.status != FitStatus::FITS || PassNameRefusal("input", input) ||
        PassNameRefusal("output", output))
        return std::nullopt;
    const std::string inputWord = ShellQuote(FfmpegFileName(input));
    const std::string outputWord = ShellQuote(FfmpegFileName(output));
    // The pass log is named after the output, so that two encodes in one
    // folder keep apart. The frame timing fixed for both passes: left to
    // ffmpeg, it follows each pass's muxer (pass-through for the null one,
    // constant for MP4 and AVI), so a frame duplicated in pass 2 alone
    // leaves x264 a pass log short of it.
    std::string video = "-c:v " + std::string(profile.video.encoder);
    AppendOptions(video, profile.video.options);
    video += " -b:v " + IntegerText(result.videoBitsPerSecond) + " -fps_mode cfr";
    const bool sound = result.audioBitsPerSecond > 0;

    std::array<std::string, 2> commands;
    for (std::size_t pass = 0; pass < 2; ++pass) {
        std::string& command = commands[pass];
        command = "ffmpeg -i " + inputWord + " -map 0:v:0";
        if (pass == 1 && sound)
            // '?' quoted: the shell would take it for a pattern that a file
            // of that name matches.
            command += sourceSound == SourceSound::PRESENT ? " -map 0:a:0" : " -map '0:a:0?'";
        command += ' ' + video;
        AppendPassOptions(command, profile.video.passOptions[pass], outputWord);
        AppendOptions(command, profile.video.passSpeedOptions[pass]);
    }
    commands[0] += " -an -f null /dev/null";
    if (sound) {
        commands[1] += " -c:a " + std::string(profile.audio.encoder);
        AppendOptions(commands[1], profile.audio.options);
        commands[1] += " -b:a " + IntegerText(result.audioBitsPerSecond) + " -ar " +
                       IntegerText(profile.audio.sampleRate);
    } else {
        commands[1] += " -an";
    }
    commands[1] += " -f " + std::string(profile.muxer) + " " + outputWord;
    return commands;
}

std::string OutputContainerNote(const ContainerProfile& profile, std::string_view output) {
    if (ContainerProfileForFileName(output) == &profile) return {};
    return "The output's name does not end in ." + std::string(profile.extensions.front()) +
           ": ffmpeg writes it as " + std::string(profile.key) + " all the same (-f " +
           std::string(profile.muxer) + "), the container the fit budgets";
}

}  // namespace quorvel::fit
