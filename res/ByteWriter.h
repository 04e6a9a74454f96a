// Little- and big-endian appends to a byte vector, for the file writers.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace quorvel::res {

using Bytes = std::vector<std::uint8_t>;

inline void PutU8(Bytes& out, unsigned value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFFu));
}

inline void PutU16(Bytes& out, unsigned value) {
    PutU8(out, value);
    PutU8(out, value >> 8);
}

inline void PutU32(Bytes& out, std::uint32_t value) {
    PutU16(out, value & 0xFFFFu);
    PutU16(out, value >> 16);
}

inline void PutU32BigEndian(Bytes& out, std::uint32_t value) {
    PutU8(out, value >> 24);
    PutU8(out, value >> 16);
    PutU8(out, value >> 8);
    PutU8(out, value);
}

}  // namespace quorvel::res
