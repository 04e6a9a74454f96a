// The fit block that the fit's options add after the ten fields: the texts
// come from fit/, as on every host that shows a fit; here they are only laid
// out, as lines or as the JSON object's "fit" member.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "cli/CommandLine.h"
#include "cli/OutputLayout.h"
#include "fit/ContainerProfile.h"
#include "fit/FitPlan.h"

namespace quorvel::cli {

struct FitBlock {
    fit::FitResult result;
    const fit::ContainerProfile* profile;
    bool targetGiven;
    std::vector<std::string> notes;
    std::array<std::string, 2> commands;  // empty without --ffmpeg or where it does not fit
};

FitBlock MakeFitBlock(const FieldTexts& texts, const FitOptions& options);

// A blank line, then the block, two spaces in front of each line of it.
std::string FormatFitText(const FitBlock& block);

// "fit":{...}, to go inside the JSON object.
std::string FormatFitJsonMember(const FitBlock& block);

}  // namespace quorvel::cli
