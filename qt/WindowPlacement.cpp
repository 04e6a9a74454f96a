#include "qt/WindowPlacement.h"

#include "dialog/DialogGeometry.h"

namespace quorvel::qt {

QPoint CentredPosition(const QRect& area, const QSize& size) {
    return QPoint(dialog::CentredStart(area.x(), area.width(), size.width()),
                  dialog::CentredStart(area.y(), area.height(), size.height()));
}

}  // namespace quorvel::qt
