#pragma once
// The system's description of a Windows error code, without the full stop it ends with, for the
// Windows twins' messages.
#include <string>

namespace base {

std::string windowsErrorText(unsigned long error);

}  // namespace base
