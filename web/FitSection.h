// The page's section "Will it fit?": the fit of fit/ over the dialog's
// fields and the section's own texts, as one JSON block that the page shows
// as it stands. The same fit/ functions as quorvel-cli's fit block, so the
// page shows exactly what `quorvel-cli --ffmpeg IN OUT --target T
// --container C --margin M` prints for the same figures.
#pragma once

#include <string>

#include "core/FieldWindow.h"

namespace quorvel::web {

// The ids under which the page hands the module the section's texts, by the
// same read as a field's.
enum SectionTextId : int {
    kTargetTextId = 2001,  // empty: the dialog's disk space
    kContainerTextId,      // a profile's name
    kMarginTextId,         // percent
    kInputNameTextId,
    kOutputNameTextId,
};

// {"errors":[...]} where the target, container or margin cannot be taken,
// else {"heading","status","budget":[5],"rate","plan","notes":[...],
// "ffmpeg":[pass 1, pass 2] or [] with "commandsNote" saying why}.
std::string FitSectionJson(CFieldWindow& window);

// The frame count of a clip of that many seconds at the frame rate as the
// dialog reads its field, rounded to the nearest frame.
double FramesForLength(CFieldWindow& window, double seconds);

}  // namespace quorvel::web
