#include "net/ConnectRace.h"

namespace net {

std::optional<std::size_t> ConnectRace::next()
{
    if (tried_ == addresses_)
        return std::nullopt;
    return tried_++;
}

bool ConnectRace::begun()
{
    ++pending_;
    return tried_ < addresses_;
}

bool ConnectRace::failedToBegin()
{
    return over();
}

bool ConnectRace::failed()
{
    if (pending_ > 0)
        --pending_;
    return over();
}

}  // namespace net
