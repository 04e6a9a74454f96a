// The application: runs the calculator dialog as its main window.
#pragma once

#include "win/framework/WinApp.h"

class CCalculatorApp : public CWinApp {
public:
    CCalculatorApp();
    ~CCalculatorApp() override = default;

    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP(CCalculatorApp)
};
