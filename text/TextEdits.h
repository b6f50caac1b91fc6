#pragma once
// The undo history of a text too long for its field to keep one: each change as the text it
// replaced and the text it put in its place, at a place in the whole text.
#include <QString>

#include <optional>
#include <vector>

namespace text {

// `removed` at `at` gave way to `inserted`.
struct TextEdit {
    qsizetype at = 0;
    QString removed;
    QString inserted;
};

class TextEdits {
public:
    // A change was made. One that `continues` the change before it (typing on, deleting on, at
    // the place where that one ended) joins it, so that one undo takes the whole run back, as a
    // line edit's own undo does. A change drops whatever could have been made again.
    void record(TextEdit edit, bool continues);
    // The change that takes back the newest one, or makes again the one taken back last; nothing
    // when there is none.
    std::optional<TextEdit> undo();
    std::optional<TextEdit> redo();
    bool canUndo() const { return done_ > 0; }
    bool canRedo() const { return done_ < edits_.size(); }
    void clear();

private:
    bool join(const TextEdit& edit);

    std::vector<TextEdit> edits_;
    std::size_t done_ = 0;   // edits_[0, done_) are made, the rest taken back
    qsizetype units_ = 0;    // the text the history holds, in UTF-16 units
};

}  // namespace text
