/*
 * Holds the sent texts and an index that exists only during a walk; record and setTexts drop that
 * index before changing the texts, so it never points at a moved or removed entry.
 */
#include "sending/SendHistory.h"

namespace sending {

void SendHistory::record(const std::string& text)
{
    position_.reset();
    if (!texts_.empty() && texts_.back() == text)
        return;
    texts_.push_back(text);
    if (texts_.size() > kKept)
        texts_.pop_front();
}

std::optional<std::string> SendHistory::older(const std::string& typed)
{
    if (!position_) {
        if (texts_.empty())
            return std::nullopt;
        typed_ = typed;
        position_ = texts_.size() - 1;
    } else if (*position_ == 0) {
        return std::nullopt;
    } else {
        --*position_;
    }
    return texts_[*position_];
}

std::optional<std::string> SendHistory::newer()
{
    if (!position_)
        return std::nullopt;
    if (*position_ + 1 < texts_.size())
        return texts_[++*position_];
    position_.reset();
    return typed_;
}

void SendHistory::setTexts(const std::vector<std::string>& texts)
{
    texts_.clear();
    position_.reset();
    // Going through record applies its limits to loaded texts too: of 103 differing ones, the last
    // 100 stay.
    for (const std::string& text : texts)
        record(text);
}

}  // namespace sending
