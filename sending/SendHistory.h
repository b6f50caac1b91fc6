#pragma once
// The texts sent from one field, walked with Up and Down as a shell walks its history: the last
// 100, no text twice in a row; Down past the newest brings back what was being typed. Pure.
#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace sending {

class SendHistory {
public:
    static constexpr std::size_t kKept = 100;

    // A text was sent: it becomes the newest, unless it is the newest already, and the walk ends.
    void record(const std::string& text);
    // One step back; `typed` is what the field holds now, kept when the walk starts. Nothing when
    // there is no older text.
    std::optional<std::string> older(const std::string& typed);
    // One step forward; past the newest, what was typed when the walk started. Nothing when not
    // walking.
    std::optional<std::string> newer();
    // The user typed: the walk ends where it is.
    void stopWalking() { position_.reset(); }

    // Oldest first, as the settings file keeps them; replaces what is held.
    std::vector<std::string> texts() const { return {texts_.begin(), texts_.end()}; }
    void setTexts(const std::vector<std::string>& texts);

private:
    std::deque<std::string> texts_;
    std::optional<std::size_t> position_;  // index into texts_ while walking
    std::string typed_;
};

}  // namespace sending
