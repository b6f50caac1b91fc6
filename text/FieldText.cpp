#include "text/FieldText.h"

#include "text/AnsiCodePage.h"
#include "text/LongLineEdit.h"

#include <QMenu>

namespace text {

QString fieldText(const QLineEdit* field)
{
    if (const auto* holder = dynamic_cast<const LongLineEdit*>(field))
        return holder->wholeText();
    return field->text();
}

std::string fieldBytes(const QLineEdit* field)
{
    return bytesOfText(fieldText(field));
}

std::string bytesOfText(const QString& text)
{
    return bytesOf(unitsOf(text));
}

void setFieldText(QLineEdit* field, const QString& text)
{
    if (auto* holder = dynamic_cast<LongLineEdit*>(field))
        holder->setWholeText(text);
    else
        field->setText(text);
}

void setFieldCursor(QLineEdit* field, qsizetype at)
{
    if (auto* holder = dynamic_cast<LongLineEdit*>(field))
        holder->setWholeCursorPosition(at);
    else
        field->setCursorPosition(static_cast<int>(at));
}

QMenu* createEditMenu(QLineEdit* field)
{
    if (auto* holder = dynamic_cast<LongLineEdit*>(field))
        return holder->createEditMenu();
    return field->createStandardContextMenu();
}

std::u16string_view unitsOf(const QString& text)
{
    return {reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())};
}

QString fromBytes(std::string_view bytes)
{
    const std::u16string characters = charactersOf(bytes);
    return QString::fromUtf16(characters.data(), static_cast<qsizetype>(characters.size()));
}

}  // namespace text
