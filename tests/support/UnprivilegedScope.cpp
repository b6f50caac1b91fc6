#include "support/UnprivilegedScope.h"

#include <QFile>

#include <cstdlib>
#include <filesystem>
#include <system_error>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace testsupport {

#ifdef _WIN32
// Windows keeps a read-only file from being replaced whoever asks: there is nobody to become.
UnprivilegedScope::UnprivilegedScope(const QString&) : unprivileged_(true) {}
UnprivilegedScope::~UnprivilegedScope() = default;
#else
namespace {

// Debian's "nobody", which owns nothing and belongs to no group that matters here.
constexpr uid_t kNobody = 65534;
constexpr gid_t kNoGroup = 65534;

bool handOver(const QString& path)
{
    const std::filesystem::path root(QFile::encodeName(path).toStdString());
    if (::lchown(root.c_str(), kNobody, kNoGroup) != 0)
        return false;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(root, error);
         !error && it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        if (::lchown(it->path().c_str(), kNobody, kNoGroup) != 0)
            return false;
    }
    return !error;
}

}  // namespace

UnprivilegedScope::UnprivilegedScope(const QString& path)
{
    if (::geteuid() != 0) {
        unprivileged_ = true;
        return;
    }
    // Real and effective ids both change, so checks by either (access(), open()) see the user.
    if (!handOver(path) || ::setresuid(kNobody, kNobody, 0) != 0)
        return;
    switched_ = true;
    unprivileged_ = true;
}

UnprivilegedScope::~UnprivilegedScope()
{
    if (switched_ && ::setresuid(0, 0, 0) != 0)
        std::abort();  // the rest of the run would go on as the wrong user
}

#endif

}  // namespace testsupport
