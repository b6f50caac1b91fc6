// The system's serial port against a board that echoes what it gets, on a pseudo-terminal: on
// Linux at its own path, under wine as COM9 of the prefix (see run-with-echo-board.sh). Wine
// carries a COM port's bytes to the terminal and back, but refuses its modem lines.
#include "serial/SerialDevice.h"

#include <QTemporaryDir>
#include <QTest>

#include <string>

namespace {

class SerialEchoBoard : public QObject {
    Q_OBJECT

    std::string port_ = qEnvironmentVariable("VORNIC_TEST_PORT").toStdString();
    std::unique_ptr<serial::SerialDevice> device_;
    std::string received_;
    std::string gone_;

    void openDevice()
    {
        device_ = serial::makeSystemSerialDevice();
        received_.clear();
        device_->setHandlers({[this] {
                                  char room[4096];
                                  while (const std::size_t n = device_->read(room, sizeof room))
                                      received_.append(room, n);
                              },
                              nullptr, [this](const std::string& why) { gone_ = why; }});
        std::string why;
        QVERIFY2(device_->open(port_, serial::PortSettings{}, why), why.c_str());
    }

    // Sends the bytes and waits until the board has sent them all back.
    void roundTrip(const std::string& bytes)
    {
        std::string why;
        QVERIFY2(device_->write(bytes, why), why.c_str());
        QTRY_COMPARE_WITH_TIMEOUT(received_.size(), bytes.size(), 20000);
        QCOMPARE(received_, bytes);
        received_.clear();
    }

private slots:
    void initTestCase() { QVERIFY2(!port_.empty(), "VORNIC_TEST_PORT names the board's port"); }
    void cleanup() { device_.reset(); }

    void everyByteValueComesBackExact()
    {
        openDevice();
        std::string all;
        for (int i = 0; i < 256; ++i)
            all.push_back(static_cast<char>(i));
        roundTrip(all);
        std::string long_;
        for (int i = 0; i < 65536; ++i)
            long_.push_back(static_cast<char>((i * 7 + i / 256) & 0xFF));
        roundTrip(long_);
        QCOMPARE(gone_, std::string());
    }

    void closedAndOpenedAgainItStillCarries()
    {
        openDevice();
        roundTrip("first open\r\n");
        device_->close();
        QVERIFY(!device_->isOpen());
        openDevice();
        roundTrip("second open\r\n");
    }

    void withoutModemLinesThePortStaysUsable()
    {
        openDevice();
        std::string why;
        if (!device_->setDtr(true, why))
            QVERIFY2(!why.empty(), "a refused line says why");
        QVERIFY(device_->isOpen());
        roundTrip("after DTR\r");
    }

    void aPortThatIsNotThereIsRefusedWithItsReason()
    {
#ifdef _WIN32
        const std::string missing = "COM8";
#else
        QTemporaryDir dir;
        const std::string missing = dir.filePath("ttyNone").toStdString();
#endif
        auto device = serial::makeSystemSerialDevice();
        std::string why;
        QVERIFY(!device->open(missing, serial::PortSettings{}, why));
        QVERIFY(!device->isOpen());
        QCOMPARE(why, std::string("no such port"));
    }
};

}  // namespace

QTEST_GUILESS_MAIN(SerialEchoBoard)
#include "tst_serial_echo_board.moc"
