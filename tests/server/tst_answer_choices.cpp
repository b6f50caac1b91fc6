// How the server answers, across a restart: the way chosen and the rules, a file that never held
// them left without them, and the rules' dialog refusing a rule that does not read.
#include "app/TcpSrvForm.h"
#include "server/RulesDialog.h"
#include "support/ErrorBoxCapture.h"
#include "support/SettingsFolder.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using server::AnswerMode;
using server::AnswerRule;
using server::LineMatch;
using sending::LineEnd;
using sending::SendMode;

class TestAnswerChoices : public QObject {
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> tmp;
    QString settingsFile;
    std::unique_ptr<testsupport::ErrorBoxCapture> errors;
    std::unique_ptr<TTcpSrvForm> form;

    void showNewForm()
    {
        form = std::make_unique<TTcpSrvForm>();
        form->show();
    }
    QByteArray saved()
    {
        QFile file(settingsFile);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    const std::vector<AnswerRule> kRules = {
        {LineMatch::Equals, " OK ", SendMode::Text, "ACK", SendMode::Text, LineEnd::CrLf},
        {LineMatch::StartsWith, "\\x02", SendMode::Escapes, "03 04", SendMode::Hex, LineEnd::None},
        {LineMatch::Contains, "err", SendMode::Text, "retry", SendMode::Text, LineEnd::Lf},
    };

private slots:
    void init()
    {
        tmp = std::make_unique<QTemporaryDir>();
        settingsFile = testsupport::useSettingsFolder(tmp->filePath("config"));
        errors = std::make_unique<testsupport::ErrorBoxCapture>();
        showNewForm();
    }
    void cleanup()
    {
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
        QVERIFY(!form->Answers.rules.set(kRules));
        form->btAnswersModeClick(AnswerMode::Rules);
        QVERIFY(form->close());
        showNewForm();
        QCOMPARE(form->Answers.mode, AnswerMode::Rules);
        QCOMPARE(form->Answers.rules.rules(), kRules);
        QCOMPARE(*form->Answers.rules.answerFor("\x02 go"), std::string("\x03\x04"));

        // Fewer rules and the commands again: what the file held goes back to how it was.
        QVERIFY(!form->Answers.rules.set({kRules[2]}));
        form->btAnswersModeClick(AnswerMode::Commands);
        QVERIFY(form->close());
        showNewForm();
        QCOMPARE(form->Answers.mode, AnswerMode::Commands);
        QCOMPARE(form->Answers.rules.rules(), std::vector<AnswerRule>{kRules[2]});
        QVERIFY2(saved().contains("mode=commands\n") && saved().contains("rules=1\n") && saved().contains("2.line=\n"),
                 saved().constData());
    }

    void aRuleEditedByHandThatDoesNotReadIsLeftOut()
    {
        QVERIFY(form->close());
        QFile file(settingsFile);
        QVERIFY(file.open(QIODevice::Append));
        file.write("[answers]\nmode=rules\nrules=2\n1.when=equals\n1.line=zz\n1.lineas=hex\n1.answer=x\n"
                   "2.when=contains\n2.line=a\n2.answer=b\n");
        file.close();
        showNewForm();
        QCOMPARE(form->Answers.mode, AnswerMode::Rules);
        QCOMPARE(form->Answers.rules.rules(),
                 (std::vector<AnswerRule>{{LineMatch::Contains, "a", SendMode::Text, "b", SendMode::Text, LineEnd::CrLf}}));
    }

    void theMenuChoosesAndEditsTheRules()
    {
        std::vector<AnswerRule> shown;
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
        QCOMPARE(form->Answers.mode, AnswerMode::Commands);
        QTRY_COMPARE(form->Answers.mode, AnswerMode::Rules);
        QCOMPARE(form->Answers.rules.rules(), kRules);
        QVERIFY(shown.empty());
        menu->actions().last()->trigger();
        QVERIFY(shown.empty());
        QTRY_COMPARE(shown, kRules);
    }

    void theDialogRefusesARuleThatDoesNotRead()
    {
        server::RulesDialog dialog({kRules[0]});
        dialog.addRule({LineMatch::Contains, "x", SendMode::Text, "01 0g", SendMode::Hex, LineEnd::None});
        dialog.show();
        dialog.accept();
        QVERIFY(dialog.isVisible());
        QCOMPARE(dialog.findChild<QLabel*>("problem")->text(), QString("Rule 2, answer: Not hex at column 5: 'g'"));
        auto* bad = qobject_cast<QLineEdit*>(dialog.focusWidget());
        QVERIFY(bad != nullptr);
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
