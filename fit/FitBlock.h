// The whole fit as every host shows it: the figures read from the ten field
// texts, the plan, its lines of text, the notes and the two commands. The
// command line and the web page each lay this one block out, so what they
// show cannot drift apart.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/Fields.h"

#include "fit/ContainerProfile.h"
#include "fit/FfmpegCommands.h"
#include "fit/FitPlan.h"

namespace quorvel::fit {

struct FitRequest {
    std::optional<double> targetBytes;  // none: the dialog's disk space
    const ContainerProfile* profile;
    double marginPercent;
    bool commands;  // with input and output names
    std::string_view input;
    std::string_view output;
    SourceSound sourceSound = SourceSound::UNKNOWN;  // a probe's finding
};

struct FitBlock {
    FitResult result;
    std::optional<ContainerPlan> containerPlan;  // the dialog's own figures in the container
    const ContainerProfile* profile;
    bool targetGiven;
    std::string heading;
    std::array<std::string, 5> budget;
    std::string rate;
    std::string plan;
    std::vector<std::string> notes;
    std::optional<std::array<std::string, 2>>
        commands;  // none where not asked for or where the plan does not fit
};

FitBlock MakeFitBlock(const FieldTexts& texts, const FitRequest& request);

}  // namespace quorvel::fit
