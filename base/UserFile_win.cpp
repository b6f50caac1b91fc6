#include "base/UserFile.h"

#include "base/WindowsErrorText.h"

#include <QDir>
#include <QFileInfo>

#include <windows.h>

#include <utility>

namespace base {

namespace {

HANDLE native(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// The names that stand for devices in every folder (CON, NUL, COM1, ...), with any suffix, and
// paths into the device namespace: opening one can itself do something, so it is not opened.
bool namesADevice(const QString& path)
{
    if (path.startsWith(QLatin1String("\\\\.\\")) || path.startsWith(QLatin1String("//./")))
        return true;
    const QString base = QFileInfo(path).completeBaseName().section('.', 0, 0).toUpper().trimmed();
    static const QStringList devices{"CON", "PRN", "AUX", "NUL", "CONIN$", "CONOUT$"};
    if (devices.contains(base))
        return true;
    return base.size() == 4 && (base.startsWith("COM") || base.startsWith("LPT")) && base[3] >= '0' && base[3] <= '9';
}

}  // namespace


// As on Linux: what stands at the path is looked at before it is opened and again once it is
// open; opening never waits (a named pipe without a free instance fails at once on Windows).
UserFile UserFile::open(const QString& path, Purpose purpose)
{
    UserFile file;
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    const DWORD attributes = ::GetFileAttributesW(name.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
        file.refuse(Status::NotAFile, "a directory");
        return file;
    }
    if (namesADevice(path)) {
        file.refuse(Status::NotAFile, "a device");
        return file;
    }
    const bool reading = purpose == Purpose::Reading;
    const HANDLE h = ::CreateFileW(name.c_str(), reading ? GENERIC_READ : FILE_APPEND_DATA,
                                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                   reading ? OPEN_EXISTING : OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = ::GetLastError();
        const bool missing = reading && (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND);
        file.refuse(missing ? Status::Missing : Status::Failed, windowsErrorText(error));
        return file;
    }
    file.handle_ = reinterpret_cast<std::intptr_t>(h);
    LARGE_INTEGER size{};
    const DWORD type = ::GetFileType(h);
    if (type == FILE_TYPE_PIPE) {
        file.refuse(Status::NotAFile, "a named pipe");
    } else if (type != FILE_TYPE_DISK) {
        file.refuse(Status::NotAFile, "a device");
    } else if (!::GetFileSizeEx(h, &size)) {
        file.refuse(Status::Failed, windowsErrorText(::GetLastError()));
    } else {
        file.status_ = Status::Open;
        file.sizeAtOpen_ = static_cast<std::uint64_t>(size.QuadPart);
    }
    return file;
}

void UserFile::close() noexcept
{
    if (handle_ != -1)
        ::CloseHandle(native(handle_));
    handle_ = -1;
}

long long UserFile::read(char* buffer, std::size_t size)
{
    DWORD got = 0;
    const auto wanted = static_cast<DWORD>(size > 0x40000000u ? 0x40000000u : size);
    if (!::ReadFile(native(handle_), buffer, wanted, &got, nullptr)) {
        problem_ = windowsErrorText(::GetLastError());
        return -1;
    }
    return got;
}

bool UserFile::writeAll(const char* data, std::size_t size)
{
    while (size > 0) {
        DWORD put = 0;
        const auto piece = static_cast<DWORD>(size > 0x40000000u ? 0x40000000u : size);
        if (!::WriteFile(native(handle_), data, piece, &put, nullptr) || put == 0) {
            problem_ = windowsErrorText(::GetLastError());
            return false;
        }
        data += put;
        size -= put;
    }
    return true;
}

}  // namespace base
