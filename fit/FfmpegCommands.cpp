#include "fit/FfmpegCommands.h"

#include "core/DecimalText.h"

#include "fit/PictureShape.h"

namespace quorvel::fit {

namespace {

// The row's words, which need no quotes, one argument each.
void AppendOptions(PassWords& words, std::string_view options) {
    while (!options.empty()) {
        const std::size_t space = options.find(' ');
        const std::string_view word = options.substr(0, space);
        if (!word.empty()) words.push_back({std::string(word)});
        if (space == std::string_view::npos) break;
        options.remove_prefix(space + 1);
    }
}

PassWord NameWord(std::string_view name) {
    std::string text = FfmpegFileName(name);
    const std::size_t length = text.size();
    return {std::move(text), 0, length};
}

// The row's pass options, each word holding kPassLogName with the pass log
// in its place; a row names it at most once a word.
void AppendPassOptions(PassWords& words, std::string_view options, std::string_view passLog) {
    const std::size_t first = words.size();
    AppendOptions(words, options);
    for (std::size_t i = first; i < words.size(); ++i) {
        std::string& text = words[i].text;
        const std::size_t at = text.find(kPassLogName);
        if (at == std::string::npos) continue;
        const std::string name = FfmpegFileName(passLog);
        text.replace(at, kPassLogName.size(), name);
        words[i].nameStart = at;
        words[i].nameLength = name.size();
    }
}

// A word sh reads as itself without quotes.
bool ShellReadsAsIs(std::string_view word) {
    if (word.empty()) return false;
    for (const char c : word) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           std::string_view("_@%+=:,./-").find(c) != std::string_view::npos;
        if (!plain) return false;
    }
    return true;
}

std::string ShellWord(std::string_view word) {
    return ShellReadsAsIs(word) ? std::string(word) : ShellQuote(word);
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

std::optional<std::array<PassWords, 2>> FfmpegPasses(const FitResult& result, const ContainerProfile& profile,
                                                     const PassFiles& files, const PassSettings& settings) {
    if (result.status != FitStatus::FITS) return std::nullopt;
    // The frame timing fixed for both passes: left to ffmpeg, it follows
    // each pass's muxer (pass-through for the null one, constant for MP4 and
    // AVI), so a frame duplicated in pass 2 alone leaves x264 a pass log
    // short of it.
    PassWords video;
    if (settings.scaleHeight > 0)
        video.insert(video.end(),
                     {{"-vf"},
                      {settings.scaleWidth > 0 ? "scale=" + IntegerText(settings.scaleWidth) + ":" +
                                                     IntegerText(settings.scaleHeight) + ",setsar=1"
                                               : "scale=-2:" + IntegerText(settings.scaleHeight)}});
    else if (settings.cropToEven)
        video.insert(video.end(), {{"-vf"}, {std::string(kCropToEvenFilter)}});
    video.insert(video.end(), {{"-c:v"}, {std::string(profile.video.encoder)}});
    AppendOptions(video, profile.video.options);
    video.insert(video.end(), {{"-b:v"}, {IntegerText(result.videoBitsPerSecond)}});
    if (settings.constantFramesPerSecond)
        video.insert(video.end(), {{"-r"}, {ShortestDecimalText(*settings.constantFramesPerSecond)}});
    video.insert(video.end(), {{"-fps_mode"}, {"cfr"}});
    if (settings.constantFramesPerSecond && settings.constantRateFrames > 0)
        video.insert(video.end(), {{"-frames:v"}, {IntegerText(settings.constantRateFrames)}});
    const bool sound = result.audioMode != AudioMode::NONE;
    const bool present = settings.sourceSound == SourceSound::PRESENT;
    const char* audioMap = settings.audioStreams == AudioStreamChoice::ALL ? (present ? "0:a" : "0:a?")
                                                                           : (present ? "0:a:0" : "0:a:0?");

    std::array<PassWords, 2> passes;
    for (std::size_t pass = 0; pass < 2; ++pass) {
        PassWords& words = passes[pass];
        words = {{"ffmpeg"}};
        for (const std::string_view option : kInputProtocolOptions) words.push_back({std::string(option)});
        words.insert(
            words.end(),
            {{"-i"}, NameWord(files.input), {"-map"}, {"0:v:" + IntegerText(settings.videoStreamPlace)}});
        if (pass == 1 && sound) words.insert(words.end(), {{"-map"}, {audioMap}});
        if (settings.part)
            words.insert(words.end(),
                         {{"-ss"},
                          {ShortestDecimalText(settings.part->fromSeconds)},
                          {"-t"},
                          {ShortestDecimalText(settings.part->toSeconds - settings.part->fromSeconds)}});
        words.insert(words.end(), video.begin(), video.end());
        AppendPassOptions(words, profile.video.passOptions[pass], files.passLog);
        AppendOptions(words, profile.video.passSpeedOptions[pass]);
    }
    passes[0].insert(passes[0].end(), {{"-an"}, {"-f"}, {"null"}, {"/dev/null"}});
    if (result.audioMode == AudioMode::COPY) {
        passes[1].insert(passes[1].end(), {{"-c:a"}, {"copy"}});
    } else if (sound) {
        passes[1].insert(passes[1].end(), {{"-c:a"}, {std::string(profile.audio.encoder)}});
        AppendOptions(passes[1], profile.audio.options);
        passes[1].insert(passes[1].end(), {{"-b:a"},
                                           {IntegerText(result.audioBitsPerSecond)},
                                           {"-ar"},
                                           {IntegerText(profile.audio.sampleRate)}});
    } else {
        passes[1].push_back({"-an"});
    }
    for (const KeptSubtitle& subtitle : settings.subtitles)
        passes[1].insert(passes[1].end(), {{"-map"}, {"0:s:" + IntegerText(subtitle.place)}});
    for (std::size_t i = 0; i < settings.subtitles.size(); ++i)
        passes[1].insert(passes[1].end(), {{"-c:s:" + IntegerText(static_cast<std::int64_t>(i))},
                                           {settings.subtitles[i].encoder}});
    if (settings.dropLocation)
        for (const std::string_view tag : kLocationTags)
            passes[1].insert(passes[1].end(), {{"-metadata"}, {std::string(tag) + "="}});
    if (settings.endSeconds && !settings.part)
        passes[1].insert(passes[1].end(), {{"-t"}, {ShortestDecimalText(*settings.endSeconds)}});
    passes[1].insert(passes[1].end(), {{"-f"}, {std::string(profile.muxer)}, NameWord(files.output)});
    return passes;
}

void ApplySourceStreams(PassSettings& passes, const SourceFacts& source, double videoSeconds) {
    passes.videoStreamPlace = source.videoStreamPlace;
    for (const AudioStreamFacts& audio : source.audio) {
        if (AudioRunsPastVideo(audio, videoSeconds)) passes.endSeconds = videoSeconds;
        if (passes.audioStreams == AudioStreamChoice::FIRST) break;
    }
}

std::vector<std::string> OptionWords(std::string_view options, std::string_view passLog) {
    PassWords words;
    AppendPassOptions(words, options, passLog);
    std::vector<std::string> texts;
    for (PassWord& word : words) texts.push_back(std::move(word.text));
    return texts;
}

std::string PassCommandLine(const PassWords& words) {
    std::string line;
    for (const PassWord& word : words) {
        if (!line.empty()) line += ' ';
        if (word.nameStart == std::string::npos) {
            line += ShellWord(word.text);
            continue;
        }
        const std::string_view text = word.text;
        if (word.nameStart > 0) line += ShellWord(text.substr(0, word.nameStart));
        line += ShellQuote(text.substr(word.nameStart, word.nameLength));
        if (word.nameStart + word.nameLength < text.size())
            line += ShellWord(text.substr(word.nameStart + word.nameLength));
    }
    return line;
}

std::optional<std::array<std::string, 2>> FfmpegCommands(const FitResult& result,
                                                         const ContainerProfile& profile,
                                                         std::string_view input, std::string_view output,
                                                         const PassSettings& settings) {
    if (PassNameRefusal("input", input) || PassNameRefusal("output", output)) return std::nullopt;
    const auto passes = FfmpegPasses(result, profile, {input, output, output}, settings);
    if (!passes) return std::nullopt;
    return std::array<std::string, 2>{PassCommandLine((*passes)[0]), PassCommandLine((*passes)[1])};
}

std::string OutputContainerNote(const ContainerProfile& profile, std::string_view output) {
    if (ContainerProfileForFileName(output) == &profile) return {};
    return "The output's name does not end in ." + std::string(profile.extensions.front()) +
           ": ffmpeg writes it as " + std::string(profile.key) + " all the same (-f " +
           std::string(profile.muxer) + "), the container the fit budgets";
}

}  // namespace quorvel::fit
