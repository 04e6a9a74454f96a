#include "fit/FfmpegCommands.h"

#include "fit/FitReport.h"

namespace quorvel::fit {

std::string ShellQuote(std::string_view word) {
    std::string quoted = "'";
    for (const char c : word) {
        if (c == '\'') quoted += "'\\''";
        else quoted += c;
    }
    quoted += '\'';
    return quoted;
}

std::string FfmpegFileName(std::string_view name) {
    const std::size_t slash = name.find('/');
    const bool optionLike = name.starts_with('-');
    const bool protocolLike = name.substr(0, slash).find(':') != std::string_view::npos;
    if (slash != 0 && (optionLike || protocolLike)) return "./" + std::string(name);
    return std::string(name);
}

std::array<std::string, 2> FfmpegCommands(const FitResult& result, const ContainerProfile& profile,
                                          std::string_view input, std::string_view output) {
    if (result.status != FitStatus::FITS) return {};
    const std::string inputWord = ShellQuote(FfmpegFileName(input));
    const std::string outputWord = ShellQuote(FfmpegFileName(output));
    // Named after the output, so that two encodes in one folder keep apart.
    // The frame timing fixed for both passes: left to ffmpeg, it follows each
    // pass's muxer (pass-through for the null one, constant for MP4 and AVI),
    // so a frame duplicated in pass 2 alone leaves x264 a pass log short of it.
    const std::string video = std::string(profile.videoOptions) + " -b:v " + Decimal(result.videoBitsPerSecond) +
                              " -fps_mode cfr -passlogfile " + outputWord;
    const bool sound = result.audioBitsPerSecond > 0;

    const auto passOptions = [](std::string_view options) {
        return options.empty() ? std::string() : std::string(options) + " ";
    };

    std::array<std::string, 2> commands;
    commands[0] = "ffmpeg -i " + inputWord + " -map 0:v:0 " + video + " -pass 1 " +
                  passOptions(profile.firstPassOptions) + "-an -f null /dev/null";
    commands[1] = "ffmpeg -i " + inputWord + (sound ? " -map 0:v:0 -map 0:a:0 " : " -map 0:v:0 ") + video +
                  " -pass 2 " + passOptions(profile.secondPassOptions);
    if (sound) {
        commands[1] += std::string(profile.audioOptions) + " -b:a " + Decimal(result.audioBitsPerSecond) +
                       " -ar " + Decimal(kAudioSampleRate) + " ";
    } else {
        commands[1] += "-an ";
    }
    commands[1] += outputWord;
    return commands;
}

}  // namespace quorvel::fit
