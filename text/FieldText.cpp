/*
 * Carries text between Qt strings and code-page bytes, handing the UTF-16 units to the
 * AnsiCodePage conversions.
 */
#include "text/FieldText.h"

#include "text/AnsiCodePage.h"

#include <QLineEdit>

namespace text {

std::string fieldBytes(const QLineEdit* field)
{
    return bytesOfText(field->text());
}

std::string bytesOfText(const QString& text)
{
    // The length goes along with the pointer, so a NUL inside the text does not end it.
    return bytesOf(std::u16string_view(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size())));
}

QString fromBytes(std::string_view bytes)
{
    const std::u16string characters = charactersOf(bytes);
    return QString::fromUtf16(characters.data(), static_cast<qsizetype>(characters.size()));
}

}  // namespace text
