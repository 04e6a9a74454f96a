/*
 * Keeps the one application object in a global and starts it. AfxWinMain first attaches the
 * instance, which derives the name and help file from the executable's path. It then hooks F1 in
 * dialogs into the help command, runs InitInstance and unhooks. OnHelp and AfxMessageBox depend on
 * that attached instance and on the main window.
 */
#include "win/framework/WinApp.h"

#include "win/resource.h"

namespace {

CWinApp* g_pApp = nullptr;

// F1 with Shift, Ctrl and Alt up, seen by the dialog manager's message
// filter, becomes the help command of the main window.
LRESULT CALLBACK HelpKeyFilter(int code, WPARAM wParam, LPARAM lParam) {
    const MSG* msg = reinterpret_cast<const MSG*>(lParam);
    // GetKeyState sets the high bit for a key that is down, so a non-negative value means Shift,
    // Ctrl and Alt are all up.
    if (code == MSGF_DIALOGBOX && msg->message == WM_KEYDOWN && msg->wParam == VK_F1 &&
        ::GetKeyState(VK_SHIFT) >= 0 && ::GetKeyState(VK_CONTROL) >= 0 && ::GetKeyState(VK_MENU) >= 0 &&
        g_pApp->m_pMainWnd != nullptr && g_pApp->m_pMainWnd->m_hWnd != nullptr) {
        ::SendMessageA(g_pApp->m_pMainWnd->m_hWnd, WM_COMMAND, ID_HELP, 0);
        // Nonzero tells the dialog manager that the key was consumed.
        return TRUE;
    }
    return ::CallNextHookEx(nullptr, code, wParam, lParam);
}

}  // namespace

CWinApp* AfxGetApp() {
    return g_pApp;
}

HINSTANCE AfxGetResourceHandle() {
    return g_pApp->m_hInstance;
}

CWinApp::CWinApp(const char*) {
    g_pApp = this;
}

CWinApp::~CWinApp() {
    g_pApp = nullptr;
}

void CWinApp::Attach(HINSTANCE hInstance) {
    m_hInstance = hInstance;
    char path[MAX_PATH + 1] = "";
    ::GetModuleFileNameA(hInstance, path, MAX_PATH);
    const std::string modulePath = path;

    // When the path has no dot, rfind gives npos, and ".HLP" is added to the whole path.
    m_strHelpFilePath = modulePath.substr(0, modulePath.rfind('.')) + ".HLP";

    const std::size_t nameStart = modulePath.find_last_of("\\/:") + 1;  // npos + 1 is 0
    const std::size_t extension = modulePath.rfind('.');
    // A dot before the last separator, as in a folder name, is not an extension, so the name then
    // runs to the end of the path.
    m_strAppName = modulePath.substr(nameStart, extension == std::string::npos || extension < nameStart
                                                    ? std::string::npos
                                                    : extension - nameStart);
}

BOOL CWinApp::Enable3dControlsStatic() {
    return LOBYTE(LOWORD(::GetVersion())) >= 4;
}

void CWinApp::OnHelp() {
    if (m_pMainWnd == nullptr || m_pMainWnd->m_hWnd == nullptr) return;
    // The context is HID_BASE_RESOURCE plus the window's resource number, for example 0x20000 +
    // 100 = 0x20064.
    if (!m_pMainWnd->WinHelp(m_strHelpFilePath.c_str(), HELP_CONTEXT,
                             HID_BASE_RESOURCE + m_pMainWnd->m_nIDHelp))
        AfxMessageBox(m_pMainWnd->m_hWnd, AFX_IDP_FAILED_TO_LAUNCH_HELP, MB_OK | MB_ICONEXCLAMATION);
}

int AfxMessageBox(HWND hOwner, UINT nIDPrompt, UINT nType) {
    char message[256] = "";
    ::LoadStringA(AfxGetResourceHandle(), nIDPrompt, message, sizeof message);
    return ::MessageBoxA(hOwner, message, g_pApp->m_strAppName.c_str(), nType);
}

int AfxWinMain(HINSTANCE hInstance) {
    CWinApp* app = AfxGetApp();
    if (app == nullptr) return 0;
    app->Attach(hInstance);
    HHOOK filter = ::SetWindowsHookExA(WH_MSGFILTER, HelpKeyFilter, nullptr, ::GetCurrentThreadId());
    app->InitInstance();
    if (filter != nullptr) ::UnhookWindowsHookEx(filter);
    return 0;
}
