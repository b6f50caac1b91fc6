#pragma once
// A string filled again and again, a line at a time (a session's line being delivered, its last
// line): emptied, it keeps its room for the next line, so a line costs no allocation; the room a
// long one took goes back, as thousands of sessions wait between lines.
#include <cstddef>
#include <string>

namespace net {

inline constexpr std::size_t kKeptLineRoom = 4096;

inline void emptyKeepingLineRoom(std::string& text)
{
    if (text.capacity() > kKeptLineRoom)
        std::string().swap(text);
    else
        text.clear();
}

}  // namespace net
