// The built program as a user or the system starts and stops it: its command line, and the
// termination signals, which close the window as the close box does and save what it saves.
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

// Whether the process has a handler of its own for the signal (Linux: SigCgt in its status).
bool catches(qint64 pid, int signal)
{
    const QByteArray status = readAll(QString("/proc/%1/status").arg(pid));
    for (const QByteArray& line : status.split('\n'))
        if (line.startsWith("SigCgt:"))
            return (line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1u;
    return false;
}

// What follows the section "form", whose placement depends on the screen: the sections that the
// fields' save added.
QByteArray afterPlacement(const QByteArray& file)
{
    return file.mid(file.indexOf("[client1]"));
}

}  // namespace

class TestProgram : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;
    QString file;  // the settings file
    QProcess program;

    enum class Display { Offscreen, ByArguments, None };

    void start(const QStringList& arguments, Display display = Display::Offscreen)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", tmp->filePath("config"));
        env.insert("XDG_RUNTIME_DIR", tmp->path());
        if (display != Display::Offscreen)
            env.remove("QT_QPA_PLATFORM");
        else if (!env.contains("QT_QPA_PLATFORM"))
            env.insert("QT_QPA_PLATFORM", "offscreen");
        if (display == Display::None) {
            env.remove("DISPLAY");
            env.remove("WAYLAND_DISPLAY");
        }
        program.setProcessEnvironment(env);
        program.start(VORNIC_EXECUTABLE, arguments);
        QVERIFY(program.waitForStarted(10000));
    }

    void startAndWaitForHandlers(const QStringList& arguments = {})
    {
        start(arguments);
        QTRY_VERIFY_WITH_TIMEOUT(program.state() != QProcess::Running || catches(program.processId(), SIGTERM), 20000);
        // One that ended at once says why.
        QVERIFY2(program.state() == QProcess::Running, program.readAllStandardError().constData());
    }

    // A program that has already ended has no process id: kill(0) would signal the test's own
    // process group, the test runner with it.
    void signalProgram(int signal)
    {
        const qint64 pid = program.processId();
        QVERIFY2(pid > 0, "the program is not running");
        QCOMPARE(::kill(pid_t(pid), signal), 0);
    }

    void writeSettings(const QByteArray& bytes)
    {
        QVERIFY(QDir().mkpath(tmp->filePath("config")));
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

private slots:
    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(tmp->isValid());
        QVERIFY(QFile::setPermissions(tmp->path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                       QFileDevice::ExeOwner));
        file = tmp->filePath("config/vornic.ini");
    }
    void cleanup()
    {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(10000);
        }
    }

    void commandLine_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("out");  // the start of standard output
        QTest::addColumn<QByteArray>("err");  // all of standard error
        QTest::addColumn<bool>("display");
        const QByteArray usage = "Usage: vornic [options]\n";
        QTest::newRow("--version") << QStringList{"--version"} << 0 << QByteArray("vornic 2.0.0.0\n") << QByteArray() << true;
        QTest::newRow("-v") << QStringList{"-v"} << 0 << QByteArray("vornic 2.0.0.0\n") << QByteArray() << true;
        QTest::newRow("--help") << QStringList{"--help"} << 0 << usage << QByteArray() << true;
        QTest::newRow("-h") << QStringList{"-h"} << 0 << usage << QByteArray() << true;
        QTest::newRow("unknown option") << QStringList{"--bogus"} << 2 << QByteArray()
                                        << QByteArray("vornic: Unknown option 'bogus'. Try 'vornic --help'.\n") << true;
        QTest::newRow("argument") << QStringList{"board.ini"} << 2 << QByteArray()
                                  << QByteArray("vornic: Unexpected argument 'board.ini'. Try 'vornic --help'.\n") << true;
        // Over ssh, say: the answer comes before any display is looked for.
        QTest::newRow("unknown option, no display")
            << QStringList{"--bogus"} << 2 << QByteArray()
            << QByteArray("vornic: Unknown option 'bogus'. Try 'vornic --help'.\n") << false;
        QTest::newRow("argument among Qt's options, no display")
            << QStringList{"-style", "fusion", "--reverse", "board.ini", "-platform", "xcb"} << 2 << QByteArray()
            << QByteArray("vornic: Unexpected argument 'board.ini'. Try 'vornic --help'.\n") << false;
        QTest::newRow("version, no display")
            << QStringList{"--version"} << 0 << QByteArray("vornic 2.0.0.0\n") << QByteArray() << false;
    }
    void commandLine()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, out);
        QFETCH(QByteArray, err);
        QFETCH(bool, display);
        start(arguments, display ? Display::Offscreen : Display::None);
        // A window would keep the program running.
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
        const QByteArray shown = program.readAllStandardOutput();
        QVERIFY2(shown.startsWith(out), shown.constData());
        if (arguments.first().startsWith("-h") || arguments.first() == "--help")
            QVERIFY(shown.contains("-v, --version"));
        QCOMPARE(program.readAllStandardError(), err);
        QVERIFY2(!QFile::exists(file), "no settings are written");
    }

    void terminationSignalClosesTheWindowAndSaves_data()
    {
        QTest::addColumn<int>("signal");
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("SIGTERM") << int(SIGTERM) << QStringList();
        QTest::newRow("SIGINT") << int(SIGINT) << QStringList();
        QTest::newRow("SIGHUP") << int(SIGHUP) << QStringList();
        // As a session manager starts it again at the next login: the program starts as ever.
        QTest::newRow("restarted by a session manager")
            << int(SIGTERM) << QStringList{"-session", "10a1b2c3d4e5f6a7b8c9d0e1f2a3b4c5d6_1781234567_123456"};
    }
    void terminationSignalClosesTheWindowAndSaves()
    {
        QFETCH(int, signal);
        QFETCH(QStringList, arguments);
        writeSettings("[server]\nport=6123\n");
        startAndWaitForHandlers(arguments);
        signalProgram(signal);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QCOMPARE(program.readAllStandardError(), QByteArray());
        // The placement first, then the five fields as they were loaded, as a close saves them:
        // each new section goes after those there already.
        const QByteArray saved = readAll(file);
        QVERIFY2(saved.startsWith("[server]\nport=6123\n[form]\nFormVersion=0\nFlags=0\nShowCmd=1\n"),
                 saved.constData());
        QCOMPARE(afterPlacement(saved),
                 QByteArray("[client1]\nip=localhost\nport=5000\n[client2]\nip=localhost\nport=5000\n"));
    }

    void qtOwnOptionsAreQts()
    {
        // Qt takes its options before the program looks: this one picks the platform.
        start({"-platform", "offscreen"}, Display::ByArguments);
        QTRY_VERIFY_WITH_TIMEOUT(catches(program.processId(), SIGTERM), 20000);
        signalProgram(SIGTERM);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(readAll(file).startsWith("[form]\n"));
    }

    void failedSaveStillEndsAndSaysWhy()
    {
        // A file where the settings directory belongs: nothing can be written, not even by root.
        QFile blocker(tmp->filePath("config"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        startAndWaitForHandlers();
        signalProgram(SIGTERM);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        // The placement's save, the fields' save and the placement's last try as the window
        // goes fail alike: said once, with the system's reason.
        const QByteArray said = program.readAllStandardError();
        const QByteArray start = "vornic: Unable to write to vornic.ini: cannot make the folder " +
                                 QFile::encodeName(tmp->filePath("config")) + ": ";
        QVERIFY2(said.startsWith(start) && said.endsWith("\n") && said.count('\n') == 1 &&
                     said.size() > start.size() + 1,
                 said.constData());
    }

    void signalWhileTheFirstBoxIsUpSavesAndEnds()
    {
        // The box that says a log cannot be resumed is up before the window's loop runs.
        writeSettings("[server]\nport=6123\n[logs]\nDisplayMemo=" +
                      QFile::encodeName(tmp->filePath("missing/server.log")) + "\n");
        startAndWaitForHandlers();
        signalProgram(SIGTERM);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 0);
        QVERIFY(afterPlacement(readAll(file)).startsWith("[client1]\nip=localhost\n"));
        QVERIFY(readAll(file).startsWith("[server]\nport=6123\n"));
    }

    void secondSignalEndsAtOnce()
    {
        writeSettings("[server]\nport=6123\n");
        startAndWaitForHandlers();
        // Both arrive before the program runs again: the first starts the close, the second
        // ends the program before it gets anywhere.
        const auto pid = pid_t(program.processId());
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid, SIGSTOP), 0);
        QCOMPARE(::kill(pid, SIGTERM), 0);
        QCOMPARE(::kill(pid, SIGINT), 0);
        QCOMPARE(::kill(pid, SIGCONT), 0);
        QVERIFY(program.waitForFinished(20000));
        QCOMPARE(program.exitStatus(), QProcess::CrashExit);
        QCOMPARE(readAll(file), QByteArray("[server]\nport=6123\n"));
    }
};

QTEST_GUILESS_MAIN(TestProgram)
#include "tst_program.moc"
