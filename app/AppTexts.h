#pragma once
// Texts of the application shell that follow fixed rules.
#include <string>
#include <string_view>

namespace app {

// The executable's file name without its directory, cut at its first ".", with every
// character after the first in lower case ("/usr/bin/VORNIC.bin" -> "Vornic").
std::string applicationTitle(std::string_view executablePath);

// The program's name as its help, version and errors say it: the executable's file name without
// its directory and without the ".exe" a Windows program's file has ("C:\\Vornic\\vornic.exe"
// and "/usr/bin/vornic" are both "vornic"); "vornic" for an empty one.
std::string programName(std::string_view executable);

// The error box's text: the message, with a full stop when its last character sorts above ".".
std::string errorBoxText(std::string_view message);

}  // namespace app
