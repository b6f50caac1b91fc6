#pragma once
// The order the port list is shown in: by path, a number in it by its value, so that ttyUSB2
// comes before ttyUSB10 and COM9 before COM10. Pure.
#include <string_view>

namespace serial {

bool portPathBefore(std::string_view a, std::string_view b);

}  // namespace serial
