// The encode of a fit block, as every host that runs one asks for it: the
// block's plan, profile and pass settings at the frame rate it was planned
// at, from input to output.
#pragma once

#include <string>

#include "fit/FitBlock.h"

#include "encode/FitEncode.h"

namespace quorvel::encode {

FitEncodeRequest BlockEncodeRequest(const fit::FitBlock& fit, std::string input, std::string output,
                                    bool overwrite);

}  // namespace quorvel::encode
