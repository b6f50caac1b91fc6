// A pane's text choices as a user meets them: a peer's bytes as UTF-8 text, a terminal's codes
// hidden, the console's stream continuing its last line; the log and the hex view keeping every
// byte; the choices kept in the settings file, the owner's default where none was made.
#include "panes/LogPane.h"
#include "settings/PaneChoices.h"
#include "settings/SettingsLocation.h"
#include "settings/TIniFile.h"
#include "support/PaneLines.h"
#include "support/SettingsFolder.h"
#include "support/TestFile.h"

#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>

using panes::LogPane;
using testsupport::paneLines;

namespace {

std::unique_ptr<LogPane> makePane()
{
    auto pane = std::make_unique<LogPane>();
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    pane->setFont(font);
    pane->resize(449, 120);
    return pane;
}

// A client's read, as its socket hands the bytes over.
void receive(LogPane& pane, std::string_view bytes)
{
    pane.appendReceived(bytes.size(), [bytes](char* room, std::size_t) {
        std::copy(bytes.begin(), bytes.end(), room);
        return bytes.size();
    });
}

}  // namespace

Q_DECLARE_METATYPE(std::string)

class TestPaneText : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QVERIFY(tmp.isValid());
        testsupport::useSettingsFolder(tmp.path());
    }

    void todaysPanesShowEachByteAsBefore()
    {
        auto pane = makePane();
        QVERIFY(!pane->textAsUtf8());
        QVERIFY(!pane->hideTerminalCodes());
        receive(*pane, "caf\xc3\xa9 \x1b[1m!");
        // The code page's characters, and the escape's picture.
        QCOMPARE(paneLines(pane.get()), QStringList{QString::fromUtf8("caf\xc3\x83\xc2\xa9 \xe2\x90\x9b[1m!")});
    }

    void utf8Reads_data()
    {
        QTest::addColumn<std::string>("first");
        QTest::addColumn<std::string>("second");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("whole characters") << std::string("caf\xc3\xa9 \xe2\x82\xac") << std::string("\xf0\x9f\x98\x80")
                                          << QStringList{u"caf\u00e9 \u20ac"_qs, QString::fromUcs4(U"\U0001F600")};
        QTest::newRow("two-byte character split") << std::string("ab\xc3") << std::string("\xa9" "cd")
                                                  << QStringList{"ab", u"\u00e9cd"_qs};
        QTest::newRow("three-byte character split after two") << std::string("\xe2\x82") << std::string("\xac")
                                                              << QStringList{u"\u20ac"_qs};
        QTest::newRow("four-byte character split after one") << std::string("x\xf0") << std::string("\x9f\x98\x80y")
                                                             << QStringList{"x", QString::fromUcs4(U"\U0001F600y")};
        // A byte that is no part of a character shows as the code page's: e acute in windows-1252,
        // which could start one, with the next read, which says it does not.
        QTest::newRow("code page byte") << std::string("caf\xe9") << std::string("!")
                                        << QStringList{"caf", u"\u00e9!"_qs};
        QTest::newRow("code page bytes that start nothing") << std::string("\xa9 \x80") << std::string("1")
                                                            << QStringList{u"\u00a9 \u20ac"_qs, "1"};
        QTest::newRow("a start never completed") << std::string("a\xe2\x82") << std::string("z")
                                                 << QStringList{"a", u"\u00e2\u201az"_qs};
    }

    // A client's pane: each read an entry, a character split between two reads shown as one.
    void utf8Reads()
    {
        QFETCH(std::string, first);
        QFETCH(std::string, second);
        QFETCH(QStringList, lines);
        auto pane = makePane();
        pane->setTextAsUtf8(true);
        receive(*pane, first);
        receive(*pane, second);
        QCOMPARE(paneLines(pane.get()), lines);
    }

    void streamLines_data()
    {
        QTest::addColumn<std::string>("bytes");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<bool>("hide");
        QTest::addColumn<QStringList>("lines");
        const std::string boot = "\x1b[0;32mU-Boot\x1b[0m 2024\r\n\x1b]0;board\x07=> \x1b[2J\x1b[10;5Hboot\r\n50%\r60%\r\n";
        QTest::newRow("codes hidden") << boot << false << true << QStringList{"U-Boot 2024", "=> boot", "50%60%"};
        QTest::newRow("codes shown as their pictures")
            << std::string("a\x1b[1mb\r\nc") << false << false << QStringList{u"a\u241b[1mb"_qs, "c"};
        QTest::newRow("UTF-8 and codes hidden") << std::string("\x1b[31m\xe2\x82\xac 5\x1b[0m\nnext") << true << true
                                                << QStringList{u"\u20ac 5"_qs, "next"};
        QTest::newRow("UTF-8 shown, C1 bytes inside characters kept")
            << std::string("\xe2\x80\x9c" "q\xe2\x80\x9d\n") << true << true << QStringList{u"\u201cq\u201d"_qs};
    }

    // The serial pane's stream, cut into two reads at every byte: the same lines every time.
    void streamLines()
    {
        QFETCH(std::string, bytes);
        QFETCH(bool, utf8);
        QFETCH(bool, hide);
        QFETCH(QStringList, lines);
        for (std::size_t cut = 0; cut <= bytes.size(); ++cut) {
            auto pane = makePane();
            pane->setTextAsUtf8(utf8);
            pane->setHideTerminalCodes(hide);
            pane->appendStream(std::string_view(bytes).substr(0, cut));
            pane->appendStream(std::string_view(bytes).substr(cut));
            QCOMPARE(paneLines(pane.get()), lines);
        }
    }

    void clientReadsHideCodesSplitBetweenThem()
    {
        auto pane = makePane();
        pane->setHideTerminalCodes(true);
        receive(*pane, "ok\x1b[3");
        receive(*pane, "2mgreen\x1b]0;ti");
        receive(*pane, "tle\x07 end");
        QCOMPARE(paneLines(pane.get()), (QStringList{"ok", "green", " end"}));
    }

    void streamStampsEveryLineItBegins()
    {
        auto pane = makePane();
        pane->setClock([] { return QTime(9, 15, 30, 7); });
        pane->setTimeStamps(true);
        pane->appendStream("Start");
        pane->appendStream("ing kernel\r\nlogin: ");
        QCOMPARE(paneLines(pane.get()), (QStringList{"09:15:30.007 Starting kernel", "09:15:30.007 login: "}));
    }

    void theLogAndTheHexViewKeepEveryByte()
    {
        const std::string bytes = "\x1b[1mA\xe2\x82";
        QTemporaryDir dir;
        const QString path = dir.filePath("serial.log");
        auto pane = makePane();
        pane->setStreamCapture(true);
        pane->setTextAsUtf8(true);
        pane->setHideTerminalCodes(true);
        pane->startLog(path, false);
        pane->appendStream(bytes);
        pane->appendStream("\xac\r\n");
        pane->setHexView(true);
        pane->appendStream(bytes);
        pane->stopLog();
        QCOMPARE(testsupport::readTestFile(path), QByteArray::fromStdString(bytes + "\xac\r\n" + bytes));
        const QStringList lines = paneLines(pane.get());
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], u"A\u20ac"_qs);
        // Every byte in hex, and the printable ASCII ones beside them.
        QVERIFY2(lines[1].startsWith("1B 5B 31 6D 41 E2 82 "), qPrintable(lines[1]));
        QVERIFY2(lines[1].endsWith("  .[1mA.."), qPrintable(lines[1]));
    }

    void caretSelectionAndCopyTakeACharacterAsOne()
    {
        auto pane = makePane();
        pane->setTextAsUtf8(true);
        pane->show();
        QApplication::setActiveWindow(pane.get());
        QVERIFY(QTest::qWaitForWindowActive(pane.get()));
        pane->setFocus();
        pane->appendStream("a\xe2\x82\xac" "b");  // a, the euro sign (three bytes), b
        pane->flush();
        QCOMPARE(pane->caret().column, 5u);
        // An input method is told the place in characters of the text it is shown: three.
        QCOMPARE(pane->inputMethodQuery(Qt::ImCursorPosition).toInt(), 3);
        QTest::keyClick(pane.get(), Qt::Key_Left);
        QCOMPARE(pane->caret().column, 4u);
        QTest::keyClick(pane.get(), Qt::Key_Left);
        QCOMPARE(pane->caret().column, 1u);
        QTest::keyClick(pane.get(), Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(pane->selectedText(), u"\u20acb"_qs);
        pane->copy();
        QCOMPARE(QApplication::clipboard()->text(), u"\u20acb"_qs);
        QTest::keyClick(pane.get(), Qt::Key_End);
        QTest::keyClick(pane.get(), Qt::Key_Left);
        QTest::keyClick(pane.get(), Qt::Key_Backspace);
        QCOMPARE(paneLines(pane.get()), QStringList{"ab"});
        // Typed, a character outside the code page goes in whole.
        QKeyEvent typed(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, u"\u4e2d"_qs);
        QApplication::sendEvent(pane.get(), &typed);
        QCOMPARE(paneLines(pane.get()), QStringList{u"a\u4e2db"_qs});
    }

    void clearForgetsACharacterBegun()
    {
        auto pane = makePane();
        pane->setTextAsUtf8(true);
        receive(*pane, "ab\xc3");
        pane->clearPane();
        receive(*pane, "x");
        QCOMPARE(paneLines(pane.get()), QStringList{"x"});
    }

    // Ctrl+Right goes to the end of a word, letters outside ASCII and all, up to the line's end.
    void wordMovesTakeLettersOutsideAscii()
    {
        auto pane = makePane();
        pane->setTextAsUtf8(true);
        pane->show();
        QApplication::setActiveWindow(pane.get());
        QVERIFY(QTest::qWaitForWindowActive(pane.get()));
        pane->setFocus();
        pane->appendStream("caf\xc3\xa9 cr\xc3\xa8me");
        pane->flush();
        QTest::keyClick(pane.get(), Qt::Key_Home);
        QTest::keyClick(pane.get(), Qt::Key_Right, Qt::ControlModifier);
        QCOMPARE(pane->caret().column, 5u);
        QTest::keyClick(pane.get(), Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(pane->selectedText(), u" cr\u00e8me"_qs);
        QCOMPARE(pane->caret().column, 12u);
    }

    void menuTogglesTheChoices()
    {
        auto pane = makePane();
        std::unique_ptr<QMenu> menu(pane->createPaneMenu(nullptr));
        for (QAction* action : menu->actions()) {
            if (action->text().remove('&') == "Text as UTF-8" || action->text().remove('&') == "Hide terminal codes") {
                QVERIFY(action->isCheckable());
                QVERIFY(!action->isChecked());
                action->trigger();
            }
        }
        QVERIFY(pane->textAsUtf8());
        QVERIFY(pane->hideTerminalCodes());
        // The owner's defaults stay as they were: the user made these choices.
        QVERIFY(!pane->textAsUtf8ByDefault());
        QVERIFY(!pane->hideTerminalCodesByDefault());
        receive(*pane, "\x1b[1m\xc3\xa9");
        QCOMPARE(paneLines(pane.get()), QStringList{u"\u00e9"_qs});
    }

    // The serial pane is made with both on: a file that never held a choice leaves them so and
    // gets none written; a choice kept in the file wins over the default.
    void ownersDefaultStandsUntilAChoiceIsKept_data()
    {
        QTest::addColumn<QByteArray>("stored");
        QTest::addColumn<bool>("utf8");
        QTest::addColumn<bool>("hide");
        QTest::newRow("nothing kept") << QByteArray() << true << true;
        QTest::newRow("UTF-8 turned off") << QByteArray("[views]\nserial.utf8=0\n") << false << true;
        QTest::newRow("codes shown") << QByteArray("[views]\nserial.terminalcodes=0\n") << true << false;
    }

    void ownersDefaultStandsUntilAChoiceIsKept()
    {
        QFETCH(QByteArray, stored);
        QFETCH(bool, utf8);
        QFETCH(bool, hide);
        // Where the program keeps a settings file of that name: a folder "Vornic" on Windows.
        const QString path = settings::settingsFilePath("choices.ini");
        QVERIFY(settings::makeSettingsDirectory(path) == std::nullopt);
        {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(stored);
        }
        auto pane = makePane();
        pane->setTextAsUtf8(true);
        pane->setHideTerminalCodes(true);
        settings::TIniFile file("choices.ini");
        const std::vector<settings::NamedPane> panes{{"serial", pane.get()}};
        settings::loadPaneChoices(file.Snapshot(), panes);
        QCOMPARE(pane->textAsUtf8(), utf8);
        QCOMPARE(pane->hideTerminalCodes(), hide);
        file.WriteStrings(settings::paneChoiceEntries(panes));
        // What was read is written back as it was; nothing is added.
        QCOMPARE(testsupport::readTestFile(path), stored);
    }

private:
    QTemporaryDir tmp;
};

QTEST_MAIN(TestPaneText)
#include "tst_pane_text.moc"
