#pragma once
// Integer values of the settings file: written in decimal, read as decimal or as hexadecimal
// after "0x". Anything else (trailing text, no digits, out of range) is no number at all, so the
// reader's default applies, rather than a number guessed from part of the text.
#include <optional>
#include <string>
#include <string_view>

namespace settings {

std::optional<int> parseIniInteger(std::string_view text);
std::string iniIntegerText(int value);

}  // namespace settings
