// The resource generators: the committed Quorvel.ico, Quorvel-32.png and
// Quorvel.ver are exactly what they write today, the PNG copies decode to the
// icon's pixels, and the pixel text reader turns down malformed text.
#include <string>

#include <gtest/gtest.h>

#include "res/IconFile.h"
#include "res/IconPixels.h"
#include "res/PngFile.h"
#include "res/VersionRecord.h"

#include "tests/res/ResTestFiles.h"

namespace quorvel::restest {
namespace {

// Reads and parses the committed pixel text. An unreadable file yields no images and an error
// naming the path, so every test that asserts an empty error stops there instead of comparing
// against an empty image list.
res::IconText CommittedPixels() {
    std::optional<std::string> text = res::ReadWholeFile(QUORVEL_ICON_PIXELS);
    return text ? res::ParseIconText(*text) : res::IconText{{}, "cannot read " QUORVEL_ICON_PIXELS};
}

TEST(GeneratedFiles, CommittedIcoIsWhatTheGeneratorWrites) {
    const res::IconText pixels = CommittedPixels();
    ASSERT_EQ(pixels.error, "");
    // ReadBytes gives empty bytes for a file it cannot read, so a missing .ico fails here as a
    // byte mismatch, with the rebuild hint.
    EXPECT_EQ(ReadBytes(QUORVEL_ICON_FILE), res::IcoFileBytes(pixels.images))
        << "rebuild with the quorvel_update_resources target and commit res/Quorvel.ico";
}

TEST(GeneratedFiles, CommittedPagePngIsWhatTheGeneratorWrites) {
    const res::IconText pixels = CommittedPixels();
    ASSERT_EQ(pixels.error, "");
    ASSERT_FALSE(pixels.images.empty());
    // The page PNG is built from the first image only, and that image must be the 32 x 32 one.
    ASSERT_EQ(pixels.images[0].size, 32);
    EXPECT_EQ(ReadBytes(QUORVEL_ICON_PNG_FILE), res::PngFileBytes(pixels.images[0]))
        << "rebuild with the quorvel_update_resources target and commit res/Quorvel-32.png";
}

TEST(GeneratedFiles, CommittedVersionRecordIsWhatTheGeneratorWrites) {
    // VersionRecordBytes takes no arguments, so the committed file must equal its output byte for
    // byte.
    EXPECT_EQ(ReadBytes(QUORVEL_VERSION_RECORD_FILE), res::VersionRecordBytes())
        << "rebuild with the quorvel_update_resources target and commit res/Quorvel.ver";
}

TEST(GeneratedFiles, PixelTextHoldsA32AndA16Image) {
    const res::IconText pixels = CommittedPixels();
    ASSERT_EQ(pixels.error, "");
    // Order matters: the 32 x 32 image comes first, which the page PNG test relies on.
    ASSERT_EQ(pixels.images.size(), 2u);
    EXPECT_EQ(pixels.images[0].size, 32);
    EXPECT_EQ(pixels.images[1].size, 16);
}

TEST(Checksums, MatchTheirReferenceValues) {
    const std::string check = "123456789";
    const auto* data = reinterpret_cast<const std::uint8_t*>(check.data());
    // Both values are the well-known check values for the nine ASCII digits. The empty-input
    // results are 0 for CRC-32 and 1 for Adler-32, whose low sum starts at 1; those calls pass a
    // null pointer with zero length.
    EXPECT_EQ(res::Crc32(data, check.size()), 0xCBF43926u);
    EXPECT_EQ(res::Adler32(data, check.size()), 0x091E01DEu);
    EXPECT_EQ(res::Crc32(nullptr, 0), 0u);
    EXPECT_EQ(res::Adler32(nullptr, 0), 1u);
}

// A minimal PNG reader for what PngFileBytes writes: checks every chunk's
// CRC, inflates the stored blocks, checks the Adler-32 and returns the RGB
// rows without their filter bytes.
struct DecodedPng {
    // The pixel size as read from IHDR.
    std::uint32_t width = 0, height = 0;
    // Pixels as consecutive red, green and blue bytes, top row first, width * 3 bytes per row.
    Bytes rgb;
    // Empty on success. On any failure DecodePng returns a fresh value with zero size and no
    // pixels, so a half-decoded image is never handed back.
    std::string error;
};

// Reads four bytes at pos as one value, most significant first, which is how PNG lengths and CRCs
// and the zlib Adler-32 are stored; the caller must have checked that four bytes exist.
std::uint32_t BigEndian(const Bytes& data, std::size_t pos) {
    return static_cast<std::uint32_t>(data[pos]) << 24 | static_cast<std::uint32_t>(data[pos + 1]) << 16 |
           static_cast<std::uint32_t>(data[pos + 2]) << 8 | data[pos + 3];
}

DecodedPng DecodePng(const Bytes& png) {
    DecodedPng out;
    const Bytes signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (png.size() < 8 || !std::equal(signature.begin(), signature.end(), png.begin()))
        return {0, 0, {}, "signature"};
    Bytes zlib;
    std::vector<std::string> order;
    // Each chunk is a 4-byte length, a 4-byte type, length data bytes and a 4-byte CRC, 12 +
    // length bytes in all, so pos always lands on a chunk start.
    for (std::size_t pos = 8; pos < png.size();) {
        if (png.size() - pos < 12) return {0, 0, {}, "truncated chunk"};
        const std::uint32_t length = BigEndian(png, pos);
        // Subtracting before comparing keeps the check free of overflow for a huge length; the
        // 12-byte minimum is already known to fit.
        if (png.size() - pos - 12 < length) return {0, 0, {}, "chunk runs past the end"};
        const std::string type(png.begin() + static_cast<std::ptrdiff_t>(pos + 4),
                               png.begin() + static_cast<std::ptrdiff_t>(pos + 8));
        // The CRC covers the type and the data, length + 4 bytes from pos + 4, but not the length
        // field.
        if (res::Crc32(png.data() + pos + 4, length + 4) != BigEndian(png, pos + 8 + length))
            return {0, 0, {}, "CRC of " + type};
        const auto body = png.begin() + static_cast<std::ptrdiff_t>(pos + 8);
        if (type == "IHDR") {
            if (length != 13) return {0, 0, {}, "IHDR length"};
            out.width = BigEndian(png, pos + 8);
            out.height = BigEndian(png, pos + 12);
            // After width and height come bit depth 8, colour type 2 (truecolour), then
            // compression, filter and interlace all 0.
            if (Bytes(body + 8, body + 13) != Bytes{8, 2, 0, 0, 0}) return {0, 0, {}, "not 8-bit RGB"};
        } else if (type == "IDAT") {
            // IDAT data is the zlib stream; the order check below admits exactly one IDAT.
            zlib.insert(zlib.end(), body, body + length);
        }
        order.push_back(type);
        pos += 12 + length;
    }
    // Exactly these three chunks in this order; any extra chunk fails here.
    if (order != std::vector<std::string>{"IHDR", "IDAT", "IEND"}) return {0, 0, {}, "chunk order"};
    // The first byte must be 0x78, and the two header bytes read as one big-endian number must be
    // a multiple of 31, e.g. 0x78 0x01 gives 30721 = 31 * 991. Six bytes is the header plus the
    // trailing Adler-32.
    if (zlib.size() < 6 || zlib[0] != 0x78 || (zlib[0] * 256 + zlib[1]) % 31 != 0)
        return {0, 0, {}, "zlib header"};
    Bytes raw;
    std::size_t pos = 2;
    // Only stored deflate blocks are read; the loop ends after the block whose lowest header bit
    // is set.
    for (bool last = false; !last;) {
        if (zlib.size() - pos < 5) return {0, 0, {}, "deflate block header"};
        last = (zlib[pos] & 1) != 0;
        // Bits 1 and 2 are the block type, 0 for stored; the shift also demands that every higher
        // bit of the byte be 0, so each block header must fill one whole byte.
        if ((zlib[pos] >> 1) != 0) return {0, 0, {}, "not a stored block"};
        const std::size_t length = zlib[pos + 1] | std::size_t{zlib[pos + 2]} << 8;
        const std::size_t complement = zlib[pos + 3] | std::size_t{zlib[pos + 4]} << 8;
        // The length is followed by its ones' complement, so the two XOR to 0xFFFF, e.g. 0x0100
        // with 0xFEFF.
        if ((length ^ complement) != 0xFFFF) return {0, 0, {}, "stored length check"};
        pos += 5;
        if (zlib.size() - pos < length) return {0, 0, {}, "stored block runs past the end"};
        raw.insert(raw.end(), zlib.begin() + static_cast<std::ptrdiff_t>(pos),
                   zlib.begin() + static_cast<std::ptrdiff_t>(pos + length));
        pos += length;
    }
    // Exactly four bytes must remain after the last block: the big-endian Adler-32 of the inflated
    // data.
    if (zlib.size() - pos != 4 || BigEndian(zlib, pos) != res::Adler32(raw.data(), raw.size()))
        return {0, 0, {}, "Adler-32"};
    // One filter byte plus three bytes per pixel: a 32 x 32 image gives 97-byte rows and 3104
    // bytes in all.
    const std::size_t rowBytes = 1 + 3 * static_cast<std::size_t>(out.width);
    if (raw.size() != rowBytes * out.height) return {0, 0, {}, "image data size"};
    for (std::size_t row = 0; row < out.height; ++row) {
        // Only filter type 0 is accepted, so the rest of the row is the pixels as they stand.
        if (raw[row * rowBytes] != 0) return {0, 0, {}, "filter byte"};
        out.rgb.insert(out.rgb.end(), raw.begin() + static_cast<std::ptrdiff_t>(row * rowBytes + 1),
                       raw.begin() + static_cast<std::ptrdiff_t>((row + 1) * rowBytes));
    }
    return out;
}

TEST(PngCopies, DecodeToTheIconPixels) {
    const res::IconText pixels = CommittedPixels();
    ASSERT_EQ(pixels.error, "");
    // Each image is encoded and decoded; the RGB must equal the image's palette indices mapped
    // through kStandardPalette in the same order.
    for (const res::IconImage& image : pixels.images) {
        SCOPED_TRACE(std::to_string(image.size) + " x " + std::to_string(image.size));
        const DecodedPng png = DecodePng(res::PngFileBytes(image));
        ASSERT_EQ(png.error, "");
        EXPECT_EQ(png.width, static_cast<std::uint32_t>(image.size));
        EXPECT_EQ(png.height, static_cast<std::uint32_t>(image.size));
        Bytes expected;
        for (std::uint8_t index : image.pixels) {
            const res::Rgb& colour = res::kStandardPalette[index];
            expected.insert(expected.end(), {colour.red, colour.green, colour.blue});
        }
        EXPECT_EQ(png.rgb, expected);
    }
}

// An image larger than one stored block (65535 bytes) needs several.
TEST(PngCopies, SplitLargeImagesIntoSeveralStoredBlocks) {
    // 160 x 160 pixels make 481-byte rows, 76960 raw bytes, more than one stored block can hold.
    res::IconImage image{160, std::vector<std::uint8_t>(160 * 160)};
    for (std::size_t i = 0; i < image.pixels.size(); ++i) image.pixels[i] = static_cast<std::uint8_t>(i % 16);
    const DecodedPng png = DecodePng(res::PngFileBytes(image));
    ASSERT_EQ(png.error, "");
    ASSERT_EQ(png.rgb.size(), 3u * 160 * 160);
    // Pixel 17 has index 17 % 16 = 1, so the byte at 3 * 17 must be palette entry 1's red.
    EXPECT_EQ(png.rgb[3 * 17], res::kStandardPalette[1].red);
}

TEST(PixelText, ReadsLegendAndRows) {
    const res::IconText icon =
        res::ParseIconText("; a comment\ncolour # 0 black\ncolour . 15\n\nimage 2\n#.\r\n.#\nimage 1\n.\n");
    ASSERT_EQ(icon.error, "");
    ASSERT_EQ(icon.images.size(), 2u);
    // Rows read left to right, top first: "#." then ".#" give 0, 15, 15, 0.
    EXPECT_EQ(icon.images[0].pixels, (std::vector<std::uint8_t>{0, 15, 15, 0}));
    EXPECT_EQ(icon.images[1].pixels, (std::vector<std::uint8_t>{15}));
}

TEST(PixelText, TurnsDownMalformedText) {
    struct Row {
        const char* what;
        const char* text;
        const char* error;
    };
    const Row rows[] = {
        {"empty", "", "line 0: no image"},
        {"only a legend", "colour # 0\n", "line 1: no image"},
        {"unknown character", "colour # 0\nimage 2\n##\n#x\n", "line 4: character 'x' not in the legend"},
        {"short row", "colour # 0\nimage 2\n#\n##\n", "line 3: row of 1 pixels, expected 2"},
        {"long row", "colour # 0\nimage 1\n##\n", "line 3: row of 2 pixels, expected 1"},
        {"missing rows", "colour # 0\nimage 3\n###\n", "line 3: image ends early"},
        {"index too big", "colour # 16\n", "line 1: expected: colour <character> <index 0..15> [name]"},
        {"negative index", "colour # -1\n", "line 1: expected: colour <character> <index 0..15> [name]"},
        {"two-character symbol", "colour ## 0\n",
         "line 1: expected: colour <character> <index 0..15> [name]"},
        {"no index", "colour #\n", "line 1: expected: colour <character> <index 0..15> [name]"},
        {"size 0", "image 0\n", "line 1: expected: image <size 1..256>"},
        {"size too big", "image 257\n", "line 1: expected: image <size 1..256>"},
        {"size not a number", "image 3x\n", "line 1: expected: image <size 1..256>"},
        {"huge size", "image 99999999999999999999\n", "line 1: expected: image <size 1..256>"},
        {"unknown keyword", "colours # 0\n", "line 1: unknown keyword 'colours'"},
    };
    // Each malformed text must give exactly the listed message and no images at all, so a failed
    // parse never returns part of an icon.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const res::IconText icon = res::ParseIconText(row.text);
        EXPECT_EQ(icon.error, row.error);
        EXPECT_TRUE(icon.images.empty());
    }
}

}  // namespace
}  // namespace quorvel::restest
