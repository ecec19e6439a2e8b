#pragma once
// The account call runner: each call runs on an operating-system thread of its own, in a
// single-thread asynchronous runtime that lives only as long as the call, and hands back
// exactly one outcome through a one-shot channel whose receiving end, `PendingCall`, a
// main-thread system polls without ever waiting.
//
// At most `max_running_calls` calls run at once; a call started beyond that waits in a queue
// and runs on the thread of a call that has finished. A thread that cannot be started is an
// error outcome (when no other call thread could run the call later), never an abort.

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>

namespace vornhall::account {

/// Most account calls that run at the same time; later ones wait in a queue.
inline constexpr std::size_t max_running_calls = 8;

namespace detail {

/// The one slot shared by the two ends of a call's channel.
template <class T>
struct Slot {
    /// Set once the outcome is in the cell or the sending end is gone.
    std::atomic<bool> is_complete{false};
    /// Set when the receiving end is gone.
    std::atomic<bool> is_abandoned{false};
    /// Held only to move a value in or out.
    std::mutex cell_lock;
    std::optional<T> cell;
};

/// The sending end: sends at most once; dropping it unsent closes the channel.
template <class T>
class Sender {
public:
    explicit Sender(std::shared_ptr<Slot<T>> slot) : slot_(std::move(slot)) {}
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;
    ~Sender() {
        if (slot_) {
            slot_->is_complete.store(true, std::memory_order_release);
        }
    }

    /// Puts the outcome into the slot, or drops it when nobody waits any more.
    void send(T value) {
        if (!slot_) {
            return;
        }
        if (!slot_->is_abandoned.load(std::memory_order_acquire)) {
            std::lock_guard lock(slot_->cell_lock);
            slot_->cell.emplace(std::move(value));
        }
        slot_->is_complete.store(true, std::memory_order_release);
        slot_.reset();
    }

private:
    std::shared_ptr<Slot<T>> slot_;
};

/// One call's work as the runner sees it.
struct CallJob {
    /// Spawns the call's task on the call's runtime.
    std::function<void(boost::asio::io_context&)> spawn;
    /// Sends the outcome of a call whose thread could not be started; gets the reason.
    std::function<void(const std::string&)> fail_to_start;
};

/// Starts a detached thread running `body`; throws `std::system_error` when it cannot.
using ThreadStarter = void (*)(std::function<void()> body);

/// The operating system's detached thread with the default stack size.
void start_detached_thread(std::function<void()> body);

/// Runs the job on a new thread, or queues it when `max_running_calls` run already.
/// `start` is replaced only by tests.
void dispatch(std::shared_ptr<CallJob> job, ThreadStarter start = start_detached_thread);

}  // namespace detail

/// What polling a call gives.
enum class CallState : std::uint8_t {
    /// Not done yet.
    Waiting = 0,
    /// The outcome is in `Polled::outcome`.
    Ready = 1,
    /// Closed: the outcome was taken before, or the call ended without one.
    Gone = 2,
};

/// One poll's answer.
template <class T>
struct Polled {
    CallState state = CallState::Waiting;
    /// Present exactly when `state` is `Ready`.
    std::optional<T> outcome;
};

/// The receiving end of one call. Dropping it abandons the call: the call still runs to its
/// end (a save still reaches the server) and its outcome is dropped without a log.
template <class T>
class PendingCall {
public:
    explicit PendingCall(std::shared_ptr<detail::Slot<T>> slot) : slot_(std::move(slot)) {}
    PendingCall(PendingCall&&) noexcept = default;
    PendingCall& operator=(PendingCall&& other) noexcept {
        if (this != &other) {
            abandon();
            slot_ = std::move(other.slot_);
        }
        return *this;
    }
    PendingCall(const PendingCall&) = delete;
    PendingCall& operator=(const PendingCall&) = delete;
    ~PendingCall() { abandon(); }

    /// Takes the outcome when there is one; never waits. After the outcome, always `Gone`.
    [[nodiscard]] Polled<T> poll() {
        if (!slot_ || !slot_->is_complete.load(std::memory_order_acquire)) {
            return {slot_ ? CallState::Waiting : CallState::Gone, std::nullopt};
        }
        std::lock_guard lock(slot_->cell_lock);
        if (!slot_->cell) {
            return {CallState::Gone, std::nullopt};
        }
        Polled<T> out{CallState::Ready, std::move(slot_->cell)};
        slot_->cell.reset();
        return out;
    }

private:
    void abandon() noexcept {
        if (slot_) {
            slot_->is_abandoned.store(true, std::memory_order_release);
        }
    }

    std::shared_ptr<detail::Slot<T>> slot_;
};

/// A call whose outcome is known at once (no thread is started).
template <class T>
[[nodiscard]] PendingCall<T> resolved_call(T outcome) {
    auto slot = std::make_shared<detail::Slot<T>>();
    slot->cell.emplace(std::move(outcome));
    slot->is_complete.store(true, std::memory_order_release);
    return PendingCall<T>(std::move(slot));
}

/// Starts `task` on a call thread and returns at once. `failed_start` gives the outcome sent
/// when no thread could be started for it (with the system's reason).
template <class T>
[[nodiscard]] PendingCall<T> start_call(std::function<boost::asio::awaitable<T>()> task,
                                        std::function<T(const std::string&)> failed_start) {
    auto slot = std::make_shared<detail::Slot<T>>();
    auto sender = std::make_shared<detail::Sender<T>>(slot);
    auto job = std::make_shared<detail::CallJob>();
    job->spawn = [task = std::move(task), sender](boost::asio::io_context& io) {
        boost::asio::co_spawn(
            io,
            [](std::function<boost::asio::awaitable<T>()> make,
               std::shared_ptr<detail::Sender<T>> to) -> boost::asio::awaitable<void> {
                T outcome = co_await make();
                to->send(std::move(outcome));
            }(task, sender),
            [](const std::exception_ptr& error) {
                if (error) {
                    std::rethrow_exception(error);
                }
            });
    };
    job->fail_to_start = [sender, failed_start = std::move(failed_start)](
                             const std::string& reason) { sender->send(failed_start(reason)); };
    detail::dispatch(std::move(job));
    return PendingCall<T>(std::move(slot));
}

/// Call threads running now (for tests and diagnostics).
[[nodiscard]] std::size_t running_call_threads();

}  // namespace vornhall::account
