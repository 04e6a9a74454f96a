// What the output keeps of the source's subtitle streams and of its global
// tags: each subtitle stream its container holds, as it is or converted to
// the container's text codec (fit/SubtitleCodecs.def), budgeted at its
// bytes; the rest left out with a note. Tags that tell where the file was
// made are left out unless asked for.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fit/ContainerProfile.h"
#include "fit/SourceFacts.h"

namespace quorvel::fit {

enum class SubtitleChoice { KEEP, NONE };

struct SubtitleWord {
    std::string_view word;
    SubtitleChoice choice;
};
inline constexpr std::array<SubtitleWord, 2> kSubtitleWords{
    {{"keep", SubtitleChoice::KEEP}, {"none", SubtitleChoice::NONE}}};

// The word exactly as listed, or none.
std::optional<SubtitleChoice> ParseSubtitleChoice(std::string_view text);

// The word of ffmpeg's -c:s that puts codec into the profile's container:
// "copy", or the encoder that converts it; none where it cannot hold it.
std::optional<std::string_view> SubtitleEncoderFor(const ContainerProfile& profile, std::string_view codec);

// A container's cost of a kept subtitle stream besides its packets: its
// track's header, and per packet the container's cost of an audio packet.
// A converted packet's text may grow by its new codec's framing (mov_text's
// length field, WebVTT's cue settings).
inline constexpr std::int64_t kSubtitleTrackBytes = 1024;
inline constexpr std::int64_t kConvertedSubtitlePacketBytes = 16;

struct KeptSubtitle {
    std::int64_t place = 0;  // among the source's subtitle streams: -map 0:s:N
    std::string encoder;     // -c:s
};

struct SubtitlePlan {
    std::vector<KeptSubtitle> kept;
    std::int64_t bytes = 0;  // the kept streams' budget
    // The streams left out because the container cannot hold them, each
    // named as "subrip (0:s:1, eng)".
    std::vector<std::string> dropped;
};

SubtitlePlan PlanSubtitles(const ContainerProfile& profile, const SourceFacts* source, SubtitleChoice choice);

// The notes of the plan: what was kept and at what cost, what was left out.
std::vector<std::string> SubtitleNotes(const SubtitlePlan& plan, const ContainerProfile& profile,
                                       const SourceFacts* source, SubtitleChoice choice);

// The global tags that locate the user (phones write them), as ffmpeg names
// them; a file may name them in another case.
inline constexpr std::array<std::string_view, 3> kLocationTags{"location", "location-eng",
                                                               "com.apple.quicktime.location.ISO6709"};

// The one of kLocationTags a tag's name is, in any case, read either as the
// file gives it or as ffprobe's flat answer spells it ('_' for '-' and '.');
// none where it is none of them.
std::optional<std::string_view> LocationTagNamed(std::string_view name);

// The note on the source's location tags, kept or left out; empty where it has none.
std::string LocationNote(const SourceFacts* source, bool keepLocation);

}  // namespace quorvel::fit
