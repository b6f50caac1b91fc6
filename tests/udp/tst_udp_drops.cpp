// Datagrams the system drops, as the "UDP" page tells them: the endpoint's reader is held at its
// next read, its socket's queue made as small as the system allows, and a burst from a raw socket
// on loopback overflows it; the pane then says how many were lost, where they were lost.
//
// The hold is a stand-in for the system's recvmmsg, defined here: the program's own code calls it
// unchanged, and once let go it calls the system's.
#include "app/TcpSrvForm.h"
#include "net/TNMUDP.h"
#include "panes/LogPane.h"
#include "support/ErrorBoxCapture.h"
#include "support/PaneLines.h"
#include "support/RawUdpPeer.h"

#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTest>

#include <dlfcn.h>
#include <sys/socket.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

using testsupport::paneLines;

namespace {

// The reader's next read waits while held; the socket it reads is noted.
struct ReadGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool holding = false;
    int waitingFd = -1;
};
ReadGate gate;

// Lets the reader go when it goes out of scope, so a failed check never leaves it waiting (its
// endpoint could then never close).
struct HeldReader {
    HeldReader()
    {
        const std::lock_guard lock(gate.mutex);
        gate.holding = true;
        gate.waitingFd = -1;
    }
    ~HeldReader() { release(); }
    // The socket of the reader once it waits at the gate; -1 when it came to none in time.
    int waitingSocket()
    {
        std::unique_lock lock(gate.mutex);
        gate.changed.wait_for(lock, std::chrono::seconds(5), [] { return gate.waitingFd >= 0; });
        return gate.waitingFd;
    }
    void release()
    {
        const std::lock_guard lock(gate.mutex);
        gate.holding = false;
        gate.changed.notify_all();
    }
};

}  // namespace

extern "C" int recvmmsg(int fd, struct mmsghdr* messages, unsigned int count, int flags, struct timespec* timeout)
{
    {
        std::unique_lock lock(gate.mutex);
        if (gate.holding) {
            gate.waitingFd = fd;
            gate.changed.notify_all();
            gate.changed.wait(lock, [] { return !gate.holding; });
        }
    }
    using Receive = int (*)(int, struct mmsghdr*, unsigned int, int, struct timespec*);
    static const auto system = reinterpret_cast<Receive>(::dlsym(RTLD_NEXT, "recvmmsg"));
    return system(fd, messages, count, flags, timeout);
}

class TestUdpDrops : public QObject {
    Q_OBJECT

private slots:
    void datagramsTheSystemDropsAreToldWhereTheyWereLost()
    {
        testsupport::ErrorBoxCapture errors;
        TTcpSrvForm form;
        RawUdpPeer board;
        form.txtUDPIP->setText("127.0.0.1");
        form.txtUDPport->setText(QString::number(board.port()));
        form.txtUDPportC->setText("0");
        form.Button3->click();
        const std::uint16_t port = form.NMUDP->BoundPort();
        const QString from = QString("127.0.0.1, Port %1").arg(board.port());

        HeldReader held;
        QVERIFY(board.sendTo(port, "first"));
        const int socket = held.waitingSocket();
        QVERIFY2(socket >= 0, "the endpoint's reader came to no read");
        // The system raises this to its least queue, room for a few datagrams.
        const int least = 1;
        QCOMPARE(::setsockopt(socket, SOL_SOCKET, SO_RCVBUF, &least, sizeof least), 0);
        constexpr int kBurst = 64;
        for (int i = 1; i <= kBurst; ++i)
            QVERIFY(board.sendTo(port, "burst " + std::to_string(i) + ":" + std::string(1000, 'x')));
        held.release();
        // What came after the loss carries the system's count of it.
        QVERIFY(board.sendTo(port, "last"));
        QTRY_VERIFY_WITH_TIMEOUT(!paneLines(form.mUDP).isEmpty() && paneLines(form.mUDP).last() == from + "[last]", 5000);

        const QStringList lines = paneLines(form.mUDP);
        const QStringList arrived = lines.filter(QRegularExpression("^127\\.0\\.0\\.1, Port \\d+\\["));
        QCOMPARE(arrived.first(), from + "[first]");
        const qsizetype lost = kBurst + 2 - arrived.size();
        QVERIFY2(lost > 0, "the system dropped none of the burst");
        QCOMPARE(lines.size(), arrived.size() + 1);
        QCOMPARE(lines[lines.size() - 2], QString("%1 datagrams dropped (receive queue full)").arg(lost));
        QCOMPARE(errors.texts(), std::vector<std::string>{});
    }
};

QTEST_MAIN(TestUdpDrops)
#include "tst_udp_drops.moc"
