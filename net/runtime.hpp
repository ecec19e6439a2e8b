#pragma once
// The asynchronous runtimes the network code runs on: the long-lived network runtime (one
// worker thread named "net") and `block_on`, a single-thread runtime for one call on the
// calling thread (account calls, tests, tools).

#include <future>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>

namespace vornhall::net {

namespace detail {

/// Wraps a task's result in an optional: Asio's completion needs a default-constructible value.
template <class T>
boost::asio::awaitable<std::optional<T>> optional_result(boost::asio::awaitable<T> task) {
    co_return co_await std::move(task);
}

}  // namespace detail

/// Runs `context` until it runs out of work or is stopped. An exception out of a handler
/// (Asio's own running out of memory, say) is logged with the runtime's `name` and the context
/// is run on: it loses that task, not the thread.
void run_context(boost::asio::io_context& context, std::string_view name);

/// An Asio runtime with one worker thread; stops and joins on destruction.
class NetRuntime {
public:
    /// Starts the worker, named `thread_name` (at most 15 bytes are kept).
    explicit NetRuntime(std::string thread_name = "net");
    NetRuntime(const NetRuntime&) = delete;
    NetRuntime& operator=(const NetRuntime&) = delete;
    ~NetRuntime();

    /// The executor tasks are spawned on.
    [[nodiscard]] boost::asio::io_context::executor_type executor() noexcept {
        return context_.get_executor();
    }

    /// Starts `task` on the worker; its result (or exception) arrives through the future.
    template <class T>
    [[nodiscard]] std::future<T> spawn(boost::asio::awaitable<T> task) {
        auto promise = std::make_shared<std::promise<T>>();
        std::future<T> result = promise->get_future();
        boost::asio::co_spawn(context_, detail::optional_result(std::move(task)),
                              [promise](std::exception_ptr error, std::optional<T> value) {
                                  if (error) {
                                      promise->set_exception(error);
                                  } else {
                                      promise->set_value(std::move(*value));
                                  }
                              });
        return result;
    }

private:
    boost::asio::io_context context_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
    std::thread worker_;
};

/// Runs `task` to its end on a private single-thread runtime on the calling thread.
template <class T>
[[nodiscard]] T block_on(boost::asio::awaitable<T> task) {
    boost::asio::io_context context(1);
    std::future<std::optional<T>> result = boost::asio::co_spawn(
        context, detail::optional_result(std::move(task)), boost::asio::use_future);
    context.run();
    return *result.get();
}

}  // namespace vornhall::net
