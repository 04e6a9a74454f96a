// The application icon IDI_APPICON: the icon group in the compiled
// resources, its two images, and the pictures they show.
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "tests/res/ResTestFiles.h"

namespace quorvel::restest {
namespace {

// What the compiled resources should hold for one icon image: the RT_ICON name it is stored under,
// its width and height in pixels, and its byte count.
struct ExpectedImage {
    std::uint16_t resourceId;
    int size;
    std::uint32_t bytes;
};

// 744 = 40 header + 64 palette + 512 colour (32 * 32 / 2) + 128 mask (32 rows of 4 bytes); 296 =
// 40 + 64 + 128 + 64 in the same way for 16 x 16.
constexpr ExpectedImage kImages[] = {{1, 32, 744}, {2, 16, 296}};

// The standard 16-colour palette, as RGBQUAD: blue, green, red, 0.
constexpr std::uint8_t kPalette[16][4] = {
    {0x00, 0x00, 0x00, 0}, {0x00, 0x00, 0x80, 0}, {0x00, 0x80, 0x00, 0}, {0x00, 0x80, 0x80, 0},
    {0x80, 0x00, 0x00, 0}, {0x80, 0x00, 0x80, 0}, {0x80, 0x80, 0x00, 0}, {0xC0, 0xC0, 0xC0, 0},
    {0x80, 0x80, 0x80, 0}, {0x00, 0x00, 0xFF, 0}, {0x00, 0xFF, 0x00, 0}, {0x00, 0xFF, 0xFF, 0},
    {0xFF, 0x00, 0x00, 0}, {0xFF, 0x00, 0xFF, 0}, {0xFF, 0xFF, 0x00, 0}, {0xFF, 0xFF, 0xFF, 0},
};
// Indices into kPalette, e.g. 4 holds only blue at 0x80, and 14 holds blue and green at full.
enum Colour : unsigned { kBlack = 0, kNavy = 4, kBlue = 12, kCyan = 14, kWhite = 15 };

// The palette indices of a 4-bit icon image, top row first.
std::vector<unsigned> Pixels(const Bytes& image, int size) {
    // Rows of 4-bit pixels are padded to whole 32-bit words: size 32 gives 16 bytes, size 16 gives
    // 8.
    const std::size_t rowBytes = static_cast<std::size_t>(size + 7) / 8 * 4;
    std::vector<unsigned> pixels;
    for (int y = 0; y < size; ++y) {
        // Colour rows follow the 40-byte header and the 64-byte palette and are stored bottom row
        // first, so image row y is stored row size - 1 - y.
        const std::size_t row = 40 + 64 + static_cast<std::size_t>(size - 1 - y) * rowBytes;
        for (int x = 0; x < size; ++x) {
            const std::uint8_t pair = image[row + static_cast<std::size_t>(x) / 2];
            // Each byte holds two pixels, the left one in the high nibble.
            pixels.push_back(x % 2 == 0 ? pair >> 4u : pair & 0x0Fu);
        }
    }
    return pixels;
}

TEST(IconGroup, ListsTwoFourBitImages) {
    // Type 14, name 128 in the resources parsed once by CompiledResources.
    const ResEntry* group = FindResource(CompiledResources(), 14, 128);
    ASSERT_NE(group, nullptr) << "no RT_GROUP_ICON 128";
    const Bytes& data = group->data;
    // A 6-byte header, then a 14-byte entry per image: 34 bytes for two.
    ASSERT_EQ(data.size(), 6u + 14u * std::size(kImages));
    EXPECT_EQ(U16At(data, 0), 0);  // reserved
    EXPECT_EQ(U16At(data, 2), 1);  // icons, not cursors
    EXPECT_EQ(U16At(data, 4), std::size(kImages));
    for (std::size_t i = 0; i < std::size(kImages); ++i) {
        const ExpectedImage& want = kImages[i];
        SCOPED_TRACE(std::to_string(want.size) + " x " + std::to_string(want.size));
        const std::size_t entry = 6 + 14 * i;
        EXPECT_EQ(data[entry], want.size);      // width
        EXPECT_EQ(data[entry + 1], want.size);  // height
        EXPECT_EQ(data[entry + 2], 16);         // colours
        // The reserved byte after the colour count.
        EXPECT_EQ(data[entry + 3], 0);
        EXPECT_EQ(U16At(data, entry + 4), 1);  // planes
        EXPECT_EQ(U16At(data, entry + 6), 4);  // bits per pixel
        // The byte count and name each entry lists must match the RT_ICON resource it points to.
        EXPECT_EQ(U32At(data, entry + 8), want.bytes);
        EXPECT_EQ(U16At(data, entry + 12), want.resourceId);
    }
}

TEST(IconImages, AreOpaqueFourBitBitmapsWithTheStandardPalette) {
    for (const ExpectedImage& want : kImages) {
        SCOPED_TRACE(std::to_string(want.size) + " x " + std::to_string(want.size));
        const ResEntry* image = FindResource(CompiledResources(), 3, want.resourceId);
        ASSERT_NE(image, nullptr);
        const Bytes& data = image->data;
        ASSERT_EQ(data.size(), want.bytes);
        EXPECT_EQ(U32At(data, 0), 40u);  // BITMAPINFOHEADER
        EXPECT_EQ(U32At(data, 4), static_cast<std::uint32_t>(want.size));
        // The height is twice the width because the colour bitmap and the mask are stacked.
        EXPECT_EQ(U32At(data, 8), static_cast<std::uint32_t>(2 * want.size));  // colour and mask
        EXPECT_EQ(U16At(data, 12), 1);                                         // planes
        EXPECT_EQ(U16At(data, 14), 4);                                         // bits per pixel
        EXPECT_EQ(U32At(data, 16), 0u);                                        // BI_RGB
        EXPECT_EQ(U32At(data, 32), 0u);                                        // all 16 colours used
        for (std::size_t c = 0; c < 16; ++c)
            for (std::size_t k = 0; k < 4; ++k)
                EXPECT_EQ(data[40 + 4 * c + k], kPalette[c][k]) << "colour " << c;
        const std::size_t colourBytes =
            static_cast<std::size_t>(want.size) * static_cast<std::size_t>(want.size) / 2;
        // The mask follows header, palette and colour bits: for 32 x 32 at 40 + 64 + 512 = 616.
        const std::size_t maskStart = 40 + 64 + colourBytes;
        ASSERT_EQ(want.bytes - maskStart,
                  static_cast<std::size_t>(want.size) * 4);  // 1 bit per pixel, 32-bit rows
        // An all-zero AND mask lets every colour pixel show, which is what makes the image opaque.
        for (std::size_t i = maskStart; i < data.size(); ++i)
            EXPECT_EQ(data[i], 0) << "mask byte " << i - maskStart;
    }
}

TEST(IconImages, LargeImageIsBlackOnWhiteFilm) {
    const ResEntry* image = FindResource(CompiledResources(), 3, 1);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->data.size(), 744u);
    const std::vector<unsigned> pixels = Pixels(image->data, 32);
    std::set<unsigned> colours(pixels.begin(), pixels.end());
    EXPECT_EQ(colours, (std::set<unsigned>{kBlack, kWhite}));
    // Pixels come top row first, as Pixels returns them; blackInRow counts black pixels in columns
    // from through to.
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * 32 + x)]; };
    auto blackInRow = [&](int y, int from, int to) {
        int count = 0;
        for (int x = from; x <= to; ++x) count += at(x, y) == kBlack;
        return count;
    };
    // The strip runs from the top edge to the bottom edge, on the left at
    // the top and touching the right edge at the bottom.
    EXPECT_GT(blackInRow(0, 0, 15), 0);
    EXPECT_EQ(blackInRow(0, 16, 31), 0);
    EXPECT_GT(blackInRow(31, 16, 31), 0);
    EXPECT_EQ(blackInRow(31, 0, 15), 0);
    // The bottom-right corner pixel itself must be black.
    EXPECT_EQ(at(31, 31), kBlack);
}

TEST(IconImages, SmallImageIsBlocksOnNavyAndBlue) {
    const ResEntry* image = FindResource(CompiledResources(), 3, 2);
    ASSERT_NE(image, nullptr);
    ASSERT_EQ(image->data.size(), 296u);
    const std::vector<unsigned> pixels = Pixels(image->data, 16);
    std::set<unsigned> colours(pixels.begin(), pixels.end());
    EXPECT_EQ(colours, (std::set<unsigned>{kBlack, kNavy, kBlue, kCyan, kWhite}));
    auto at = [&](int x, int y) { return pixels[static_cast<std::size_t>(y * 16 + x)]; };
    EXPECT_EQ(at(0, 0), kNavy);  // the ground: navy at the top
    EXPECT_EQ(at(0, 7), kBlue);  // and blue in the middle
    EXPECT_EQ(at(15, 7), kBlue);
}

// The resource images are the committed .ico's images, byte for byte.
TEST(IconImages, AreTheImagesOfTheCommittedIcoFile) {
    const Bytes ico = ReadBytes(QUORVEL_ICON_FILE);
    // The ICO header is 6 bytes, then 16 bytes per directory entry, holding at offset 8 the
    // image's byte count and at 12 its offset in the file.
    ASSERT_GE(ico.size(), 6u + 16u * std::size(kImages));
    ASSERT_EQ(U16At(ico, 4), std::size(kImages));
    for (std::size_t i = 0; i < std::size(kImages); ++i) {
        SCOPED_TRACE("image " + std::to_string(i + 1));
        const std::uint32_t size = U32At(ico, 6 + 16 * i + 8);
        const std::uint32_t offset = U32At(ico, 6 + 16 * i + 12);
        // Checked before slicing, so a bad offset fails the assertion instead of reading past the
        // end.
        ASSERT_LE(static_cast<std::size_t>(offset) + size, ico.size());
        const ResEntry* image = FindResource(CompiledResources(), 3, kImages[i].resourceId);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->data, Bytes(ico.begin() + offset, ico.begin() + offset + size));
    }
}

}  // namespace
}  // namespace quorvel::restest
