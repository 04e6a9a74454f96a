#include "qt/WindowPlacement.h"

#include <algorithm>

namespace quorvel::qt {

QPoint CentredPosition(const QRect& area, const QSize& size) {
    int x = area.x() + (area.width() - size.width()) / 2;
    int y = area.y() + (area.height() - size.height()) / 2;
    x = std::max(std::min(x, area.x() + area.width() - size.width()), area.x());
    y = std::max(std::min(y, area.y() + area.height() - size.height()), area.y());
    return QPoint(x, y);
}

}  // namespace quorvel::qt
