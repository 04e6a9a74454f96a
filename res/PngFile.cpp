#include "res/PngFile.h"

#include <algorithm>
#include <array>

namespace quorvel::res {
namespace {

constexpr std::array<std::uint32_t, 256> MakeCrcTable() {
    std::array<std::uint32_t, 256> table{};
    for (std::uint32_t n = 0; n < 256; ++n) {
        std::uint32_t c = n;
        for (int k = 0; k < 8; ++k) c = (c & 1u) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
        table[n] = c;
    }
    return table;
}

constexpr std::array<std::uint32_t, 256> kCrcTable = MakeCrcTable();

void PutChunk(Bytes& out, const char (&type)[5], const Bytes& data) {
    PutU32BigEndian(out, static_cast<std::uint32_t>(data.size()));
    Bytes typed(type, type + 4);
    typed.insert(typed.end(), data.begin(), data.end());
    out.insert(out.end(), typed.begin(), typed.end());
    PutU32BigEndian(out, Crc32(typed.data(), typed.size()));
}

// A zlib stream of stored (uncompressed) deflate blocks: no compressor
// needed, and an icon is small enough that size does not matter.
Bytes ZlibStored(const Bytes& raw) {
    Bytes out{0x78, 0x01};
    std::size_t pos = 0;
    do {
        std::size_t length = std::min<std::size_t>(raw.size() - pos, 0xFFFF);
        bool last = pos + length == raw.size();
        PutU8(out, last ? 1u : 0u);
        PutU16(out, static_cast<unsigned>(length));
        PutU16(out, static_cast<unsigned>(~length & 0xFFFFu));
        out.insert(out.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
                   raw.begin() + static_cast<std::ptrdiff_t>(pos + length));
        pos += length;
    } while (pos < raw.size());
    PutU32BigEndian(out, Adler32(raw.data(), raw.size()));
    return out;
}

}  // namespace

std::uint32_t Crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc) {
    crc = ~crc;
    for (std::size_t i = 0; i < size; ++i) crc = kCrcTable[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
    return ~crc;
}

std::uint32_t Adler32(const std::uint8_t* data, std::size_t size) {
    std::uint32_t a = 1, b = 0;
    for (std::size_t i = 0; i < size; ++i) {
        a = (a + data[i]) % 65521u;
        b = (b + a) % 65521u;
    }
    return (b << 16) | a;
}

Bytes PngFileBytes(const IconImage& image) {
    const auto size = static_cast<std::uint32_t>(image.size);
    Bytes out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

    Bytes header;
    PutU32BigEndian(header, size);  // width
    PutU32BigEndian(header, size);  // height
    PutU8(header, 8);               // bit depth
    PutU8(header, 2);               // colour type: RGB
    PutU8(header, 0);               // compression: deflate
    PutU8(header, 0);               // filter method
    PutU8(header, 0);               // no interlace
    PutChunk(out, "IHDR", header);

    Bytes raw;
    for (int y = 0; y < image.size; ++y) {
        PutU8(raw, 0);  // filter: none
        for (int x = 0; x < image.size; ++x) {
            const Rgb& colour = kStandardPalette[image.At(x, y) & 0x0Fu];
            PutU8(raw, colour.red);
            PutU8(raw, colour.green);
            PutU8(raw, colour.blue);
        }
    }
    PutChunk(out, "IDAT", ZlibStored(raw));
    PutChunk(out, "IEND", {});
    return out;
}

}  // namespace quorvel::res
