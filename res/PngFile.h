// A PNG copy of one icon image, for hosts that load pictures rather than
// icon resources. Written by hand: 8-bit RGB, deflate in stored blocks.
#pragma once

#include "res/ByteWriter.h"
#include "res/IconPixels.h"

namespace quorvel::res {

Bytes PngFileBytes(const IconImage& image);

// The checksums PNG and zlib need, exposed for the tests.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);
std::uint32_t Adler32(const std::uint8_t* data, std::size_t size);

}  // namespace quorvel::res
