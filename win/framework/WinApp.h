// The application: exactly one object, which the entry point finds and
// starts.
#pragma once

#include <string>

#include <windows.h>

#include "win/framework/CmdTarget.h"
#include "win/framework/Wnd.h"

#ifndef ID_HELP
#define ID_HELP 0xE146
#endif

class CWinApp : public CCmdTarget {
public:
    // The application is always named after its executable: the tool gives
    // no name of its own.
    explicit CWinApp(const char* pszAppName = nullptr);
    ~CWinApp() override;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    // Called once by the entry point. FALSE: the work is done, end the
    // process (the layer runs no message loop of its own).
    virtual BOOL InitInstance() { return FALSE; }

    // Dialogs and controls draw themselves three-dimensionally from
    // Windows 4.0 on; before that there is nothing this layer can do.
    BOOL Enable3dControlsStatic();

    // The default help command: the main window's help context; tells the
    // user when the help viewer cannot be started.
    void OnHelp();

    // Fills in what the entry point knows: the instance, the names, the help
    // file path.
    void Attach(HINSTANCE hInstance);

    HINSTANCE m_hInstance = nullptr;
    CWnd* m_pMainWnd = nullptr;  // the window that F1 asks for help
    std::string m_strAppName;
    std::string m_strHelpFilePath;  // the executable's path, ".HLP" for its extension
};

CWinApp* AfxGetApp();
HINSTANCE AfxGetResourceHandle();

// Shows one of the layer's strings in a message box over the owner, titled
// with the application's name. Allocates nothing, so that it can report a
// failure to get memory.
int AfxMessageBox(HWND hOwner, UINT nIDPrompt, UINT nType);

// The entry point's work: attach the application, call InitInstance with F1
// turned into the help command.
int AfxWinMain(HINSTANCE hInstance);
