#include "qt/FocusFrameStyle.h"

#include <QPainter>
#include <QPen>
#include <QStyleOption>

namespace quorvel::qt {

void CFocusFrameStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const {
    QProxyStyle::drawControl(element, option, painter, widget);
    if (element != CE_PushButton || !(option->state & State_HasFocus)) return;
    // One pixel on, one off, in the text's colour, a few pixels inside the
    // bevel, around the text.
    const QRect frame = option->rect.adjusted(4, 4, -4, -4);
    QPen pen(option->palette.color(QPalette::ButtonText), 0, Qt::CustomDashLine);
    pen.setDashPattern({1.0, 1.0});
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing, false);
    painter->setPen(pen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(frame.adjusted(0, 0, -1, -1));
    painter->restore();
}

}  // namespace quorvel::qt
