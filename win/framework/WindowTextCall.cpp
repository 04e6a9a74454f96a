/*
 * Reads a window's text with GetWindowText and returns the number of characters copied.
 */
#include "win/framework/WindowTextCall.h"

int CallGetWindowText(HWND hWnd, char* buffer, int size) {
    return ::GetWindowTextA(hWnd, buffer, size);
}
