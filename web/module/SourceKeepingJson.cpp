#include "web/module/SourceKeepingJson.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

#include "core/JsonText.h"

#include "fit/ContainerProfile.h"

namespace quorvel::web {

namespace {

std::vector<std::string> Split(std::string_view list) {
    std::vector<std::string> names;
    while (!list.empty()) {
        const std::string_view name = list.substr(0, list.find(','));
        names.emplace_back(name);
        list.remove_prefix(std::min(list.size(), name.size() + 1));
    }
    return names;
}

std::string_view KeepingWord(fit::SourceKeeping keeping) {
    switch (keeping) {
        case fit::SourceKeeping::COPY:
            return "copy";
        case fit::SourceKeeping::REMUX:
            return "remux";
        case fit::SourceKeeping::ENCODE:
            break;
    }
    return "encode";
}

std::string_view ReasonWord(fit::KeepingReason reason) {
    switch (reason) {
        case fit::KeepingReason::SAME_CONTAINER:
            return "same_container";
        case fit::KeepingReason::CODECS_HELD:
            return "codecs_held";
        case fit::KeepingReason::REENCODE_ASKED:
            return "reencode_asked";
        case fit::KeepingReason::OVER_TARGET:
            return "over_target";
        case fit::KeepingReason::SIZE_UNKNOWN:
            break;
        case fit::KeepingReason::PICTURE_ASKED:
            return "picture_asked";
        case fit::KeepingReason::SOUND_DROPPED:
            return "sound_dropped";
        case fit::KeepingReason::SOURCE_UNREAD:
            return "source_unread";
        case fit::KeepingReason::CODEC_UNKNOWN:
            return "codec_unknown";
        case fit::KeepingReason::CODEC_NOT_HELD:
            return "codec_not_held";
    }
    return "size_unknown";
}

// A whole number of bytes a double holds exactly, or none.
std::optional<std::int64_t> Bytes(double figure) {
    if (!(figure >= 0 && figure <= 9007199254740992.0) || std::floor(figure) != figure) return std::nullopt;
    return static_cast<std::int64_t>(figure);
}

}  // namespace

std::string SourceKeepingJson(std::span<const std::string> texts, std::span<const double> figures) {
    fit::KeepingDecision decision;
    const fit::ContainerProfile* profile = nullptr;
    if (texts.size() >= KEEPING_TEXTS && figures.size() >= KEEPING_FIGURES)
        profile = fit::FindContainerProfile(texts[KEEPING_PROFILE_TEXT], fit::ProfileMaker::BROWSER);
    const std::optional<std::int64_t> target = profile ? Bytes(figures[KEEPING_TARGET_BYTES]) : std::nullopt;
    if (profile && target) {
        fit::SourceKeepingFacts facts;
        facts.sourceBytes = Bytes(figures[KEEPING_SOURCE_BYTES]);
        facts.targetBytes = *target;
        facts.formatNames = texts[KEEPING_FORMATS_TEXT];
        facts.fileName = texts[KEEPING_FILE_NAME_TEXT];
        facts.videoCodec = texts[KEEPING_VIDEO_CODEC_TEXT];
        facts.audioCodecs = Split(texts[KEEPING_AUDIO_CODECS_TEXT]);
        facts.otherCodecs = Split(texts[KEEPING_OTHER_CODECS_TEXT]);
        facts.reencode = figures[KEEPING_REENCODE] == 1;
        facts.pictureAsked = figures[KEEPING_PICTURE_ASKED] == 1;
        facts.soundDropped = figures[KEEPING_SOUND_DROPPED] == 1;
        decision = fit::DecideSourceKeeping(facts, *profile);
    }
    constexpr JsonEscaping kEscaping = JsonEscaping::HTML_SAFE;
    std::string out = "{\"keeping\":";
    AppendJsonString(out, KeepingWord(decision.keeping), kEscaping);
    AppendJsonMember(out, "reason", ReasonWord(decision.reason), kEscaping);
    AppendJsonMember(out, "codec", decision.codec, kEscaping);
    AppendJsonMember(out, "note", profile ? fit::EncodeReasonText(decision, *profile) : std::string(),
                     kEscaping);
    out += '}';
    return out;
}

}  // namespace quorvel::web
