#pragma once
// An edit field's text as the bytes it stands for, and back: one byte per character, in the
// program's code page.
#include <QString>

#include <string>
#include <string_view>

class QLineEdit;

namespace text {

std::string fieldBytes(const QLineEdit* field);
// Any text of the program's own (a file's path in a pane line) as those bytes.
std::string bytesOfText(const QString& text);
QString fromBytes(std::string_view bytes);

}  // namespace text
