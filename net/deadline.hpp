#pragma once
// A time-out for one asynchronous operation: when it expires before the operation ends, it
// runs `on_expire` (which cancels or closes what the operation waits on) and remembers that.
// Its coroutine and handlers must run on one thread at a time (the network runtime and the
// per-call runtimes have one worker).

#include <chrono>
#include <functional>
#include <memory>
#include <utility>

#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/steady_timer.hpp>

namespace vornhall::net {

/// Arms a timer on construction; disarms it on destruction.
class Deadline {
public:
    Deadline(const boost::asio::any_io_executor& executor, std::chrono::nanoseconds after,
             std::function<void()> on_expire)
        : state_(std::make_shared<State>()), timer_(executor) {
        state_->on_expire = std::move(on_expire);
        timer_.expires_after(after);
        timer_.async_wait([state = state_](const boost::system::error_code& ec) {
            if (ec || state->done) {
                return;
            }
            state->expired = true;
            state->on_expire();
        });
    }
    Deadline(const Deadline&) = delete;
    Deadline& operator=(const Deadline&) = delete;
    ~Deadline() {
        state_->done = true;
        state_->on_expire = nullptr;
        timer_.cancel();
    }

    /// Whether the time ran out before the operation ended.
    [[nodiscard]] bool expired() const noexcept { return state_->expired; }

private:
    struct State {
        bool done = false;
        bool expired = false;
        std::function<void()> on_expire;
    };
    std::shared_ptr<State> state_;
    boost::asio::steady_timer timer_;
};

}  // namespace vornhall::net
