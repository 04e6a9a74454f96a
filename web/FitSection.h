// The page's section "Will it fit?": the fit of fit/ over the dialog's
// fields and the section's own texts, as one JSON block that the page shows
// as it stands. The same fit/ functions as quorvel-cli's fit block, so the
// page shows exactly what `quorvel-cli --ffmpeg IN OUT --target T
// --container C --margin M` prints for the same figures.
#pragma once

#include <string>
#include <string_view>

#include "core/FieldWindow.h"

#include "fit/FfmpegCommands.h"
#include "fit/SourceFacts.h"

namespace quorvel::web {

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
};

// {"ok":false,"errors":[...]} where the target, container or margin cannot
// be taken, else {"ok":true,"fit":{quorvel-cli's fit member},"heading"} and,
// where there are no commands, "commandsNote" saying why.
std::string FitSectionJson(CFieldWindow& window, const SectionTexts& section);

}  // namespace quorvel::web
