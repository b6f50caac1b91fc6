// The server's rules as the settings file keeps them: which texts the file keeps whole and which
// it cannot (and why, counted as written), what a start reads back of a section and the line that
// names each rule left out, and what a save leaves in the file.
#include "server/AnswerChoices.h"
#include "settings/IniDocument.h"
#include "settings/IniEntry.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace server {
// A failing comparison shows a rule as its texts, control bytes escaped.
void PrintTo(const AnswerRule& rule, std::ostream* os)
{
    *os << "{" << settingOf(rule.when) << " " << ::testing::PrintToString(rule.match) << " as "
        << sending::settingOf(rule.matchAs) << ", send " << ::testing::PrintToString(rule.answer) << " as "
        << sending::settingOf(rule.answerAs) << " + " << sending::settingOf(rule.lineEnd) << "}";
}
}  // namespace server

namespace {

using namespace std::string_literals;
using server::AnswerChoices;
using server::AnswerMode;
using server::AnswerRule;
using server::LineMatch;
using sending::LineEnd;
using sending::SendMode;
using settings::IniDocument;

// The fields are the kind of match, the line and its mode, the answer and its mode, and the line
// end. Texts are kept as typed: the line of kStx is the four characters \x02, which become one
// byte only when read as escapes. Together the three rules use every kind of match and every mode.
const AnswerRule kStatus{LineMatch::Equals, "status", SendMode::Text, "OK", SendMode::Text, LineEnd::CrLf};
const AnswerRule kStx{LineMatch::StartsWith, "\\x02", SendMode::Escapes, "03 04", SendMode::Hex, LineEnd::None};
const AnswerRule kErr{LineMatch::Contains, "err", SendMode::Text, "retry", SendMode::Text, LineEnd::Lf};

// A rule's keys as a file holds them, for files of the tests' own.
std::string ruleKeys(int n, const char* when, const std::string& line, const char* lineAs, const std::string& answer,
                     const char* answerAs, const char* lineEnd)
{
    // The order of the keys matters: the save tests compare whole files, and a rule written into a
    // new section gets its keys in this order. For n = 1 the first line is "1.when=equals".
    const std::string k = std::to_string(n) + ".";
    return k + "when=" + when + "\n" + k + "line=" + line + "\n" + k + "lineas=" + lineAs + "\n" + k +
           "answer=" + answer + "\n" + k + "answeras=" + answerAs + "\n" + k + "lineend=" + lineEnd + "\n";
}
// Has to stay above kThreeRules, which is built from it when the program starts; such strings are
// initialised in the order they are defined.
const std::string kStatusKeys = ruleKeys(1, "equals", "status", "text", "OK", "text", "crlf");

// ---- What the file keeps of a text, and what it cannot ----

struct KeepCase {
    // Names the case in the test's output, where the text itself could be a megabyte long.
    const char* what;
    std::string text;
    std::optional<std::string> refusal = std::nullopt;  // nothing: kept
    std::size_t column = 0;              // of the first byte that would be lost
};

// GoogleTest finds this by the argument's type and prints the case with it, so a failure shows the
// short name and not the whole text.
void PrintTo(const KeepCase& c, std::ostream* os) { *os << c.what; }

class RuleTextKept : public ::testing::TestWithParam<KeepCase> {};

// A kept text gives no error, a refused one gives the exact message. The place is compared only
// when both sides have an error, and the offset counts from 0 where the column counts from 1.
TEST_P(RuleTextKept, OrRefusedSayingWhy)
{
    const KeepCase& c = GetParam();
    const std::optional<sending::EncodeError> error = server::unkeptTextError(c.text);
    EXPECT_EQ(error ? std::optional(error->message) : std::nullopt, c.refusal);
    if (error && c.refusal) {
        EXPECT_EQ(error->column, c.column);
        EXPECT_EQ(error->offset, c.column - 1);
    }
}

// The limit applies to the text as written. Without a line break or zero byte it is written as it
// stands; with one, each of those and each backslash takes two bytes. So 2,045 letters and a break
// make 2,047 and fit, while 2,046 and a break make 2,048, and the break at column 2,047 is lost.
// In the last case 900 + 600 * 2 is 2,100: after 573 breaks 2,046 bytes are used, so the 574th, at
// column 1,474, no longer fits.
INSTANTIATE_TEST_SUITE_P(
    Cases, RuleTextKept,
    ::testing::Values(
        KeepCase{"empty", ""},
        KeepCase{"2,047 bytes", std::string(2047, 'a')},
        KeepCase{"2,048 bytes", std::string(2048, 'a'), "Too long to keep: 2,048 bytes, at most 2,047", 2048},
        KeepCase{"2,600 bytes", std::string(2600, 'a'), "Too long to keep: 2,600 bytes, at most 2,047", 2048},
        KeepCase{"10,000 bytes", std::string(10000, 'a'), "Too long to keep: 10,000 bytes, at most 2,047", 2048},
        KeepCase{"100,000 bytes", std::string(100000, 'a'), "Too long to keep: 100,000 bytes, at most 2,047", 2048},
        KeepCase{"a megabyte", std::string(1000000, 'a'), "Too long to keep: 1,000,000 bytes, at most 2,047", 2048},
        KeepCase{"backslashes stand as they are where no line break is", std::string(2047, '\\')},
        KeepCase{"a line break, escaped to 2,047", std::string(2045, 'a') + "\n"},
        KeepCase{"a line break, escaped to 2,048", std::string(2046, 'a') + "\n",
                 "Too long to keep: 2,048 bytes as written with escapes, at most 2,047", 2047},
        KeepCase{"1,023 zero bytes, escaped to 2,046", std::string(1023, '\0')},
        KeepCase{"1,024 zero bytes, escaped to 2,048", std::string(1024, '\0'),
                 "Too long to keep: 2,048 bytes as written with escapes, at most 2,047", 1024},
        KeepCase{"backslashes count twice once a CR makes the text escaped", std::string(1023, '\\') + "\r",
                 "Too long to keep: 2,048 bytes as written with escapes, at most 2,047", 1024},
        KeepCase{"1,500 bytes with 600 line breaks", std::string(900, 'a') + std::string(600, '\n'),
                 "Too long to keep: 2,100 bytes as written with escapes, at most 2,047", 1474}));

// set() returns nothing when it takes the list and a problem when it does not. It takes a list
// whole or not at all, so one rule that is too long leaves the earlier list in place.
TEST(AnswerRules, RefuseARuleTheFileCannotKeepAndKeepTheOldOnes)
{
    server::AnswerRules rules;
    ASSERT_FALSE(rules.set({kStatus}));
    AnswerRule tooLong = kErr;
    tooLong.answer = std::string(2600, 'x');
    const auto problem = rules.set({kStatus, tooLong});
    ASSERT_TRUE(problem);
    // Rules are counted from 1 here, and the text at issue is named, the line or the answer.
    EXPECT_EQ(server::ruleProblemText(*problem), "Rule 2, answer: Too long to keep: 2,600 bytes, at most 2,047");
    EXPECT_EQ(rules.rules(), std::vector<AnswerRule>{kStatus});

    AnswerRule lines = kErr;
    lines.match = std::string(2046, 'a') + "\n";
    EXPECT_EQ(server::ruleProblemText(*rules.set({lines})),
              "Rule 1, line: Too long to keep: 2,048 bytes as written with escapes, at most 2,047");
    // One letter less leaves 2,045 and the break, which is 2,047 bytes as written and just fits.
    lines.match.erase(0, 1);
    EXPECT_FALSE(rules.set({lines}));
}

// ---- What a start reads of the section ----

struct ReadCase {
    const char* what;
    std::string file;
    std::vector<AnswerRule> rules;
    std::vector<std::string> lines;  // the pane's, at the start
    // The files that give no mode, or one that is echo or unknown, state what they expect instead.
    AnswerMode mode = AnswerMode::Rules;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what << ": " << ::testing::PrintToString(c.file); }

class AnswersRead : public ::testing::TestWithParam<ReadCase> {};

// Checks three results of one load: the lines for the pane, the rules that were taken, and the
// mode. A rule that cannot be read costs only itself, and the others keep their order.
TEST_P(AnswersRead, NamingEachRuleLeftOut)
{
    const ReadCase& c = GetParam();
    const IniDocument file = IniDocument::parse(c.file);
    AnswerChoices choices;
    EXPECT_EQ(server::loadAnswerChoices(&file, choices), c.lines);
    EXPECT_EQ(choices.rules.rules(), c.rules);
    EXPECT_EQ(choices.mode, c.mode);
}

// A line of exactly the longest length the file keeps, used both for reading and for saving.
const AnswerRule kLong{LineMatch::Equals, std::string(2047, 'L'), SendMode::Text, "long", SendMode::Text,
                       LineEnd::CrLf};

// A missing text mode or line end falls back to text and CR LF, but a missing kind of match leaves
// the rule out. Key names are read in any case, values are not: "Hex" is refused. Rules are read
// whatever the mode is, so a file can hold rules while the commands answer. Columns count from 1:
// in "06 0g" the g is at 5, and for an unknown escape the column is that of the letter after the
// backslash, 3 in "a\qb".
INSTANTIATE_TEST_SUITE_P(
    Cases, AnswersRead,
    ::testing::Values(
        ReadCase{"every kind, mode and line end", "[answers]\nmode=rules\nrules=3\n" + kStatusKeys +
                     ruleKeys(2, "starts", "\\x02", "escapes", "03 04", "hex", "none") +
                     ruleKeys(3, "contains", "err", "text", "retry", "text", "lf"),
                 {kStatus, kStx, kErr}, {}},
        ReadCase{"modes and line end missing: text, text and CR LF",
                 "[answers]\nrules=1\n1.when=contains\n1.line=err\n1.answer=retry\n",
                 {{LineMatch::Contains, "err", SendMode::Text, "retry", SendMode::Text, LineEnd::CrLf}}, {},
                 AnswerMode::Commands},
        ReadCase{"CR LF lines, names in any case",
                 "[Answers]\r\nMODE=echo\r\nRules=1\r\n1.WHEN=equals\r\n1.Line=status\r\n1.answer=OK\r\n",
                 {kStatus}, {}, AnswerMode::Echo},
        ReadCase{"an answer not hex: only that rule left out, by its number in the file",
                 "[answers]\nmode=rules\nrules=3\n" + kStatusKeys +
                     ruleKeys(2, "contains", "x", "text", "06 0g", "hex", "none") +
                     ruleKeys(3, "contains", "err", "text", "retry", "text", "lf"),
                 {kStatus, kErr}, {"Answers: rule 2 left out: 2.answer: not hex at column 5: 'g'"}},
        ReadCase{"a line not hex", "[answers]\nmode=rules\nrules=1\n" + ruleKeys(1, "equals", "zz", "hex", "x", "text", "crlf"),
                 {}, {"Answers: rule 1 left out: 1.line: not hex at column 1: 'z'"}},
        ReadCase{"an unknown escape", "[answers]\nrules=1\n" + ruleKeys(1, "equals", "a\\qb", "escapes", "x", "text", "crlf"),
                 {}, {"Answers: rule 1 left out: 1.line: unknown escape at column 3: '\\q'"}, AnswerMode::Commands},
        ReadCase{"an unknown kind of match", "[answers]\nmode=rules\nrules=2\n" + kStatusKeys +
                     ruleKeys(2, "startz", "x", "text", "y", "text", "crlf"),
                 {kStatus}, {"Answers: rule 2 left out: 2.when: 'startz' is none of equals, starts, contains"}},
        ReadCase{"no kind of match", "[answers]\nmode=rules\nrules=1\n1.line=x\n1.answer=y\n", {},
                 {"Answers: rule 1 left out: 1.when: missing; one of equals, starts, contains is needed"}},
        ReadCase{"more rules counted than the file holds", "[answers]\nmode=rules\nrules=2\n" + kStatusKeys, {kStatus},
                 {"Answers: rule 2 left out: 2.when: missing; one of equals, starts, contains is needed"}},
        ReadCase{"an unknown mode of a text", "[answers]\nmode=rules\nrules=1\n" + ruleKeys(1, "equals", "x", "bin", "y", "text", "crlf"),
                 {}, {"Answers: rule 1 left out: 1.lineas: 'bin' is none of text, escapes, hex"}},
        ReadCase{"an unknown mode of an answer", "[answers]\nmode=rules\nrules=1\n" + ruleKeys(1, "equals", "x", "text", "y", "Hex", "crlf"),
                 {}, {"Answers: rule 1 left out: 1.answeras: 'Hex' is none of text, escapes, hex"}},
        ReadCase{"an unknown line end", "[answers]\nmode=rules\nrules=1\n" + ruleKeys(1, "equals", "x", "text", "y", "text", "crlf2"),
                 {}, {"Answers: rule 1 left out: 1.lineend: 'crlf2' is none of crlf, lf, cr, none"}},
        ReadCase{"a line of 2,047 bytes", "[answers]\nmode=rules\nrules=1\n" + ruleKeys(1, "equals", std::string(2047, 'L'), "text", "long", "text", "crlf"),
                 {kLong}, {}},
        ReadCase{"a line of 2,600 bytes, written whole by a version before, is not read cut",
                 "[answers]\nmode=rules\nrules=2\n" + ruleKeys(1, "equals", std::string(2600, 'L'), "text", "long", "text", "crlf") +
                     ruleKeys(2, "equals", "status", "text", "OK", "text", "crlf"),
                 {kStatus}, {"Answers: rule 1 left out: 1.line: too long to keep: 2,600 bytes, at most 2,047"}},
        ReadCase{"an answer of 3,000 bytes", "[answers]\nmode=rules\nrules=1\n" + ruleKeys(1, "equals", "x", "text", std::string(3000, 'A'), "text", "crlf"),
                 {}, {"Answers: rule 1 left out: 1.answer: too long to keep: 3,000 bytes, at most 2,047"}},
        ReadCase{"texts with line breaks and zero bytes, escaped",
                 "[answers]\nmode=rules\nrules=1\n1.when=contains\n1.line.escaped=a\\nb\\\\c\n1.answer.escaped=\\0\\r\n"
                 "1.answeras=escapes\n1.lineend=none\n",
                 {{LineMatch::Contains, "a\nb\\c", SendMode::Text, "\0\r"s, SendMode::Escapes, LineEnd::None}}, {}},
        ReadCase{"an escaped text that does not read", "[answers]\nmode=rules\nrules=1\n1.when=equals\n1.line.escaped=a\\q\n",
                 {}, {"Answers: rule 1 left out: 1.line.escaped: unknown escape at column 3: '\\q'"}},
        ReadCase{"both keys: the one as it stands, written last by a version that knows no escaped keys",
                 "[answers]\nmode=rules\nrules=1\n1.when=equals\n1.line.escaped=a\\nb\n1.line=status\n1.answer=OK\n",
                 {kStatus}, {}},
        ReadCase{"a count that is none", "[answers]\nmode=rules\nrules=two\n" + kStatusKeys, {},
                 {"Answers: no rule read: rules=two is not a count"}},
        ReadCase{"a count below none", "[answers]\nmode=rules\nrules=-1\n" + kStatusKeys, {},
                 {"Answers: no rule read: rules=-1 is not a count"}},
        ReadCase{"an unknown mode", "[answers]\nmode=loud\nrules=1\n" + kStatusKeys, {kStatus},
                 {"Answers: mode=loud is none of commands, echo, silent, rules; the commands answer"},
                 AnswerMode::Commands},
        ReadCase{"rule keys of another section are not the server's", "[other]\nmode=rules\nrules=1\n" + kStatusKeys,
                 {}, {}, AnswerMode::Commands},
        ReadCase{"no section", "[server]\nport=5000\n", {}, {}, AnswerMode::Commands}));

// All 1,001 rules are valid, so the last one is dropped for its number alone, and one line says so
// for the whole file. TEST does not use the fixture of the same name; the cases above run under
// the name Cases/AnswersRead.
TEST(AnswersRead, RulesPastTheThousandthAreSaidToBeLeftOut)
{
    std::string file = "[answers]\nmode=rules\nrules=1001\n";
    for (int i = 1; i <= 1001; ++i)
        file += ruleKeys(i, "equals", "line " + std::to_string(i), "text", "x", "text", "crlf");
    const IniDocument doc = IniDocument::parse(file);
    AnswerChoices choices;
    EXPECT_EQ(server::loadAnswerChoices(&doc, choices),
              std::vector<std::string>{"Answers: rules=1001: only the first 1000 rules are read"});
    // An ASSERT, because back() on an empty list is undefined and the test must stop before it.
    ASSERT_EQ(choices.rules.rules().size(), 1000u);
    EXPECT_EQ(choices.rules.rules().back().match, "line 1000");
}

// A null document stands for no settings file at all: nothing is said, and the choices are those
// of a file without the section.
TEST(AnswersRead, NoFileIsNoRules)
{
    AnswerChoices choices;
    EXPECT_EQ(server::loadAnswerChoices(nullptr, choices), std::vector<std::string>{});
    EXPECT_EQ(choices.mode, AnswerMode::Commands);
    EXPECT_TRUE(choices.rules.rules().empty());
}

// ---- What a save leaves in the file ----

// The file after a start read `before` and a save wrote `rules` in `mode`.
std::string savedOver(const std::string& before, AnswerMode mode, const std::vector<AnswerRule>& rules)
{
    IniDocument doc = IniDocument::parse(before);
    AnswerChoices choices;
    // The load comes first because answerChoiceEntries() is given only the choices and not the
    // document. What it takes out, such as a stale 12.answer.escaped, it can know only from what
    // the load noted there.
    server::loadAnswerChoices(&doc, choices);
    choices.mode = mode;
    // An EXPECT and not an ASSERT, since an ASSERT returns without a value and this function has
    // to return a string.
    EXPECT_FALSE(choices.rules.set(rules));
    settings::applyEntries(doc, server::answerChoiceEntries(choices));
    return doc.serialize();
}

struct SaveCase {
    const char* what;
    std::string before;
    // What the user chose before the save; the mode and rules read from the file are replaced by
    // these.
    AnswerMode mode;
    std::vector<AnswerRule> rules;
    std::string after;
};

void PrintTo(const SaveCase& c, std::ostream* os) { *os << c.what << ": " << ::testing::PrintToString(c.before); }

class AnswersSaved : public ::testing::TestWithParam<SaveCase> {};

// The whole file is compared, so the order of keys, their spelling, comments and line ends all
// count. Reading the result back must then give the same rules and mode with no line for the pane,
// so a save cannot write something a start complains about.
TEST_P(AnswersSaved, AsExactlyTheRulesThereAre)
{
    const SaveCase& c = GetParam();
    EXPECT_EQ(savedOver(c.before, c.mode, c.rules), c.after);
    // And a start reads back what was saved, without a word.
    const IniDocument doc = IniDocument::parse(c.after);
    AnswerChoices again;
    EXPECT_EQ(server::loadAnswerChoices(&doc, again), std::vector<std::string>{});
    EXPECT_EQ(again.rules.rules(), c.rules);
    EXPECT_EQ(again.mode, c.mode);
}

// The file that two of the cases start from, with rules to remove both before and after the one
// that stays.
const std::string kThreeRules = "[answers]\nmode=rules\nrules=3\n" + kStatusKeys +
                                ruleKeys(2, "starts", "\\x02", "escapes", "03 04", "hex", "none") +
                                ruleKeys(3, "contains", "err", "text", "retry", "text", "lf");

// Keys that stay are changed where they stand, and new ones go to the end of the section: when a
// text is plain again, 1.line comes after 1.lineend. Any key that begins with the number of a rule
// no longer there goes, even 2.case, while note and the section [other] stay. A text is left under
// one key only, plain or escaped. The commands with no rules write nothing into a file without the
// section, but over existing rules they write mode=commands and rules=0.
INSTANTIATE_TEST_SUITE_P(
    Cases, AnswersSaved,
    ::testing::Values(
        SaveCase{"the commands never left: nothing written", "[server]\nport=5000\n", AnswerMode::Commands, {},
                 "[server]\nport=5000\n"},
        SaveCase{"the rules into a new section", "[server]\nport=5000\n", AnswerMode::Rules, {kStatus, kStx},
                 "[server]\nport=5000\n[answers]\nmode=rules\nrules=2\n" + kStatusKeys +
                     ruleKeys(2, "starts", "\\x02", "escapes", "03 04", "hex", "none")},
        SaveCase{"rules 1 and 3 removed: their keys go, rule 2 takes the first keys", kThreeRules, AnswerMode::Rules,
                 {kStx}, "[answers]\nmode=rules\nrules=1\n" + ruleKeys(1, "starts", "\\x02", "escapes", "03 04", "hex", "none")},
        SaveCase{"every rule removed, back to the commands",
                 kThreeRules, AnswerMode::Commands, {}, "[answers]\nmode=commands\nrules=0\n"},
        SaveCase{"keys of removed rules go in any spelling and of any name, with stale ones; other keys and "
                 "sections stay",
                 "; mine\n[answers]\nmode=rules\nnote=keep\nrules=1\n" + kStatusKeys +
                     "2.WHEN=equals\n2.case=ignore\n7.line=\n12.answer.escaped=x\n[other]\n2.when=equals\n",
                 AnswerMode::Rules, {kStatus},
                 "; mine\n[answers]\nmode=rules\nnote=keep\nrules=1\n" + kStatusKeys + "[other]\n2.when=equals\n"},
        SaveCase{"a rule kept keeps its keys as the file spells them",
                 "[answers]\nMode=rules\nRULES=1\n1.When=equals\n1.LINE=status\n1.LineAs=text\n1.Answer=OK\n"
                 "1.AnswerAs=text\n1.LineEnd=crlf\n",
                 AnswerMode::Rules, {kStatus},
                 "[answers]\nMode=rules\nRULES=1\n1.When=equals\n1.LINE=status\n1.LineAs=text\n1.Answer=OK\n"
                 "1.AnswerAs=text\n1.LineEnd=crlf\n"},
        SaveCase{"a text with a line break or a zero byte, escaped, its plain twin gone",
                 "[answers]\nmode=rules\nrules=1\n" + kStatusKeys, AnswerMode::Rules,
                 {{LineMatch::Equals, "a\nb\\c", SendMode::Text, "\0ok"s, SendMode::Escapes, LineEnd::CrLf}},
                 "[answers]\nmode=rules\nrules=1\n1.when=equals\n1.lineas=text\n1.answeras=escapes\n1.lineend=crlf\n"
                 "1.line.escaped=a\\nb\\\\c\n1.answer.escaped=\\0ok\n"},
        SaveCase{"a text as it stands again: its escaped twin gone",
                 "[answers]\nmode=rules\nrules=1\n1.when=equals\n1.line.escaped=a\\nb\n1.lineas=text\n1.answer=OK\n"
                 "1.answeras=text\n1.lineend=crlf\n",
                 AnswerMode::Rules, {kStatus},
                 "[answers]\nmode=rules\nrules=1\n1.when=equals\n1.lineas=text\n1.answer=OK\n1.answeras=text\n"
                 "1.lineend=crlf\n1.line=status\n"},
        SaveCase{"2,047 bytes written whole", "", AnswerMode::Rules, {kLong},
                 "[answers]\nmode=rules\nrules=1\n" + ruleKeys(1, "equals", std::string(2047, 'L'), "text", "long", "text", "crlf")},
        SaveCase{"CR LF lines stay", "[answers]\r\nmode=rules\r\nrules=2\r\n1.when=equals\r\n2.when=equals\r\n",
                 AnswerMode::Echo, {},
                 "[answers]\r\nmode=echo\r\nrules=0\r\n"}));

// The document starts empty and is not loaded again between the saves. The second save must
// therefore take out the keys of rule 2 that only the first save put there.
TEST(AnswersSaved, ASecondSaveOfOneRunTakesOutWhatTheFirstWrote)
{
    IniDocument doc = IniDocument::parse("");
    AnswerChoices choices;
    server::loadAnswerChoices(&doc, choices);
    choices.mode = AnswerMode::Rules;
    AnswerRule escaped = kErr;
    // The line break makes the first save write 2.line.escaped and not 2.line, so the escaped key
    // has to be removed as well.
    escaped.match = "two\nlines";
    ASSERT_FALSE(choices.rules.set({kStatus, escaped}));
    settings::applyEntries(doc, server::answerChoiceEntries(choices));  // as the desktop session ends
    ASSERT_FALSE(choices.rules.set({kStatus}));
    settings::applyEntries(doc, server::answerChoiceEntries(choices));  // as the window closes
    // Nothing that begins with "2." is left, and the count is back to 1.
    EXPECT_EQ(doc.serialize(), "[answers]\nmode=rules\nrules=1\n" + kStatusKeys);
}

}  // namespace
