#pragma once
// A vector that lets go of its first elements in constant time, for a pane's lines: they leave
// mostly from the front, dozens at a time, while new ones come at the back. A std::deque does
// the same but takes and frees a small block for every few dozen elements, and reaches an
// element through two more lookups, which a server's pane paid at every line it logged.
#include <cstddef>
#include <vector>

namespace panes {

template <typename T>
class FrontDroppingVector {
public:
    std::size_t size() const { return items_.size() - head_; }
    bool empty() const { return size() == 0; }
    T& operator[](std::size_t index) { return items_[head_ + index]; }
    const T& operator[](std::size_t index) const { return items_[head_ + index]; }
    T& front() { return items_[head_]; }
    T& back() { return items_.back(); }
    const T& back() const { return items_.back(); }
    auto begin() { return items_.begin() + static_cast<std::ptrdiff_t>(head_); }
    auto end() { return items_.end(); }

    void push_back(const T& item) { items_.push_back(item); }

    void dropFront(std::size_t count)
    {
        head_ += count;
        if (head_ == items_.size()) {
            clear();
        } else if (head_ >= kLeastMoved && head_ * 4 >= size()) {
            // The rest moves down once the dropped ones weigh a quarter of it: each element moves
            // a bounded number of times, and at most a quarter more than is kept stays allocated.
            items_.erase(items_.begin(), items_.begin() + static_cast<std::ptrdiff_t>(head_));
            head_ = 0;
        }
    }
    void insert(std::size_t index, std::size_t count, const T& item)
    {
        items_.insert(begin() + static_cast<std::ptrdiff_t>(index), count, item);
    }
    void erase(std::size_t index, std::size_t count)
    {
        const auto from = begin() + static_cast<std::ptrdiff_t>(index);
        items_.erase(from, from + static_cast<std::ptrdiff_t>(count));
    }
    void clear()
    {
        items_.clear();
        head_ = 0;
    }

private:
    static constexpr std::size_t kLeastMoved = 1024;
    std::vector<T> items_;
    std::size_t head_ = 0;  // elements before it have been dropped
};

}  // namespace panes
