// What the maker says of an encode: its progress, each attempt and how it
// ended, in the page's words.
#pragma once

#include <cstdint>
#include <string>

#include "encode/FitEncode.h"

namespace quorvel::qt {

// "45 s", "2 min 5 s", "1 h 0 min 3 s": whole seconds, rounded up.
std::string DurationText(double seconds);

// "Attempt 1, pass 2: 40 %, about 3 s left in this pass".
std::string ProgressText(const encode::EncodeProgress& progress);

// "Attempt 1: video at 250,000 bit/s, 97,000 bytes, at most the target".
std::string AttemptLine(int attempt, const encode::EncodeAttempt& figures, std::int64_t targetBytes);

// Why the output cannot be written, one line naming it, for the maker's
// Output field; "" for NONE.
std::string OutputRefusalText(encode::OutputRefusal refusal, const std::string& output);

// How the encode ended, one line: what was made (named without its folder)
// and its share of the target, or why nothing was.
std::string OutcomeText(const encode::FitEncodeOutcome& outcome, const std::string& output,
                        std::int64_t targetBytes);

}  // namespace quorvel::qt
