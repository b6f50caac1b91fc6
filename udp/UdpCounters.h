#pragma once
// The counts above the UDP pane: datagrams and bytes received and sent since the port was last
// set up, exactly ("Received 12 datagrams (3,456 bytes), sent 4 datagrams (100 bytes)"). The
// endpoint tells of every change; the label follows a few times a second at most.
#include "base/PacedRefresh.h"

class QLabel;
class TNMUDP;
namespace base {
class Scheduler;
}

namespace udp {

class UdpCounters {
public:
    UdpCounters(QLabel& label, const TNMUDP& endpoint, base::Scheduler& timers);

    // A count has changed.
    void changed() { paced_.changed(); }
    // The port was set up anew (also where that failed): the counts from nothing, at once.
    void show();

private:
    QLabel& label_;
    const TNMUDP& endpoint_;
    base::PacedRefresh paced_;
};

}  // namespace udp
