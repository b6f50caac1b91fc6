#pragma once
// What a pane shows, line by line, as a user reads it: the empty line after the last entry's
// line break is not one.
#include "panes/LogPane.h"

#include <QStringList>

namespace testsupport {

inline QStringList paneLines(panes::LogPane* pane)
{
    QStringList lines = pane->text().split('\n');
    if (!lines.isEmpty() && lines.back().isEmpty())
        lines.pop_back();
    return lines;
}

}  // namespace testsupport
