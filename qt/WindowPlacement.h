// Where a window of a given size opens: centred in the area, and moved back
// inside it where it would stick out (left and top edges win), as the Windows
// dialog manager places a dialog in the work area.
#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

namespace quorvel::qt {

QPoint CentredPosition(const QRect& area, const QSize& size);

}  // namespace quorvel::qt
