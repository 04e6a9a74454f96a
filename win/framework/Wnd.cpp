#include "win/framework/Wnd.h"

#include "win/framework/HelpCall.h"
#include "win/framework/WinApp.h"
#include "win/resource.h"  // the layer's one message, AFX_IDP_FAILED_TO_LAUNCH_HELP

void CWnd::GetWindowText(std::string& text) const {
    const int length = ::GetWindowTextLengthA(m_hWnd);
    text.assign(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = ::GetWindowTextA(m_hWnd, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
}

void CWnd::WinHelp(ULONG_PTR data, UINT command) {
    CWinApp* app = AfxGetApp();
    if (CallWinHelp(m_hWnd, app->m_strHelpFilePath.c_str(), command, data)) return;
    char message[256] = "";
    ::LoadStringA(AfxGetResourceHandle(), AFX_IDP_FAILED_TO_LAUNCH_HELP, message, sizeof message);
    ::MessageBoxA(m_hWnd, message, app->m_strAppName.c_str(), MB_OK | MB_ICONEXCLAMATION);
}
