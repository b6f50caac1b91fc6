// The log pane widget: rows as the font measures them, appends reaching the screen once per
// frame, and the editing a user expects of a text area (caret, selection, typing, clipboard).
#include "panes/ByteGlyphs.h"
#include "panes/FontAdvances.h"
#include "panes/LogPane.h"
#include "support/MenuClick.h"
#include "support/PaneLines.h"
#include "support/ShownPath.h"

#include <QApplication>
#include <QDir>
#include <QClipboard>
#include <QDate>
#include <QFile>
#include <QFileInfo>
#include <QFontInfo>
#include <QTemporaryDir>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>
#include <QVBoxLayout>

#ifndef _WIN32
#include <csignal>

#include <sys/resource.h>
#include <sys/stat.h>
#endif

using panes::LogPane;
using panes::PanePosition;

namespace {

// Must agree with the pane's own margin: the expected wrapping width is worked out from it, and
// the clicks are aimed by it.
constexpr int kMargin = 4;  // between the frame and the text

// Gives the text as the pane paints it, control and code page bytes included, so that Qt's metrics
// measure what is really shown. The length is passed along, so the string does not depend on a
// terminator.
QString glyphs(std::string_view bytes)
{
    const std::u16string g = panes::glyphsOf(bytes);
    return QString::fromUtf16(g.data(), static_cast<qsizetype>(g.size()));
}

// The font and its pixel size are fixed here so that rows do not depend on the desktop's settings.
// The pane is not shown yet; a test that sends keys or clicks calls showFocused() on it first.
std::unique_ptr<LogPane> makePane(int width, int height)
{
    auto pane = std::make_unique<LogPane>();
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    pane->setFont(font);
    pane->resize(width, height);
    return pane;
}

// Shown, active and focused, so that keys and clicks reach it.
void showFocused(LogPane& pane)
{
    pane.show();
    QApplication::setActiveWindow(&pane);
    // A failing check in a helper returns from the helper alone: the failure is recorded, but the
    // calling test runs on.
    QVERIFY(QTest::qWaitForWindowActive(&pane));
    pane.setFocus();
    QTRY_VERIFY(pane.hasFocus());
}

// Taken from what the pane tells input methods, which is a public way to learn where on the screen
// the caret is. The rectangle is in the pane's coordinates.
QRect caretRect(const LogPane& pane)
{
    return pane.inputMethodQuery(Qt::ImCursorRectangle).toRect();
}

// Both ends are included. The flush brings the caret and the scrolling up to date at once, so
// callers can look at the view without waiting for a frame.
void fillNumbered(LogPane& pane, int from, int to)
{
    for (int i = from; i <= to; ++i)
        pane.appendBounded("line " + std::to_string(i));
    pane.flush();
}

// The line shown at the top, as a click there finds it (which moves the caret there).
std::size_t lineAtTop(LogPane& pane)
{
    // One pixel inside the margin on both axes, which is within the first character of the first
    // visible row, so the caret lands at that row's start.
    QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, QPoint(kMargin + 1, kMargin + 1));
    return pane.caret().line;
}

// The line shown at the bottom, likewise.
std::size_t lineAtBottom(LogPane& pane)
{
    // Just above the bottom margin, within the last visible row. If that row is the empty line
    // after the newest entry, the result is one more than the newest entry's index.
    QTest::mouseClick(pane.viewport(), Qt::LeftButton, {}, QPoint(kMargin + 1, pane.viewport()->height() - kMargin - 2));
    return pane.caret().line;
}

// A positive count turns the wheel away from the user, which scrolls up. Qt counts 120 units of
// angle for one notch. The event goes to the viewport, since a scroll area takes its wheel events
// there.
void turnWheel(LogPane& pane, int steps)
{
    const QPointF at(20, 20);
    QWheelEvent wheel(at, pane.viewport()->mapToGlobal(at), QPoint(), QPoint(0, 120 * steps), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(pane.viewport(), &wheel);
}

}  // namespace

namespace panes {
// QCOMPARE finds this by the argument's namespace, so it has to live in panes; without it a failed
// comparison could not print the positions. Qt Test releases the result with delete[], which is
// why it is made by qstrdup.
char* toString(const PanePosition& position)
{
    return qstrdup(toText(position).c_str());
}
}  // namespace panes

// Qt Test runs the private slots as tests; one whose name ends in _data first fills the rows that
// its namesake reads with QFETCH. Each test makes its own pane, so none depends on what another
// left in it. What is shared by the process, such as HOME, the file-size limit and the signal
// action, is put back by the test that changes it.
class TestLogPane : public QObject {
    Q_OBJECT

private slots:
    void rowsFitTheWidthAsTheFontMeasuresThem_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::newRow("words wrap") << QByteArray(
            "Received from 127.0.0.1: 'the quick brown fox jumps over the lazy dog and keeps on running "
            "far beyond the right edge of this narrow pane'");
        QTest::newRow("one long word") << QByteArray(400, 'W');
        // The CR and LF here are bytes within one entry: the row count checked below treats the
        // whole of it as a single line.
        QTest::newRow("controls") << QByteArray("lone\rCR and lone\nLF and \x01\x02\x03 many times over and over again");
        QTest::newRow("8-bit") << QByteArray(120, '\xE9');
        QTest::newRow("code page") << QByteArray("\x80\x84\x85\x89\x99\x9f sold for \x80 42 \x85 and more and more text");
    }

    void rowsFitTheWidthAsTheFontMeasuresThem()
    {
        // Each row, as Qt's own font metrics measure its text, fits the pane; and the row is
        // full: the next glyph would not have fitted (or the row ends at a blank).
        QFETCH(QByteArray, entry);
        const std::string bytes = entry.toStdString();
        for (int width : {449, 481, 120}) {
            auto pane = makePane(width, 81);
            pane->appendLine(bytes);
            const QFont font = panes::paneFont(pane->font());
            const QFontMetricsF metrics(font);
            // contentsRect() leaves the frame out, and the margin comes off on both sides.
            const qreal usable = pane->contentsRect().width() - 2 * kMargin;
            std::vector<std::uint32_t> starts;
            // The row starts come from the wrapping function itself. The loop below holds them
            // against Qt's metrics, and the last check holds the pane against them, so an error in
            // either the function or the pane's use of it shows up.
            panes::rowStarts(bytes, panes::wrapMetricsFor(font, static_cast<int>(usable)), starts);
            // The end of the text closes the list, so row r is the bytes from starts[r] up to
            // starts[r + 1], and there is one row fewer than there are values.
            starts.push_back(static_cast<std::uint32_t>(bytes.size()));
            for (std::size_t r = 0; r + 1 < starts.size(); ++r) {
                std::string row = bytes.substr(starts[r], starts[r + 1] - starts[r]);
                const bool endsAtBlank = !row.empty() && row.back() == ' ';
                // Blanks at the end of a row may hang past the edge, so they are not measured.
                while (!row.empty() && row.back() == ' ')
                    row.pop_back();
                // Half a pixel of leeway, because the two ways of measuring may round differently.
                QVERIFY2(metrics.horizontalAdvance(glyphs(row)) <= usable + 0.5, row.c_str());
                // The last row may be short, and so may a row that ended at a blank, because the
                // word after it moved down whole. Any other row was cut inside a word and must be
                // full.
                if (r + 2 < starts.size() && !endsAtBlank) {
                    const std::string more = row + bytes[starts[r + 1]];
                    QVERIFY2(metrics.horizontalAdvance(glyphs(more)) > usable - 0.5, more.c_str());
                }
            }
            // The empty line that follows the entry, where the caret waits, does not count as a
            // row.
            QCOMPARE(pane->rowCount(), static_cast<int>(starts.size()) - 1);
        }
    }

    void appendsReachTheScreenOncePerFrame()
    {
        auto pane = makePane(449, 81);
        for (int i = 0; i < 500; ++i)
            pane->appendLine("datagram " + std::to_string(i));
        // The text is there at once; the caret and the scrolling follow at the next frame.
        QCOMPARE(pane->caret(), (PanePosition{0, 0}));
        QVERIFY(pane->text().startsWith("datagram 0\ndatagram 1\n"));
        // No event ran since the caret was seen at the start, so it was text() that brought the
        // pending appends in. The caret is now on the empty line after 500 entries.
        QCOMPARE(pane->caret(), (PanePosition{500, 0}));
        pane->appendLine("late");
        // This time nothing asks for the text; the check lets the event loop run, and the
        // scheduled frame moves the caret.
        QTRY_COMPARE(pane->caret(), (PanePosition{501, 0}));
    }

    void updateBracketHoldsTheScreenBack()
    {
        auto pane = makePane(449, 81);
        pane->beginUpdate();
        pane->beginUpdate();
        pane->appendBounded("held");
        pane->endUpdate();
        // Brackets nest: two were opened, so the first end still holds the screen back, and it
        // takes the second to schedule the frame.
        QVERIFY(!pane->flushScheduled());
        pane->endUpdate();
        QVERIFY(pane->flushScheduled());
        QTRY_COMPARE(pane->caret(), (PanePosition{1, 0}));
    }

    void caretFollowsAppendsIntoViewAndSelectionIsDropped()
    {
        auto pane = makePane(449, 81);
        showFocused(*pane);
        pane->appendLine("first");
        pane->flush();
        QTest::keyClick(pane.get(), Qt::Key_Up);
        QTest::keyClick(pane.get(), Qt::Key_End, Qt::ShiftModifier);
        QCOMPARE(pane->selectedText(), QString("first"));
        for (int i = 0; i < 100; ++i)
            pane->appendLine("line " + std::to_string(i));
        pane->flush();
        QCOMPARE(pane->selectedText(), QString());
        // One entry and then a hundred make 101 lines, and the caret stands on the empty one after
        // them.
        QCOMPARE(pane->caret(), (PanePosition{101, 0}));
        // The newest entry is in view: the caret's row lies inside the visible area.
        const QRect caret = caretRect(*pane);
        // A null rectangle has to be ruled out first, or the next check could not tell a hidden
        // caret from one in view.
        QVERIFY(!caret.isNull());
        QVERIFY(pane->rect().contains(caret));
    }

    void typedTextCountsAndNextEntryStartsOnItsOwnLine()
    {
        // The window takes over both widgets when its layout adds them and deletes them at the end
        // of the test, so the plain pointers need no cleaning up.
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* pane = new LogPane;
        auto* after = new QLineEdit;
        layout->addWidget(pane);
        layout->addWidget(after);
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        pane->appendBounded("Client 1 connected");
        pane->setFocus();
        QTRY_VERIFY(pane->hasFocus());
        QTest::keyClicks(pane, "abc");
        pane->appendBounded("entry");
        pane->appendBounded("later");
        // Typing left the last line open, so the entry after it has to put a line end in front of
        // itself. The following entry does the same, which is why this text ends without a line
        // end although entries usually leave one behind them.
        QCOMPARE(pane->text(), QString("Client 1 connected\nabc\nentry\nlater"));
        QCOMPARE(pane->rowCount(), 4);
        // Tab leaves the pane for the next control.
        QTest::keyClick(pane, Qt::Key_Tab);
        QTRY_VERIFY(after->hasFocus());
    }

    void editingKeys_data()
    {
        // Starting from "one\ntwo\n" with the caret at the end (on the empty last line).
        QTest::addColumn<QList<QKeyCombination>>("keys");
        QTest::addColumn<QString>("text");
        QTest::addColumn<PanePosition>("caret");
        using K = QKeyCombination;
        // The caret starts at {2, 0}, so Backspace removes the line end before it and lands after
        // "two", at {1, 3}.
        QTest::newRow("backspace joins lines") << QList<K>{K(Qt::Key_Backspace)} << "one\ntwo" << PanePosition{1, 3};
        QTest::newRow("home, delete") << QList<K>{K(Qt::Key_Up), K(Qt::Key_Home), K(Qt::Key_Delete)} << "one\nwo\n"
                                      << PanePosition{1, 0};
        // Up and Right lead to {1, 1}, between the t and the w, and Return carries "wo" down to a
        // line of its own.
        QTest::newRow("return splits a line") << QList<K>{K(Qt::Key_Up), K(Qt::Key_Right), K(Qt::Key_Return)}
                                              << "one\nt\nwo\n" << PanePosition{2, 0};
        // Shift+Up from {2, 0} to {1, 0} selects "two" with its line end, so the typed x replaces
        // both and no empty last line remains.
        QTest::newRow("select up and type over") << QList<K>{K(Qt::ShiftModifier, Qt::Key_Up), K(Qt::Key_X)}
                                                 << "one\nx" << PanePosition{1, 1};
        QTest::newRow("select all and delete") << QList<K>{K(Qt::ControlModifier, Qt::Key_A), K(Qt::Key_Delete)}
                                               << "" << PanePosition{0, 0};
        // The caret goes to the end of "one", back to its start, and then selects the word. The
        // selection stops at the end of the line: the line end survives the Backspace, leaving an
        // empty first line.
        QTest::newRow("word left, shift word right, backspace")
            << QList<K>{K(Qt::Key_Up), K(Qt::Key_Up), K(Qt::Key_End), K(Qt::ControlModifier, Qt::Key_Left),
                        K(Qt::ShiftModifier | Qt::ControlModifier, Qt::Key_Right), K(Qt::Key_Backspace)}
            << "\ntwo\n" << PanePosition{0, 0};
    }

    void editingKeys()
    {
        QFETCH(QList<QKeyCombination>, keys);
        QFETCH(QString, text);
        QFETCH(PanePosition, caret);
        auto pane = makePane(449, 81);
        showFocused(*pane);
        pane->appendLine("one");
        pane->appendLine("two");
        // The caret reaches the end only with a flush. Without it the first key would act on a
        // position the rows do not assume.
        pane->flush();
        for (const QKeyCombination& key : keys)
            QTest::keyClick(pane.get(), key.key(), key.keyboardModifiers());
        QCOMPARE(pane->text(), text);
        QCOMPARE(pane->caret(), caret);
    }

    void clipboardRoundTripKeepsBytes()
    {
        auto pane = makePane(449, 81);
        showFocused(*pane);
        pane->appendLine("ctl \x01 and \x80 and \xE9");
        pane->flush();
        QTest::keyClick(pane.get(), Qt::Key_Up);
        QTest::keyClick(pane.get(), Qt::Key_End, Qt::ShiftModifier);
        QTest::keyClick(pane.get(), Qt::Key_C, Qt::ControlModifier);
        // The clipboard gets the characters shown, not the bytes: the control byte 0x01 goes out
        // as its picture U+2401, and 0x80 as the euro sign it is in the code page. Pasting has to
        // turn each back into its byte.
        QCOMPARE(QApplication::clipboard()->text(), QString::fromUtf16(u"ctl \u2401 and \u20AC and \u00E9"));
        // Pasted back at the end: the same bytes, so the same glyphs.
        QTest::keyClick(pane.get(), Qt::Key_End, Qt::ControlModifier);
        QTest::keyClick(pane.get(), Qt::Key_V, Qt::ControlModifier);
        const std::string last(pane->model().line(1));
        QCOMPARE(last, std::string("ctl \x01 and \x80 and \xE9"));
    }

    void mousePlacesTheCaretAndSelectsWords()
    {
        auto pane = makePane(449, 81);
        showFocused(*pane);
        pane->appendLine("hello world");
        pane->flush();
        const QFontMetricsF metrics(panes::paneFont(pane->font()));
        // The pane's own font for painting decides the row height, so half of that below the
        // margin is the middle of the first row.
        const int rowMiddle = kMargin + QFontMetrics(panes::paneFont(pane->font())).height() / 2;
        // Just right of the boundary after "hel": the caret goes there.
        const int x = kMargin + static_cast<int>(metrics.horizontalAdvance("hel")) + 1;
        // A click goes to the nearest boundary between characters. One pixel past the third
        // boundary is still closer to it than to the fourth.
        QTest::mouseClick(pane->viewport(), Qt::LeftButton, {}, QPoint(x, rowMiddle));
        QCOMPARE(pane->caret(), (PanePosition{0, 3}));
        // The point lies between the o and the r of "world", so the double click has to look for
        // the word's ends in both directions.
        const int worldX = kMargin + static_cast<int>(metrics.horizontalAdvance("hello wo"));
        QTest::mouseDClick(pane->viewport(), Qt::LeftButton, {}, QPoint(worldX, rowMiddle));
        QCOMPARE(pane->selectedText(), QString("world"));
    }

    void keyboardOpensThePaneMenu_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Shift+F10") << int(Qt::Key_F10) << int(Qt::ShiftModifier);
        QTest::newRow("Menu key") << int(Qt::Key_Menu) << int(Qt::NoModifier);
    }

    void keyboardOpensThePaneMenu()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        auto pane = makePane(449, 81);
        showFocused(*pane);
        pane->appendLine("text");
        pane->flush();
        QTest::keyClick(pane.get(), Qt::Key(key), Qt::KeyboardModifiers(modifiers));
        QMenu* menu = nullptr;
        // The menu comes up through the event loop. The lookup is part of the condition, so it is
        // repeated on each try until the menu exists as a child of the pane and is visible.
        QTRY_VERIFY((menu = pane->findChild<QMenu*>()) != nullptr && menu->isVisible());
        QStringList entries;
        // Separators and mnemonic marks are left out; the names and their order are what is
        // compared.
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                entries << action->text().remove('&');
        QCOMPARE(entries, (QStringList{"Cut", "Copy", "Paste", "Delete", "Select All", "Log to file...", "Save as...",
                                       "Clear", "Show as hex", "Time stamps", "Text as UTF-8", "Hide terminal codes",
                                       "Lines kept"}));
        menu->close();
    }

    void logKeepsEveryEntryWholeAfterTheScreenLetItGo()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("server.log");
        auto pane = makePane(449, 81);
        // A fixed clock makes the stamps predictable: this time is written as 14:03:05.042.
        pane->setClock([] { return QTime(14, 3, 5, 42); });
        pane->startLog(path, false);
        QCOMPARE(pane->logFile(), path);
        // Logged while stamps are still off, so its line in the file has none: the setting applies
        // from the next entry on.
        pane->appendBounded("before stamps");
        pane->setTimeStamps(true);
        for (int i = 0; i < 300; ++i)
            pane->appendBounded("entry " + std::to_string(i));
        // The length is given because of the NUL: 4 bytes up to and with it, 6 for "kept" and its
        // CR LF, and 16 for the rest make 26.
        pane->appendBounded(std::string("nul\0kept\r\nand CR LF inside", 26));
        QVERIFY(pane->rowCount() <= 201);  // the screen kept only the newest
        // The file is read straight after this, so stopping must have written out whatever was
        // still waiting in memory.
        pane->stopLog();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("=== log started "));
        QByteArray expected = "before stamps\r\n";
        for (int i = 0; i < 300; ++i)
            expected += "14:03:05.042 entry " + QByteArray::number(i) + "\r\n";
        // The stamp with its blank is 13 bytes, the entry 26 and the line end 2, 41 in all. The CR
        // LF inside the entry is kept as it is and gets no second stamp.
        expected += QByteArray("14:03:05.042 nul\0kept\r\nand CR LF inside\r\n", 41);
        // The opening line carries the moment the log began, which the test does not foresee, so
        // the comparison starts after its line end.
        QCOMPARE(bytes.mid(bytes.indexOf("\r\n") + 2), expected);
        QVERIFY(pane->logFile().isEmpty());
    }

    void failingLogStopsOnceAndThePaneGoesOn()
    {
#ifdef _WIN32
        QSKIP("Windows has no file-size limit to make writes fail as a full disk would");
#else
        // A file-size limit makes the system refuse the writes past it, as a full disk would.
        QTemporaryDir dir;
        const QString path = dir.filePath("full.log");
        rlimit before {};
        QCOMPARE(::getrlimit(RLIMIT_FSIZE, &before), 0);
        // A write past the limit also raises SIGXFSZ, whose default action ends the process. With
        // the signal ignored, the write fails with an error the log can report.
        const auto oldAction = std::signal(SIGXFSZ, SIG_IGN);
        rlimit small = before;
        // Only the soft limit, 64 KiB, is lowered. The hard limit stays, so an ordinary process
        // may raise the soft one again afterwards.
        small.rlim_cur = 64 * 1024;
        QCOMPARE(::setrlimit(RLIMIT_FSIZE, &small), 0);
        auto pane = makePane(449, 81);
        QStringList failures;
        pane->setFailureSink([&failures](const QString& text) { failures << text; });
        pane->startLog(path, false);
        for (int i = 0; i < 5; ++i)
            pane->appendBounded(std::string(300000, 'x'));  // past what is kept before a write
        // The failure reaches the sink while the event loop runs, not from within the append, so
        // the check has to wait for it.
        QTRY_COMPARE(failures.size(), 1);
        ::setrlimit(RLIMIT_FSIZE, &before);
        // The limit and the signal action are back in place before the remaining checks, since a
        // failing check would leave the function.
        std::signal(SIGXFSZ, oldAction);
        QCOMPARE(failures[0], "Logging to " + testsupport::shownPath(path) + " stopped: File too large");
        // The log ends by itself after the failure: no stopLog() is called here.
        QTRY_VERIFY(pane->logFile().isEmpty());
        pane->appendBounded("still shown");
        QVERIFY(pane->text().endsWith("still shown\n"));
        // The append after the failure must neither try the file again nor report a second time.
        QCOMPARE(failures.size(), 1);
#endif
    }

    void aLogOnlyGoesToARegularFile_data()
    {
        QTest::addColumn<QString>("target");  // in a fresh folder
        QTest::addColumn<QString>("problem");
        QTest::newRow("directory") << "folder" << "it is a directory, not a regular file";
#ifdef _WIN32
        QTest::newRow("device") << "NUL" << "it is a device, not a regular file";
        // The system's own words, which wine's and Windows' differ in: any.
        QTest::newRow("missing folder") << "missing/x.log" << "";
#else
        QTest::newRow("named pipe, no reader") << "fifo" << "it is a named pipe, not a regular file";
        QTest::newRow("device") << "/dev/null" << "it is a device, not a regular file";
        QTest::newRow("missing folder") << "missing/x.log" << "No such file or directory";
#endif
    }

    void aLogOnlyGoesToARegularFile()
    {
        // None of these may make the window wait: a pipe with no reader would block an open
        // for writing until one came.
        QFETCH(QString, target);
        QFETCH(QString, problem);
        QTemporaryDir dir;
#ifndef _WIN32
        // The pipe and the folder are made for each row, whichever the row needs. Nobody opens the
        // pipe for reading, which is the case that would block.
        QCOMPARE(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600), 0);
#endif
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        // Device names are used as they are; anything else is placed in the temporary folder.
        const QString path = target.startsWith('/') || target == "NUL" ? target : dir.filePath(target);
        auto pane = makePane(449, 81);
        QStringList failures;
        pane->setFailureSink([&failures](const QString& text) { failures << text; });
        pane->startLog(path, true);
        if (problem.isEmpty()) {
            QCOMPARE(failures.size(), 1);
            // The fixed words around the path take 16 characters, so a total of more than 20
            // beyond the path means that a reason of some length follows, whatever its words.
            QVERIFY2(failures[0].startsWith("Cannot log to " + testsupport::shownPath(path) + ": ") &&
                         failures[0].size() > path.size() + 20,
                     qPrintable(failures[0]));
        } else {
            // Comparing whole lists also proves that there was one report and no more.
            QCOMPARE(failures, QStringList{"Cannot log to " + testsupport::shownPath(path) + ": " + problem});
        }
        QVERIFY(pane->logFile().isEmpty());
        // A refused log must not keep entries off the screen.
        pane->appendBounded("shown all the same");
        QCOMPARE(pane->text(), QString("shown all the same\n"));
    }

    void aResumedLogSaysSoOnlyAfterWhatItHolds()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("udp.log");
        auto pane = makePane(449, 81);
        for (const char* expected : {"=== log started ", "=== log resumed "}) {
            // With true, a file that already holds something is continued, and its new opening
            // line says "resumed". The first pass finds no file and must still say "started".
            pane->startLog(path, true);  // as after a restart
            pane->appendLine("entry");
            pane->stopLog();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            const QList<QByteArray> lines = file.readAll().split('\n');
            // Splitting after the final line end leaves an empty last piece, with the entry before
            // it and the opening line third from the end. Counting from the end finds the newest
            // opening line in both passes.
            QVERIFY2(lines[lines.size() - 3].startsWith(expected), lines[lines.size() - 3].constData());
        }
    }

    void aStreamLogIsTheBytesReceived_data()
    {
        QTest::addColumn<bool>("stamps");
        QTest::addColumn<QByteArray>("expected");
        // The bytes received are 3 + 4 + 3 + 5 = 15, and nothing else is in the file: no opening
        // line, no line ends added, and not the pane's notice about the client. The empty read
        // leaves no trace.
        QTest::newRow("without time stamps: the bytes alone")
            << false << QByteArray("hel" "lo\r\n" "\x00\xff\r" "\nnext", 15);
        // With stamps the notice is logged too, and each read gets a stamp of 13 bytes in front
        // and a CR LF behind, even when it ends with one of its own or is empty. The six entries
        // take 33 + 18 + 19 + 18 + 20 + 15 = 123 bytes.
        QTest::newRow("with time stamps: every entry on a line of its own")
            << true
            << QByteArray("09:15:00.250 Client 1 connected\r\n"
                          "09:15:00.250 hel\r\n"
                          "09:15:00.250 lo\r\n\r\n"
                          "09:15:00.250 \x00\xff\r\r\n"
                          "09:15:00.250 \nnext\r\n"
                          "09:15:00.250 \r\n", 123);
    }

    void aStreamLogIsTheBytesReceived()
    {
        QFETCH(bool, stamps);
        QFETCH(QByteArray, expected);
        QTemporaryDir dir;
        const QString path = dir.filePath("client1.log");
        auto pane = makePane(449, 81);
        pane->setStreamCapture(true);
        pane->setClock([] { return QTime(9, 15, 0, 250); });
        pane->setTimeStamps(stamps);
        pane->startLog(path, false);
        // Hands over the same bytes as the text to show and as the data received, with an empty
        // heading between them.
        const auto received = [&pane](std::string_view bytes) {
            pane->appendEntry({bytes, true, {}, bytes}, true);
        };
        pane->appendBounded("Client 1 connected");
        // The reads cut through a line and through a CR LF, and one of them is empty. The piece
        // with the NUL needs its length, or it would count as empty as well.
        for (std::string_view piece : {std::string_view("hel"), std::string_view("lo\r\n"),
                                       std::string_view("\0\xff\r", 3), std::string_view("\nnext"),
                                       std::string_view()})
            received(piece);
        pane->stopLog();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), expected);
    }

    void dialogsStartWhereTheUserKeepsFiles()
    {
#ifdef _WIN32
        QSKIP("Windows keeps the documents folder in its settings, not under a home a test can move");
#endif
        QTemporaryDir home;
        const QByteArray oldHome = qgetenv("HOME");
        // The home folder is a fresh one, so the folders the dialogs find are those this test
        // creates.
        qputenv("HOME", QFile::encodeName(home.path()));
        auto pane = makePane(449, 81);
        pane->setLogName("udp");
        QStringList folders;
        QString answer;
        // Stands in for the file dialog: it notes the folder proposed and returns the answer set
        // beforehand. An empty answer is a user who cancels.
        pane->setAskPath([&](const QString&, const QString& proposal, bool) {
            folders << QFileInfo(proposal).absolutePath();
            return answer;
        });
        const auto save = [&pane] {
            // The menu is built anew for each choice, and without a parent, so the pointer here
            // owns it.
            std::unique_ptr<QMenu> menu(pane->createPaneMenu(nullptr));
            for (QAction* action : menu->actions())
                if (action->text().remove('&') == "Save as...")
                    action->trigger();
            QCoreApplication::processEvents();  // the dialog comes once the menu has returned
        };
        save();  // no documents folder: home
        QVERIFY(QDir(home.path()).mkdir("Documents"));
        save();  // the documents folder
        QVERIFY(QDir(home.path()).mkdir("boards"));
        answer = home.filePath("boards/a.txt");
        save();  // the user goes elsewhere
        // The last dialog is cancelled. It writes nothing, but the folder it proposes is still
        // noted.
        answer.clear();
        save();  // and starts there next time
        // Put back before the comparison, because a failing comparison returns at once and would
        // leave HOME changed for later tests.
        qputenv("HOME", oldHome);
        // The folder is noted before the answer takes effect, so the third call still shows
        // Documents even though the user went to boards in it. The change is seen in the fourth.
        QCOMPARE(folders, (QStringList{home.path(), home.filePath("Documents"), home.filePath("Documents"),
                                       home.filePath("boards")}));
    }

    void menuEntriesHaveMnemonicsOfTheirOwn()
    {
        auto pane = makePane(449, 81);
        std::unique_ptr<QMenu> menu(pane->createPaneMenu(nullptr));
        QStringList keys;
        for (QAction* action : menu->actions()) {
            const QString text = action->text();
            const qsizetype amp = text.indexOf('&');
            // Separators and entries without a mark are passed over. The letters are lowered
            // because a mnemonic works in either case.
            if (amp >= 0)
                keys << text.mid(amp + 1, 1).toLower();
        }
        QCOMPARE(keys.size(), 11);
        keys.removeDuplicates();
        // The count is the same after duplicates are removed, so no two entries share a letter.
        QCOMPARE(keys.size(), 11);
    }

    void menuChoosesTheLogFileAndSavesAndClears()
    {
        QTemporaryDir dir;
        auto pane = makePane(449, 81);
        pane->setLogName("client1");
        QStringList suggested;
        QString answer = dir.filePath("chosen.log");
        // Answers in place of the file dialog and keeps the names proposed, so that both the
        // proposal and the effect of the answer can be checked.
        pane->setAskPath([&](const QString&, const QString& proposal, bool) {
            suggested << QFileInfo(proposal).fileName();
            return answer;
        });
        // Triggers the entry by the name a user reads, with the mnemonic mark removed, from a menu
        // built for this one choice so that it reflects the pane's present state.
        auto choose = [&](const QString& entry) {
            std::unique_ptr<QMenu> menu(pane->createPaneMenu(nullptr));
            for (QAction* action : menu->actions())
                if (action->text().remove('&') == entry)
                    action->trigger();
            QCoreApplication::processEvents();  // the dialog comes once the menu has returned
        };
        choose("Log to file...");
        QCOMPARE(pane->logFile(), answer);
        QCOMPARE(suggested.last(), "client1-" + QDate::currentDate().toString(Qt::ISODate) + ".log");
        pane->appendBounded("one");
        pane->appendBounded(std::string("t\x01o"));
        choose("Log to file...");  // chosen again: stops
        QVERIFY(pane->logFile().isEmpty());
        answer = dir.filePath("saved.txt");
        choose("Save as...");
        QFile saved(answer);
        QVERIFY(saved.open(QIODevice::ReadOnly));
        // The saved file has the pane's bytes with CR LF after each line. The control byte is
        // written as itself, not as the picture shown for it.
        QCOMPARE(saved.readAll(), QByteArray("one\r\nt\x01o\r\n"));
        // A name typed without an extension gets the entry's own; one with another keeps it.
        answer = dir.filePath("bare");
        choose("Save as...");
        QVERIFY(QFile::exists(dir.filePath("bare.txt")));
        answer = dir.filePath("kept.log");
        choose("Save as...");
        QVERIFY(QFile::exists(answer));
        QVERIFY(!QFile::exists(answer + ".txt"));
        answer = dir.filePath("capture");
        choose("Log to file...");
        QCOMPARE(pane->logFile(), dir.filePath("capture.log"));
        // The entry is a toggle, so choosing it while a log runs ends that log; the steps after it
        // work on a pane without one.
        choose("Log to file...");
        choose("Clear");
        QCOMPARE(pane->text(), QString());
        QCOMPARE(pane->rowCount(), 0);
    }

    void hexViewShowsThePeersBytes()
    {
        auto pane = makePane(535, 152);
        // Appended before the hex view is on. Switching it on later must leave this entry as it
        // was, which the first expected line checks.
        pane->appendEntry({"Received from 127.0.0.1: 'Hi'", true, "Received from 127.0.0.1", "Hi"}, true);
        pane->setHexView(true);
        // The columns line up: every character a hex row can hold has the same advance.
        const QFontMetricsF metrics(panes::paneFont(pane->font()));
        // The loop runs over printable ASCII, from the blank to '~'.
        for (char c = ' '; c < 0x7f; ++c)
            QCOMPARE(metrics.horizontalAdvance(QChar(c)), metrics.horizontalAdvance(QChar('0')));
        // The same entry again, now in hex: the heading replaces the sentence, with the byte count
        // added, and a row of the bytes and their text follows.
        pane->appendEntry({"Received from 127.0.0.1: 'Hi'", true, "Received from 127.0.0.1", "Hi"}, true);
        pane->appendBounded("Client connecting: 127.0.0.1");
        // The entry that came without received bytes stays plain text in the hex view. In the
        // short row, blanks take the place of the missing bytes so that the text column keeps its
        // position.
        QCOMPARE(pane->text(), QString("Received from 127.0.0.1: 'Hi'\n"
                                       "Received from 127.0.0.1, 2 bytes\n"
                                       "48 69                                             Hi\n"
                                       "Client connecting: 127.0.0.1\n"));
    }

    void hexRowsFitThePaneAtItsNarrowest_data()
    {
        QTest::addColumn<int>("narrowest");
        QTest::addColumn<int>("now");
        QTest::addColumn<bool>("textSize");  // the text's 11 pixels leave the row room
        QTest::newRow("a client's pane") << 449 << 449 << false;
        QTest::newRow("narrower") << 330 << 330 << false;
        // The pane is 700 wide now but was told it can be 330, so the size has to suit 330; one
        // chosen for the present width would wrap once the pane shrinks.
        QTest::newRow("narrowest, grown since") << 330 << 700 << false;
        QTest::newRow("the server's") << 535 << 535 << true;
    }
    void hexRowsFitThePaneAtItsNarrowest()
    {
        QFETCH(int, narrowest);
        QFETCH(int, now);
        QFETCH(bool, textSize);
        auto pane = makePane(now, 81);
        // Set before the hex view is switched on, since this width, not the current one, decides
        // the size chosen.
        pane->setNarrowestWidth(narrowest);
        pane->setHexView(true);
        const int pixels = QFontInfo(pane->font()).pixelSize();
        // The hex view may shrink the font from the text's 11 pixels but does not enlarge it, and
        // 6 is the least accepted here.
        QVERIFY2(pixels <= 11 && pixels >= 6, qPrintable(QString::number(pixels)));
        if (textSize)
            QCOMPARE(pixels, 11);
        // Now the pane really is at its narrowest, which is where the full row has to fit.
        pane->resize(narrowest, 81);
        const std::string bytes = "0123456789ABCDEF";
        // Sixteen bytes fill one hex row exactly. The heading is empty, so no line with a byte
        // count comes before it.
        pane->appendEntry({bytes, true, {}, bytes}, true);
        pane->flush();
        QCOMPARE(pane->text(), QString("30 31 32 33 34 35 36 37  38 39 41 42 43 44 45 46  0123456789ABCDEF\n"));
        QCOMPARE(pane->rowCount(), 1);
        // One digit more than the row would not fit: the size is the largest that fits, not any smaller.
        if (!textSize) {
            QFont larger = pane->font();
            larger.setPixelSize(pixels + 1);
            const qreal advance = QFontMetricsF(panes::paneFont(larger)).horizontalAdvance(QLatin1Char('0'));
            // A full row has 66 characters: two groups of eight bytes at 23 each, 2 blanks between
            // them, 2 more before the text, and 16 of text. The width available is the narrowest
            // less the frame and less 8 for the two margins.
            QVERIFY2(advance * 66 > narrowest - (pane->width() - pane->contentsRect().width()) - 8,
                     qPrintable(QString::number(advance)));
        }
    }

    void viewStaysOnTheNewestRowsWhenTheBoundCutsAWrappedLine()
    {
        auto pane = makePane(449, 81);
        pane->appendBounded(std::string(60000, 'x'));  // hundreds of rows
        pane->flush();
        const QRect bottom = caretRect(*pane);
        // Makes sure that the view has scrolled and the caret is low on the screen; on the first
        // row, the final comparison would say little.
        QVERIFY(bottom.y() > 2 * bottom.height());  // the caret sits on the screen's last row
        pane->appendBounded("next");  // the bound cuts the front of the long line
        pane->flush();
        // The cut removes rows above the view, and the scroll position has to move by as many.
        // Otherwise the caret, now on another line, would not be on the same screen row.
        QCOMPARE(caretRect(*pane).y(), bottom.y());
    }

    void linesKeptChosenInTheMenu_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("scrollBar");
        QTest::addColumn<int>("linesLeft");
        QTest::addColumn<QString>("oldest");
        // 12,000 one-row lines. Over 200 rows, 50 go: 151 after the trim at 11,951, 49 since.
        QTest::newRow("about 200 rows") << "About 200 rows (trimmed by 50)" << false << 200 << "line 11801";
        // Over 10,000 lines, 100 go, at 10,001, 10,101 ... 11,901: 2,000 gone.
        QTest::newRow("10,000 lines") << "10,000 lines" << true << 10000 << "line 2001";
        // 12,000 lines stay below this bound, so nothing is trimmed and the first line is still
        // there.
        QTest::newRow("1,000,000 lines") << "1,000,000 lines" << true << 12000 << "line 1";
    }

    void linesKeptChosenInTheMenu()
    {
        QFETCH(QString, entry);
        QFETCH(bool, scrollBar);
        QFETCH(int, linesLeft);
        QFETCH(QString, oldest);
        auto pane = makePane(449, 81);
        showFocused(*pane);
        QVERIFY(!pane->verticalScrollBar()->isVisible());  // as every pane has always been
        QVERIFY(testsupport::clickSubmenuEntry(pane.get(), "Lines kept", entry));
        // The bar's appearance changes the layout, which may need a pass through the event loop.
        QTRY_COMPARE(pane->verticalScrollBar()->isVisible(), scrollBar);
        fillNumbered(*pane, 1, 12000);
        const QStringList lines = testsupport::paneLines(pane.get());
        QCOMPARE(lines.size(), linesLeft);
        QCOMPARE(lines.front(), oldest);
        QCOMPARE(lines.back(), QString("line 12000"));
        // The menu ticks what is in force.
        std::unique_ptr<QMenu> menu(pane->createPaneMenu(nullptr));
        QStringList ticked;
        // The choices sit in a submenu, so only actions that have a menu are looked into. The
        // comparison below then demands exactly one tick, on the entry chosen.
        for (QAction* action : menu->actions())
            if (action->menu() != nullptr)
                for (QAction* choice : action->menu()->actions())
                    if (choice->isChecked())
                        ticked << choice->text().remove('&');
        QCOMPARE(ticked, QStringList{entry});
        // The remaining steps need a scroll bar, which the choice by rows does not have.
        if (!scrollBar)
            return;
        // The ends of the bar are the ends of what is kept: the top shows the oldest line, the
        // bottom the newest (and, last, the empty line after it, where the next entry goes).
        QScrollBar* bar = pane->verticalScrollBar();
        QCOMPARE(bar->value(), bar->maximum());
        // The lines kept have the indexes 0 to linesLeft - 1, so linesLeft is the empty line after
        // them.
        QCOMPARE(lineAtBottom(*pane), std::size_t(linesLeft));
        bar->triggerAction(QAbstractSlider::SliderToMinimum);
        QCOMPARE(bar->value(), 0);
        QCOMPARE(lineAtTop(*pane), std::size_t{0});
        bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);  // the bar's arrow: a row down
        QCOMPARE(lineAtTop(*pane), std::size_t{1});
        bar->triggerAction(QAbstractSlider::SliderMove);
        bar->setSliderPosition(linesLeft / 2);  // dragged half-way
        // Each line takes one row here and the bar counts rows, so its value is the index of the
        // line at the top: 5,000 for the 10,000 kept.
        QCOMPARE(lineAtTop(*pane), std::size_t(linesLeft / 2));
        bar->triggerAction(QAbstractSlider::SliderToMaximum);
        QCOMPARE(lineAtBottom(*pane), std::size_t(linesLeft));
    }

    void appendsFollowTheEndUnlessTheUserReadsAbove_data()
    {
        QTest::addColumn<int>("way");  // how the user scrolls up
        QTest::newRow("Page Up") << 0;
        QTest::newRow("wheel") << 1;
        QTest::newRow("scroll bar's track") << 2;
    }

    void appendsFollowTheEndUnlessTheUserReadsAbove()
    {
        QFETCH(int, way);
        auto pane = makePane(449, 81);
        // This choice brings the scroll bar that one of the ways needs, and keeps so many lines
        // that none of the 450 is trimmed while positions are compared.
        pane->chooseLinesKept(panes::kTenThousandLines);
        showFocused(*pane);
        fillNumbered(*pane, 1, 300);
        QCOMPARE(lineAtBottom(*pane), std::size_t{300});  // the empty line after the newest
        if (way == 0) {
            for (int i = 0; i < 5; ++i)
                QTest::keyClick(pane.get(), Qt::Key_PageUp);
        } else if (way == 1) {
            turnWheel(*pane, 5);
        } else {
            for (int i = 0; i < 5; ++i)
                pane->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
        }
        const std::size_t top = lineAtTop(*pane);
        // The three ways move by different amounts, so the range is wide: the view has left the
        // end but is nowhere near the oldest line.
        QVERIFY2(top > 250 && top < 296, qPrintable(QString::number(top)));
        QTest::keyClick(pane.get(), Qt::Key_Down, Qt::ShiftModifier);
        const QString selected = pane->selectedText();
        // The click put the caret at the start of the top line, and Shift+Down took it to the
        // start of the next, so the line end is included. Line index top holds the text numbered
        // top + 1.
        QCOMPARE(selected, QString("line %1\n").arg(top + 1));  // the top line, selected whole
        const int value = pane->verticalScrollBar()->value();
        // Lines arrive while the user reads: nothing moves.
        fillNumbered(*pane, 301, 400);
        QCOMPARE(pane->selectedText(), selected);
        QCOMPARE(pane->verticalScrollBar()->value(), value);
        // A hundred new one-row lines lengthen the bar's range while its value stays, which shows
        // that they did arrive below the view.
        QVERIFY(pane->verticalScrollBar()->maximum() > value + 90);
        // Checked last, because finding the top line takes a click, and that moves the caret the
        // checks above depend on.
        QCOMPARE(lineAtTop(*pane), top);
        // Back at the end, the view follows the appends again.
        QTest::keyClick(pane.get(), Qt::Key_End, Qt::ControlModifier);
        fillNumbered(*pane, 401, 450);
        QCOMPARE(pane->caret(), (PanePosition{450, 0}));
        QCOMPARE(pane->verticalScrollBar()->value(), pane->verticalScrollBar()->maximum());
        QCOMPARE(lineAtBottom(*pane), std::size_t{450});
    }

    void rowsEndBeforeTheScrollBar()
    {
        auto pane = makePane(449, 81);
        pane->chooseLinesKept(panes::kMillionLines);
        showFocused(*pane);
        // A visible bar takes its width from the viewport while contentsRect() still includes it.
        // Here the two differ, so the test can tell which one the wrapping uses.
        QVERIFY(pane->viewport()->width() < pane->contentsRect().width());
        const std::string bytes(400, 'W');
        pane->appendBounded(bytes);
        const QFont font = panes::paneFont(pane->font());
        std::vector<std::uint32_t> starts;
        // The width is the viewport's, so the expected rows end before the bar. Measured from
        // contentsRect(), their ends would lie under it.
        panes::rowStarts(bytes, panes::wrapMetricsFor(font, pane->viewport()->width() - 2 * kMargin), starts);
        QCOMPARE(pane->rowCount(), static_cast<int>(starts.size()));
    }

    void megabyteLineWithoutBlankIsShown()
    {
        // The text layout of the toolkit takes minutes for this; ours is linear in it.
        auto pane = makePane(535, 152);
        showFocused(*pane);
        // 1,048,576 bytes with no blank, so the wrapping finds no word boundary and has to cut at
        // the edge throughout.
        pane->appendBounded(std::string(1 << 20, 'x'));
        pane->appendBounded("after");
        pane->flush();
        // Grabbing the pane paints it, so the painting of such a line is exercised along with its
        // wrapping.
        QVERIFY(!pane->grab().isNull());
        // The long line alone would take far more rows than this at such a width; the bound has
        // cut its front and kept its newest part.
        QCOMPARE(pane->rowCount(), 201);
        QVERIFY(!caretRect(*pane).isNull());
    }
};

// Provides main() with an application object for the widgets. The moc output is included below
// because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_MAIN(TestLogPane)
#include "tst_logpane.moc"
