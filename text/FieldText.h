#pragma once
// An edit field's text, whole, and the bytes it stands for and back: one byte per character, in
// the program's code page. A send field holds a long text beside it (text/LongLineEdit), so these
// are the one way to its whole text; other fields hold theirs themselves.
#include <QString>

#include <string>
#include <string_view>

class QLineEdit;
class QMenu;

namespace text {

QString fieldText(const QLineEdit* field);
std::string fieldBytes(const QLineEdit* field);
// Any text of the program's own (a file's path in a pane line) as those bytes.
std::string bytesOfText(const QString& text);
// As setText(), for the whole text.
void setFieldText(QLineEdit* field, const QString& text);
// The caret to a place in the whole text, in UTF-16 units.
void setFieldCursor(QLineEdit* field, qsizetype at);
// The field's standard edit menu, its entries acting on the whole text.
QMenu* createEditMenu(QLineEdit* field);

// The characters of a text as the pure units read them.
std::u16string_view unitsOf(const QString& text);
QString fromBytes(std::string_view bytes);

}  // namespace text
