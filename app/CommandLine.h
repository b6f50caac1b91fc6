#pragma once
// The program's command line: -h/--help and -v/--version print and end the program with status
// 0; anything else ends it with a one-line error on standard error and status 2. Qt's own
// options (-platform, -style, -session that a session manager restarts the program with, ...)
// belong to Qt: the application object takes them before the rest is checked.
#include <QStringList>

#include <cstdio>
#include <optional>

namespace app {

// Help, version and unknown options, answered before the window system is reached, so that they
// work without a display: Qt's own options are set aside for Qt, and anything else that is not
// ours is an error. The exit status when the program is to end here; nothing when it is to go on.
std::optional<int> answerBeforeTheDisplay(const QStringList& arguments, std::FILE* out = stdout,
                                          std::FILE* err = stderr);

// The arguments without the options that Qt's application object takes (and their values).
QStringList withoutQtOptions(const QStringList& arguments);

// For what is left once Qt has taken its options: anything there is an error. The exit status
// when the program is to end here; nothing when it is to go on.
std::optional<int> rejectUnknownArguments(const QStringList& arguments, std::FILE* err = stderr);

}  // namespace app
