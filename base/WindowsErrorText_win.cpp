/*
 * Turns a Windows error code into text that fits inside a longer message, or into its number.
 */
#include "base/WindowsErrorText.h"

#include <QString>

#include <windows.h>

namespace base {

std::string windowsErrorText(unsigned long error)
{
    wchar_t* text = nullptr;
    // The system allocates the buffer and stores its address in text, hence the cast and the
    // LocalFree below.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error, 0,
        reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    QString message = length > 0 ? QString::fromWCharArray(text, static_cast<qsizetype>(length)).trimmed()
                                 : QStringLiteral("Error %1").arg(error);
    ::LocalFree(text);
    // Trimming came first, because a line break after the full stop would hide it here.
    if (message.endsWith('.'))
        message.chop(1);
    return message.toStdString();
}

}  // namespace base
