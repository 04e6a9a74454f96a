#include "win/framework/Dialog.h"

#include "dialog/DialogGeometry.h"

#include "win/framework/WinApp.h"
#include "win/resource.h"

namespace {
// The dialog that DoModal is creating, until its window's first message
// attaches it; there is one thread.
CDialog* g_pDialogInCreation = nullptr;
}  // namespace

// clang-format off
BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_MESSAGE_HANDLER(WM_INITDIALOG, 0, 0, CDialog::HandleInitDialog)
    ON_COMMAND(IDOK, CDialog::OnOK)
    ON_COMMAND(IDCANCEL, CDialog::OnCancel)
END_MESSAGE_MAP()
// clang-format on

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd) : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {
    m_nIDHelp = nIDTemplate;
}

INT_PTR CDialog::DoModal() {
    g_pDialogInCreation = this;
    const INT_PTR result =
        ::DialogBoxParamA(AfxGetResourceHandle(), MAKEINTRESOURCEA(m_nIDTemplate),
                          m_pParentWnd != nullptr ? m_pParentWnd->m_hWnd : nullptr, DialogProc, 0);
    g_pDialogInCreation = nullptr;
    m_hWnd = nullptr;
    return result;
}

BOOL CDialog::OnInitDialog() {
    DoDataExchange();
    return TRUE;
}

void CDialog::OnOK() {
    DoDataExchange();
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

// After the dialog's own initialisation: a dialog that is still hidden and
// where the template put it, with no owner to open over and no placement of
// its own, opens in the middle of the primary monitor's work area.
LRESULT CDialog::HandleInitDialog() {
    RECT before{};
    ::GetWindowRect(m_hWnd, &before);
    const BOOL result = OnInitDialog();
    RECT after{};
    ::GetWindowRect(m_hWnd, &after);
    const LONG style = ::GetWindowLongA(m_hWnd, GWL_STYLE);
    if ((style & (WS_VISIBLE | WS_CHILD)) == 0 && (style & (DS_ABSALIGN | DS_CENTER | DS_CENTERMOUSE)) == 0 &&
        ::EqualRect(&before, &after) && ::GetWindow(m_hWnd, GW_OWNER) == nullptr) {
        CenterInWorkArea();
    }
    return result;
}

void CDialog::CenterInWorkArea() {
    RECT area{};
    ::SystemParametersInfoA(SPI_GETWORKAREA, 0, &area, 0);
    RECT window{};
    ::GetWindowRect(m_hWnd, &window);
    const int x = quorvel::dialog::CentredStart(area.left, area.right - area.left, window.right - window.left);
    const int y = quorvel::dialog::CentredStart(area.top, area.bottom - area.top, window.bottom - window.top);
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

namespace {

// What the dialog procedure returns for a message that was handled: these
// two answer in the return value, every other one in DWLP_MSGRESULT.
INT_PTR Answer(HWND hWnd, UINT message, LRESULT result) {
    switch (message) {
        case WM_INITDIALOG:
        case WM_QUERYDRAGICON:
            return static_cast<INT_PTR>(result);
        default:
            ::SetWindowLongPtrA(hWnd, DWLP_MSGRESULT, result);
            return TRUE;
    }
}

}  // namespace

// Nothing may unwind through the platform's frames that called us, so a
// handler's failure ends here, for every message, the change events nested
// inside a write included.
INT_PTR CALLBACK CDialog::DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CDialog* dialog = nullptr;
    bool outerDefault = false;
    try {
        dialog = reinterpret_cast<CDialog*>(::GetWindowLongPtrA(hWnd, DWLP_USER));
        if (dialog == nullptr) {
            // The window's first message: from now on every message of it,
            // WM_INITDIALOG and the fields' change events included, goes
            // through the dialog's table.
            dialog = g_pDialogInCreation;
            if (dialog == nullptr) return FALSE;
            g_pDialogInCreation = nullptr;
            dialog->m_hWnd = hWnd;
            ::SetWindowLongPtrA(hWnd, DWLP_USER, reinterpret_cast<LONG_PTR>(dialog));
        }

        outerDefault = dialog->m_bDefaultProcessing;
        dialog->m_bDefaultProcessing = false;
        LRESULT result = 0;
        bool handled = dialog->DispatchMessageMap(message, wParam, lParam, result);
        // A command no row of the dialog takes goes on to the application.
        if (!handled && message == WM_COMMAND && AfxGetApp() != nullptr)
            handled = AfxGetApp()->DispatchMessageMap(message, wParam, lParam, result);
        handled = handled && !dialog->m_bDefaultProcessing;
        dialog->m_bDefaultProcessing = outerDefault;
        return handled ? Answer(hWnd, message, result) : FALSE;
    } catch (...) {
        if (dialog != nullptr) dialog->m_bDefaultProcessing = outerDefault;
    }

    // The handler failed (memory for a text could not be had): the message
    // counts as handled and the dialog goes on. A failed paint is marked as
    // done, silently, or it would come straight back; any other failure is
    // reported. WM_INITDIALOG still leaves the focus to the platform.
    if (message == WM_PAINT) {
        ::ValidateRect(hWnd, nullptr);
    } else {
        AfxMessageBox(hWnd, AFX_IDP_HANDLER_FAILED, MB_OK | MB_ICONEXCLAMATION);
    }
    return Answer(hWnd, message, message == WM_INITDIALOG ? TRUE : 0);
}
