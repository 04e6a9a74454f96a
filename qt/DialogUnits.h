// Dialog units to pixels, as the Windows dialog manager converts them.
//
// The template is laid out in dialog units: a horizontal unit is a quarter of
// the dialog font's average character width, a vertical unit an eighth of its
// height. Linux has no "MS Sans Serif": the dialog asks for a family of
// Arial's proportions at the desktop's font size, or else takes the desktop's
// own font, and that font's metrics give the base units the way Windows
// measures them, so the window keeps the template's proportions at any font
// size and scale. The rules are dialog/'s; this class measures the font and
// wraps the results in Qt's types.
#pragma once

#include <QRect>
#include <QSize>

#include "dialog/DialogGeometry.h"

class QFontMetrics;

namespace quorvel::qt {

class CDialogUnits {
public:
    CDialogUnits(int baseX, int baseY) : m_base{baseX, baseY} {}

    // The width of the base-unit letters' run and the height of the font.
    static CDialogUnits FromFont(const QFontMetrics& metrics);

    int ToPixelsX(int units) const { return dialog::HorizontalPixels(units, m_base); }
    int ToPixelsY(int units) const { return dialog::VerticalPixels(units, m_base); }

    QRect ToPixels(int x, int y, int width, int height) const;
    QSize ToPixels(int width, int height) const;

private:
    dialog::BaseUnits m_base;
};

}  // namespace quorvel::qt
