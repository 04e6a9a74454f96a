#include "win/CalculatorDlg.h"

#include "win/IconPlacement.h"
#include "win/framework/PaintDC.h"
#include "win/framework/WinApp.h"
#include "win/resource.h"

BEGIN_MESSAGE_MAP(CCalculatorDlg, CDialog)
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
#define FIELD_BINDING(id, kind) ON_EN_CHANGE(id, OnChangeField<quorvel::kind>)
#include "core/FieldBindings.def"
END_MESSAGE_MAP()

CCalculatorDlg::CCalculatorDlg(CWnd* pParent)
    : CDialog(IDD_CALCULATOR, pParent),
      m_hAppIcon(::LoadIconA(AfxGetResourceHandle(), MAKEINTRESOURCEA(IDI_APPICON))),
      m_calculator(*this) {}

BOOL CCalculatorDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    // One icon for both sizes: the 32 x 32 image.
    SendMessage(WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(m_hAppIcon));
    SendMessage(WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(m_hAppIcon));
    m_calculator.FillOpeningFigures();
    return TRUE;
}

// The dialog cannot be minimised from its caption; should it be minimised
// all the same, it shows the application icon in the middle of its client
// area.
void CCalculatorDlg::OnPaint() {
    if (!IsIconic()) {
        Default();
        return;
    }
    CPaintDC dc(this);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(dc.GetSafeHdc()), 0);
    const int cxIcon = ::GetSystemMetrics(SM_CXICON);
    const int cyIcon = ::GetSystemMetrics(SM_CYICON);
    RECT rect{};
    GetClientRect(&rect);
    dc.DrawIcon(CentredIconOrigin(rect.right - rect.left, cxIcon),
                CentredIconOrigin(rect.bottom - rect.top, cyIcon), m_hAppIcon);
}

HCURSOR CCalculatorDlg::OnQueryDragIcon() { return static_cast<HCURSOR>(m_hAppIcon); }

std::string CCalculatorDlg::ReadFieldText(int id) {
    std::string text;
    GetDlgItem(id).GetWindowText(text);
    return text;
}

void CCalculatorDlg::WriteFieldText(int id, std::string_view text) {
    GetDlgItem(id).SetWindowText(std::string(text).c_str());
}
