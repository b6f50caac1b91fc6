// The settings file on disk: where it lives, what survives a write, and what happens when the
// file cannot be written or holds something no settings file should.
#include "base/Exceptions.h"
#include "settings/TIniFile.h"
#include "support/StdStringPrinter.h"
#include "support/SettingsFolder.h"
#include "support/ShownPath.h"
#include "support/UnprivilegedScope.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#endif

using settings::TIniFile;

namespace {

QByteArray readAll(const QString& path)
{
    QFile f(path);
    // The marker keeps a file that cannot be opened from passing for an empty one in a comparison.
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<unreadable>");
}

void writeAll(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    // Without the Text flag no line end is translated, so \r\n and \n reach the disk as the test
    // spells them. A failed check here leaves only this helper; the calling test runs on, but is
    // marked as failed.
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), bytes.size());
}

// The message of what the write threw, or "" when it did not throw.
std::string writeFailure(TIniFile& ini)
{
    try {
        // The value is fixed, so a test that expects success can look for port=6000 under
        // [server].
        ini.WriteString("server", "port", "6000");
    } catch (const Exception& e) {
        return e.Message();
    }
    return "";
}

}  // namespace

// init() runs before each test function and each of its data rows, so no case sees a file left by
// another. The settings file does not exist at first; tests that need one create its folder and
// then write it.
class TestIniFile : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;
    QString config;  // what XDG_CONFIG_HOME (APPDATA on Windows) points to
    QString file;    // where vornic.ini is expected

private slots:
    void init()
    {
        // The assignment also deletes the directory of the case before, with all it holds.
        tmp = std::make_unique<QTemporaryDir>();
        QVERIFY(tmp->isValid());
        config = tmp->filePath("config");
        file = testsupport::useSettingsFolder(config);
        // HOME must move too: with XDG_CONFIG_HOME unset, empty or relative the file goes to
        // home/.config, which would otherwise be the real one of whoever runs the tests.
        qputenv("HOME", tmp->filePath("home").toLocal8Bit());
    }

    void location_data()
    {
        QTest::addColumn<QString>("xdg");        // what XDG_CONFIG_HOME (APPDATA) holds
        QTest::addColumn<QString>("directory");  // where the file must go, in the temporary directory
#ifdef _WIN32
        // Without the variable, the system's own folder of the user: not one a test may write.
        QTest::newRow("absolute") << QString("<config>") << QString("config/Vornic");
#else
        QTest::newRow("absolute") << QString("<config>") << QString("config");
        QTest::newRow("unset") << QString("<unset>") << QString("home/.config");
        QTest::newRow("empty") << QString("") << QString("home/.config");
        // The XDG base directory rules allow only absolute paths here, so a relative one is
        // ignored as if the variable were empty.
        QTest::newRow("relative") << QString("relative/dir") << QString("home/.config");
#endif
    }
    void location()
    {
        // The texts <unset> and <config> are markers that choose a call below; other text, the
        // empty one included, becomes the variable's value as it is.
        QFETCH(QString, xdg);
        QFETCH(QString, directory);
        if (xdg == "<unset>")
            qunsetenv("XDG_CONFIG_HOME");
        else if (xdg == "<config>")
            testsupport::useSettingsFolder(config);
        else
            qputenv("XDG_CONFIG_HOME", xdg.toLocal8Bit());
        // Built after the environment is set, because the folder depends on it.
        TIniFile ini("vornic.ini");
        QCOMPARE(ini.ReadString("server", "port", "5000"), std::string("5000"));
        QVERIFY2(!QFileInfo::exists(tmp->filePath(directory)), "reading creates nothing");
        ini.WriteString("server", "port", "6000");
        // A new file gets plain \n line ends, and the missing section is created along with the
        // folder.
        QCOMPARE(readAll(tmp->filePath(directory + "/vornic.ini")), QByteArray("[server]\nport=6000\n"));
        // A second object gives 6000, so the value comes from the disk and not from what the first
        // one remembers.
        QCOMPARE(TIniFile("vornic.ini").ReadString("server", "port", "5000"), std::string("6000"));
    }

    void valuesComeBackAsWritten()
    {
        TIniFile ini("vornic.ini");
        // Longer than a read returns: the value comes back cut to 2047 characters, while the last
        // check finds all 3000 in the file.
        const std::string long3000(3000, 'x');
        ini.WriteString("client1", "ip", long3000);
        ini.WriteString("client1", "port", "");
        ini.WriteString("client2", "ip", "  \"quoted host\"  ");
        ini.WriteString("client2", "port", "h\xc3\xa9");
        const TIniFile again("vornic.ini");
        QCOMPARE(again.ReadString("client1", "ip", "d"), std::string(2047, 'x'));
        // A key stored empty gives an empty string; the default "d" is for missing keys.
        QCOMPARE(again.ReadString("client1", "port", "d"), std::string());
        // Section and key are found in any letter case, and the outer blanks and quotes belong to
        // the value.
        QCOMPARE(again.ReadString("CLIENT2", "IP", "d"), std::string("  \"quoted host\"  "));
        QCOMPARE(again.ReadString("client2", "port", "d"), std::string("h\xc3\xa9"));
        QVERIFY(readAll(file).contains(QByteArray::fromStdString("ip=" + long3000 + "\n")));
    }

    void keepsWhatItDoesNotOwn()
    {
        // QFile does not create folders, so the path must exist before the file is written.
        QDir().mkpath(QFileInfo(file).absolutePath());
        writeAll(file, "; kept\r\n[Other]\r\nk=v\r\n[SERVER]\r\nPort=1\r\nmine=2\r\n");
        TIniFile("vornic.ini").WriteString("server", "port", "6000");
        // The write finds [SERVER] and Port in spite of their case and changes only the 1 to 6000.
        // The spelling of the names, the comment, the foreign key and the \r\n line ends stay.
        QCOMPARE(readAll(file), QByteArray("; kept\r\n[Other]\r\nk=v\r\n[SERVER]\r\nPort=6000\r\nmine=2\r\n"));
    }

    void failedWriteNamesTheFileAsGiven_data()
    {
        // Each of these stops root too, which ignores file permissions. What cannot be a
        // settings file is named in the message, with the path where it stands.
        QTest::addColumn<QString>("blocker");
        QTest::addColumn<QString>("message");  // <file> stands for the file's path
        QTest::newRow("a directory where the file belongs")
            << QString("directory") << QString("Unable to write to vornic.ini: <file> is a directory, not a settings file");
#ifndef _WIN32
        QTest::newRow("a pipe where the file belongs")
            << QString("pipe") << QString("Unable to write to vornic.ini: <file> is a named pipe, not a settings file");
#endif
        // Here the obstacle is the folder and not the file itself, so the message carries no
        // reason after the name.
        QTest::newRow("a file where the directory belongs")
            << QString("file for directory") << QString("Unable to write to vornic.ini");
    }
    void failedWriteNamesTheFileAsGiven()
    {
        QFETCH(QString, blocker);
        QFETCH(QString, message);
        if (blocker == "directory") {
            // mkpath on the file's own path makes a directory of that name.
            QVERIFY(QDir().mkpath(file));
        } else if (blocker == "pipe") {
            QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
#ifndef _WIN32
            // Opening a pipe that nobody writes to normally waits, so a read that did not look at
            // the file type first would hang in the check at the end.
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
#endif
        } else {
            writeAll(config, "not a directory");
        }
        TIniFile ini("vornic.ini");
        QCOMPARE(writeFailure(ini), message.replace("<file>", testsupport::shownPath(file)).toStdString());
        // Reading what stands there never blocks nor fails.
        QCOMPARE(ini.ReadString("server", "port", "5000"), std::string("5000"));
    }

    void readOnlyFileIsLeftAlone()
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        writeAll(file, "[server]\nport=1\n");
        // A write puts a new file in the old one's place, as writeReplacesTheFileWhole shows, and
        // on POSIX systems that takes only a writable folder. So the file's own missing write
        // permission has to be respected for its own sake.
        QVERIFY(QFile::setPermissions(file, QFileDevice::ReadOwner));
        // Root, which the tests often run as, would write the file all the same.
        const testsupport::UnprivilegedScope user(tmp->path());
        QVERIFY2(user.unprivileged(), "could not leave root for an ordinary user");
        TIniFile ini("vornic.ini");
        QCOMPARE(writeFailure(ini), std::string("Unable to write to vornic.ini"));
        QCOMPARE(readAll(file), QByteArray("[server]\nport=1\n"));
    }

    void writeReplacesTheFileWhole()
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        writeAll(file, "[server]\nport=1\n");
        // A second name for the old file: a write in place would change what it shows.
        const QString oldName = tmp->filePath("old.ini");
        std::filesystem::create_hard_link(file.toStdU16String(), oldName.toStdU16String());
        QVERIFY(QFileInfo::exists(oldName));
        TIniFile("vornic.ini").WriteString("server", "port", "6000");
        // The old name still shows port=1, so the new content went into a new file that took over
        // the name.
        QCOMPARE(readAll(oldName), QByteArray("[server]\nport=1\n"));
        QCOMPARE(readAll(file), QByteArray("[server]\nport=6000\n"));
        // Hidden entries are listed too, so a temporary or backup file left behind by the write
        // would show up here.
        QCOMPARE(QFileInfo(file).dir().entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"vornic.ini"});
    }

    void takesOverTheFileInTheWindowsDirectory()
    {
#ifndef _WIN32
        QSKIP("Windows only: its profile functions kept such a file in the Windows directory");
#else
        wchar_t folder[MAX_PATH + 1] = {};
        ::GetWindowsDirectoryW(folder, MAX_PATH + 1);
        const QString inherited = QDir::fromNativeSeparators(QString::fromWCharArray(folder)) + "/vornic.ini";
        const QByteArray old = "[server]\nport=6123\n[other]\nk=v\n";
        {
            // The inner block closes the file, which puts its bytes on the disk before TIniFile
            // reads them.
            QFile f(inherited);
            if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
                QSKIP("the Windows directory may not be written here");
            f.write(old);
        }
        TIniFile ini("vornic.ini");
        QCOMPARE(ini.ReadString("server", "port", "5000"), std::string("6123"));
        QVERIFY2(!QFileInfo::exists(file), "reading takes nothing over yet");
        ini.WriteString("client1", "ip", "board");
        // The first write takes over the whole inherited text and adds the new section at its end;
        // the file in the Windows directory stays as it was.
        QCOMPARE(readAll(file), old + "[client1]\nip=board\n");
        QCOMPARE(readAll(inherited), old);
        // Once the user has a file, it alone is read.
        writeAll(inherited, "[server]\nport=1\n");
        QCOMPARE(ini.ReadString("server", "port", "5000"), std::string("6123"));
        // This file lies outside the temporary directory, so it does not disappear with it.
        QVERIFY(QFile::remove(inherited));
#endif
    }

    void symbolicLinkKeepsWorking()
    {
#ifdef _WIN32
        QSKIP("Qt makes a shortcut file, not a symbolic link, on Windows");
#endif
        const QString target = tmp->filePath("dotfiles/vornic.ini");
        QDir().mkpath(tmp->filePath("dotfiles"));
        writeAll(target, "[server]\nport=1\n");
        QDir().mkpath(QFileInfo(file).absolutePath());
        // The first argument is what the link points to, the second is the link's own path.
        QVERIFY(QFile::link(target, file));
        TIniFile ini("vornic.ini");
        QCOMPARE(ini.ReadString("server", "port", "5000"), std::string("1"));
        ini.WriteString("server", "port", "6000");
        // Putting a new file at the link's path would cut it off from its target. The link must
        // still be one, and the new value must arrive in the file behind it.
        QVERIFY(QFileInfo(file).isSymLink());
        QCOMPARE(readAll(target), QByteArray("[server]\nport=6000\n"));
    }

    void fileTooLargeToBeSettingsIsNeitherReadNorDestroyed()
    {
        // A sparse file: as large as it says, without taking the disk space.
        QDir().mkpath(QFileInfo(file).absolutePath());
        writeAll(file, "[server]\nport=1\n");
        // 257 MiB is 269484032 bytes, one MiB above the limit named in the message.
        const qint64 size = qint64{257} << 20;
        QVERIFY(QFile::resize(file, size));
        TIniFile ini("vornic.ini");
        // The file does begin with port=1, so getting the default shows that its content was not
        // used at all.
        QCOMPARE(ini.ReadString("server", "port", "5000"), std::string("5000"));
        QCOMPARE(writeFailure(ini), "Unable to write to vornic.ini: " + testsupport::shownPath(file).toStdString() +
                                        " is larger than 256 MiB, too large for a settings file");
        // An unchanged size shows that the refused write neither cut the file short nor replaced
        // it.
        QCOMPARE(QFileInfo(file).size(), size);
    }

    void largeFileIsReadAndRewrittenWhole()
    {
        // 20 MiB of another program's keys after ours, as a user's file had.
        QByteArray tail;
        // Lines are added until the text reaches 20971520 bytes. They have no header of their own,
        // so they belong to [server].
        for (int i = 0; tail.size() < (20 << 20); ++i)
            tail += "key" + QByteArray::number(i) + "=value" + QByteArray::number(i) + "\n";
        QDir().mkpath(QFileInfo(file).absolutePath());
        writeAll(file, "[server]\nport=41333\n" + tail);
        TIniFile ini("vornic.ini");
        QCOMPARE(ini.ReadString("server", "port", "5000"), std::string("41333"));
        // "extra" is given last but lands before [client1]: it joins the end of its existing
        // section, after the long tail, while the new section goes to the end of the file.
        ini.WriteStrings({{"server", "port", "6000"}, {"client1", "ip", "board"}, {"server", "extra", "1"}});
        QCOMPARE(readAll(file), "[server]\nport=6000\n" + tail + "extra=1\n" +
                                    "[client1]\nip=board\n");
    }

    void severalValuesInOneWriteAsOneByOne()
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        writeAll(file, "[form]\r\nFlags=7\r\n; note\r\n[Server]\r\nPORT=1\r\n");
        TIniFile("vornic.ini").WriteStrings({{"form", "FormVersion", "0"},
                                             {"server", "port", "6000"},
                                             {"client1", "ip", "a"},
                                             {"form", "Flags", "0"},
                                             {"client1", "port", "7000"}});
        // Flags changes from 7 to 0 in place. FormVersion is new and goes after the last key of
        // [form], before the comment line. The two client1 values share one new section, although
        // another section's value stands between them in the call.
        QCOMPARE(readAll(file), QByteArray("[form]\r\nFlags=0\r\nFormVersion=0\r\n; note\r\n[Server]\r\nPORT=6000\r\n"
                                           "[client1]\r\nip=a\r\nport=7000\r\n"));
    }

    void binaryFileGivesDefaultsAndIsKept()
    {
        QDir().mkpath(QFileInfo(file).absolutePath());
        // The length is given because the bytes contain zeros, at which a plain C string would
        // end. The literal is split after \x7f because the E that follows would be read as another
        // hex digit.
        const QByteArray junk("\x7f" "ELF\x00\x01\xff\xfe=\r\x00[", 12);
        writeAll(file, junk);
        TIniFile ini("vornic.ini");
        QCOMPARE(ini.ReadString("server", "port", "5000"), std::string("5000"));
        ini.WriteString("server", "port", "6000");
        QCOMPARE(ini.ReadString("server", "port", "5000"), std::string("6000"));
        // The nine bytes up to and including the equals sign are compared; the new section is
        // added behind them.
        QVERIFY(readAll(file).startsWith(QByteArray("\x7f" "ELF\x00\x01\xff\xfe=", 9)));
    }
};

// This main creates no GUI application, so the tests run without a display. The include below it
// is needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
