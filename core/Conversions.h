// The seven conversions between a field's text and its figure. Pure functions:
// no state, no locale, no failure; every text reads as some number.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quorvel {

// Leading white space, an optional sign, then decimal digits accumulated
// modulo 2^32; anything else ends the number.
std::int32_t ParseLong(std::string_view text);

// The longest prefix of the form [sign] mantissa [(e|E|d|D) [sign] digits],
// as the nearest double; no prefix reads as +0.0, "inf" and "nan" included.
double ParseReal(std::string_view text);

// The same readings, with how many characters of the text they took (white
// space, sign and number; 0 when the text holds no number), so that a caller
// can tell a text read whole from one read in part.
struct LongPrefix {
    std::int32_t value;
    std::size_t consumed;
};
struct RealPrefix {
    double value;
    std::size_t consumed;
};
LongPrefix ParseLongPrefix(std::string_view text);
RealPrefix ParseRealPrefix(std::string_view text);

// Whether the text holds nothing but the white space the readers skip: what
// is left after a prefix says whether the text was read whole.
bool IsBlank(std::string_view text);

// Toward zero; not finite gives 0. Outside the 32-bit range: the low 32 bits
// of the 64-bit truncation, and 0 from a magnitude of 2^63 on.
std::int32_t TruncToLong(double value);

// Toward zero into 64 bits; not finite or a magnitude of 2^63 and more gives 0.
// The byte count uses it, since file sizes of 2 GB and more are everyday.
std::int64_t TruncToLongLong(double value);

std::string FormatLong(std::int32_t value);

// Two decimals, halves rounded up in two steps (first to 17 significant
// digits, then to the second decimal); "overflow" or "-overflow" when not
// finite.
std::string FormatMegabytes(double value);

// The number followed by " Bytes".
std::string FormatBytes(std::int64_t value);

// What FormatBytes wrote, read back: the 64-bit decimal at the text's start
// (digits after an optional '-'); 0 when it holds none or one out of range.
std::int64_t ParseByteCount(std::string_view text);

}  // namespace quorvel
