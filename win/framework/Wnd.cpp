/*
 * Reads a window's whole text through the layer's one text-reading call.
 */
#include "win/framework/Wnd.h"

#include "win/framework/WindowTextCall.h"

void CWnd::GetWindowText(std::string& text) const {
    const int length = ::GetWindowTextLengthA(m_hWnd);
    text.assign(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = CallGetWindowText(m_hWnd, text.data(), length + 1);
    // A failed read, a count of 0 or less, leaves the string empty.
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
}
