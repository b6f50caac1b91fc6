/*
 * Edits answer rules in a grid of widgets, which hold the only copy of the edits while the dialog
 * is open. Adding, removing and moving a rule take one path: rules() reads the rows into a list,
 * the list is changed, and rebuild() makes every row anew from it. Accepting runs that list
 * through AnswerRules::set, which either reports a problem, whose field then gets the caret, or
 * lets the dialog close. rulesDialogAsker wraps this in one modal call that returns the edited
 * list or nothing.
 */
#include "server/RulesDialog.h"

#include "text/FieldText.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <initializer_list>
#include <limits>

namespace server {
namespace {

using sending::LineEnd;
using sending::SendMode;

// Each item carries its enum value as int data, so neither the order of the entries nor their
// translated titles matter when the choice is read back. A current value that is not among the
// entries leaves the box on its first item.
template <typename Value>
QComboBox* choice(QWidget* parent, std::initializer_list<std::pair<Value, const char*>> entries, Value current)
{
    auto* box = new QComboBox(parent);
    for (const auto& [value, title] : entries) {
        box->addItem(QObject::tr(title), static_cast<int>(value));
        if (value == current)
            box->setCurrentIndex(box->count() - 1);
    }
    return box;
}

// Value must be the enum the box was filled with in choice(), as the cast checks nothing.
template <typename Value>
Value chosen(const QComboBox* box)
{
    return static_cast<Value>(box->currentData().toInt());
}

QComboBox* modeChoice(QWidget* parent, SendMode current)
{
    return choice(parent, {std::pair{SendMode::Text, "Text"}, {SendMode::Escapes, "Escapes"}, {SendMode::Hex, "Hex"}},
                  current);
}

QLineEdit* textField(QWidget* parent, const std::string& bytes)
{
    auto* field = new QLineEdit(text::fromBytes(bytes), parent);
    // Lifts QLineEdit's default ceiling of 32767 characters, past which typed or pasted text would
    // be cut.
    field->setMaxLength(std::numeric_limits<int>::max());
    field->setMinimumWidth(field->fontMetrics().averageCharWidth() * 16);
    return field;
}

}  // namespace

RulesDialog::RulesDialog(const std::vector<AnswerRule>& rules, QWidget* parent) : QDialog(parent)
{
    setObjectName("RulesDialog");
    setWindowTitle(tr("Answer rules"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(tr("The first rule that matches a line answers it; a line no rule matches gets nothing."), this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    grid_ = new QGridLayout;
    layout->addLayout(grid_);
    auto* add = new QPushButton(tr("&Add rule"), this);
    add->setObjectName("addRule");
    // Push buttons in a dialog are auto-default unless told otherwise, and Return in a field could
    // then press this one instead of OK.
    add->setAutoDefault(false);
    connect(add, &QPushButton::clicked, this, [this] { addRule(); });
    layout->addWidget(add, 0, Qt::AlignLeft);
    problem_ = new QLabel(this);
    problem_->setObjectName("problem");
    layout->addWidget(problem_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    rebuild(rules);
}

void RulesDialog::rebuild(const std::vector<AnswerRule>& rules)
{
    // The rows are made again from the rules, so that their widgets stand in Tab order. The old
    // ones go later: the button whose click asked for this is one of them.
    for (QWidget* widget : rowWidgets_) {
        grid_->removeWidget(widget);
        // Deletion waits for the event loop, so the old widget is hidden now and does not show
        // among the new rows meanwhile.
        widget->hide();
        widget->deleteLater();
    }
    rowWidgets_.clear();
    rows_.clear();
    const char* headers[] = {"When the line", "", "as", "send", "as", "then"};
    for (int column = 0; column < static_cast<int>(std::size(headers)); ++column) {
        auto* header = new QLabel(tr(headers[column]), this);
        grid_->addWidget(header, 0, column);
        rowWidgets_.push_back(header);
    }
    for (const AnswerRule& rule : rules) {
        // Grid row 0 holds the headers, so the rule at index 0 stands in grid row 1.
        const int line = static_cast<int>(rows_.size()) + 1;
        const std::size_t index = rows_.size();
        Row row{choice(this, {std::pair{LineMatch::Equals, "equals"}, {LineMatch::StartsWith, "starts with"},
                              {LineMatch::Contains, "contains"}},
                       rule.when),
                textField(this, rule.match), modeChoice(this, rule.matchAs), textField(this, rule.answer),
                modeChoice(this, rule.answerAs),
                choice(this, {std::pair{LineEnd::CrLf, "CR LF"}, {LineEnd::Lf, "LF"}, {LineEnd::Cr, "CR"},
                              {LineEnd::None, "no line end"}},
                       rule.lineEnd)};
        // The drop-downs as high as the fields beside them, whichever the style makes higher at
        // the screen's scale (its drop-downs came out lower than its fields at 144 dots per inch).
        const int height = std::max(row.match->sizeHint().height(), row.when->sizeHint().height());
        for (QWidget* widget : std::initializer_list<QWidget*>{row.when, row.match, row.matchAs, row.answer, row.answerAs,
                                                               row.lineEnd})
            widget->setFixedHeight(height);
        auto* up = new QPushButton(tr("Up"), this);
        up->setAutoDefault(false);
        // moveUp swaps with the row above, which the first row does not have.
        up->setEnabled(index > 0);
        // The index is captured by value; it stays right because every change of order or count
        // goes through rebuild(), which replaces the buttons too.
        connect(up, &QPushButton::clicked, this, [this, index] { moveUp(index); });
        auto* remove = new QPushButton(tr("Remove"), this);
        remove->setAutoDefault(false);
        connect(remove, &QPushButton::clicked, this, [this, index] { this->remove(index); });
        QWidget* widgets[] = {row.when, row.match, row.matchAs, row.answer, row.answerAs, row.lineEnd, up, remove};
        for (int column = 0; column < static_cast<int>(std::size(widgets)); ++column) {
            grid_->addWidget(widgets[column], line, column);
            rowWidgets_.push_back(widgets[column]);
        }
        rows_.push_back(row);
    }
    problem_->clear();
}

// Reads the texts as typed, unchecked, in row order; only accept() tests whether they can serve as
// rules.
std::vector<AnswerRule> RulesDialog::rules() const
{
    std::vector<AnswerRule> rules;
    for (const Row& row : rows_)
        rules.push_back({chosen<LineMatch>(row.when), text::fieldBytes(row.match), chosen<SendMode>(row.matchAs),
                         text::fieldBytes(row.answer), chosen<SendMode>(row.answerAs), chosen<LineEnd>(row.lineEnd)});
    return rules;
}

void RulesDialog::addRule(const AnswerRule& rule)
{
    std::vector<AnswerRule> now = rules();
    now.push_back(rule);
    rebuild(now);
    // The new rule's row is the last one, so rows_ is not empty here. The focus is set after the
    // rebuild, as the fields from before it are on their way out.
    rows_.back().match->setFocus(Qt::OtherFocusReason);
}

// The row must be a current index. Removing 1 from A, B, C leaves A, C, and C's new buttons then
// carry index 1.
void RulesDialog::remove(std::size_t row)
{
    std::vector<AnswerRule> now = rules();
    now.erase(now.begin() + static_cast<std::ptrdiff_t>(row));
    rebuild(now);
}

// The row must be at least 1, since row - 1 would wrap around at 0. Moving 2 up in A, B, C gives
// A, C, B.
void RulesDialog::moveUp(std::size_t row)
{
    std::vector<AnswerRule> now = rules();
    std::swap(now[row - 1], now[row]);
    rebuild(now);
}

void RulesDialog::accept()
{
    // Serves for the check alone and is dropped afterwards; callers get the plain list from
    // rules().
    AnswerRules check;
    if (const auto problem = check.set(rules())) {
        problem_->setText(QString::fromStdString(ruleProblemText(*problem)));
        // The problem counts rules from 1 and rows_ counts from 0: rule 2 is rows_[1].
        QLineEdit* field = problem->inAnswer ? rows_[problem->rule - 1].answer : rows_[problem->rule - 1].match;
        field->setFocus(Qt::OtherFocusReason);
        // Columns count from 1 as well: column 5 puts the caret at position 4, just before the
        // fifth character.
        field->setCursorPosition(static_cast<int>(problem->error.column) - 1);
        return;
    }
    QDialog::accept();
}

RulesAsker rulesDialogAsker()
{
    return [](QWidget* over, const std::vector<AnswerRule>& now) -> std::optional<std::vector<AnswerRule>> {
        RulesDialog dialog(now, over);
        // Without a rule the grid would show headers only, so the user starts with a blank row,
        // already focused.
        if (now.empty())
            dialog.addRule();
        if (dialog.exec() != QDialog::Accepted)
            return std::nullopt;
        return dialog.rules();
    };
}

}  // namespace server
