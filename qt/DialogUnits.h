// Dialog units to pixels, as the Windows dialog manager converts them.
//
// The template is laid out in dialog units: a horizontal unit is a quarter of
// the dialog font's average character width, a vertical unit an eighth of its
// height. Linux has no "MS Sans Serif": the dialog asks for a family of
// Arial's proportions at the desktop's font size, or else takes the desktop's
// own font, and that font's metrics give the base units the way Windows
// measures them, so the window keeps the template's proportions at any font
// size and scale.
#pragma once

#include <QRect>
#include <QSize>

class QFontMetrics;

namespace quorvel::qt {

// (number * numerator) / denominator, rounded half away from zero, as the
// Win32 MulDiv; -1 for a zero denominator.
int MulDiv(int number, int numerator, int denominator);

class CDialogUnits {
public:
    CDialogUnits(int baseX, int baseY) : m_baseX(baseX), m_baseY(baseY) {}

    // Horizontal: the average width of the 52 letters "A".."Z", "a".."z",
    // rounded. Vertical: the font's height.
    static CDialogUnits FromFont(const QFontMetrics& metrics);

    int ToPixelsX(int units) const { return MulDiv(units, m_baseX, 4); }
    int ToPixelsY(int units) const { return MulDiv(units, m_baseY, 8); }

    // Each of the four values on its own, as the dialog manager places a
    // control: the width is not the difference of two converted edges.
    QRect ToPixels(int x, int y, int width, int height) const;
    QSize ToPixels(int width, int height) const;

private:
    int m_baseX;
    int m_baseY;
};

}  // namespace quorvel::qt
