// A modal dialog from a template resource, run by the platform's own
// modal loop (DialogBoxParam).
#pragma once

#include <windows.h>

#include "win/framework/Wnd.h"

class CDialog : public CWnd {
public:
    // The template is taken by number, which is also the help identifier.
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);

    // Runs the dialog until EndDialog; its end code, or -1 when the template
    // cannot be loaded or the window cannot be created.
    INT_PTR DoModal();
    void EndDialog(int nResult) { ::EndDialog(m_hWnd, nResult); }

protected:
    virtual void DoDataExchange() {}
    // TRUE: the platform gives the focus to the first tab stop.
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    DECLARE_MESSAGE_MAP(CDialog)

private:
    static INT_PTR CALLBACK DialogProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleInitDialog();
    void CenterInWorkArea();

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
};
