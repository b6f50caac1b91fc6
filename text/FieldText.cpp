#include "text/FieldText.h"

#include "text/AnsiCodePage.h"

#include <QLineEdit>

namespace text {

QString fieldText(const QLineEdit* field)
{
    return field->text();
}

std::string fieldBytes(const QLineEdit* field)
{
    return bytesOf(unitsOf(fieldText(field)));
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
