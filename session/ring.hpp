#pragma once
// A bounded ring that keeps the newest `capacity` items and drops the oldest. Its storage is
// allocated once; slots are reused, so items that own memory (tables) keep their capacity.

#include <cassert>
#include <cstddef>
#include <vector>

namespace vornhall::session {

/// Bounded ring, oldest first.
template <typename T>
class Ring {
public:
    /// A ring holding at most `capacity` items (at least 1), its storage allocated now.
    explicit Ring(std::size_t capacity) : slots_(capacity == 0 ? 1 : capacity) {}

    [[nodiscard]] std::size_t size() const noexcept { return count_; }
    [[nodiscard]] std::size_t capacity() const noexcept { return slots_.size(); }
    [[nodiscard]] bool empty() const noexcept { return count_ == 0; }
    [[nodiscard]] bool full() const noexcept { return count_ == slots_.size(); }

    /// The i-th item, 0 being the oldest.
    [[nodiscard]] T& operator[](std::size_t i) noexcept {
        assert(i < count_ && "ring index out of range");
        return slots_[(head_ + i) % slots_.size()];
    }
    [[nodiscard]] const T& operator[](std::size_t i) const noexcept {
        assert(i < count_ && "ring index out of range");
        return slots_[(head_ + i) % slots_.size()];
    }
    [[nodiscard]] T& front() noexcept { return (*this)[0]; }
    [[nodiscard]] const T& front() const noexcept { return (*this)[0]; }
    [[nodiscard]] T& back() noexcept { return (*this)[count_ - 1]; }
    [[nodiscard]] const T& back() const noexcept { return (*this)[count_ - 1]; }

    /// Makes room for one more item at the new end, dropping the oldest when full, and
    /// returns its slot: the slot keeps whatever a dropped item left in it, for reuse.
    T& push_slot() {
        if (count_ == slots_.size()) {
            head_ = (head_ + 1) % slots_.size();
            --count_;
        }
        ++count_;
        return back();
    }

    /// Appends an item, dropping the oldest when full.
    void push(T item) { push_slot() = std::move(item); }

    /// Drops the oldest item.
    void pop_front() noexcept {
        assert(count_ > 0 && "pop from an empty ring");
        head_ = (head_ + 1) % slots_.size();
        --count_;
    }

    /// Forgets every item; the storage stays.
    void clear() noexcept {
        head_ = 0;
        count_ = 0;
    }

private:
    std::vector<T> slots_;
    std::size_t head_ = 0;
    std::size_t count_ = 0;
};

}  // namespace vornhall::session
