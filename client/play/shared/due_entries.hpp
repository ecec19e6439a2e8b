#pragma once
// Entries held back until a time: `take_due_entries` splits a list of (time, entry) pairs at
// "now", so features that wait for a blow or a delay can keep one pending list.

#include <utility>
#include <vector>

namespace vornhall::play {

/// Moves every entry whose time is at or before `now`, in list order and without its time,
/// into the returned list, and keeps the later pairs in `pending` in their order.
template <class Entry>
[[nodiscard]] std::vector<Entry> take_due_entries(std::vector<std::pair<float, Entry>>& pending,
                                                  float now) {
    std::vector<Entry> due;
    std::vector<std::pair<float, Entry>> later;
    for (std::pair<float, Entry>& item : pending) {
        if (item.first <= now) {
            due.push_back(std::move(item.second));
        } else {
            later.push_back(std::move(item));
        }
    }
    pending = std::move(later);
    return due;
}

}  // namespace vornhall::play
