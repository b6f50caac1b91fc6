#pragma once
// A stretch of a test run as an ordinary user: file permissions do not stop root, which the
// tests often run as. The saved user id stays root, so the end of the stretch returns to it.
// Run by an ordinary user already, it changes nothing.
#include <QString>

namespace testsupport {

class UnprivilegedScope {
public:
    // The tree at `path` is handed to that user first, so the test can go on working there.
    explicit UnprivilegedScope(const QString& path);
    ~UnprivilegedScope();
    UnprivilegedScope(const UnprivilegedScope&) = delete;
    UnprivilegedScope& operator=(const UnprivilegedScope&) = delete;

    // False when root could not become the ordinary user: the stretch then runs as root.
    bool unprivileged() const { return unprivileged_; }

private:
    bool switched_ = false;
    bool unprivileged_ = false;
};

}  // namespace testsupport
