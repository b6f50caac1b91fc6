/*
 * Turns the executable's path and error messages into the short texts shown to the user, each
 * function working on a view of its input and returning a string of its own, so no state is
 * shared.
 */
#include "app/AppTexts.h"

#include "base/Ascii.h"

namespace app {

std::string applicationTitle(std::string_view executablePath)
{
    std::string_view name = executablePath;
    if (auto slash = name.find_last_of('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    // A name that starts with a dot is cut to nothing; the loop below then runs zero times and the
    // title is empty.
    if (auto dot = name.find('.'); dot != std::string_view::npos)
        name = name.substr(0, dot);
    std::string title(name);
    for (std::size_t i = 1; i < title.size(); ++i)
        title[i] = base::asciiLower(title[i]);
    return title;
}

std::string programName(std::string_view executable)
{
    std::string_view name = executable;
    if (auto separator = name.find_last_of("/\\"); separator != std::string_view::npos)
        name.remove_prefix(separator + 1);
    constexpr std::string_view kWindowsProgram = ".exe";
    // Strictly longer, so a file called just ".exe" keeps its name instead of becoming empty.
    if (name.size() > kWindowsProgram.size() &&
        base::equalsIgnoringAsciiCase(name.substr(name.size() - kWindowsProgram.size()), kWindowsProgram))
        name.remove_suffix(kWindowsProgram.size());
    return name.empty() ? std::string("vornic") : std::string(name);
}

std::string errorBoxText(std::string_view message)
{
    std::string text(message);
    // Compared as unsigned bytes: 8-bit characters above 127 also sort above ".".
    if (!text.empty() && static_cast<unsigned char>(text.back()) > static_cast<unsigned char>('.'))
        text += '.';
    return text;
}

}  // namespace app
