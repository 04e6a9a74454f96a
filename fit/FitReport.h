// The fit as lines of text, the same on every host that shows it: the
// budget, the fitted rate and the dialog's own plan in the container.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "fit/ContainerProfile.h"
#include "fit/FitPlan.h"

namespace quorvel::fit {

// Target, audio, container, margin and what is left for the video, each a
// label and a byte count with how it came about.
std::array<std::string, 5> BudgetLines(const FitResult& result, const ContainerProfile& profile, bool targetGiven);

// The fitted rate for a two-pass encode, or why the plan does not fit.
std::string RateLine(const FitResult& result);

// The file the dialog's own figures make in this container, and how far it
// is over or under the target.
std::string PlanLine(const FitResult& result, const ContainerProfile& profile);

// Where the audio encoder writes at another rate than the dialog's (LAME's
// standard MP3 rates), a note that says so; otherwise empty.
std::string AudioRateNote(const FitResult& result, const ContainerProfile& profile);

// A figure for a text: the shortest decimal that reads back as that double.
std::string ShortestDecimal(double value);

// A whole number for a text, plain decimal digits.
std::string Decimal(std::int64_t value);

}  // namespace quorvel::fit
