#include "fit/ContainerProfileJson.h"

#include <vector>

#include "core/DecimalText.h"

namespace quorvel::fit {

namespace {

// The row's option texts are words without quotes, one space apart.
std::vector<std::string_view> Words(std::string_view options) {
    std::vector<std::string_view> words;
    while (!options.empty()) {
        const std::size_t space = options.find(' ');
        if (space != 0) words.push_back(options.substr(0, space));
        if (space == std::string_view::npos) break;
        options.remove_prefix(space + 1);
    }
    return words;
}

void AppendWordsMember(std::string& out, std::string_view name, std::string_view options,
                       JsonEscaping escaping) {
    AppendJsonListMember(out, name, Words(options), escaping);
}

void AppendPassesMember(std::string& out, std::string_view name,
                        const std::array<std::string_view, 2>& passes, JsonEscaping escaping) {
    AppendJsonMemberName(out, name);
    out += '[';
    AppendJsonList(out, Words(passes[0]), escaping);
    out += ',';
    AppendJsonList(out, Words(passes[1]), escaping);
    out += ']';
}

void AppendIntegerMember(std::string& out, std::string_view name, std::int64_t value) {
    AppendJsonValueMember(out, name, IntegerText(value));
}

void AppendNumberMember(std::string& out, std::string_view name, double value) {
    AppendJsonValueMember(out, name, ShortestDecimalText(value));
}

void AppendRatesMember(std::string& out, std::string_view name, const RateRange& rates) {
    AppendJsonMemberName(out, name);
    out += "{\"lowestBitsPerSecond\":";
    out += IntegerText(rates.lowestBitsPerSecond);
    AppendNumberMember(out, "lowestBitsPerFrame", rates.lowestBitsPerFrame);
    AppendNumberMember(out, "lowestBitsPerPixel", rates.lowestBitsPerPixel);
    AppendIntegerMember(out, "highestBitsPerSecond", rates.highestBitsPerSecond);
    out += '}';
}

// The rule as data: for a rule other than AS_GIVEN, the rates it picks from
// and, from EncoderAudioRate itself, each rate asked for (bit/s) from which
// the next rate written holds, so that no reader writes the rule again.
void AppendAudioRateRuleMember(std::string& out, const ContainerProfile& profile) {
    AppendJsonMemberName(out, "audioRateRule");
    switch (profile.audio.rateRule) {
        case AudioRateRule::AS_GIVEN:
            out += "{\"name\":\"AS_GIVEN\"}";
            return;
        case AudioRateRule::MP3_STANDARD_RATE:
            out += "{\"name\":\"MP3_STANDARD_RATE\",\"standardKbit\":[";
            for (const std::int64_t kbit : kMp3StandardKbit) {
                if (kbit != kMp3StandardKbit.front()) out += ',';
                out += IntegerText(kbit);
            }
            // The rule reads the rate in whole kbit/s, so its steps fall on them.
            out += "],\"writtenFrom\":[";
            std::int64_t written = 0;
            for (std::int64_t kbit = 1; kbit <= 2 * kMp3StandardKbit.back(); ++kbit) {
                const std::int64_t rate = EncoderAudioRate(profile, kbit * 1000);
                if (rate == written) continue;
                if (written != 0) out += ',';
                written = rate;
                out += '[' + IntegerText(kbit == 1 ? 1 : kbit * 1000) + ',' + IntegerText(rate) + ']';
            }
            out += "]}";
            return;
    }
}

void AppendOverheadMember(std::string& out, const ContainerOverhead& overhead) {
    AppendJsonMemberName(out, "overhead");
    out += "{\"fixedBytes\":";
    out += ShortestDecimalText(overhead.fixedBytes);
    AppendNumberMember(out, "bytesPerVideoFrame", overhead.bytesPerVideoFrame);
    AppendNumberMember(out, "bytesPerAudioPacket", overhead.bytesPerAudioPacket);
    AppendNumberMember(out, "bytesPerSecond", overhead.bytesPerSecond);
    AppendNumberMember(out, "audioExcessPercent", overhead.audioExcessPercent);
    out += '}';
}

// An encoder's row of the table, for the measuring scripts: its options, the
// faster ones that write packets alike, the container its measured streams
// are kept in, and its rates.
void AppendEncoderJson(std::string& out, std::string_view kind, ProfileMaker maker, std::string_view encoder,
                       std::string_view options, std::string_view fastOptions,
                       std::string_view streamExtension, JsonEscaping escaping) {
    if (out.back() != '[') out += ',';
    out += "\n{\"kind\":";
    AppendJsonString(out, kind, escaping);
    AppendJsonMember(out, "maker", MakerKey(maker), escaping);
    AppendJsonMember(out, "encoder", encoder, escaping);
    AppendWordsMember(out, "options", options, escaping);
    AppendWordsMember(out, "fastOptions", fastOptions, escaping);
    AppendJsonMember(out, "streamExtension", streamExtension, escaping);
    AppendRatesMember(out, "rates", detail::MeasuredRates(maker, encoder).value());
    out += '}';
}

}  // namespace

std::string_view MakerKey(ProfileMaker maker) {
    switch (maker) {
        case ProfileMaker::FFMPEG:
            return "ffmpeg";
        case ProfileMaker::BROWSER:
            return "browser";
    }
    return {};
}

void AppendContainerProfileJson(std::string& out, const ContainerProfile& profile, JsonEscaping escaping,
                                bool withMaker) {
    out += "{\"key\":";
    AppendJsonString(out, profile.key, escaping);
    AppendJsonListMember(out, "extensions", profile.extensions, escaping);
    AppendJsonMember(out, "label", profile.label, escaping);
    AppendJsonMember(out, "muxer", profile.muxer, escaping);
    AppendJsonMember(out, "videoEncoder", profile.video.encoder, escaping);
    AppendWordsMember(out, "videoOptions", profile.video.options, escaping);
    AppendPassesMember(out, "passOptions", profile.video.passOptions, escaping);
    AppendPassesMember(out, "passSpeedOptions", profile.video.passSpeedOptions, escaping);
    AppendRatesMember(out, "videoRates", profile.video.rates);
    AppendJsonMember(out, "audioEncoder", profile.audio.encoder, escaping);
    AppendWordsMember(out, "audioOptions", profile.audio.options, escaping);
    AppendAudioRateRuleMember(out, profile);
    AppendRatesMember(out, "audioRates", profile.audio.rates);
    AppendIntegerMember(out, "samplesPerAudioFrame", profile.audio.samplesPerFrame);
    AppendIntegerMember(out, "audioSampleRate", profile.audio.sampleRate);
    AppendJsonListMember(out, "copyableAudioCodecs", profile.copyableAudioCodecs, escaping);
    AppendOverheadMember(out, profile.overhead);
    if (withMaker) AppendJsonMember(out, "maker", MakerKey(profile.maker), escaping);
    out += '}';
}

void AppendEncodersMember(std::string& out, JsonEscaping escaping) {
    out += ",\"encoders\":[";
#define VIDEO_ENCODER(name, maker, encoder, options, pass1, pass2, speed1, speed2, sizes, fast, stream) \
    AppendEncoderJson(out, "video", ProfileMaker::maker, encoder, options, fast, stream, escaping);
#define AUDIO_ENCODER(name, maker, encoder, codec, options, rateRule, sampleRate, stream) \
    AppendEncoderJson(out, "audio", ProfileMaker::maker, encoder, options, "", stream, escaping);
#include "fit/ContainerProfiles.def"
    out += ']';
}

std::string ContainerProfileTableJson() {
    // Read by scripts, which take valid UTF-8; the table's texts are ASCII.
    constexpr auto kEscaping = JsonEscaping::UTF8_CHECKED;
    std::string out = "{\"defaultProfile\":";
    AppendJsonString(out, kDefaultContainerProfile.key, kEscaping);
    AppendJsonMember(out, "passLogPlaceholder", kPassLogName, kEscaping);
    out += ",\"profiles\":[";
    for (const ContainerProfile& profile : kContainerProfiles) {
        if (&profile != kContainerProfiles.data()) out += ',';
        out += '\n';
        AppendContainerProfileJson(out, profile, kEscaping, true);
    }
    out += ']';
    AppendEncodersMember(out, kEscaping);
    out += "}\n";
    return out;
}

}  // namespace quorvel::fit
