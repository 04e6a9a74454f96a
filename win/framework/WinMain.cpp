// The process's entry: the x87 precision first, then the application.
#include <windows.h>

#include "core/FloatingPoint.h"
#include "win/framework/WinApp.h"

int WINAPI WinMain(HINSTANCE hInstance, HINSTANCE, LPSTR, int) {
    quorvel::UseDoublePrecisionArithmetic();
    return AfxWinMain(hInstance);
}
