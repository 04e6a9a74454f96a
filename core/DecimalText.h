// A double as decimal text, exactly as std::to_chars writes it, without its
// tables, which would be most of the web page's module: the exact digits
// are worked out here, and the shortest that read back are found with the
// core's own reading of decimals.
#pragma once

#include <cstdint>
#include <string>

namespace quorvel {

// As std::to_chars(value): the shortest text that reads back as the value,
// fixed or scientific, whichever is shorter (fixed on a tie).
std::string ShortestDecimalText(double value);

// As std::to_chars(value, std::chars_format::fixed): the same shortest
// digits, always in fixed form, for a figure a line shows to people.
std::string ShortestFixedDecimalText(double value);

// As std::to_chars(value, std::chars_format::fixed, decimals): the exact
// value rounded half to even at that many decimals (0 to 3).
std::string FixedDecimalText(double value, int decimals);

// A whole number in plain decimal digits, as std::to_chars writes it (whose
// integer path carries no tables).
std::string IntegerText(std::int64_t value);

}  // namespace quorvel
