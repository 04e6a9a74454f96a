// The integer rules of the dialog's geometry against figures worked out by
// hand; the hosts' suites check only what each host wraps around them.
#include <string>

#include <gtest/gtest.h>

#include "dialog/DialogControls.h"
#include "dialog/DialogGeometry.h"
#include "dialog/DialogTemplate.h"

namespace {

using quorvel::dialog::BaseUnits;
using quorvel::dialog::BaseUnitsOfFont;
using quorvel::dialog::CentredStart;
using quorvel::dialog::HorizontalPixels;
using quorvel::dialog::MulDiv;
using quorvel::dialog::VerticalPixels;

TEST(DialogGeometry, MulDivRoundsHalfAwayFromZero) {
    const struct {
        const char* name;
        int number, numerator, denominator, want;
    } rows[] = {
        {"exact", 8, 6, 4, 12},
        {"half rounds up", 1, 6, 4, 2},               // 1.5
        {"below half rounds down", 1, 5, 4, 1},       // 1.25
        {"three quarters", 3, 5, 4, 4},               // 3.75
        {"negative half rounds away", -1, 6, 4, -2},  // -1.5
        {"negative denominator", 1, 6, -4, -2},       // -1.5
        {"two negatives", -3, 1, -2, 2},              // 1.5
        {"eighths of 13", 241, 13, 8, 392},           // 3133 / 8 = 391.625
        {"zero denominator", 5, 6, 0, -1},
        {"result beyond 32 bits", 2000000000, 3, 2, -1},  // 3e9
        {"wide intermediate", 2000000000, 3, 4, 1500000000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MulDiv(row.number, row.numerator, row.denominator), row.want);
    }
}

// The horizontal base unit is the letter run's width over 52, rounded; the
// vertical one is the font's height as it is.
TEST(DialogGeometry, BaseUnitsOfAFont) {
    const struct {
        const char* name;
        int letterRunWidth, fontHeight;
        BaseUnits want;
    } rows[] = {
        // The letter run over 52: 311 / 52 = 5.98 rounds to 6, which with a
        // height of 13 are the base units of 8-point MS Sans Serif at 96 dpi.
        {"rounds up to 6", 311, 13, {6, 13}},       // 5.98
        {"exactly 7", 364, 16, {7, 16}},            // 7 * 52
        {"just below the half", 337, 13, {6, 13}},  // 6.48
        {"the half rounds up", 338, 13, {7, 13}},   // 6.5
        {"just above a whole", 313, 15, {6, 15}},   // 6.02
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const BaseUnits units = BaseUnitsOfFont(row.letterRunWidth, row.fontHeight);
        EXPECT_EQ(units.x, row.want.x);
        EXPECT_EQ(units.y, row.want.y);
    }
}

TEST(DialogGeometry, TheLettersAreTheAlphabetInBothCases) {
    EXPECT_EQ(std::string(quorvel::dialog::kBaseUnitLetters),
              "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
}

// The template's 251 x 241 units and the Exit button's 80, 220, 91 x 14, each
// value converted on its own: x * base.x / 4 and y * base.y / 8, rounded.
TEST(DialogGeometry, TheDialogAndItsExitButtonInPixels) {
    const struct {
        const char* name;
        BaseUnits base;
        int width, height;                        // the dialog's client area
        int exitX, exitY, exitWidth, exitHeight;  // the Exit button
    } rows[] = {
        // 251 * 6 / 4 = 376.5, 241 * 13 / 8 = 391.625; 220 * 13 / 8 = 357.5,
        // 91 * 6 / 4 = 136.5, 14 * 13 / 8 = 22.75.
        {"6 x 13", {6, 13}, 377, 392, 120, 358, 137, 23},
        // 251 * 7 / 4 = 439.25, 241 * 16 / 8 = 482; 80 * 7 / 4 = 140,
        // 220 * 2 = 440, 91 * 7 / 4 = 159.25, 14 * 2 = 28.
        {"7 x 16", {7, 16}, 439, 482, 140, 440, 159, 28},
        // Twice 6 x 13: 753 = 251 * 3, 783.25; not twice the 6 x 13 pixels
        // (754, 784), since each value is rounded once.
        {"12 x 26", {12, 26}, 753, 783, 240, 715, 273, 46},
    };
    const quorvel::dialog::ControlSpec& exit = *quorvel::dialog::FindControl(IDOK);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(HorizontalPixels(DIALOG_WIDTH, row.base), row.width);
        EXPECT_EQ(VerticalPixels(DIALOG_HEIGHT, row.base), row.height);
        EXPECT_EQ(HorizontalPixels(exit.x, row.base), row.exitX);
        EXPECT_EQ(VerticalPixels(exit.y, row.base), row.exitY);
        EXPECT_EQ(HorizontalPixels(exit.width, row.base), row.exitWidth);
        EXPECT_EQ(VerticalPixels(exit.height, row.base), row.exitHeight);
    }
}

// One axis of a work area: where it starts, how long it is, the window's
// length and where the window starts.
TEST(DialogGeometry, CentredInTheWorkArea) {
    const struct {
        const char* name;
        int areaStart, areaLength, length, want;
    } rows[] = {
        {"even remainder", 0, 800, 400, 200},
        {"odd work area", 0, 1023, 377, 323},                // 646 / 2
        {"odd remainder goes after", 0, 800, 377, 211},      // 423 / 2 = 211.5
        {"odd work area, odd remainder", 0, 767, 392, 187},  // 375 / 2 = 187.5
        {"panel at the top", 32, 1048, 400, 356},            // 32 + 648 / 2
        {"second screen's offset", 1920, 1280, 380, 2370},   // 1920 + 900 / 2
        {"screen left of the primary", -1280, 1280, 380, -830},
        {"exactly as long", 10, 377, 377, 10},
        {"one pixel longer", 0, 376, 377, 0},
        {"longer than the area", 24, 300, 392, 24},
        {"longer, on the second screen", 1920, 300, 377, 1920},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(CentredStart(row.areaStart, row.areaLength, row.length), row.want);
    }
}

}  // namespace
