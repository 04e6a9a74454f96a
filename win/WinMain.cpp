// The process's entry: the x87 precision first, then the application.
#include <windows.h>

#include "FloatingPoint.h"
#include "WinApp.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
    quorvel::UseDoublePrecisionArithmetic();
    return AfxWinMain(hInstance);
}
