/*
 * Opens a pseudo-terminal master, sets its line raw and moves bytes through it with two socket
 * notifiers on the Qt event loop. Incoming bytes pile up in received_; outgoing ones wait in
 * outgoing_ until the line takes them. The line settings are read back through the same master, so
 * a test can see what the device on the slave side has set. If setup fails, the object stays
 * without a master and ok() is false.
 */
#include "support/PseudoTerminal.h"

#include <QTimer>

#include <cerrno>
#include <cstdlib>

#include <asm/termbits.h>
#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace testsupport {

PseudoTerminal::PseudoTerminal()
{
    // O_NONBLOCK matters because readSome() and writeSome() loop until the line refuses more.
    // O_NOCTTY keeps the terminal from becoming the test process's controlling one.
    const int fd = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    char name[128] = {};
    // The terminal ioctls here act on the slave's line: raw, so that every byte passes as it is.
    struct termios2 raw {};
    if (::grantpt(fd) != 0 || ::unlockpt(fd) != 0 || ::ptsname_r(fd, name, sizeof name) != 0 ||
        ::ioctl(fd, TCGETS2, &raw) != 0) {
        ::close(fd);
        return;
    }
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag = (raw.c_cflag & ~static_cast<tcflag_t>(CSIZE | PARENB)) | CS8;
    if (::ioctl(fd, TCSETS2, &raw) != 0) {
        ::close(fd);
        return;
    }
    master_ = fd;
    slavePath_ = name;
    readNotifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Read);
    QObject::connect(readNotifier_.get(), &QSocketNotifier::activated, [this] { readSome(); });
    writeNotifier_ = std::make_unique<QSocketNotifier>(master_, QSocketNotifier::Write);
    // An idle line is nearly always writable, so an enabled notifier would fire without pause.
    // writeSome() enables it only while bytes are left over.
    writeNotifier_->setEnabled(false);
    QObject::connect(writeNotifier_.get(), &QSocketNotifier::activated, [this] { writeSome(); });
}

PseudoTerminal::~PseudoTerminal() { closeMaster(); }

void PseudoTerminal::send(const QByteArray& bytes)
{
    outgoing_ += bytes;
    writeSome();
}

void PseudoTerminal::setReading(bool on)
{
    reading_ = on;
    if (readNotifier_)
        readNotifier_->setEnabled(on);
}

void PseudoTerminal::closeMaster()
{
    // The notifiers watch the descriptor, so they go before it is closed. Bytes already received
    // stay readable, and a second call does nothing.
    readNotifier_.reset();
    writeNotifier_.reset();
    if (master_ >= 0)
        ::close(master_);
    master_ = -1;
}

void PseudoTerminal::readSome()
{
    char room[65536];
    for (;;) {
        const ssize_t got = ::read(master_, room, sizeof room);
        if (got > 0) {
            received_.append(room, got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        // EAGAIN: all there was. EIO: no slave is open now, which the master keeps telling until
        // one is: looked at again in a moment instead.
        if (got < 0 && errno == EIO && readNotifier_) {
            // The pending EIO would wake the notifier again and again, so it rests for 5 ms. The
            // notifier is the timer's context object, so closeMaster() cancels the callback with
            // it. Restoring reading_ rather than true respects a setReading(false) made in
            // between.
            readNotifier_->setEnabled(false);
            QTimer::singleShot(5, readNotifier_.get(), [this] {
                if (readNotifier_)
                    readNotifier_->setEnabled(reading_);
            });
        }
        return;
    }
}

// The line may take only part: of 10 queued bytes with 6 accepted, 4 stay and the notifier is
// enabled to continue. Once the queue is empty it is disabled.
void PseudoTerminal::writeSome()
{
    while (master_ >= 0 && !outgoing_.isEmpty()) {
        const ssize_t put = ::write(master_, outgoing_.constData(), static_cast<size_t>(outgoing_.size()));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        outgoing_.remove(0, put);
    }
    if (writeNotifier_)
        writeNotifier_->setEnabled(!outgoing_.isEmpty());
}

std::optional<PseudoTerminal::Line> PseudoTerminal::line() const
{
    struct termios2 t {};
    if (master_ < 0 || ::ioctl(master_, TCGETS2, &t) != 0)
        return std::nullopt;
    Line line;
    line.speed = t.c_ospeed;
    switch (t.c_cflag & CSIZE) {
    case CS5: line.dataBits = 5; break;
    case CS6: line.dataBits = 6; break;
    case CS7: line.dataBits = 7; break;
    default: line.dataBits = 8; break;
    }
    // PARENB switches parity on, CMSPAR makes it a fixed bit and PARODD picks the variant: all
    // three give 'M', PARENB with PARODD gives 'O', PARENB alone 'E'.
    if ((t.c_cflag & PARENB) == 0)
        line.parity = 'N';
    else if ((t.c_cflag & CMSPAR) != 0)
        line.parity = (t.c_cflag & PARODD) != 0 ? 'M' : 'S';
    else
        line.parity = (t.c_cflag & PARODD) != 0 ? 'O' : 'E';
    line.stopBits = (t.c_cflag & CSTOPB) != 0 ? 2 : 1;
    line.rtsCts = (t.c_cflag & CRTSCTS) != 0;
    line.xonXoff = (t.c_iflag & (IXON | IXOFF)) != 0;
    return line;
}

bool PseudoTerminal::keepsOtherFramings()
{
    const PseudoTerminal probe;
    struct termios2 t {};
    if (!probe.ok() || ::ioctl(probe.master_, TCGETS2, &t) != 0)
        return false;
    // CSIZE is a field of two bits, so it is cleared first: CS7 or-ed onto CS8 would still read as
    // CS8.
    t.c_cflag = (t.c_cflag & ~static_cast<tcflag_t>(CSIZE)) | CS7 | PARENB;
    // Setting can succeed although the framing was not kept, so the settings are read back and
    // compared.
    if (::ioctl(probe.master_, TCSETS2, &t) != 0 || ::ioctl(probe.master_, TCGETS2, &t) != 0)
        return false;
    return (t.c_cflag & CSIZE) == CS7 && (t.c_cflag & PARENB) != 0;
}

}  // namespace testsupport
