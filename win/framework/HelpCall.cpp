/*
 * Passes the help request unchanged to WinHelp and returns its result.
 */
#include "win/framework/HelpCall.h"

BOOL CallWinHelp(HWND hWnd, const char* helpFile, UINT command, ULONG_PTR data) {
    return ::WinHelpA(hWnd, helpFile, command, data);
}
