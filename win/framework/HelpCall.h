// The layer's one call of the platform's help viewer. Quorvel.exe links
// HelpCall.cpp, which calls WinHelp; a test build links a recorder instead.
#pragma once

#include <windows.h>

BOOL CallWinHelp(HWND hWnd, const char* helpFile, UINT command, ULONG_PTR data);
