#include "server/LineFramer.h"

#include <algorithm>
#include <cstring>

namespace server {
namespace {
constexpr char kBackspace = 8;
constexpr char kTab = 9;
constexpr std::size_t kTabWidth = 8;
}  // namespace

void LineFramer::appendByte(char c)
{
    pending_.push_back(c);
    const std::size_t n = pending_.size();
    if (c == '\n' && n - start_ >= 2 && pending_[n - 2] == '\r')
        partialFrom_ = n;
}

void LineFramer::eraseLastByte()
{
    pending_.pop_back();
    const std::size_t n = pending_.size();
    searchFrom_ = std::min(searchFrom_, n);
    if (partialFrom_ > n) {
        // The line end that closed the last complete line is gone: the partial line now reaches
        // back to the line end before it. Each byte is walked over here at most once per time it
        // joins the partial line, so this stays linear overall.
        std::size_t p = n;
        while (p >= start_ + 2 && !(pending_[p - 2] == '\r' && pending_[p - 1] == '\n'))
            --p;
        partialFrom_ = p >= start_ + 2 ? p : start_;
    }
}

bool LineFramer::feed(std::string_view arrival)
{
    for (char c : arrival) {
        if (lineEdit_ && c == kBackspace) {
            if (pendingSize() > 0)
                eraseLastByte();
            continue;
        }
        if (lineEdit_ && c == kTab) {
            const std::size_t column = pendingSize();
            const std::size_t spaces = kTabWidth - column % kTabWidth;
            for (std::size_t i = 0; i < spaces; ++i)
                appendByte(' ');
        } else {
            appendByte(c);
        }
        if (pending_.size() - partialFrom_ > limit_)
            return false;
    }
    return true;
}

std::optional<std::string> LineFramer::nextLine()
{
    // A CR just before searchFrom_ may pair with an LF at it.
    std::size_t from = std::max(start_, searchFrom_ > 0 ? searchFrom_ - 1 : 0);
    const char* base = pending_.data();
    const std::size_t end = pending_.size();
    while (from < end) {
        const void* hit = std::memchr(base + from, '\n', end - from);
        if (hit == nullptr)
            break;
        const std::size_t lf = static_cast<std::size_t>(static_cast<const char*>(hit) - base);
        if (lf > start_ && base[lf - 1] == '\r') {
            std::string line(base + start_, lf + 1 - start_);
            start_ = lf + 1;
            searchFrom_ = start_;
            compact();
            return line;
        }
        from = lf + 1;
    }
    searchFrom_ = end;
    return std::nullopt;
}

std::string LineFramer::takeRest()
{
    std::string rest = pending_.substr(start_);
    pending_.clear();
    start_ = searchFrom_ = partialFrom_ = 0;
    return rest;
}

void LineFramer::compact()
{
    // Delivered bytes are dropped once they are the larger part, so the cost stays linear.
    if (start_ < 4096 || start_ < pending_.size() / 2)
        return;
    pending_.erase(0, start_);
    searchFrom_ -= std::min(searchFrom_, start_);
    partialFrom_ -= std::min(partialFrom_, start_);
    start_ = 0;
}

}  // namespace server
