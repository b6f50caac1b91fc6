// A send field's line edit with a long text in it, as a user edits it: at the text's start, middle
// and end, selections that run on past what the field holds at once, the clipboard, undo, steps
// by words, a drop, and a text set from outside. A text of normal length must behave exactly as
// in a plain line edit, which the last test runs beside it.
#include "text/FieldText.h"
#include "text/LongLineEdit.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

// 1,048,576 UTF-16 units; the tests that begin in the middle put the caret at 524,288.
constexpr qsizetype kLong = qsizetype{1} << 20;

// Words of different lengths, each telling its place: "0 1 2 ... a b ... 10 11 ...", in base 36.
QString words(qsizetype length)
{
    QString text;
    // The last word may run past length before truncate() cuts it. An int has at most 6 digits in
    // base 36 and the separator at most 2 characters, so 16 spare units spare the text a
    // reallocation.
    text.reserve(length + 16);
    // Each seventh word is followed by a comma as well: "0 1 2 3 4 5 6, 7 8 9 a b c d, e".
    for (int i = 0; text.size() < length; ++i)
        text += QString::number(i, 36) + (i % 7 == 6 ? QStringLiteral(", ") : QStringLiteral(" "));
    text.truncate(length);
    return text;
}

// Megabyte texts are compared by where they first differ, not printed whole.
QString difference(const QString& actual, const QString& expected)
{
    // An empty result means equal, which is what COMPARE_TEXT tests for.
    if (actual == expected)
        return {};
    qsizetype at = 0;
    // Stops at the end of the shorter text when it is the beginning of the other: "abc" against
    // "abcd" gives a first difference at 3, with "" where "d" was expected.
    while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
        ++at;
    // The two excerpts go in through one arg() call: put in one after the other, a "%5" inside the
    // first would be taken for the place of the second.
    return QStringLiteral("%1 units, expected %2; first difference at %3: \"%4\" where \"%5\" was expected")
        .arg(actual.size())
        .arg(expected.size())
        .arg(at)
        .arg(actual.mid(at, 20), expected.mid(at, 20));
}

// A macro, so that QVERIFY2 returns from the test function itself and reports the line of the
// comparison there. The named string keeps the message alive while qPrintable() points into it.
#define COMPARE_TEXT(actual, expected)                                       \
    do {                                                                     \
        const QString differs = difference((actual), (expected));           \
        QVERIFY2(differs.isEmpty(), qPrintable(differs));                    \
    } while (false)

// A menu's entry by its caption, without its '&' and shortcut.
QAction* entry(QMenu* menu, const char* caption)
{
    // "&Undo\tCtrl+Z" is compared as "Undo". text() returns a copy, so the removal leaves the
    // action's caption as it was. A caption that no entry has gives null, which the caller must
    // check.
    for (QAction* action : menu->actions())
        if (action->text().remove('&').section('\t', 0, 0) == QLatin1String(caption))
            return action;
    return nullptr;
}

QString clipboard() { return QGuiApplication::clipboard()->text(); }

}  // namespace

// Qt Test runs init() and cleanup() around each data row, so every row starts with new, empty
// edits. The window owns both edits: the two plain pointers are valid only between init() and
// cleanup().
class TestLongLineEdit : public QObject {
    Q_OBJECT

    std::unique_ptr<QWidget> window;
    QLineEdit* plain = nullptr;  // a plain line edit: the reference, and a field to Tab from
    text::LongLineEdit* field = nullptr;

    // Sends the keys that the platform binds to the action, so that a test names what it wants
    // done and not the keys of one desktop.
    void press(QKeySequence::StandardKey key) { QTest::keySequence(field, QKeySequence(key)); }
    void press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) { QTest::keyClick(field, key, modifiers); }
    QString whole() const { return text::fieldText(field); }
    // What this desktop's Left does with a selection, as a plain line edit shows it.
    bool arrowsEndSelectionsAtTheirEnds()
    {
        plain->setText(QStringLiteral("0123456789"));
        // The negative length leaves 2 to 5 selected with the caret at 2, the selection's start.
        // Left then keeps the caret at 2 where arrows end a selection at its ends, and takes it to
        // 1 where they move from the caret. This overwrites the text of the plain edit, so a test
        // that uses that edit as its reference cannot ask in between.
        plain->setSelection(5, -3);
        QTest::keyClick(plain, Qt::Key_Left);
        return plain->cursorPosition() == 2;
    }
    void trigger(const char* name)
    {
        // The menu is never shown: trigger() runs the entry directly, and the check that it is
        // enabled stands for what a user could choose. The name doubles as the message of a failed
        // check.
        std::unique_ptr<QMenu> menu(text::createEditMenu(field));
        QAction* action = entry(menu.get(), name);
        QVERIFY2(action != nullptr, name);
        QVERIFY2(action->isEnabled(), name);
        action->trigger();
    }

private slots:
    void init()
    {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        plain = new QLineEdit(window.get());
        field = new text::LongLineEdit(QString(), window.get());
        for (QLineEdit* edit : {plain, static_cast<QLineEdit*>(field)}) {
            // Both edits get the same width, so that neither differs from the other by how much
            // text it can show.
            edit->setFixedWidth(449);
            // A line edit takes 32,767 characters unless told otherwise, which would cut the long
            // texts here, in the plain reference as much as in the field.
            edit->setMaxLength(std::numeric_limits<int>::max());
            layout->addWidget(edit);
        }
        window->show();
        window->activateWindow();
        // Focus moves only within an active window, and the test that tabs into the field depends
        // on it.
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
        field->setFocus();
        // Emptied so that no test passes on what an earlier one left there.
        QGuiApplication::clipboard()->clear();
    }
    void cleanup() { window.reset(); }

    void editsAtTheStartMiddleAndEndReachTheWholeText_data()
    {
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("stepsLeft");
        QTest::newRow("at the start, with Home") << "start" << 0;
        QTest::newRow("in the middle") << "middle" << 0;
        QTest::newRow("at the end, with End") << "end" << 0;
        // From 524,288 the 3000 presses of Left lead to 521,288, one key event at a time, so the
        // field has to follow the caret through the text.
        QTest::newRow("after a walk past the window") << "middle" << 3000;
        QTest::newRow("near the end, walked to") << "end" << 1500;
    }
    void editsAtTheStartMiddleAndEndReachTheWholeText()
    {
        QFETCH(QString, where);
        QFETCH(int, stepsLeft);
        QString expected = words(kLong);
        text::setFieldText(field, expected);
        qsizetype caret = kLong;
        if (where == "start") {
            press(Qt::Key_Home);
            caret = 0;
        } else if (where == "middle") {
            caret = kLong / 2;
            text::setFieldCursor(field, caret);
        } else {
            // Home comes first so that End has the whole text to cross, wherever setFieldText()
            // left the caret.
            press(Qt::Key_Home);
            press(Qt::Key_End);
        }
        for (int i = 0; i < stepsLeft; ++i)
            press(Qt::Key_Left);
        caret -= stepsLeft;
        // Checked before the edits, so that a caret gone astray is told apart from an edit that
        // went to the wrong place.
        QCOMPARE(field->wholeCursorPosition(), caret);

        QTest::keyClicks(field, "xyz");
        press(Qt::Key_Backspace);
        // Backspace takes back the "z" and Delete removes the character of the old text after the
        // caret: at the start "0 1 2" becomes "xy 1 2". At the end nothing follows, and the
        // remove() on the expected text, which begins at its very end, changes nothing either.
        press(Qt::Key_Delete);
        expected.insert(caret, QStringLiteral("xy"));
        expected.remove(caret + 2, 1);
        COMPARE_TEXT(whole(), expected);
        QCOMPARE(field->wholeCursorPosition(), caret + 2);
    }

    void selectAllTakesTheWholeText_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("the key") << "key";
        QTest::newRow("the menu") << "menu";
        QTest::newRow("a triple click") << "click";
        QTest::newRow("Tab into the field") << "tab";
    }
    void selectAllTakesTheWholeText()
    {
        QFETCH(QString, how);
        const QString text = words(kLong);
        text::setFieldText(field, text);
        // From the middle, the selection has to reach out both ways to take in the whole text.
        text::setFieldCursor(field, kLong / 2);
        const QPoint middle = field->rect().center();
        if (how == "key") {
            press(QKeySequence::SelectAll);
        } else if (how == "menu") {
            trigger("Select All");
        } else if (how == "click") {
            // A line edit takes a press soon after a double click, at the same place, as the third
            // click, which selects everything.
            QTest::mouseDClick(field, Qt::LeftButton, {}, middle);
            QTest::mouseClick(field, Qt::LeftButton, {}, middle);
        } else {
            // A line edit selects its text when Tab brings the focus, not when setFocus() does, so
            // the focus first goes to the plain edit. That one was created before the field, which
            // makes the field the next stop of Tab.
            plain->setFocus();
            QTest::keyClick(plain, Qt::Key_Tab);
            QVERIFY(field->hasFocus());
        }
        // The clipboard shows what the selection covers in the text, beyond what the line edit
        // itself may hold of it.
        press(QKeySequence::Copy);
        COMPARE_TEXT(clipboard(), text);
        // What is selected is replaced whole by what is typed.
        QTest::keyClicks(field, "q");
        QCOMPARE(whole(), QStringLiteral("q"));
    }

    void aLongTextPastedGoesInWholeAndComesOutWithUndo()
    {
        const QString text = words(kLong);
        text::setFieldText(field, QStringLiteral("headtail"));
        // Between "head" and "tail", so that a paste at either end would show.
        text::setFieldCursor(field, 4);
        QGuiApplication::clipboard()->setText(text);
        press(QKeySequence::Paste);
        COMPARE_TEXT(whole(), "head" + text + "tail");
        // The caret stands behind what was pasted, at 1,048,580, with "tail" still after it.
        QCOMPARE(field->wholeCursorPosition(), 4 + kLong);
        press(QKeySequence::Undo);
        QCOMPARE(whole(), QStringLiteral("headtail"));
        press(QKeySequence::Redo);
        COMPARE_TEXT(whole(), "head" + text + "tail");
        // The menu's entry pastes alike.
        press(Qt::Key_End);
        // The clipboard still holds the long text, so it goes in a second time, now after "tail",
        // which makes 2,097,160 units in all.
        trigger("Paste");
        COMPARE_TEXT(whole(), "head" + text + "tail" + text);
    }

    void aSelectionThatRunsPastTheWindowActsWhole_data()
    {
        QTest::addColumn<QString>("selection");  // how it is made from the middle
        QTest::addColumn<QString>("act");
        QTest::addColumn<qsizetype>("from");  // what it selects of the text
        QTest::addColumn<qsizetype>("to");
        const qsizetype middle = kLong / 2;
        QTest::newRow("Shift+End, cut") << "end" << "cut" << middle << kLong;
        QTest::newRow("Shift+Home, typed over") << "home" << "type" << qsizetype{0} << middle;
        QTest::newRow("Shift+End, pasted over") << "end" << "paste" << middle << kLong;
        QTest::newRow("Shift+Home, the menu's Delete") << "home" << "delete" << qsizetype{0} << middle;
        // The range is 521,288 to 524,288. The caret is at its lower end, since the selection grew
        // to the left.
        QTest::newRow("Shift+Left 3000 times, copied") << "left" << "copy" << middle - 3000 << middle;
        QTest::newRow("Shift+Right 3000 times, Backspace") << "right" << "backspace" << middle << middle + 3000;
        QTest::newRow("Shift+Left 3000 times, Right ends it") << "left" << "right" << middle - 3000 << middle;
        QTest::newRow("Shift+Right 3000 times, Left ends it") << "right" << "left" << middle << middle + 3000;
    }
    void aSelectionThatRunsPastTheWindowActsWhole()
    {
        QFETCH(QString, selection);
        QFETCH(QString, act);
        QFETCH(qsizetype, from);
        QFETCH(qsizetype, to);
        const QString text = words(kLong);
        text::setFieldText(field, text);
        text::setFieldCursor(field, kLong / 2);
        if (selection == "end")
            press(QKeySequence::SelectEndOfLine);
        else if (selection == "home")
            press(QKeySequence::SelectStartOfLine);
        // Runs only for "left" and "right"; the other selections are already made by one key. Each
        // press extends the selection by one character.
        for (int i = 0; i < 3000 && (selection == "left" || selection == "right"); ++i)
            press(selection == "left" ? Qt::Key_Left : Qt::Key_Right, Qt::ShiftModifier);
        const QString selected = text.mid(from, to - from);
        QString expected = text;
        // Set after the selection and before the act: a paste then puts in a known short text, and
        // a cut or copy that does nothing leaves "clip" to be found in place of the selected text.
        QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
        if (act == "cut") {
            press(QKeySequence::Cut);
            COMPARE_TEXT(clipboard(), selected);
            expected.remove(from, to - from);
        } else if (act == "type") {
            QTest::keyClicks(field, "T");
            expected.replace(from, to - from, QStringLiteral("T"));
        } else if (act == "paste") {
            press(QKeySequence::Paste);
            expected.replace(from, to - from, QStringLiteral("clip"));
        } else if (act == "delete") {
            trigger("Delete");
            expected.remove(from, to - from);
        } else if (act == "copy") {
            press(QKeySequence::Copy);
            COMPARE_TEXT(clipboard(), selected);
        } else if (act == "backspace") {
            // With a selection, Backspace removes just that, and not the character before it as
            // well.
            press(Qt::Key_Backspace);
            expected.remove(from, to - from);
        } else {
            // On a desktop where Left and Right end a selection at its start or its end, the
            // caret goes to that end in the text, not to the edge of what the field holds; on
            // one where they move from the caret, it moves one from there.
            const bool toEnds = arrowsEndSelectionsAtTheirEnds();
            press(act == "left" ? Qt::Key_Left : Qt::Key_Right);
            // After Shift+Right the caret is at 527,288: Left takes it to 524,288 where arrows go
            // to the ends, else to 527,287. After Shift+Left it is at 521,288: Right takes it to
            // 524,288, or else to 521,289.
            const qsizetype expectedCaret = act == "left" ? (toEnds ? from : to - 1) : (toEnds ? to : from + 1);
            QCOMPARE(field->wholeCursorPosition(), expectedCaret);
            QVERIFY(!field->hasSelectedText());
        }
        // After a copy or an arrow key this checks that the text has not changed at all.
        COMPARE_TEXT(whole(), expected);
    }

    void undoTakesBackWholeChanges()
    {
        const QString text = words(kLong);
        text::setFieldText(field, text);
        // The largest change there is: a single Undo must bring back all 1,048,576 units.
        press(QKeySequence::SelectAll);
        press(Qt::Key_Delete);
        QCOMPARE(whole(), QString());
        press(QKeySequence::Undo);
        COMPARE_TEXT(whole(), text);
        // A run of typing goes back in one.
        press(Qt::Key_Home);
        QTest::keyClicks(field, "typed");
        COMPARE_TEXT(whole(), "typed" + text);
        press(QKeySequence::Undo);
        COMPARE_TEXT(whole(), text);
        press(QKeySequence::Redo);
        COMPARE_TEXT(whole(), "typed" + text);
        // The menu's Undo works on the same history as the key: it takes back the typing that Redo
        // has just restored.
        trigger("Undo");
        COMPARE_TEXT(whole(), text);
        // Undo brings back the text of a selection deleted past the window.
        text::setFieldCursor(field, kLong / 2);
        // Selects from 524,288 to the end, so the Backspace must leave exactly the first half.
        press(QKeySequence::SelectEndOfLine);
        press(Qt::Key_Backspace);
        COMPARE_TEXT(whole(), text.left(kLong / 2));
        press(QKeySequence::Undo);
        COMPARE_TEXT(whole(), text);
    }

    // A plain line edit holding the same text is the reference; a word far longer than the field
    // holds at once must be crossed in one step.
    void stepsByWordsGoAsInAPlainLineEdit_data()
    {
        // Key and modifiers travel as int and are turned into Qt's types again at the key click.
        // The keys that work to the left start from the end of the text, where they have something
        // to cross.
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("fromEnd");
        QTest::newRow("Ctrl+Right") << int(Qt::Key_Right) << int(Qt::ControlModifier) << false;
        QTest::newRow("Ctrl+Shift+Right") << int(Qt::Key_Right) << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
        QTest::newRow("Ctrl+Left") << int(Qt::Key_Left) << int(Qt::ControlModifier) << true;
        QTest::newRow("Ctrl+Delete") << int(Qt::Key_Delete) << int(Qt::ControlModifier) << false;
        QTest::newRow("Ctrl+Backspace") << int(Qt::Key_Backspace) << int(Qt::ControlModifier) << true;
    }
    void stepsByWordsGoAsInAPlainLineEdit()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, fromEnd);
        // The sevens stand at 6 to 100,005 and the x's at 100,014 to 150,013, so either direction
        // meets a very long word within its first few steps. The comma and the double space add
        // the other places where a step may stop.
        const QString text = "ab cd " + QString(100000, QChar('7')) + " ef, gh " + QString(50000, QChar('x')) + "  ij";
        plain->setText(text);
        text::setFieldText(field, text);
        plain->setCursorPosition(fromEnd ? text.size() : 0);
        text::setFieldCursor(field, fromEnd ? text.size() : 0);
        for (int step = 0; step < 6; ++step) {
            QTest::keyClick(plain, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            QTest::keyClick(field, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            // Compared after every step, so that a failure shows at the first step that goes
            // another way and not as a sum of several.
            QCOMPARE(field->wholeCursorPosition(), qsizetype{plain->cursorPosition()});
            COMPARE_TEXT(whole(), plain->text());
        }
        // Only the Shift rows keep a selection. The field's is read through the clipboard, to be
        // compared with what the plain edit holds selected.
        if (modifiers & Qt::ShiftModifier) {
            press(QKeySequence::Copy);
            COMPARE_TEXT(clipboard(), plain->selectedText());
        }
    }

    void aLongTextDroppedGoesInWhereItFalls()
    {
        text::setFieldText(field, QStringLiteral("dropped here"));
        const QString text = words(kLong);
        // The three events below only point to this object, so it has to outlive them.
        QMimeData data;
        data.setText(text);
        // The text is short enough to end well before this point, so the drop falls behind its
        // last character and the long text must be appended.
        const QPoint at(field->width() - 4, field->height() / 2);  // past the end of the short text
        // As a drag from another program comes in: over the field, then dropped.
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        // Sent straight to the field, which handles each event before sendEvent() returns. The
        // order is that of a real drag: enter, move, drop.
        QApplication::sendEvent(field, &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &move);
        QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(field, &drop);
        QVERIFY(drop.isAccepted());
        COMPARE_TEXT(whole(), "dropped here" + text);
    }

    // The line edit's own setText() and clear() set the whole text, as for any line edit.
    void aTextSetThroughTheLineEditIsTheWholeText()
    {
        // 65,536 units, twice what a line edit takes by default.
        const QString text = words(64 * 1024);
        field->setText(text);
        COMPARE_TEXT(whole(), text);
        press(Qt::Key_Home);
        // An edit at the start shows that the text set this way can be worked on like one set
        // through setFieldText().
        QTest::keyClicks(field, "A");
        COMPARE_TEXT(whole(), "A" + text);
        field->clear();
        QCOMPARE(whole(), QString());
    }

    // Steps run on a plain line edit and on the field, both holding a short text: after each
    // step both show the same text, caret and selection; their menus offer the same.
    void textsOfNormalLengthBehaveAsInAPlainLineEdit_data()
    {
        // A step is the name of a command or else text to type: "Undo" presses the undo keys, "!"
        // is typed. A text to type must therefore not be spelled like one of the commands.
        QTest::addColumn<QStringList>("steps");
        QTest::newRow("typing, undo, redo") << QStringList{"hello world", "Undo", "Redo", "!", "Undo", "Undo"};
        QTest::newRow("home, end, words, clipboard")
            << QStringList{"alpha beta gamma", "Home", "SelectNextWord", "X", "End", "SelectPreviousWord", "Cut", "Paste",
                           "Paste", "Undo"};
        QTest::newRow("select all and replace") << QStringList{"abc def", "SelectAll", "Z", "Undo", "Undo", "Redo"};
        QTest::newRow("backspace and delete runs")
            << QStringList{"abcdef", "Backspace", "Backspace", "Undo", "Left", "Left", "Delete", "Delete", "Undo", "Redo"};
        QTest::newRow("word deletes") << QStringList{"one two three", "DeleteStartOfWord", "Home", "DeleteEndOfWord", "Undo"};
        QTest::newRow("shift selections")
            << QStringList{"0123456789", "Left", "Left", "Shift+Left", "Shift+Left", "Shift+Home", "Copy", "End", "Paste"};
    }
    void textsOfNormalLengthBehaveAsInAPlainLineEdit()
    {
        QFETCH(QStringList, steps);
        // Plays the steps on one edit and returns a line for each step, then one for each entry of
        // its menu, so that comparing two such lists points to the first step or entry that
        // differs.
        const auto run = [&](QLineEdit* edit) {
            QStringList states;
            // Both runs share the clipboard: without this, the second would start with what the
            // first had cut or copied.
            QGuiApplication::clipboard()->setText(QStringLiteral("clip"));
            edit->setFocus();
            for (const QString& step : steps) {
                static const std::pair<const char*, QKeySequence::StandardKey> standard[] = {
                    {"Undo", QKeySequence::Undo},
                    {"Redo", QKeySequence::Redo},
                    {"Cut", QKeySequence::Cut},
                    {"Copy", QKeySequence::Copy},
                    {"Paste", QKeySequence::Paste},
                    {"SelectAll", QKeySequence::SelectAll},
                    {"SelectNextWord", QKeySequence::SelectNextWord},
                    {"SelectPreviousWord", QKeySequence::SelectPreviousWord},
                    {"DeleteStartOfWord", QKeySequence::DeleteStartOfWord},
                    {"DeleteEndOfWord", QKeySequence::DeleteEndOfWord},
                };
                const auto known = std::find_if(std::begin(standard), std::end(standard),
                                                [&](const auto& s) { return step == QLatin1String(s.first); });
                // The table of standard keys is asked first, then the single keys, and what
                // neither knows is typed. In the choice of a single key, Delete is what remains
                // once the other four are ruled out.
                if (known != std::end(standard))
                    QTest::keySequence(edit, QKeySequence(known->second));
                else if (step == "Home" || step == "End" || step == "Left" || step == "Backspace" || step == "Delete")
                    QTest::keyClick(edit, step == "Home"   ? Qt::Key_Home
                                          : step == "End"  ? Qt::Key_End
                                          : step == "Left" ? Qt::Key_Left
                                          : step == "Backspace" ? Qt::Key_Backspace
                                                                : Qt::Key_Delete);
                else if (step == "Shift+Left" || step == "Shift+Home")
                    QTest::keyClick(edit, step == "Shift+Left" ? Qt::Key_Left : Qt::Key_Home, Qt::ShiftModifier);
                else
                    QTest::keyClicks(edit, step);
                // The step and the text go in together; each later arg() fills the lowest place
                // still open. That works as long as no step contains a "%" with a digit, and none
                // does.
                states << QStringLiteral("%1: \"%2\" caret %3, selected \"%4\" from %5, clipboard \"%6\"")
                              .arg(step, text::fieldText(edit))
                              .arg(edit->cursorPosition())
                              .arg(edit->selectedText())
                              .arg(edit->selectionStart())
                              .arg(clipboard());
            }
            // Asked for after the last step, so the entries are compared in the state the steps
            // led to. Captions are taken as they stand, with '&' and shortcut, and the enabled
            // state is written as 1 or 0.
            std::unique_ptr<QMenu> menu(text::createEditMenu(edit));
            for (QAction* action : menu->actions())
                states << QStringLiteral("menu: %1 %2").arg(action->text()).arg(action->isEnabled());
            return states;
        };
        // The two runs may come in either order, as each sets the clipboard itself and starts on
        // an edit that init() left empty.
        QCOMPARE(run(field), run(plain));
    }
};

// Supplies main() with the application object that widgets need. The include after it brings in
// the moc code, which a Q_OBJECT class defined in a .cpp file needs in that same file.
QTEST_MAIN(TestLongLineEdit)
#include "tst_long_line_edit.moc"
