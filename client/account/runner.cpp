#include "client/account/runner.hpp"

#include <deque>
#include <exception>
#include <system_error>
#include <thread>

#include "engine/core/log.hpp"

namespace vornhall::account {

namespace {

constexpr std::string_view log_module = "client::account";

/// The calls that run and the calls that wait for a free thread, shared by every starter.
struct Dispatcher {
    std::mutex lock;
    std::deque<std::shared_ptr<detail::CallJob>> queue;
    std::size_t running = 0;
};

Dispatcher& dispatcher() {
    // NOTE: never destroyed: detached call threads may still finish while the program exits.
    static Dispatcher* shared = new Dispatcher;
    return *shared;
}

void run_job(detail::CallJob& job) {
    std::optional<boost::asio::io_context> io;
    try {
        io.emplace(1);
    } catch (const std::exception& error) {
        log::warn(log_module, "no runtime for an account call: {}", error.what());
        return;
    }
    try {
        job.spawn(*io);
        io->run();
    } catch (const std::exception& error) {
        // NOTE: a failing call ends only itself; its sender is dropped, so its caller sees the
        // call closed.
        log::warn(log_module, "an account call failed: {}", error.what());
    }
}

void call_thread(std::shared_ptr<detail::CallJob> job) {
    Dispatcher& shared = dispatcher();
    while (job) {
        run_job(*job);
        job.reset();
        std::lock_guard guard(shared.lock);
        if (shared.queue.empty()) {
            --shared.running;
            return;
        }
        job = std::move(shared.queue.front());
        shared.queue.pop_front();
    }
}

}  // namespace

namespace detail {

void start_detached_thread(std::function<void()> body) { std::thread(std::move(body)).detach(); }

void dispatch(std::shared_ptr<CallJob> job, ThreadStarter start) {
    Dispatcher& shared = dispatcher();
    {
        std::lock_guard guard(shared.lock);
        if (shared.running >= max_running_calls) {
            shared.queue.push_back(std::move(job));
            return;
        }
        ++shared.running;
    }
    try {
        start([job] { call_thread(job); });
    } catch (const std::system_error& error) {
        {
            std::lock_guard guard(shared.lock);
            --shared.running;
            if (shared.running > 0) {
                // NOTE: a running call thread takes it when its own call is done.
                shared.queue.push_front(std::move(job));
                return;
            }
        }
        log::warn(log_module, "couldn't start an account call: {}", error.what());
        job->fail_to_start(error.what());
    }
}

}  // namespace detail

std::size_t running_call_threads() {
    Dispatcher& shared = dispatcher();
    std::lock_guard guard(shared.lock);
    return shared.running;
}

}  // namespace vornhall::account
