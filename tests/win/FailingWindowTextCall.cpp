// The window-text read of the test build of Quorvel.exe: the platform's
// read, except that a field whose whole text is kFailingFieldText fails as
// if memory for its text could not be had. The driver types that text to
// see what a handler's failure shows and that the dialog goes on.
#include <cstring>
#include <new>

#include "win/framework/WindowTextCall.h"

#include "tests/win/FailingFieldText.h"

int CallGetWindowText(HWND hWnd, char* buffer, int size) {
    const int copied = ::GetWindowTextA(hWnd, buffer, size);
    if (copied > 0 && std::strcmp(buffer, kFailingFieldText) == 0) throw std::bad_alloc();
    return copied;
}
