// The fit as lines of text, the same on every host that shows it: the
// budget, the fitted rate and the dialog's own plan in the container. No
// figure in them is below 0, not finite or in exponent form: where the fit
// has no figure, the line says why.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "fit/ContainerProfile.h"
#include "fit/FfmpegCommands.h"
#include "fit/FitPlan.h"

namespace quorvel::fit {

// Target, audio, container, margin and what is left for the video, each a
// label and a byte count with how it came about.
std::array<std::string, 5> BudgetLines(const FitResult& result, const ContainerProfile& profile,
                                       bool targetGiven);

// The fitted rate for a two-pass encode, or why the plan does not fit.
std::string RateLine(const FitResult& result, const ContainerProfile& profile);

// The file the dialog's own figures make in this container, and how far it
// is over or under the target.
std::string PlanLine(const std::optional<ContainerPlan>& plan, const FitResult& result,
                     const ContainerProfile& profile);

// The output's picture and the bits each pixel of each frame gets at the
// planned rate; empty where the size is unknown or the plan does not fit.
std::string PictureLine(const FitResult& result, double framesPerSecond);

// Notes on what the source made of the plan: a rate that varies, the
// video capped at the source's own rate, copied sound budgeted by its rate,
// a header whose duration the packets belie, sound cut at the video's end.
std::vector<std::string> SourceNotes(const FitResult& result, const PassSettings& passes,
                                     const SourceFacts* source);

// A whole number with its thousands apart: "1,250,000".
std::string GroupedDigits(std::int64_t value);

// Where the audio encoder writes at another rate than the dialog's, a note
// that says so in the words of the profile's rate rule; otherwise empty.
std::string AudioRateNote(const FitResult& result, const ContainerProfile& profile);

}  // namespace quorvel::fit
