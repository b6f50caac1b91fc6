#include "serial/PortOrder.h"

namespace serial {
namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The run of digits at the start, its leading zeros left out.
std::string_view digitRun(std::string_view text, std::size_t& length)
{
    length = 0;
    while (length < text.size() && isDigit(text[length]))
        ++length;
    std::string_view run = text.substr(0, length);
    while (run.size() > 1 && run.front() == '0')
        run.remove_prefix(1);
    return run;
}

}  // namespace

bool portPathBefore(std::string_view a, std::string_view b)
{
    while (!a.empty() && !b.empty()) {
        if (isDigit(a.front()) && isDigit(b.front())) {
            std::size_t lengthA = 0;
            std::size_t lengthB = 0;
            const std::string_view runA = digitRun(a, lengthA);
            const std::string_view runB = digitRun(b, lengthB);
            // Of two numbers without leading zeros, the one with fewer digits is the smaller.
            if (runA.size() != runB.size())
                return runA.size() < runB.size();
            if (runA != runB)
                return runA < runB;
            a.remove_prefix(lengthA);
            b.remove_prefix(lengthB);
            continue;
        }
        if (a.front() != b.front())
            return static_cast<unsigned char>(a.front()) < static_cast<unsigned char>(b.front());
        a.remove_prefix(1);
        b.remove_prefix(1);
    }
    return a.size() < b.size();
}

}  // namespace serial
