// The fit block as one JSON object, the same for every host that hands it
// on: quorvel-cli's "fit" member, and the block the page's module gives its
// script. Its keys are written here alone.
#pragma once

#include <string>
#include <string_view>

#include "core/JsonText.h"

#include "fit/FitBlock.h"

namespace quorvel::fit {

// {"container","status","target_bytes","target_given","seconds","audio_bps",
// "audio_packets","audio_bytes","overhead_bytes","margin","margin_bytes",
// "video_bytes","video_bps","missing_bytes","plan_bytes","plan_over_bytes",
// "budget":[5],"rate","plan","notes":[...],"ffmpeg":[pass 1, pass 2] or [],
// "source":{...} or null,"height","bits_per_pixel","height_measured":{"best",
// "seconds","candidates":[{"height","width","ssim"}]} or null,"audio_mode":
// "encode", "copy" or "none", as the plan writes the sound}.
// Figures that are not finite are null, as JSON has no infinity or NaN.
std::string FitBlockJson(const FitBlock& block, JsonEscaping escaping);

// What a probe learned of the source: {"width","height","display_aspect",
// "video_bps","video_bps_from","frame_rate","average_fps","frames",
// "audio":[{"index","codec","sample_rate","channels","bps","packet_bytes",
// "packets"}]}, null for each figure not known.
std::string SourceJson(const SourceFacts& source, JsonEscaping escaping);

// The status as its key: "fits", "no_room", "no_length", "no_target".
std::string_view StatusKey(FitStatus status);

// The sound's mode as its key: "encode", "copy", "none".
std::string_view AudioModeKey(AudioMode mode);

}  // namespace quorvel::fit
