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
    SECTION_TEXTS
};
inline constexpr std::string_view kSectionTextNames[SECTION_TEXTS] = {
    "target", "container", "margin", "input", "output", "audio_codecs", "height"};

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
};

// {"ok":false,"errors":[...]} where the target, container, margin or height
// cannot be taken, else {"ok":true,"fit":{quorvel-cli's fit member},"heading",
// "picture" (its line, empty where the size is unknown), "heights" (the
// source's height and the standard ones below it, fit::CandidateHeights;
// none without a source's height), "scale" ({"width","height"} the passes
// scale to, or null: as it is), "goal" (what an encode of the plan aims at,
// fit::AttemptGoalOfPlan, as web::GoalJson writes it)} and, where there are
// no commands, "commands_note" saying why. Both end with "target_note": how
// the target's text was read where that is not obvious (fit::TargetReadingNote),
// "" otherwise.
std::string FitSectionJson(CFieldWindow& window, const SectionTexts& section);

}  // namespace quorvel::web
