#include "fit/SubtitleKeeping.h"

#include "core/DecimalText.h"

namespace quorvel::fit {

namespace {

struct SubtitleCodecRow {
    std::string_view codec;
    std::string_view mp4;
    std::string_view matroska;
    std::string_view webm;
};

constexpr SubtitleCodecRow kSubtitleCodecRows[] = {
#define SUBTITLE_CODEC(codec, mp4, matroska, webm) {codec, mp4, matroska, webm},
#include "fit/SubtitleCodecs.def"
};

char Folded(char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<char>(c - 'A' + 'a');
    if (c == '-' || c == '.') return '_';
    return c;
}

bool SameFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (Folded(a[i]) != Folded(b[i])) return false;
    return true;
}

std::string StreamName(const SubtitleStreamFacts& stream, std::int64_t place) {
    std::string name = (stream.codec.empty() ? std::string("a codec not known") : stream.codec) +
                       " (0:s:" + IntegerText(place);
    if (!stream.language.empty()) name += ", " + stream.language;
    if (stream.isDefault) name += ", default";
    if (stream.forced) name += ", forced";
    return name + ")";
}

std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

}  // namespace

std::optional<SubtitleChoice> ParseSubtitleChoice(std::string_view text) {
    for (const SubtitleWord& word : kSubtitleWords)
        if (word.word == text) return word.choice;
    return std::nullopt;
}

std::optional<std::string_view> SubtitleEncoderFor(const ContainerProfile& profile, std::string_view codec) {
    if (profile.maker != ProfileMaker::FFMPEG) return std::nullopt;
    for (const SubtitleCodecRow& row : kSubtitleCodecRows) {
        if (row.codec != codec) continue;
        const std::string_view held = profile.muxer == "mp4"        ? row.mp4
                                      : profile.muxer == "matroska" ? row.matroska
                                      : profile.muxer == "webm"     ? row.webm
                                                                    : std::string_view();
        if (held.empty()) return std::nullopt;
        return held;
    }
    return std::nullopt;
}

SubtitlePlan PlanSubtitles(const ContainerProfile& profile, const SourceFacts* source,
                           SubtitleChoice choice) {
    SubtitlePlan plan;
    if (source == nullptr || choice == SubtitleChoice::NONE) return plan;
    for (std::size_t i = 0; i < source->subtitles.size(); ++i) {
        const SubtitleStreamFacts& stream = source->subtitles[i];
        const auto place = static_cast<std::int64_t>(i);
        const std::optional<std::string_view> encoder = SubtitleEncoderFor(profile, stream.codec);
        // A stream whose bytes nothing tells cannot be budgeted.
        if (!encoder || !stream.packetBytes || !stream.packets) {
            plan.dropped.push_back(StreamName(stream, place));
            continue;
        }
        plan.kept.push_back({place, std::string(*encoder)});
        const double perPacket =
            profile.overhead.bytesPerAudioPacket +
            (*encoder == "copy" ? 0.0 : static_cast<double>(kConvertedSubtitlePacketBytes));
        plan.bytes += *stream.packetBytes + stream.headerBytes + kSubtitleTrackBytes +
                      static_cast<std::int64_t>(perPacket * static_cast<double>(*stream.packets) + 1.0);
    }
    return plan;
}

std::vector<std::string> SubtitleNotes(const SubtitlePlan& plan, const ContainerProfile& profile,
                                       const SourceFacts* source, SubtitleChoice choice) {
    std::vector<std::string> notes;
    if (source == nullptr || source->subtitles.empty()) return notes;
    if (choice == SubtitleChoice::NONE) {
        notes.push_back("The subtitles are left out, as asked");
        return notes;
    }
    if (!plan.kept.empty()) {
        std::vector<std::string> kept;
        for (const KeptSubtitle& stream : plan.kept) {
            const SubtitleStreamFacts& facts = source->subtitles[static_cast<std::size_t>(stream.place)];
            std::string name = StreamName(facts, stream.place);
            if (stream.encoder != "copy") name += " as " + stream.encoder;
            kept.push_back(std::move(name));
        }
        notes.push_back("Subtitles kept: " + Joined(kept) + ", budgeted at " + IntegerText(plan.bytes) +
                        " bytes with the container's share");
    }
    if (!plan.dropped.empty())
        notes.push_back("Subtitles left out, as " + std::string(profile.key) +
                        " cannot hold them (or their bytes are not known): " + Joined(plan.dropped));
    return notes;
}

std::optional<std::string_view> LocationTagNamed(std::string_view name) {
    for (const std::string_view tag : kLocationTags)
        if (SameFolded(name, tag)) return tag;
    return std::nullopt;
}

std::string LocationNote(const SourceFacts* source, bool keepLocation) {
    if (source == nullptr || source->locationTags.empty()) return {};
    const std::string tags = Joined(source->locationTags);
    if (keepLocation) return "The tags that tell where the source was made are kept, as asked: " + tags;
    return "The tags that tell where the source was made are left out: " + tags +
           " (--keep-location keeps them)";
}

}  // namespace quorvel::fit
