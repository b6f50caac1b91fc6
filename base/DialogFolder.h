#pragma once
// The folder a file dialog starts in: the one the user chose last, while it is still there; else
// the user's documents folder, where there is one; else the home folder. Never a folder that is
// not there: a dialog asked to start in one takes its last name for a file's ("Documents").
#include <QString>

namespace base {

QString dialogFolder(const QString& lastChosen = {});

}  // namespace base
