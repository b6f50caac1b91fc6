#pragma once
// The text of the address shown last, kept for the next line that names it: a session's lines
// come in runs, and writing its address out again for each (and, for a link-local one, asking
// the system for its interface's name) cost the server a tenth of its time per line.
#include "net/Resolve.h"

#include <string_view>

namespace net {

class LastShownAddress {
public:
    std::string_view of(const IpAddress& address)
    {
        // No address is shown as an empty text, so an empty one is none shown yet.
        if (text_.size == 0 || !(address == address_)) {
            text_ = shownAddress(address);
            address_ = address;
        }
        return text_.view();
    }

private:
    IpAddress address_;
    AddressText text_;
};

}  // namespace net
