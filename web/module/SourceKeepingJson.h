// The page asks the fit's rule whether a video that already fits is kept
// (fit::DecideSourceKeeping, as quorvel-cli's --encode does) and gets the
// decision back as JSON: the figures and texts by name, in the orders the
// page data carries.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "fit/SourceKeeping.h"

namespace quorvel::web {

enum KeepingFigure : std::size_t {
    KEEPING_SOURCE_BYTES,  // NaN: not known
    KEEPING_TARGET_BYTES,
    KEEPING_REENCODE,  // 1: asked; 0: not
    KEEPING_PICTURE_ASKED,
    KEEPING_SOUND_DROPPED,
    KEEPING_FIGURES
};
inline constexpr std::string_view kKeepingFigureNames[KEEPING_FIGURES] = {
    "source_bytes", "target_bytes", "reencode", "picture_asked", "sound_dropped"};

// Codec lists are their names with ',' between them.
enum KeepingText : std::size_t {
    KEEPING_PROFILE_TEXT,  // the browser row's key
    KEEPING_FORMATS_TEXT,  // as ffprobe's format_name
    KEEPING_FILE_NAME_TEXT,
    KEEPING_VIDEO_CODEC_TEXT,  // as ffprobe's codec_name
    KEEPING_AUDIO_CODECS_TEXT,
    KEEPING_OTHER_CODECS_TEXT,
    KEEPING_TEXTS
};
inline constexpr std::string_view kKeepingTextNames[KEEPING_TEXTS] = {
    "profile", "formats", "file_name", "video_codec", "audio_codecs", "other_codecs"};

// {"keeping":"copy","reason":"same_container","codec":"","note":""}; the
// note why a video that fits is encoded after all. A profile not in the
// table, or figures missing: {"keeping":"encode","reason":"size_unknown",...}.
std::string SourceKeepingJson(std::span<const std::string> texts, std::span<const double> figures);

}  // namespace quorvel::web
