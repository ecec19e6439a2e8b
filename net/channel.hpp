#pragma once
// An unbounded multi-producer, single-consumer queue between the main thread and the network
// runtime. The consumer polls without waiting (`try_receive`) or waits on an Asio executor
// (`async_receive`); producers learn when the consumer is gone. The queue ends when every
// sender is released or a sender closes it; the consumer still gets what was queued before.
// Memory is bounded by the callers' budgets, not here.

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/redirect_error.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>

namespace vornhall::net {

namespace detail {

template <class T>
struct ChannelState {
    std::mutex mutex;
    std::deque<T> items;
    int senders = 1;
    bool closed = false;
    bool receiver_alive = true;
    /// Set by a waiting consumer; called once (outside the lock) by the next push or end.
    std::function<void()> waker;

    void wake(std::unique_lock<std::mutex>& lock) {
        std::function<void()> w = std::exchange(waker, nullptr);
        lock.unlock();
        if (w) {
            w();
        }
    }
};

}  // namespace detail

/// What `try_receive` found when it found no item.
enum class ChannelPoll {
    /// The queue is open and empty now.
    Empty,
    /// Every sender is gone (or the queue was closed) and nothing is left.
    Ended,
};

/// The producing end; copies count as further senders.
template <class T>
class ChannelSender {
public:
    ChannelSender() = default;
    explicit ChannelSender(std::shared_ptr<detail::ChannelState<T>> state)
        : state_(std::move(state)) {}
    ChannelSender(const ChannelSender& other) : state_(other.state_) {
        if (state_) {
            std::lock_guard lock(state_->mutex);
            ++state_->senders;
        }
    }
    ChannelSender(ChannelSender&& other) noexcept : state_(std::move(other.state_)) {}
    ChannelSender& operator=(ChannelSender other) noexcept {
        std::swap(state_, other.state_);
        return *this;
    }
    ~ChannelSender() { release(); }

    /// Queues `item`; false (and `item` dropped) when the receiver is gone or the queue closed.
    bool send(T item) {
        if (!state_) {
            return false;
        }
        std::unique_lock lock(state_->mutex);
        if (!state_->receiver_alive || state_->closed) {
            return false;
        }
        state_->items.push_back(std::move(item));
        state_->wake(lock);
        return true;
    }

    /// Closes the queue for every sender: no new items; the receiver gets the rest, then the end.
    void close() {
        if (!state_) {
            return;
        }
        std::unique_lock lock(state_->mutex);
        state_->closed = true;
        state_->wake(lock);
    }

    /// Whether the receiving end is still there.
    [[nodiscard]] bool is_receiver_alive() const {
        if (!state_) {
            return false;
        }
        std::lock_guard lock(state_->mutex);
        return state_->receiver_alive;
    }

    /// Releases this sender now (as its destructor would).
    void release() {
        if (!state_) {
            return;
        }
        // NOTE: the state may die with this reference, so it is dropped after the lock.
        std::shared_ptr<detail::ChannelState<T>> state = std::move(state_);
        std::unique_lock lock(state->mutex);
        --state->senders;
        state->wake(lock);
    }

private:
    std::shared_ptr<detail::ChannelState<T>> state_;
};

/// The consuming end (one per queue).
template <class T>
class ChannelReceiver {
public:
    ChannelReceiver() = default;
    explicit ChannelReceiver(std::shared_ptr<detail::ChannelState<T>> state)
        : state_(std::move(state)) {}
    ChannelReceiver(const ChannelReceiver&) = delete;
    ChannelReceiver& operator=(const ChannelReceiver&) = delete;
    ChannelReceiver(ChannelReceiver&& other) noexcept : state_(std::move(other.state_)) {}
    ChannelReceiver& operator=(ChannelReceiver&& other) noexcept {
        release();
        state_ = std::move(other.state_);
        return *this;
    }
    ~ChannelReceiver() { release(); }

    /// The next item, or why there is none; never waits.
    std::variant<T, ChannelPoll> try_receive() {
        if (!state_) {
            return ChannelPoll::Ended;
        }
        std::lock_guard lock(state_->mutex);
        if (!state_->items.empty()) {
            T item = std::move(state_->items.front());
            state_->items.pop_front();
            return item;
        }
        if (state_->closed || state_->senders <= 0) {
            return ChannelPoll::Ended;
        }
        return ChannelPoll::Empty;
    }

    /// Waits on the calling coroutine's executor for the next item; nothing once ended.
    /// The executor must run this coroutine on one thread at a time.
    boost::asio::awaitable<std::optional<T>> async_receive() {
        auto executor = co_await boost::asio::this_coro::executor;
        for (;;) {
            std::variant<T, ChannelPoll> polled = try_receive();
            if (T* item = std::get_if<T>(&polled)) {
                co_return std::move(*item);
            }
            if (std::get<ChannelPoll>(polled) == ChannelPoll::Ended) {
                co_return std::nullopt;
            }
            auto timer = std::make_shared<boost::asio::steady_timer>(
                executor, boost::asio::steady_timer::time_point::max());
            {
                std::lock_guard lock(state_->mutex);
                // NOTE: re-check under the lock so a push between the poll and here is not missed.
                if (!state_->items.empty() || state_->closed || state_->senders <= 0) {
                    continue;
                }
                // NOTE: a sender on the consumer's own thread wakes it at once; others post.
                state_->waker = [timer, executor] {
                    boost::asio::dispatch(executor, [timer] { timer->cancel(); });
                };
            }
            boost::system::error_code ignored;
            co_await timer->async_wait(
                boost::asio::redirect_error(boost::asio::use_awaitable, ignored));
        }
    }

    /// Releases the receiver now: later sends fail.
    void release() {
        if (!state_) {
            return;
        }
        // NOTE: the state may die with this reference, so it is dropped after the lock;
        // queued items are destroyed outside the lock as well.
        std::shared_ptr<detail::ChannelState<T>> state = std::move(state_);
        std::deque<T> dropped;
        std::function<void()> waker;
        std::lock_guard lock(state->mutex);
        state->receiver_alive = false;
        dropped.swap(state->items);
        waker.swap(state->waker);
    }

    /// Whether this end still holds a queue.
    [[nodiscard]] bool is_attached() const noexcept { return state_ != nullptr; }

private:
    std::shared_ptr<detail::ChannelState<T>> state_;
};

/// A new queue with one sender.
template <class T>
[[nodiscard]] std::pair<ChannelSender<T>, ChannelReceiver<T>> make_channel() {
    auto state = std::make_shared<detail::ChannelState<T>>();
    return {ChannelSender<T>(state), ChannelReceiver<T>(state)};
}

}  // namespace vornhall::net
