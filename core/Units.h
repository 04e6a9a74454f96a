// The dialog's units, as its recalculation counts them: a kbit is 1024 bits
// and an MB is 1,048,576 bytes. Every reader of its figures takes them here.
#pragma once

#include <cstdint>

namespace quorvel {

inline constexpr std::int32_t kBitsPerKilobit = 1024;
inline constexpr std::int32_t kBytesPerMegabyte = 1048576;

}  // namespace quorvel
