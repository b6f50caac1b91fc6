#pragma once
// Owns objects in the order they were added; any one can leave in constant time, and the list
// is read by index. A server with thousands of sessions loses one at a time in any order; a
// vector erase per loss would make that quadratic. Gaps are closed only when read by index.
#include <cstddef>
#include <memory>
#include <unordered_map>
#include <vector>

template <typename T>
class OrderedOwnerList {
public:
    T* add(std::unique_ptr<T> item)
    {
        T* raw = item.get();
        slots_.push_back(std::move(item));
        index_.emplace(raw, slots_.size() - 1);
        return raw;
    }

    // Takes the item out of the list; empty when it is not listed.
    std::unique_ptr<T> take(const T* item)
    {
        const auto found = index_.find(item);
        if (found == index_.end())
            return nullptr;
        std::unique_ptr<T> owned = std::move(slots_[found->second]);
        index_.erase(found);
        ++gaps_;
        return owned;
    }

    bool contains(const T* item) const { return index_.count(item) != 0; }
    std::size_t size() const { return index_.size(); }

    // The index-th item in the order of adding (0 is the oldest).
    T* at(std::size_t index) const
    {
        compact();
        return slots_.at(index).get();
    }

    template <typename Fn>
    void forEach(Fn fn) const
    {
        for (const auto& slot : slots_) {
            if (slot)
                fn(*slot);
        }
    }

    void clear()
    {
        index_.clear();
        gaps_ = 0;
        // Items go newest first, as a stack of sessions would.
        while (!slots_.empty())
            slots_.pop_back();
    }

private:
    void compact() const
    {
        if (gaps_ == 0)
            return;
        std::size_t out = 0;
        for (auto& slot : slots_) {
            if (slot) {
                index_[slot.get()] = out;
                slots_[out++] = std::move(slot);
            }
        }
        slots_.resize(out);
        gaps_ = 0;
    }

    mutable std::vector<std::unique_ptr<T>> slots_;
    mutable std::unordered_map<const T*, std::size_t> index_;
    mutable std::size_t gaps_ = 0;
};
