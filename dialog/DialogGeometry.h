// The integer rules by which every host turns the template into pixels and
// places the window, as the Windows dialog manager does. Pure functions on
// integers: each host wraps them in its own rectangle types.
#pragma once

#include <cstdint>

namespace quorvel::dialog {

// (number * numerator) / denominator, rounded half away from zero, as the
// Win32 MulDiv; -1 for a zero denominator or a result beyond 32 bits.
constexpr int MulDiv(int number, int numerator, int denominator) {
    if (denominator == 0) return -1;
    const std::int64_t product = std::int64_t{number} * numerator;
    const std::int64_t magnitude = product < 0 ? -product : product;
    const std::int64_t divisor = denominator < 0 ? -std::int64_t{denominator} : denominator;
    std::int64_t quotient = (magnitude + divisor / 2) / divisor;
    if ((product < 0) != (denominator < 0)) quotient = -quotient;
    if (quotient > INT32_MAX || quotient < INT32_MIN) return -1;
    return static_cast<int>(quotient);
}

// The letters whose run the horizontal base unit averages, as Windows
// measures a dialog font.
inline constexpr char kBaseUnitLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
inline constexpr int kBaseUnitLetterCount = 52;
static_assert(sizeof kBaseUnitLetters - 1 == kBaseUnitLetterCount);

// A dialog font's base units: horizontally the average width of the 52
// letters, rounded; vertically the font's height.
struct BaseUnits {
    int x;
    int y;
};

constexpr BaseUnits BaseUnitsOfFont(int letterRunWidth, int fontHeight) {
    return {(letterRunWidth + kBaseUnitLetterCount / 2) / kBaseUnitLetterCount, fontHeight};
}

// A horizontal dialog unit is a quarter of the base unit, a vertical one an
// eighth. Each value of a rectangle is converted on its own, as the dialog
// manager places a control: a width is not the difference of two edges.
constexpr int HorizontalPixels(int units, BaseUnits base) { return MulDiv(units, base.x, 4); }
constexpr int VerticalPixels(int units, BaseUnits base) { return MulDiv(units, base.y, 8); }

// Where a window of `length` starts when centred on one axis of a work area
// that starts at `areaStart`; where it sticks out, it is moved back inside,
// its top left corner last, so that corner stays visible.
constexpr int CentredStart(int areaStart, int areaLength, int length) {
    int start = areaStart + (areaLength - length) / 2;
    if (start + length > areaStart + areaLength) start = areaStart + areaLength - length;
    if (start < areaStart) start = areaStart;
    return start;
}

}  // namespace quorvel::dialog
