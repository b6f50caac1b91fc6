// The log pane widget: rows counted as the widget shows them, appends reaching it once per
// frame, and the user's own typing taken into account.
#include "panes/LogPane.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QTextBlock>
#include <QVBoxLayout>

class TestLogPane : public QObject {
    Q_OBJECT

    // Rows the widget itself lays the document out in, the empty last line left out.
    static int shownRows(panes::LogPane& pane)
    {
        pane.flush();
        QTextDocument* doc = pane.document();
        int rows = 0;
        for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
            doc->documentLayout()->blockBoundingRect(b);
            rows += std::max(1, b.layout()->lineCount());
        }
        if (doc->lastBlock().text().isEmpty())
            --rows;
        return rows;
    }

    static std::unique_ptr<panes::LogPane> makePane(int width, int height)
    {
        auto pane = std::make_unique<panes::LogPane>();
        QFont font("DejaVu Sans");
        font.setPixelSize(11);
        pane->setFont(font);
        pane->resize(width, height);
        pane->show();
        return pane;
    }

private slots:
    void rowsAsTheWidgetWrapsThem_data()
    {
        QTest::addColumn<QByteArray>("entry");
        QTest::newRow("short") << QByteArray("Client 1 connected");
        QTest::newRow("words wrap") << QByteArray(
            "Received from 127.0.0.1: 'the quick brown fox jumps over the lazy dog and keeps on running "
            "far beyond the right edge of this narrow pane'");
        QTest::newRow("one long word") << QByteArray(400, 'W');
        QTest::newRow("tabs") << QByteArray("a\tb\tc\td\te\tf\tg\th\ti\tj\tk\tl\tm\tn\to\tp\tq");
        QTest::newRow("controls") << QByteArray("lone\rCR and lone\nLF and \x01\x02\x03 many times over and over again");
        QTest::newRow("8-bit") << QByteArray(120, '\xE9');
        QTest::newRow("several lines") << QByteArray("one\r\ntwo that is a good deal longer than the pane is wide, surely\r\n");
    }

    void rowsAsTheWidgetWrapsThem()
    {
        QFETCH(QByteArray, entry);
        for (int width : {449, 481, 120}) {
            auto pane = makePane(width, 81);
            pane->appendLine(entry.toStdString());
            pane->appendLine("tail");
            QCOMPARE(pane->rowCount(), shownRows(*pane));
        }
    }

    void trimmingKeepsWidgetAndCountInStep()
    {
        auto pane = makePane(200, 81);
        for (int i = 0; i < 400; ++i)
            pane->appendBounded(i % 3 == 0 ? std::string(90, 'x') : "entry " + std::to_string(i));
        QVERIFY(pane->rowCount() <= 201 + 5);
        QCOMPARE(pane->rowCount(), shownRows(*pane));
    }

    void appendsReachTheWidgetTogether()
    {
        auto pane = makePane(449, 81);
        int edits = 0;
        connect(pane->document(), &QTextDocument::contentsChange, this, [&edits] { ++edits; });
        for (int i = 0; i < 500; ++i)
            pane->appendLine("datagram " + std::to_string(i));
        QCOMPARE(edits, 0);  // nothing reached the widget yet...
        QVERIFY(pane->text().startsWith("datagram 0\ndatagram 1\n"));  // ...but reading sees all
        QCOMPARE(edits, 1);
        pane->appendLine("late");
        QTRY_COMPARE_WITH_TIMEOUT(pane->document()->lastBlock().previous().text(), QString("late"), 2000);
        QCOMPARE(edits, 2);
    }

    void updateBracketHoldsTheWidgetBack()
    {
        auto pane = makePane(449, 81);
        QTest::qWait(50);  // past the show, whose focus brings the pane up to date on its own
        pane->beginUpdate();
        pane->beginUpdate();
        pane->appendBounded("held");
        pane->endUpdate();
        QTest::qWait(50);
        QCOMPARE(pane->document()->blockCount(), 1);
        pane->endUpdate();
        QTRY_COMPARE_WITH_TIMEOUT(pane->document()->blockCount(), 2, 2000);
    }

    void caretGoesToTheEndAndSelectionIsDropped()
    {
        auto pane = makePane(449, 81);
        pane->appendLine("first");
        pane->flush();
        QTextCursor selection(pane->document());
        selection.setPosition(0);
        selection.setPosition(3, QTextCursor::KeepAnchor);
        pane->setTextCursor(selection);
        pane->appendLine("second");
        pane->flush();
        QVERIFY(!pane->textCursor().hasSelection());
        QCOMPARE(pane->textCursor().position(), pane->document()->characterCount() - 1);
    }

    void typedTextCountsAndNextEntryStartsOnItsOwnLine()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* pane = new panes::LogPane;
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
        QCOMPARE(pane->text(), QString("Client 1 connected\nabc\nentry\nlater"));
        QCOMPARE(pane->rowCount(), 4);
        // Tab leaves the pane for the next control.
        QTest::keyClick(pane, Qt::Key_Tab);
        QTRY_VERIFY(after->hasFocus());
    }
};

QTEST_MAIN(TestLogPane)
#include "tst_logpane.moc"
