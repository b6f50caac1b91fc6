#include "app/StartingConsole.h"

#include <windows.h>

#include <cstdio>

namespace app {

namespace {

// Redirected by the user: to a file or a pipe, where it is to go on going.
bool redirected(DWORD stream)
{
    const HANDLE handle = ::GetStdHandle(stream);
    if (handle == nullptr || handle == INVALID_HANDLE_VALUE)
        return false;
    const DWORD type = ::GetFileType(handle);
    return type == FILE_TYPE_DISK || type == FILE_TYPE_PIPE;
}

}  // namespace

void attachToStartingConsole()
{
    const bool outRedirected = redirected(STD_OUTPUT_HANDLE);
    const bool errRedirected = redirected(STD_ERROR_HANDLE);
    // Started from Explorer or a shortcut there is no console to attach to; already attached
    // (wine may give a program one of its own) is as good as attached now.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::GetLastError() != ERROR_ACCESS_DENIED)
        return;
    // The C library set its streams up at the start, when there was no console to write to.
    if (!outRedirected)
        std::freopen("CONOUT$", "w", stdout);
    if (!errRedirected)
        std::freopen("CONOUT$", "w", stderr);
}

}  // namespace app
