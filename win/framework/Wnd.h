// A window handle and the few calls on it that the dialog makes.
#pragma once

#include <string>

#include <windows.h>

#include "win/framework/CmdTarget.h"
#include "win/framework/HelpCall.h"

// The help context of a resource is this base plus the resource's number.
#ifndef HID_BASE_RESOURCE
#define HID_BASE_RESOURCE 0x00020000UL
#endif

class CWnd : public CCmdTarget {
public:
    CWnd() = default;
    explicit CWnd(HWND hWnd) : m_hWnd(hWnd) {}

    // The child control with the identifier.
    CWnd GetDlgItem(int nID) const { return CWnd(::GetDlgItem(m_hWnd, nID)); }

    // The whole text, however long.
    void GetWindowText(std::string& text) const;
    void SetWindowText(const char* text) { ::SetWindowTextA(m_hWnd, text); }

    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const {
        return ::SendMessageA(m_hWnd, message, wParam, lParam);
    }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    void GetClientRect(RECT* rect) const { ::GetClientRect(m_hWnd, rect); }

    // Asks the help viewer for the help file on behalf of this window;
    // FALSE when the viewer cannot be started.
    BOOL WinHelp(const char* helpFile, UINT command, ULONG_PTR data) {
        return CallWinHelp(m_hWnd, helpFile, command, data);
    }

    HWND m_hWnd = nullptr;
    UINT m_nIDHelp = 0;  // the resource number behind the window's help context

protected:
    // Leaves the message in hand to the platform's default processing,
    // which runs once the handler has returned.
    void Default() { m_bDefaultProcessing = true; }

    bool m_bDefaultProcessing = false;
};
