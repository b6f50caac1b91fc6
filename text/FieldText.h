#pragma once
// An edit field's text, and the bytes it stands for and back: one byte per character, in the
// program's code page.
#include <QString>

#include <string>
#include <string_view>

class QLineEdit;

namespace text {

QString fieldText(const QLineEdit* field);
std::string fieldBytes(const QLineEdit* field);

// The characters of a text as the pure units read them.
std::u16string_view unitsOf(const QString& text);
QString fromBytes(std::string_view bytes);

}  // namespace text
