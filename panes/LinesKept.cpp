/*
 * Writes a keeping as settings text or as a menu label, and reads the text back by comparing it
 * with each candidate's own.
 */
#include "panes/LinesKept.h"

#include "panes/PaneModel.h"

#include <algorithm>

namespace panes {

bool scrollsBack(const LinesKept& kept)
{
    // Compared whole: 10,000 lines with another byte cap gives false.
    return !kept.aboutRows() && std::find(kLinesKeptChoices.begin(), kLinesKeptChoices.end(), kept) != kLinesKeptChoices.end();
}

std::string linesKeptText(const LinesKept& kept)
{
    return std::to_string(kept.aboutRows() ? PaneModel::kRowBound : kept.lines);
}

std::optional<LinesKept> linesKeptFromText(std::string_view text, const LinesKept& own)
{
    for (const LinesKept& choice : kLinesKeptChoices)
        if (text == linesKeptText(choice))
            return choice;
    // Tried last: a choice with the same line count wins, whatever the byte cap of `own`.
    if (text == linesKeptText(own))
        return own;
    return std::nullopt;
}

std::string linesKeptLabel(const LinesKept& kept)
{
    if (kept.aboutRows())
        return "About " + std::to_string(PaneModel::kRowBound) + " rows (trimmed by " +
               std::to_string(PaneModel::kTrimBatch) + ")";
    std::string digits = std::to_string(kept.lines);
    // From the right: 1000000 gets a comma at 4, then at 1.
    for (std::size_t at = digits.size(); at > 3; at -= 3)
        digits.insert(at - 3, ",");
    return digits + " lines";
}

}  // namespace panes
