#include "settings/SettingsFileIO.h"

#include "base/WindowsErrorText.h"

#include <QDir>

#include <windows.h>

#include <atomic>

namespace settings {

namespace {

// A temporary file beside the target, which no one else has.
HANDLE createTemporary(const QString& path, std::wstring& name, DWORD& error)
{
    static std::atomic<unsigned> serial{0};
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = QDir::toNativeSeparators(QStringLiteral("%1.%2-%3.tmp")
                                            .arg(path)
                                            .arg(::GetCurrentProcessId())
                                            .arg(serial.fetch_add(1)))
                   .toStdWString();
        const HANDLE h = ::CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE)
            return h;
        error = ::GetLastError();
        if (error != ERROR_FILE_EXISTS)
            break;
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

// Qt's save file renames without asking the system to finish the rename before it returns; this
// writes a temporary file, flushes it, and moves it over the old one with replace and
// write-through, so a crash or a power cut leaves either the old file or the new one.
std::optional<std::string> replaceSettingsFile(const QString& path,
                                               const std::function<void(const PieceWriter& write)>& content)
{
    if (const auto problem = prepareSettingsPlace(path))
        return problem;
    // A read-only file is the user's word that it stays as it is, though a rename could replace it
    // (and does under wine).
    const std::wstring final = QDir::toNativeSeparators(path).toStdWString();
    const DWORD attributes = ::GetFileAttributesW(final.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0)
        return QDir::toNativeSeparators(path).toStdString() + " is read-only";
    std::wstring temporary;
    DWORD error = 0;
    const HANDLE h = createTemporary(path, temporary, error);
    if (h == INVALID_HANDLE_VALUE)
        return base::windowsErrorText(error);
    bool written = true;
    content([&](std::string_view piece) {
        while (written && !piece.empty()) {
            DWORD put = 0;
            const auto size = static_cast<DWORD>(piece.size() > 0x40000000u ? 0x40000000u : piece.size());
            written = ::WriteFile(h, piece.data(), size, &put, nullptr) && put > 0;
            if (!written)
                error = ::GetLastError();
            piece.remove_prefix(put);
        }
    });
    if (written && !::FlushFileBuffers(h)) {
        written = false;
        error = ::GetLastError();
    }
    ::CloseHandle(h);
    if (written && !::MoveFileExW(temporary.c_str(), final.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        written = false;
        error = ::GetLastError();
    }
    if (!written) {
        ::DeleteFileW(temporary.c_str());
        return base::windowsErrorText(error);
    }
    return std::nullopt;
}

}  // namespace settings
