// The application icon's pixels as they are kept in the repository: a text
// file with one character per pixel and a legend that maps each character to
// an entry of the standard 16-colour palette.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quorvel::res {

struct Rgb {
    std::uint8_t red, green, blue;
};

// The standard 16-colour palette in the order of the 4-bit indices.
inline constexpr std::array<Rgb, 16> kStandardPalette = {{
    {0x00, 0x00, 0x00},  // 0 black
    {0x80, 0x00, 0x00},  // 1 maroon
    {0x00, 0x80, 0x00},  // 2 green
    {0x80, 0x80, 0x00},  // 3 olive
    {0x00, 0x00, 0x80},  // 4 navy
    {0x80, 0x00, 0x80},  // 5 purple
    {0x00, 0x80, 0x80},  // 6 teal
    {0xC0, 0xC0, 0xC0},  // 7 silver
    {0x80, 0x80, 0x80},  // 8 grey
    {0xFF, 0x00, 0x00},  // 9 red
    {0x00, 0xFF, 0x00},  // 10 lime
    {0xFF, 0xFF, 0x00},  // 11 yellow
    {0x00, 0x00, 0xFF},  // 12 blue
    {0xFF, 0x00, 0xFF},  // 13 fuchsia
    {0x00, 0xFF, 0xFF},  // 14 cyan
    {0xFF, 0xFF, 0xFF},  // 15 white
}};

// One square image; pixels hold palette indices, row by row from the top.
struct IconImage {
    int size = 0;
    std::vector<std::uint8_t> pixels;

    std::uint8_t At(int x, int y) const {
        return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(size) +
                      static_cast<std::size_t>(x)];
    }
};

struct IconText {
    std::vector<IconImage> images;  // in the order of the file
    std::string error;              // empty when the text was read whole
};

// Reads the text form:
//   lines starting with ';' and blank lines are comments;
//   "colour <char> <index 0..15> [name]" adds a legend entry;
//   "image <size>" is followed by <size> rows of <size> legend characters.
// Any fault (unknown character, short row, bad index) sets error and leaves
// the images empty.
IconText ParseIconText(std::string_view text);

}  // namespace quorvel::res
