// The desktop's style with the focus marked on a push button as on Windows:
// a dotted rectangle inside the button while it has the focus. The style
// draws the default button's frame already, and a field's focus frame, but
// would draw the focused default button exactly as the unfocused one.
#pragma once

#include <QProxyStyle>

namespace quorvel::qt {

class CFocusFrameStyle : public QProxyStyle {
public:
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
};

}  // namespace quorvel::qt
