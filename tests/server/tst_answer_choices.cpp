// How the server answers, across a restart: the way chosen and the rules, a file that never held
// them left without them, the pane naming each rule a start leaves out, the file's section after
// a rule is removed, and the rules' dialog refusing a rule that does not read or that the file
// cannot keep.
#include "app/TcpSrvForm.h"
#include "server/RulesDialog.h"
#include "support/ErrorBoxCapture.h"
#include "support/PaneLines.h"
#include "support/SettingsFolder.h"
#include "text/FieldText.h"

#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using server::AnswerMode;
using server::AnswerRule;
using server::LineMatch;
using sending::LineEnd;
using sending::SendMode;

// Drives the real window through restarts to check that the way of answering and its rules are
// kept in the settings file and read back. A restart here is form->close(), which writes the file,
// followed by showNewForm(), which reads it; a test that skips the close finds the old file. Each
// test gets its own temporary settings folder, and cleanup() fails it if an error box was shown.
// The rules' dialog is worked either inside the window's own click handler, through
// inRulesDialog(), or alone as a RulesDialog.
class TestAnswerChoices : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;
    // Set by init() for each test; saved() and writeSettings() work on this path directly, past
    // the form.
    QString settingsFile;
    std::unique_ptr<testsupport::ErrorBoxCapture> errors;
    std::unique_ptr<TTcpSrvForm> form;

    void showNewForm()
    {
        // The new form is built before the old one is destroyed, so a test has to close the old
        // one first for its settings to be in the file by then.
        form = std::make_unique<TTcpSrvForm>();
        form->show();
    }
    QByteArray saved()
    {
        // A file that cannot be opened reads as empty, the same as one with nothing in it. No text
        // mode is asked for, so line ends are compared as they are stored.
        QFile file(settingsFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    // The file's section "answers", up to the next section.
    QByteArray savedAnswers()
    {
        const QByteArray all = saved();
        const qsizetype start = all.indexOf("[answers]\n");
        if (start < 0)
            return "<no section>";
        const qsizetype next = all.indexOf("\n[", start);
        // The newline before the next section belongs to this one: in "[answers]\nmode=x\n[other]"
        // start is 0 and next is 16, so 17 bytes are taken. With no section after it, -1 takes the
        // rest of the file.
        return all.mid(start, next < 0 ? -1 : next + 1 - start);
    }
    void writeSettings(const QByteArray& bytes)
    {
        // The form goes first, so that nothing it does while closing down can land on top of the
        // bytes written here.
        form.reset();
        QVERIFY(QDir().mkpath(QFileInfo(settingsFile).absolutePath()));
        QFile file(settingsFile);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QCOMPARE(file.write(bytes), bytes.size());
    }
    // Opens the rules' dialog as Answers -> Edit rules... does, and does the steps in it while it
    // is up; a dialog the steps leave open is canceled.
    void inRulesDialog(const std::function<void(QDialog&)>& steps)
    {
        bool reached = false;
        // Queued before the click, because the click returns only once the dialog is closed; the
        // timer then fires in the dialog's own event loop. The captures by reference hold since
        // this function is still waiting in the click.
        QTimer::singleShot(0, form.get(), [&] {
            auto* dialog = form->findChild<QDialog*>("RulesDialog");
            if (dialog == nullptr)
                return;
            reached = true;
            steps(*dialog);
            // A QCOMPARE that fails in the steps returns from the steps alone, so the dialog is
            // still closed here and the click can return.
            if (dialog->isVisible())
                dialog->reject();
        });
        form->btAnswersRulesClick();
        QVERIFY(reached);
    }
    // The dialog's rows' widgets of a kind, in the order of the rows: the text fields go line,
    // answer, line, answer, ...
    template <typename Widget>
    static QList<Widget*> shownIn(QDialog& dialog)
    {
        QList<Widget*> shown;
        // isVisibleTo() asks about hiding below the dialog only, so the result does not depend on
        // the dialog itself being on screen.
        for (Widget* widget : dialog.findChildren<Widget*>())
            if (widget->isVisibleTo(&dialog))
                shown << widget;
        return shown;
    }
    static void clickOk(QDialog& dialog)
    {
        dialog.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
    }

    // Between them the rules use each kind of match, each way to write a text and three line ends.
    // The spaces around OK show whether the file keeps blanks at both ends of a value.
    const std::vector<AnswerRule> kRules = {
        {LineMatch::Equals, " OK ", SendMode::Text, "ACK", SendMode::Text, LineEnd::CrLf},
        {LineMatch::StartsWith, "\\x02", SendMode::Escapes, "03 04", SendMode::Hex, LineEnd::None},
        {LineMatch::Contains, "err", SendMode::Text, "retry", SendMode::Text, LineEnd::Lf},
    };

private slots:
    void init()
    {
        // The folder and the error capture have to be in place before the form is made, which
        // reads its settings as it starts.
        tmp = std::make_unique<QTemporaryDir>();
        settingsFile = testsupport::useSettingsFolder(tmp->filePath("config"));
        errors = std::make_unique<testsupport::ErrorBoxCapture>();
        showNewForm();
    }
    void cleanup()
    {
        // The form is destroyed while the capture is still up, so a box shown on the way out
        // counts too.
        form.reset();
        QVERIFY(errors->shown().empty());
        errors.reset();
    }

    void aFileThatNeverHeldThemStaysWithoutThem()
    {
        QCOMPARE(form->Answers.mode, AnswerMode::Commands);
        QVERIFY(form->close());
        QVERIFY2(!saved().contains("[answers]"), saved().constData());
    }

    void theWayAndTheRulesSurviveARestart()
    {
        // set() returns the problem, if there is one, so the negation means the rules were taken.
        QVERIFY(!form->Answers.rules.set(kRules));
        form->btAnswersModeClick(AnswerMode::Rules);
        QVERIFY(form->close());
        showNewForm();
        QCOMPARE(form->Answers.mode, AnswerMode::Rules);
        QCOMPARE(form->Answers.rules.rules(), kRules);
        // Shows that the reloaded rules answer and are not merely listed: the escape \x02 matches
        // the first byte, and the hex answer gives two bytes with no line end.
        QCOMPARE(*form->Answers.rules.answerFor("\x02 go"), std::string("\x03\x04"));

        // Fewer rules and the commands again: what the file held goes back to how it was.
        QVERIFY(!form->Answers.rules.set({kRules[2]}));
        form->btAnswersModeClick(AnswerMode::Commands);
        QVERIFY(form->close());
        showNewForm();
        QCOMPARE(form->Answers.mode, AnswerMode::Commands);
        QCOMPARE(form->Answers.rules.rules(), std::vector<AnswerRule>{kRules[2]});
        // The keys of the rules that went are gone with them.
        QCOMPARE(savedAnswers(), QByteArray("[answers]\nmode=commands\nrules=1\n1.when=contains\n1.line=err\n"
                                            "1.lineas=text\n1.answer=retry\n1.answeras=text\n1.lineend=lf\n"));
    }

    void aRuleEditedByHandThatDoesNotReadIsLeftOutWithALine()
    {
        // Only rule 2 reads, and it names no lineas, answeras or lineend. The key 3.when stands in
        // [other] as well, to show that clearing rule 3 stays within [answers].
        writeSettings("[answers]\nmode=rules\nrules=4\n1.when=equals\n1.line=zz\n1.lineas=hex\n1.answer=x\n"
                      "2.when=contains\n2.line=a\n2.answer=b\n3.when=startz\n3.line=c\n3.answer=d\n"
                      "4.when=equals\n4.line=e\n4.answer=06 0g\n4.answeras=hex\n[other]\n3.when=keep\n");
        showNewForm();
        QCOMPARE(testsupport::paneLines(form->DisplayMemo),
                 (QStringList{"Answers: rule 1 left out: 1.line: not hex at column 1: 'z'",
                              "Answers: rule 3 left out: 3.when: 'startz' is none of equals, starts, contains",
                              "Answers: rule 4 left out: 4.answer: not hex at column 5: 'g'"}));
        QCOMPARE(form->Answers.mode, AnswerMode::Rules);
        // The keys rule 2 did not have come out as text, text and CRLF.
        QCOMPARE(form->Answers.rules.rules(),
                 (std::vector<AnswerRule>{{LineMatch::Contains, "a", SendMode::Text, "b", SendMode::Text, LineEnd::CrLf}}));
        // What the pane named is gone from the file at the close, and nothing else.
        QVERIFY(form->close());
        // The rule that is left moves from number 2 to 1, and its defaults are now written out.
        QCOMPARE(savedAnswers(), QByteArray("[answers]\nmode=rules\nrules=1\n1.when=contains\n1.line=a\n"
                                            "1.lineas=text\n1.answer=b\n1.answeras=text\n1.lineend=crlf\n"));
        QVERIFY2(saved().contains("[other]\n3.when=keep\n"), saved().constData());
        showNewForm();
        QCOMPARE(testsupport::paneLines(form->DisplayMemo), QStringList{});
    }

    void aRuleRemovedInTheDialogIsGoneFromTheFile()
    {
        QVERIFY(!form->Answers.rules.set(kRules));
        form->btAnswersModeClick(AnswerMode::Rules);
        QVERIFY(form->close());
        showNewForm();
        inRulesDialog([&](QDialog& dialog) {
            QList<QPushButton*> removes;
            for (QPushButton* button : shownIn<QPushButton>(dialog))
                if (button->text() == "Remove")
                    removes << button;
            QCOMPARE(removes.size(), 3);
            // Takes the middle rule, so that the last one has to move up from number 3 to 2 in the
            // file.
            removes[1]->click();
            // Two rules are left with two fields each. OK waits for them, as the rows are rebuilt
            // after the click.
            QTRY_COMPARE(shownIn<QLineEdit>(dialog).size(), 4);  // the rows made again show once the loop turns
            clickOk(dialog);
        });
        QCOMPARE(testsupport::paneLines(form->DisplayMemo), QStringList{"Answers: by 2 rules"});
        QVERIFY(form->close());
        QCOMPARE(savedAnswers(), QByteArray("[answers]\nmode=rules\nrules=2\n1.when=equals\n1.line= OK \n"
                                            "1.lineas=text\n1.answer=ACK\n1.answeras=text\n1.lineend=crlf\n"
                                            "2.when=contains\n2.line=err\n2.lineas=text\n2.answer=retry\n"
                                            "2.answeras=text\n2.lineend=lf\n"));
        showNewForm();
        QCOMPARE(form->Answers.rules.rules(), (std::vector<AnswerRule>{kRules[0], kRules[2]}));
    }

    void theDialogRefusesATextTheFileCannotKeep()
    {
        QVERIFY(!form->Answers.rules.set({kRules[0]}));
        QString shownProblem;
        bool refused = false;
        int caret = -1;
        inRulesDialog([&](QDialog& dialog) {
            const QList<QLineEdit*> fields = shownIn<QLineEdit>(dialog);
            QCOMPARE(fields.size(), 2);
            fields[0]->setText(QString(2600, 'x'));
            // A line break is kept, with escapes.
            fields[1]->setText("two\nlines");
            clickOk(dialog);
            // Noted now and checked after the dialog is gone, because the second OK closes it and
            // a failed check in here would not end the test.
            refused = dialog.isVisible();
            shownProblem = dialog.findChild<QLabel*>("problem")->text();
            if (dialog.focusWidget() == fields[0])
                caret = fields[0]->cursorPosition();
            // 2,047 is the longest text that is kept, so this one passes.
            fields[0]->setText(QString(2047, 'x'));
            clickOk(dialog);
        });
        QVERIFY(refused);
        QCOMPARE(shownProblem, QString("Rule 1, line: Too long to keep: 2,600 bytes, at most 2,047"));
        // The caret stands right behind the last character that fits; it would still be -1 had the
        // focus been elsewhere.
        QCOMPARE(caret, 2047);
        const AnswerRule kept{LineMatch::Equals, std::string(2047, 'x'), SendMode::Text, "two\nlines", SendMode::Text,
                              LineEnd::CrLf};
        QCOMPARE(form->Answers.rules.rules(), std::vector<AnswerRule>{kept});
        QVERIFY(form->close());
        // The answer with a line break goes under a key of its own, 1.answer.escaped, with the
        // break written as a backslash and an n, so the value stays on one line.
        QVERIFY2(savedAnswers().contains("\n1.line=" + QByteArray(2047, 'x') + "\n") &&
                     savedAnswers().contains("\n1.answer.escaped=two\\nlines\n"),
                 savedAnswers().constData());
        showNewForm();
        QCOMPARE(testsupport::paneLines(form->DisplayMemo), QStringList{});
        QCOMPARE(form->Answers.rules.rules(), std::vector<AnswerRule>{kept});
    }

    void theMenuChoosesAndEditsTheRules()
    {
        std::vector<AnswerRule> shown;
        // Takes the place of the dialog: it records the rules it was offered and gives back kRules
        // as if they had been accepted.
        form->AskRules = [&](QWidget*, const std::vector<AnswerRule>& now) -> std::optional<std::vector<AnswerRule>> {
            shown = now;
            return kRules;
        };
        QMenu* menu = form->btAnswers->menu();
        QVERIFY(menu != nullptr);
        QStringList titles;
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                titles << action->text();
        QCOMPARE(titles, (QStringList{"&Commands", "&Echo", "&Silent", "&Rules", "Edit r&ules..."}));
        // Rules chosen while there are none: they are asked for first, once the menu has returned.
        menu->actions()[3]->trigger();
        // Still the old mode, since the question is put off until the event loop runs;
        // QTRY_COMPARE turns that loop.
        QCOMPARE(form->Answers.mode, AnswerMode::Commands);
        QTRY_COMPARE(form->Answers.mode, AnswerMode::Rules);
        QCOMPARE(form->Answers.rules.rules(), kRules);
        QVERIFY(shown.empty());
        menu->actions().last()->trigger();
        // Empty for the same reason: editing is put off as well, and only then are the current
        // rules offered.
        QVERIFY(shown.empty());
        QTRY_COMPARE(shown, kRules);
    }

    void theDialogRefusesARuleThatDoesNotRead()
    {
        server::RulesDialog dialog({kRules[0]});
        dialog.addRule({LineMatch::Contains, "x", SendMode::Text, "01 0g", SendMode::Hex, LineEnd::None});
        dialog.show();
        // Called directly, without a click on OK, and still refused: the dialog stays open.
        dialog.accept();
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.findChild<QLabel*>("problem")->text(), QString("Rule 2, answer: Not hex at column 5: 'g'"));
        auto* bad = qobject_cast<QLineEdit*>(dialog.focusWidget());
        QVERIFY(bad != nullptr);
        // Positions count from 0 and columns from 1, so 4 puts the caret right before the g at
        // column 5.
        QCOMPARE(bad->cursorPosition(), 4);
        bad->setText("01 0f");
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QCOMPARE(dialog.rules(),
                 (std::vector<AnswerRule>{kRules[0], {LineMatch::Contains, "x", SendMode::Text, "01 0f", SendMode::Hex,
                                                      LineEnd::None}}));
    }
};

QTEST_MAIN(TestAnswerChoices)
#include "tst_answer_choices.moc"
