// The fit block that the fit's options add after the ten fields: the texts
// come from fit/, as on every host that shows a fit; here they are only laid
// out, as lines or as the JSON object's "fit" member.
#pragma once

#include <string>
#include <string_view>

#include "fit/FitBlock.h"

namespace quorvel::cli {

// A blank line, then the block, two spaces in front of each line of it; a
// note on how --target was read leads the notes.
std::string FormatFitText(const fit::FitBlock& block, std::string_view targetNote = {});

// "fit":{...}, to go inside the JSON object; with a note on how --target
// was read, the block ends with "target_note".
std::string FormatFitJsonMember(const fit::FitBlock& block, std::string_view targetNote = {});

}  // namespace quorvel::cli
