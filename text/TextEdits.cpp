#include "text/TextEdits.h"

namespace text {
namespace {

// What the history holds at most, in UTF-16 units (64 MiB): past it the oldest changes go, but
// never the newest, whatever its size.
constexpr qsizetype kKeptUnits = qsizetype{32} << 20;

qsizetype unitsOf(const TextEdit& edit) { return edit.removed.size() + edit.inserted.size(); }

}  // namespace

void TextEdits::record(TextEdit edit, bool continues)
{
    for (std::size_t i = done_; i < edits_.size(); ++i)
        units_ -= unitsOf(edits_[i]);
    const bool redoable = canRedo();
    edits_.resize(done_);
    if (!continues || redoable || !join(edit)) {
        units_ += unitsOf(edit);
        edits_.push_back(std::move(edit));
    }
    done_ = edits_.size();
    std::size_t dropped = 0;
    while (units_ > kKeptUnits && edits_.size() - dropped > 1)
        units_ -= unitsOf(edits_[dropped++]);
    edits_.erase(edits_.begin(), edits_.begin() + static_cast<std::ptrdiff_t>(dropped));
    done_ = edits_.size();
}

bool TextEdits::join(const TextEdit& edit)
{
    if (edits_.empty())
        return false;
    TextEdit& last = edits_.back();
    const bool typing = last.removed.isEmpty() && edit.removed.isEmpty();
    const bool deleting = last.inserted.isEmpty() && edit.inserted.isEmpty();
    if (typing && edit.at == last.at + last.inserted.size()) {
        last.inserted += edit.inserted;
    } else if (deleting && edit.at == last.at) {
        last.removed += edit.removed;  // forward, with Delete
    } else if (deleting && edit.at + edit.removed.size() == last.at) {
        last.removed.prepend(edit.removed);  // backward, with Backspace
        last.at = edit.at;
    } else {
        return false;
    }
    units_ += unitsOf(edit);
    return true;
}

std::optional<TextEdit> TextEdits::undo()
{
    if (!canUndo())
        return std::nullopt;
    const TextEdit& edit = edits_[--done_];
    return TextEdit{edit.at, edit.inserted, edit.removed};
}

std::optional<TextEdit> TextEdits::redo()
{
    if (!canRedo())
        return std::nullopt;
    return edits_[done_++];
}

void TextEdits::clear()
{
    edits_.clear();
    done_ = 0;
    units_ = 0;
}

}  // namespace text
