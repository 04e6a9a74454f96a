#include "win/CalculatorApp.h"

#include "win/CalculatorDlg.h"

BEGIN_MESSAGE_MAP(CCalculatorApp, CWinApp)
    ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CCalculatorApp::CCalculatorApp() : CWinApp(nullptr) {}

// The one application object.
CCalculatorApp theApp;

// The dialog is the whole run: once it closes the tool ends.
BOOL CCalculatorApp::InitInstance() {
    Enable3dControlsStatic();
    CCalculatorDlg dlg(nullptr);
    m_pMainWnd = &dlg;
    dlg.DoModal();
    return FALSE;
}
