// What the page's maker says of the file it will make in a browser row's
// plan, in plain words, and the figures its encode is held to: the largest
// file it may keep (which the page must be able to hold) and the most
// attempts the fit's rule may take.
#pragma once

#include <string>

#include "core/JsonText.h"

#include "fit/FitBlock.h"

namespace quorvel::web {

// "About 7.9 MB: 1280x720 at 30 fps, sound at 96 kbit/s, 5 min 0 s", or ""
// where the plan does not fit.
std::string MadeFileLine(const fit::FitBlock& block);

// {"line":…,"largest_bytes":N,"most_attempts":N}: a plan capped at the
// source's own rate keeps about its capped size, any other up to the target.
std::string MadeFileJson(const fit::FitBlock& block, JsonEscaping escaping);

}  // namespace quorvel::web
