// The calculator dialog: sets its icon, fills the opening figures, and hands
// every field change to the calculator, which reads and writes the fields
// through this window.
#pragma once

#include <string>
#include <string_view>

#include "core/Calculator.h"
#include "core/FieldWindow.h"
#include "core/RecalcKind.h"

#include "win/framework/Dialog.h"

class CCalculatorDlg : public CDialog, public quorvel::CFieldWindow {
public:
    explicit CCalculatorDlg(CWnd* pParent = nullptr);
    ~CCalculatorDlg() override {}

    std::string ReadFieldText(int id) override;
    void WriteFieldText(int id, std::string_view text) override;

protected:
    void DoDataExchange() override {}
    BOOL OnInitDialog() override;

    void OnPaint();
    HCURSOR OnQueryDragIcon();

    // The change handler of a field bound to the kind (the two fields of a
    // pair share it).
    template <quorvel::RecalcKind kKind>
    void OnChangeField() {
        m_calculator.Recalculate(kKind);
    }

    DECLARE_MESSAGE_MAP(CCalculatorDlg)

private:
    HICON m_hAppIcon;
    quorvel::CCalculator m_calculator;  // holds the busy guard
};
