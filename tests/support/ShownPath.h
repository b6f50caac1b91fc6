#pragma once
// A path as the program writes it in a message: with the separators of the system it runs on
// (a Windows user reads and copies C:\users\...), worked out here apart from the program's own
// conversion.
#include <QString>

namespace testsupport {

inline QString shownPath(QString path)
{
#ifdef _WIN32
    path.replace('/', '\\');
#endif
    return path;
}

}  // namespace testsupport
