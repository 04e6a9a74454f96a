// The core's own conversions (core/Conversions.h) as the Conversions type
// that core/Recalculation.h and core/ClipFigures.h take.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/Conversions.h"

namespace quorvel {

// Gathers the core's free conversions as static members, so that templated code such as
// ReadClipFiguresWith and RecalculateFields can take them as one type parameter. Each member only
// forwards to the quorvel function of the same name; the qualified call is needed, since an
// unqualified one would find the member itself and recurse.
struct CoreConversions {
    static std::int32_t ParseLong(std::string_view text) { return quorvel::ParseLong(text); }
    static double ParseReal(std::string_view text) { return quorvel::ParseReal(text); }
    static std::int32_t TruncToLong(double value) { return quorvel::TruncToLong(value); }
    static std::int64_t TruncToLongLong(double value) { return quorvel::TruncToLongLong(value); }
    static std::string FormatLong(std::int32_t value) { return quorvel::FormatLong(value); }
    static std::string FormatMegabytes(double value) { return quorvel::FormatMegabytes(value); }
    static std::string FormatBytes(std::int64_t value) { return quorvel::FormatBytes(value); }
};

}  // namespace quorvel
