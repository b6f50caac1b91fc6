#include "app/StartingConsole.h"

#include <QString>
#include <QtGlobal>

#include <windows.h>

#include <cstdio>

#include <fcntl.h>
#include <io.h>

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

// The stream, standard output (descriptor 1) or standard error (2), reopened on the console.
// Started without standard handles (as Windows starts a program with a window, and as cmd's start
// does under wine too), the C library leaves its streams without a descriptor, and wine's refuses
// to reopen such a stream (Windows' reopens it): the stream is then given the console's
// descriptor in its place, as the C library would have at the start had there been a console.
void toConsole(std::FILE* stream, int descriptor, DWORD which)
{
    if (std::freopen("CONOUT$", "w", stream) != nullptr)
        return;
#ifndef _UCRT
    const HANDLE console = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                         nullptr, OPEN_EXISTING, 0, nullptr);
    if (console == INVALID_HANDLE_VALUE)
        return;
    const int opened = _open_osfhandle(reinterpret_cast<intptr_t>(console), _O_TEXT);
    if (opened < 0) {
        ::CloseHandle(console);
        return;
    }
    if (_dup2(opened, descriptor) == 0) {
        stream->_file = descriptor;
        std::clearerr(stream);
        ::SetStdHandle(which, reinterpret_cast<HANDLE>(_get_osfhandle(descriptor)));
    }
    _close(opened);
#endif
}

// Qt's own messages (under wine, at the start: the per-monitor awareness of the screen's dots per
// inch that Qt asks for is refused) go where Qt sends them for a program without a console, to
// the debugger: the console is for the program's own words, which it prints itself. Qt's
// QT_FORCE_STDERR_LOGGING=1 brings them back to standard error.
void keepQtMessagesOffTheConsole()
{
    if (qEnvironmentVariableIntValue("QT_FORCE_STDERR_LOGGING") != 0)
        return;
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& message) {
        const QString line = qFormatLogMessage(type, context, message) + u'\n';
        ::OutputDebugStringW(reinterpret_cast<const wchar_t*>(line.utf16()));
    });
}

}  // namespace

void attachToStartingConsole()
{
    keepQtMessagesOffTheConsole();
    const bool outRedirected = redirected(STD_OUTPUT_HANDLE);
    const bool errRedirected = redirected(STD_ERROR_HANDLE);
    // Started from Explorer or a shortcut there is no console to attach to; already attached
    // (wine may give a program one of its own) is as good as attached now.
    if (!::AttachConsole(ATTACH_PARENT_PROCESS) && ::GetLastError() != ERROR_ACCESS_DENIED)
        return;
    // The C library set its streams up at the start, when there was no console to write to.
    if (!outRedirected)
        toConsole(stdout, 1, STD_OUTPUT_HANDLE);
    if (!errRedirected)
        toConsole(stderr, 2, STD_ERROR_HANDLE);
}

}  // namespace app
