// The layer's one read of a window's text. Quorvel.exe links
// WindowTextCall.cpp, which calls GetWindowText; a test build links one that
// can fail instead, so that the driver can see what a failing handler shows.
#pragma once

#include <windows.h>

int CallGetWindowText(HWND hWnd, char* buffer, int size);
