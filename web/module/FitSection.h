// The page's section "Will it fit?": the fit of fit/ over the dialog's
// fields and the section's own texts, as one JSON block that the page shows
// as it stands. The same fit/ functions as quorvel-cli's fit block, so the
// page shows exactly what `quorvel-cli --ffmpeg IN OUT --target T
// --container C --margin M` prints for the same figures.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "core/FieldWindow.h"

#include "fit/FfmpegCommands.h"
#include "fit/SourceFacts.h"

namespace quorvel::web {

// The section's texts, staged by the page in this order, by these names
// (the page data carries them).
enum SectionText : std::size_t {
    TARGET_TEXT,
    CONTAINER_TEXT,
    MARGIN_TEXT,
    INPUT_TEXT,
    OUTPUT_TEXT,
    AUDIO_CODECS_TEXT,  // the audio streams' codec names of the video the input names
                        // (web::ReadSourceFigures)
    HEIGHT_TEXT,
    AUDIO_TEXT,
    SECTION_TEXTS
};
inline constexpr std::string_view kSectionTextNames[SECTION_TEXTS] = {
    "target", "container", "margin", "input", "output", "audio_codecs", "height", "audio"};

// The section's texts, as the page hands them to the module with the call.
struct SectionTexts {
    std::string_view target;     // blank: the dialog's disk space
    std::string_view container;  // a profile's key, of either maker
    std::string_view margin;     // percent
    std::string_view input;      // the names for the commands; either empty: no commands
    std::string_view output;
    // What the page read of the video the input names, as --probe's
    // finding for quorvel-cli's fit; null where nothing is known.
    const fit::SourceFacts* source = nullptr;
    // The lines to scale the picture to, as quorvel-cli's --height takes
    // them; blank: the source's own.
    std::string_view height = {};
    // A browser row's sound, the maker's own choice: "copy", "none", a rate
    // in bit/s; blank: the copy where the container holds it and it takes
    // at most half the target, else the rate that leaves the picture its
    // share (fit::ShareLeavingAudioRate). ffmpeg's rows take the dialog's rate.
    std::string_view audio = {};
};

// {"ok":false,"errors":[...]} where the target, container, margin or height
// cannot be taken, else {"ok":true,"fit":{quorvel-cli's fit member},"heading",
// "picture" (its line, empty where the size is unknown), "heights" (the
// source's height and the standard ones below it, fit::CandidateHeights;
// none without a source's height), "scale" ({"width","height"} the passes
// scale to, or null: as it is), "goal" (what an encode of the plan aims at,
// fit::AttemptGoalOfPlan, as web::GoalJson writes it), "starved" (where the
// plan's picture or sound leaves too little, fit::JudgeStarved: {"why" in
// plain words, "audio_share", "bits_per_pixel", "lowest_bits_per_pixel",
// "suggested_height", "suggested_audio_bps", each null where none}; else ""),
// "audio_choice" (a browser row's: {"copy": whether the source's sound can
// be copied, "rates": the rates offered in bit/s, "chosen": "copy", "none"
// or the rate planned}; null for ffmpeg's rows)} and, where there are no
// commands, "commands_note" saying why. Both end with "target_note": how
// the target's text was read where that is not obvious (fit::TargetReadingNote),
// "" otherwise.
std::string FitSectionJson(CFieldWindow& window, const SectionTexts& section);

}  // namespace quorvel::web
