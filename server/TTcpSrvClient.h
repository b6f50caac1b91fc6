#pragma once
// One session of the test server.
#include "net/TWSocketClient.h"

#include <chrono>
#include <string>

class TTcpSrvClient : public TWSocketClient {
public:
    std::string LastLine;  // the most recent line received, line ends stripped
    std::chrono::system_clock::time_point ConnectedAt;
};
