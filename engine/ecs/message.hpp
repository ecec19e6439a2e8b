#pragma once
// Messages: typed values written by systems and read by any number of systems, each
// through its own cursor, so ten readers may each see every message of a frame.
// A message lives for two frame updates: one written in a frame can be read until the
// end of the next frame, then it is dropped whether read or not.

#include <cstdint>
#include <span>
#include <utility>
#include <vector>

namespace vornhall::ecs {

/// The resource holding every live message of type `E`.
template <class E>
class Messages {
public:
    /// Appends a message.
    void write(E message) { newer_.push_back(std::move(message)); }
    /// Id the next written message will get.
    [[nodiscard]] std::uint64_t next_id() const noexcept { return newer_start_ + newer_.size(); }
    /// Id of the oldest live message.
    [[nodiscard]] std::uint64_t oldest_id() const noexcept { return older_start_; }
    /// Messages with an id at least `cursor`, oldest first, as two spans.
    [[nodiscard]] std::pair<std::span<const E>, std::span<const E>> since(
        std::uint64_t cursor) const noexcept {
        return {tail(older_, older_start_, cursor), tail(newer_, newer_start_, cursor)};
    }
    /// Live message count.
    [[nodiscard]] std::size_t size() const noexcept { return older_.size() + newer_.size(); }
    /// Drops the older buffer and starts a new one (once per frame, by the app).
    void update() {
        std::swap(older_, newer_);
        newer_.clear();
        older_start_ = newer_start_;
        newer_start_ = older_start_ + older_.size();
    }
    /// Drops every live message.
    void clear() {
        update();
        update();
    }

private:
    static std::span<const E> tail(const std::vector<E>& buffer, std::uint64_t start,
                                   std::uint64_t cursor) noexcept {
        if (cursor <= start) {
            return buffer;
        }
        std::uint64_t skip = cursor - start;
        return skip >= buffer.size() ? std::span<const E>{}
                                     : std::span<const E>(buffer).subspan(skip);
    }

    std::vector<E> older_;
    std::vector<E> newer_;
    std::uint64_t older_start_ = 0;
    std::uint64_t newer_start_ = 0;
};

/// The unread messages handed to a reader: iterate with a range-for.
template <class E>
class MessageRange {
public:
    MessageRange(std::span<const E> first, std::span<const E> second) noexcept
        : first_(first), second_(second) {}

    class iterator {
    public:
        using value_type = E;
        using difference_type = std::ptrdiff_t;
        iterator() = default;
        iterator(const MessageRange* range, std::size_t index) : range_(range), index_(index) {}
        const E& operator*() const noexcept {
            return index_ < range_->first_.size() ? range_->first_[index_]
                                                  : range_->second_[index_ - range_->first_.size()];
        }
        const E* operator->() const noexcept { return &**this; }
        iterator& operator++() noexcept {
            ++index_;
            return *this;
        }
        iterator operator++(int) noexcept {
            iterator old = *this;
            ++index_;
            return old;
        }
        bool operator==(const iterator& other) const noexcept { return index_ == other.index_; }

    private:
        const MessageRange* range_ = nullptr;
        std::size_t index_ = 0;
    };

    [[nodiscard]] iterator begin() const noexcept { return {this, 0}; }
    [[nodiscard]] iterator end() const noexcept { return {this, size()}; }
    [[nodiscard]] std::size_t size() const noexcept { return first_.size() + second_.size(); }
    [[nodiscard]] bool empty() const noexcept { return size() == 0; }

private:
    std::span<const E> first_;
    std::span<const E> second_;
};

/// A system parameter reading the messages `E` it has not seen yet (cursor per system).
template <class E>
class MessageReader {
public:
    MessageReader(const Messages<E>* messages, std::uint64_t* cursor) noexcept
        : messages_(messages), cursor_(cursor) {}

    /// Every unread message, oldest first; they count as read afterwards.
    [[nodiscard]] MessageRange<E> read() noexcept {
        auto [first, second] = messages_->since(*cursor_);
        *cursor_ = messages_->next_id();
        return {first, second};
    }
    /// Number of unread messages (does not read them).
    [[nodiscard]] std::size_t len() const noexcept {
        auto [first, second] = messages_->since(*cursor_);
        return first.size() + second.size();
    }
    [[nodiscard]] bool is_empty() const noexcept { return len() == 0; }
    /// Marks every message read without looking at it.
    void clear() noexcept { *cursor_ = messages_->next_id(); }

private:
    const Messages<E>* messages_;
    std::uint64_t* cursor_;
};

/// A system parameter writing messages `E`.
template <class E>
class MessageWriter {
public:
    explicit MessageWriter(Messages<E>* messages) noexcept : messages_(messages) {}

    /// Writes one message.
    void write(E message) { messages_->write(std::move(message)); }

private:
    Messages<E>* messages_;
};

}  // namespace vornhall::ecs
