// The port list's look at the system: whether a port is there now, and the stable name of a
// device, found from links that lead to it, also when the path given is such a link.
#include "serial/PortCatalog.h"
#include "support/PseudoTerminal.h"

#include <QTemporaryDir>
#include <QTest>

#include <unistd.h>

using testsupport::PseudoTerminal;

// The tests make their own pseudo-terminals and temporary folders, so they need no serial
// hardware: stableNameIn takes the folder of links to search as an argument.
class TestPortCatalog : public QObject {
    Q_OBJECT

private slots:
    void aPortIsPresentWhileItsDeviceIs()
    {
        auto pty = std::make_unique<PseudoTerminal>();
        QVERIFY(pty->ok());
        const std::string path = pty->slavePath();
        QCOMPARE(serial::pathPresent(path), true);
        // Destroying the pseudo-terminal takes its path away, so the same text must turn from
        // present to absent; an answer remembered from the first look would fail.
        pty.reset();
        QCOMPARE(serial::pathPresent(path), false);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QCOMPARE(serial::pathPresent(dir.filePath("ttyUSB0").toStdString()), false);
        QCOMPARE(serial::pathPresent(""), false);
    }

    void aDeviceIsKnownByTheLinkThatLeadsToIt()
    {
        PseudoTerminal board;
        PseudoTerminal other;
        QVERIFY(board.ok() && other.ok());
        QTemporaryDir links;
        QVERIFY(links.isValid());
        const std::string boardLink = links.filePath("usb-FTDI_FT232R_USB_UART_A10K3XYZ-if00-port0").toStdString();
        const std::string goneLink = links.filePath("usb-Prolific_PL2303-if00-port0").toStdString();
        QCOMPARE(::symlink(board.slavePath().c_str(), boardLink.c_str()), 0);
        // This link leads nowhere, as ttyUSB9 is never made. The search has to pass over it, and
        // asking for ttyUSB9 itself must give no name although a link points there.
        QCOMPARE(::symlink(links.filePath("ttyUSB9").toUtf8().constData(), goneLink.c_str()), 0);
        const std::string folder = links.path().toStdString();

        QCOMPARE(serial::stableNameIn(folder, board.slavePath()), boardLink);
        // Given the link, the answer is the link again, so looking up a stable name a second time
        // doesn't change it.
        QCOMPARE(serial::stableNameIn(folder, boardLink), boardLink);
        QCOMPARE(serial::stableNameIn(folder, other.slavePath()), std::string());
        QCOMPARE(serial::stableNameIn(folder, links.filePath("ttyUSB9").toStdString()), std::string());
        QCOMPARE(serial::stableNameIn(folder, ""), std::string());
    }
};

QTEST_GUILESS_MAIN(TestPortCatalog)
#include "tst_port_catalog.moc"
