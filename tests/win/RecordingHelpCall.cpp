// The help call of the test build of Quorvel.exe: instead of starting the
// help viewer it appends the call to the file named by QUORVEL_HELP_LOG, as
// "window|help file|command|context", and fails when QUORVEL_HELP_FAIL is
// set, so that the driver can see what F1 asks for and what a failure shows.
#include <cstdio>

#include "win/framework/HelpCall.h"

BOOL CallWinHelp(HWND hWnd, const char* helpFile, UINT command, ULONG_PTR data) {
    char log[MAX_PATH] = "";
    if (::GetEnvironmentVariableA("QUORVEL_HELP_LOG", log, sizeof log) > 0) {
        if (FILE* file = std::fopen(log, "ab")) {
            std::fprintf(file, "%lx|%s|%u|%lx\n",
                         static_cast<unsigned long>(reinterpret_cast<ULONG_PTR>(hWnd) & 0xFFFFFFFFu),
                         helpFile, command, static_cast<unsigned long>(data));
            std::fclose(file);
        }
    }
    return ::GetEnvironmentVariableA("QUORVEL_HELP_FAIL", nullptr, 0) > 0 ? FALSE : TRUE;
}
