#include "qt/FocusFrameStyle.h"

#include <QPainter>
#include <QPen>
#include <QStyleOption>

namespace quorvel::qt {

namespace {

// The painter's state as it was, whatever ends the drawing.
class CSavedPainterState {
public:
    explicit CSavedPainterState(QPainter* painter) : m_painter(painter) { m_painter->save(); }
    ~CSavedPainterState() { m_painter->restore(); }
    CSavedPainterState(const CSavedPainterState&) = delete;
    CSavedPainterState& operator=(const CSavedPainterState&) = delete;

private:
    QPainter* m_painter;
};

}  // namespace

// Qt calls this from its paint path, where nothing may unwind, so a failure
// (memory for the pen or its dash pattern could not be had) ends here, as in
// the Windows layer's WM_PAINT: the paint counts as done, with what was drawn
// by then, and nothing is shown.
void CFocusFrameStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                   const QWidget* widget) const {
    try {
        QProxyStyle::drawControl(element, option, painter, widget);
        if (element != CE_PushButton || !(option->state & State_HasFocus)) return;
        // One pixel on, one off, in the text's colour, a few pixels inside the
        // bevel, around the text.
        const QRect frame = option->rect.adjusted(4, 4, -4, -4);
        QPen pen(option->palette.color(QPalette::ButtonText), 0, Qt::CustomDashLine);
        pen.setDashPattern({1.0, 1.0});
        const CSavedPainterState saved(painter);
        painter->setRenderHint(QPainter::Antialiasing, false);
        painter->setPen(pen);
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(frame.adjusted(0, 0, -1, -1));
    } catch (...) {
    }
}

}  // namespace quorvel::qt
