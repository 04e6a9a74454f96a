#include "qt/DialogUnits.h"

#include <QFontMetrics>
#include <QString>

namespace quorvel::qt {

CDialogUnits CDialogUnits::FromFont(const QFontMetrics& metrics) {
    const int letterRunWidth = metrics.horizontalAdvance(QLatin1String(dialog::kBaseUnitLetters));
    const dialog::BaseUnits base = dialog::BaseUnitsOfFont(letterRunWidth, metrics.height());
    return CDialogUnits(base.x, base.y);
}

QRect CDialogUnits::ToPixels(int x, int y, int width, int height) const {
    return QRect(ToPixelsX(x), ToPixelsY(y), ToPixelsX(width), ToPixelsY(height));
}

QSize CDialogUnits::ToPixels(int width, int height) const {
    return QSize(ToPixelsX(width), ToPixelsY(height));
}

}  // namespace quorvel::qt
