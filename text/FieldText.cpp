#include "text/FieldText.h"

#include "text/AnsiCodePage.h"

#include <QLineEdit>

namespace text {

std::string fieldBytes(const QLineEdit* field)
{
    const QString typed = field->text();
    return bytesOf(std::u16string_view(reinterpret_cast<const char16_t*>(typed.utf16()), static_cast<std::size_t>(typed.size())));
}

QString fromBytes(std::string_view bytes)
{
    const std::u16string characters = charactersOf(bytes);
    return QString::fromUtf16(characters.data(), static_cast<qsizetype>(characters.size()));
}

}  // namespace text
