#pragma once
// The small dialog the server's rules are edited in: one row per rule, in the order they are
// tried, each "when the line equals / starts with / contains X, send Y" with the send modes of
// both texts and the answer's line end. OK refuses rules that do not read, or that the settings
// file cannot keep whole, saying which text and why, with the caret on the bad character or the
// first one the file would lose.
#include "server/AnswerRules.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;

namespace server {

class RulesDialog : public QDialog {
public:
    RulesDialog(const std::vector<AnswerRule>& rules, QWidget* parent = nullptr);

    // The rules as the rows say now.
    std::vector<AnswerRule> rules() const;
    // Adds a row at the end, for a new rule.
    void addRule(const AnswerRule& rule = {});

    void accept() override;

private:
    struct Row {
        QComboBox* when;
        QLineEdit* match;
        QComboBox* matchAs;
        QLineEdit* answer;
        QComboBox* answerAs;
        QComboBox* lineEnd;
    };
    void rebuild(const std::vector<AnswerRule>& rules);
    void remove(std::size_t row);
    void moveUp(std::size_t row);

    QGridLayout* grid_;
    QLabel* problem_;
    std::vector<Row> rows_;
    std::vector<QWidget*> rowWidgets_;
};

// What the window asks for the rules with: the rules the user settled on, or nothing when the
// dialog was canceled. Tests put answers of their own in its place.
using RulesAsker = std::function<std::optional<std::vector<AnswerRule>>(QWidget* over, const std::vector<AnswerRule>& now)>;
RulesAsker rulesDialogAsker();

}  // namespace server
