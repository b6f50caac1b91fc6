/*
 * Turns the page's choices into entries of the settings file and back. Loading starts from the
 * defaults of PageChoices and replaces a field only where the stored text can be read, so a
 * damaged value costs that one setting and not the rest. Saving writes each field under the key
 * that loading looks for, so a key or word changed on one side must be changed on the other.
 */
#include "serial/SerialChoices.h"

#include "serial/SerialLines.h"

#include <charconv>
#include <optional>

namespace serial {
namespace {

// The whole text must be a decimal number within the bounds, both included. For data bits (5 to
// 8), "7" gives 7, while "9", "8x", " 8" and an empty text give nothing.
std::optional<int> numberIn(const std::optional<std::string>& text, int lowest, int highest)
{
    if (!text)
        return std::nullopt;
    int value = 0;
    const char* end = text->data() + text->size();
    const auto [at, error] = std::from_chars(text->data(), end, value);
    if (error != std::errc() || at != end || value < lowest || value > highest)
        return std::nullopt;
    return value;
}

// An absent text equals neither word, so the flag keeps the value it came in with, as it does for
// "yes" or "true".
void readFlag(const std::optional<std::string>& text, bool& flag)
{
    if (text == "1")
        flag = true;
    else if (text == "0")
        flag = false;
}

std::string flag(bool on) { return on ? "1" : "0"; }

}  // namespace

std::optional<PageChoices> loadPageChoices(const settings::IniDocument* file)
{
    // Returning nothing, rather than the defaults, lets SerialPage::load tell a page that was
    // never kept from one kept with default values.
    if (file == nullptr || file->keys(kSerialSection).empty())
        return std::nullopt;
    const auto value = [file](const char* key) { return file->value(kSerialSection, key); };
    PageChoices c;
    if (auto port = value("port"))
        c.port = *port;
    if (auto baud = value("baud"))
        c.baud = *baud;
    if (auto bits = numberIn(value("databits"), 5, 8))
        c.dataBits = *bits;
    // An unknown word falls back to what `c` already holds, which here is still the default.
    if (auto word = value("parity"))
        c.parity = parityOfSetting(*word).value_or(c.parity);
    if (auto word = value("stopbits"))
        c.stopBits = stopBitsOfSetting(*word).value_or(c.stopBits);
    if (auto word = value("flow"))
        c.flow = flowOfSetting(*word).value_or(c.flow);
    readFlag(value("dtr"), c.dtr);
    readFlag(value("rts"), c.rts);
    if (auto ms = numberIn(value("reset.ms"), 1, 60000))
        c.resetMs = *ms;
    if (auto ms = numberIn(value("break.ms"), 1, 60000))
        c.breakMs = *ms;
    readFlag(value("reopen"), c.reopen);
    readFlag(value("typetoport"), c.typeToPort);
    if (const auto word = value("backspace"); word == "bs")
        c.backspace = BackspaceSends::Bs;
    else if (word == "del")
        c.backspace = BackspaceSends::Del;
    readFlag(value("localecho"), c.localEcho);
    return c;
}

std::vector<settings::IniEntry> pageChoiceEntries(const PageChoices& c)
{
    const auto entry = [](const char* key, std::string value) {
        return settings::IniEntry{kSerialSection, key, std::move(value)};
    };
    return {entry("port", c.port),
            entry("baud", c.baud),
            entry("databits", std::to_string(c.dataBits)),
            entry("parity", std::string(settingOf(c.parity))),
            entry("stopbits", std::string(settingOf(c.stopBits))),
            entry("flow", std::string(settingOf(c.flow))),
            entry("dtr", flag(c.dtr)),
            entry("rts", flag(c.rts)),
            entry("reset.ms", std::to_string(c.resetMs)),
            entry("break.ms", std::to_string(c.breakMs)),
            entry("reopen", flag(c.reopen)),
            entry("typetoport", flag(c.typeToPort)),
            entry("backspace", c.backspace == BackspaceSends::Bs ? "bs" : "del"),
            entry("localecho", flag(c.localEcho))};
}

}  // namespace serial
