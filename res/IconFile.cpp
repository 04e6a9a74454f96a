#include "res/IconFile.h"

namespace quorvel::res {
namespace {

std::uint32_t RowBytes(int width, int bitsPerPixel) {
    std::uint32_t bits = static_cast<std::uint32_t>(width) * static_cast<std::uint32_t>(bitsPerPixel);
    return (bits + 31u) / 32u * 4u;
}

}  // namespace

Bytes IconImageBytes(const IconImage& image) {
    const int size = image.size;
    const std::uint32_t colourRow = RowBytes(size, 4);
    const std::uint32_t maskRow = RowBytes(size, 1);
    const std::uint32_t pixelBytes = (colourRow + maskRow) * static_cast<std::uint32_t>(size);

    Bytes out;
    PutU32(out, 40);                                     // biSize
    PutU32(out, static_cast<std::uint32_t>(size));       // biWidth
    PutU32(out, static_cast<std::uint32_t>(size) * 2u);  // biHeight: colour rows and mask rows
    PutU16(out, 1);                                      // biPlanes
    PutU16(out, 4);                                      // biBitCount
    PutU32(out, 0);                                      // biCompression: BI_RGB
    PutU32(out, pixelBytes);                             // biSizeImage
    PutU32(out, 0);                                      // biXPelsPerMeter
    PutU32(out, 0);                                      // biYPelsPerMeter
    PutU32(out, 0);                                      // biClrUsed: all 16
    PutU32(out, 0);                                      // biClrImportant
    for (const Rgb& colour : kStandardPalette) {         // RGBQUAD: blue, green, red, 0
        PutU8(out, colour.blue);
        PutU8(out, colour.green);
        PutU8(out, colour.red);
        PutU8(out, 0);
    }
    for (int y = size - 1; y >= 0; --y) {
        std::uint32_t written = 0;
        for (int x = 0; x < size; x += 2, ++written) {
            unsigned left = image.At(x, y);
            unsigned right = x + 1 < size ? image.At(x + 1, y) : 0u;
            PutU8(out, (left << 4) | right);
        }
        for (; written < colourRow; ++written) PutU8(out, 0);
    }
    // An all-zero mask: nothing is transparent.
    out.insert(out.end(), static_cast<std::size_t>(maskRow) * static_cast<std::size_t>(size), 0);
    return out;
}

Bytes IcoFileBytes(const std::vector<IconImage>& images) {
    std::vector<Bytes> bodies;
    for (const IconImage& image : images) bodies.push_back(IconImageBytes(image));

    Bytes out;
    PutU16(out, 0);  // reserved
    PutU16(out, 1);  // type: icon
    PutU16(out, static_cast<unsigned>(images.size()));
    std::uint32_t offset = 6u + 16u * static_cast<std::uint32_t>(images.size());
    for (std::size_t i = 0; i < images.size(); ++i) {
        const unsigned size = static_cast<unsigned>(images[i].size);
        PutU8(out, size == 256 ? 0 : size);  // width; 0 stands for 256
        PutU8(out, size == 256 ? 0 : size);  // height
        PutU8(out, 16);                      // colours
        PutU8(out, 0);                       // reserved
        PutU16(out, 1);                      // planes
        PutU16(out, 4);                      // bits per pixel
        PutU32(out, static_cast<std::uint32_t>(bodies[i].size()));
        PutU32(out, offset);
        offset += static_cast<std::uint32_t>(bodies[i].size());
    }
    for (const Bytes& body : bodies) out.insert(out.end(), body.begin(), body.end());
    return out;
}

}  // namespace quorvel::res
