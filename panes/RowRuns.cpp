/*
 * Walks the row once, carrying x from run to run so that each starts where the one before ended;
 * an empty range gives none.
 */
#include "panes/RowRuns.h"

namespace panes {

std::vector<RowRun> rowRuns(std::string_view line, std::size_t start, std::size_t end, const WrapMetrics& metrics,
                            std::size_t selectionFrom, std::size_t selectionTo)
{
    std::vector<RowRun> runs;
    // Equal bounds select nothing; [1, 2) over "ab\tc" gives four runs: a, b, tab, c.
    auto selected = [&](std::size_t i) { return i >= selectionFrom && i < selectionTo; };
    std::int64_t x = 0;
    for (std::size_t i = start; i < end;) {
        RowRun run;
        run.from = i;
        run.left = x;
        run.selected = selected(i);
        if (line[i] == '\t') {
            run.tab = true;
            x = nextTabStop(static_cast<std::int32_t>(x), metrics.tabStop);
            ++i;
        } else {
            // The run's first byte always passes, so i advances and no run is empty.
            while (i < end && line[i] != '\t' && selected(i) == run.selected) {
                const CharacterStep step = characterAt(line, i, metrics);
                x += step.advance;
                i += step.length;
            }
        }
        run.to = i;
        run.right = x;
        runs.push_back(run);
    }
    return runs;
}

}  // namespace panes
