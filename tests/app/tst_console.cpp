// The Windows program started from a console: it prints its version, its help and its
// command-line errors in that console, output the user redirected goes where it was sent, and
// Ctrl+C in the console saves and ends it as the close box does. The console is one of this
// test's own; wine draws it on the display the test's runner starts. Windows starts a program
// with a window without standard handles, which the program's attaching makes up for; wine hands
// it the console's own. Started there with none, what the C library's reopened streams write
// never reaches the console under wine 8 (tried: freopen of CONOUT$, a duplicated handle), so the
// test starts it as wine does.
#include <QDir>
#include <QFile>
#include <QTest>

#include <windows.h>

#include <functional>
#include <string>

namespace {

const wchar_t* const kProgram = L"" VORNIC_EXECUTABLE;
constexpr DWORD kWaitMs = 60000;

struct Run {
    DWORD exitCode = STILL_ACTIVE;
    QString console;   // what the console shows, its rows' trailing blanks dropped
    QByteArray piped;  // what came through the pipe, when the output went into one
};

HANDLE consoleOutput()
{
    return ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, 0, nullptr);
}

// Blanks the console and puts its cursor home, so that it shows only what comes next.
void clearConsole()
{
    const HANDLE out = consoleOutput();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(out, &info);
    DWORD written = 0;
    ::FillConsoleOutputCharacterW(out, L' ', static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y),
                                  COORD{0, 0}, &written);
    ::SetConsoleCursorPosition(out, COORD{0, 0});
    ::CloseHandle(out);
}

QString consoleText()
{
    const HANDLE out = consoleOutput();
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ::GetConsoleScreenBufferInfo(out, &info);
    QStringList rows;
    std::wstring row(static_cast<std::size_t>(info.dwSize.X), L' ');
    for (SHORT y = 0; y <= info.dwCursorPosition.Y; ++y) {
        DWORD read = 0;
        ::ReadConsoleOutputCharacterW(out, row.data(), static_cast<DWORD>(row.size()), COORD{0, y}, &read);
        rows << QString::fromStdWString(row.substr(0, read)).trimmed();
    }
    ::CloseHandle(out);
    while (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    return rows.join('\n');
}

// Starts the program with these arguments in this test's console; its output into a pipe when
// asked. `whileRunning` is called once it has started.
enum class Handles { Console, Piped, None };

Run runProgram(const QString& arguments, Handles handles, const std::function<void(HANDLE process)>& whileRunning = {})
{
    const bool piped = handles == Handles::Piped;
    clearConsole();
    Run run;
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (piped) {
        SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
        ::CreatePipe(&readEnd, &writeEnd, &inherited, 1 << 16);
        ::SetHandleInformation(readEnd, HANDLE_FLAG_INHERIT, 0);
        startup.dwFlags = STARTF_USESTDHANDLES;
        startup.hStdOutput = writeEnd;
        startup.hStdError = writeEnd;
    } else if (handles == Handles::None) {
        // As Windows starts a program with a window, and cmd's start does under wine too.
        startup.dwFlags = STARTF_USESTDHANDLES;
    }
    std::wstring commandLine = L"\"" + std::wstring(kProgram) + L"\" " + arguments.toStdWString();
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(kProgram, commandLine.data(), nullptr, nullptr, piped, 0, nullptr, nullptr, &startup,
                          &process)) {
        run.console = QStringLiteral("CreateProcess failed: %1").arg(::GetLastError());
        return run;
    }
    if (whileRunning)
        whileRunning(process.hProcess);
    ::WaitForSingleObject(process.hProcess, kWaitMs);
    ::GetExitCodeProcess(process.hProcess, &run.exitCode);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    if (piped) {
        ::CloseHandle(writeEnd);
        char buffer[4096];
        DWORD got = 0;
        while (::ReadFile(readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0)
            run.piped.append(buffer, static_cast<qsizetype>(got));
        ::CloseHandle(readEnd);
    }
    run.console = consoleText();
    return run;
}

// Ctrl+C in the console reaches every program attached to it, this test too, which goes on.
BOOL WINAPI goOn(DWORD) { return TRUE; }

}  // namespace

class TestConsole : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        ::FreeConsole();
        QVERIFY(::AllocConsole());
        QVERIFY(::SetConsoleCtrlHandler(goOn, TRUE));
    }

    void answersInTheConsoleItWasStartedFrom_data()
    {
        QTest::addColumn<QString>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("shown");  // the start of what the console shows
        QTest::newRow("version") << "--version" << 0 << "vornic 2.0.0.0";
        QTest::newRow("help") << "-h" << 0 << "Usage: vornic [options]";
        QTest::newRow("unknown option")
            << "--bogus" << 2 << "vornic: Unknown option 'bogus'. Try 'vornic --help'.";
    }
    void answersInTheConsoleItWasStartedFrom()
    {
        QFETCH(QString, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, shown);
        const Run run = runProgram(arguments, Handles::Console);
        QCOMPARE(run.exitCode, DWORD(exitCode));
        QVERIFY2(run.console.startsWith(shown), qPrintable(run.console));
    }

    void answersAlsoWithoutStandardHandles()
    {
        const Run run = runProgram("--version", Handles::None);
        QCOMPARE(run.exitCode, DWORD(0));
        QCOMPARE(run.console, QString("vornic 2.0.0.0"));
    }

    void redirectedOutputGoesWhereItWasSent()
    {
        const Run run = runProgram("--version", Handles::Piped);
        QCOMPARE(run.exitCode, DWORD(0));
        QCOMPARE(run.piped, QByteArray("vornic 2.0.0.0\r\n"));  // as a Windows program writes text
        QCOMPARE(run.console, QString());
    }

    void ctrlCInTheConsoleSavesAndEnds()
    {
        const QString settings = QDir::fromNativeSeparators(qEnvironmentVariable("APPDATA")) + "/Vornic/vornic.ini";
        QFile::remove(settings);
        bool windowCameUp = false;
        const Run run = runProgram("", Handles::Console, [&windowCameUp](HANDLE process) {
            // The window comes after the console's requests are listened to.
            for (int i = 0; i < 600 && ::WaitForSingleObject(process, 0) == WAIT_TIMEOUT && !windowCameUp; ++i) {
                windowCameUp = ::FindWindowW(nullptr, L"Vornic") != nullptr;
                ::Sleep(100);
            }
            ::GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0);
        });
        QVERIFY(windowCameUp);
        QCOMPARE(run.exitCode, DWORD(0));
        // Qt's own messages at the start (wine refuses the per-monitor awareness of the screen's
        // dots per inch that Qt asks for) stay off the console.
        QCOMPARE(run.console, QString());
        QFile file(settings);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QVERIFY(file.readAll().contains("[server]"));
    }
};

QTEST_GUILESS_MAIN(TestConsole)
#include "tst_console.moc"
