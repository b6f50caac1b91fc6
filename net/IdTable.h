#pragma once
// Hands out an id for each entry and finds the entry by it again. An id stays unique after its
// entry has left, though the entry's slot is used again, so a stale id finds nothing. Each entry
// costs a slot of 16 bytes rather than a node of a hash table: thousands of sessions are watched
// at once.
#include <cstdint>
#include <vector>

namespace net {

template <typename T>
class IdTable {
public:
    std::uint64_t add(T* item)
    {
        std::uint32_t index;
        if (free_.empty()) {
            index = static_cast<std::uint32_t>(slots_.size());
            slots_.push_back({});
        } else {
            index = free_.back();
            free_.pop_back();
        }
        Slot& slot = slots_[index];
        slot.item = item;
        ++slot.generation;
        return (std::uint64_t{slot.generation} << 32) | index;
    }

    T* find(std::uint64_t id) const
    {
        const auto index = static_cast<std::uint32_t>(id);
        if (index >= slots_.size())
            return nullptr;
        const Slot& slot = slots_[index];
        return slot.generation == static_cast<std::uint32_t>(id >> 32) ? slot.item : nullptr;
    }

    void remove(std::uint64_t id)
    {
        if (find(id) == nullptr)
            return;
        const auto index = static_cast<std::uint32_t>(id);
        slots_[index].item = nullptr;
        free_.push_back(index);
    }

    std::size_t size() const { return slots_.size() - free_.size(); }

private:
    struct Slot {
        T* item = nullptr;
        std::uint32_t generation = 0;  // of the id last handed out for this slot; ids start at 1
    };
    std::vector<Slot> slots_;
    std::vector<std::uint32_t> free_;
};

}  // namespace net
