// Notes on the figures. The dialog reads every text leniently, as designed,
// and says nothing; the fit names each field whose text was not read whole,
// with what was read, and each figure that leaves nothing sensible to plan.
#pragma once

#include <string>
#include <vector>

#include "core/Fields.h"

namespace quorvel::fit {

// In dialog order; empty when every text reads whole and every figure makes
// sense. targetGiven: the dialog's disk space is not the target, so it is
// not judged.
std::vector<std::string> FigureNotes(const FieldTextViews& texts, bool targetGiven);

}  // namespace quorvel::fit
