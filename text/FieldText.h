#pragma once
// An edit field's text as the bytes it stands for, and back: one byte per character, in the
// program's code page.
#include <QString>

#include <string>
#include <string_view>

class QLineEdit;

namespace text {

std::string fieldBytes(const QLineEdit* field);
QString fromBytes(std::string_view bytes);

}  // namespace text
