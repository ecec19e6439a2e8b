#pragma once
// The shared "downloads" runtime: two worker threads for the update check and download, the
// streamed asset fetches and the crash-report upload, plus a small pool for blocking file
// work (hashing, writing). Built once, on first use; absent for the rest of the run when
// building it failed.

#include <atomic>
#include <cstddef>
#include <exception>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>
#include <utility>
#include <vector>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>

#include "net/runtime.hpp"

namespace vornhall::base {

/// A multi-threaded asynchronous runtime. Each task runs on a strand, so a task's timers and
/// sockets are never used by two threads at once; the strands are made with the runtime and
/// taken in turn, as Boost 1.74's Asio crashes when an allocation fails while it makes one.
/// Stops and joins on destruction.
class DownloadsRuntime {
public:
    /// Starts `workers` threads named "downloads"; throws `std::system_error` when a thread
    /// cannot be started, `std::bad_alloc` when memory runs out.
    explicit DownloadsRuntime(unsigned workers = 2);
    DownloadsRuntime(const DownloadsRuntime&) = delete;
    DownloadsRuntime& operator=(const DownloadsRuntime&) = delete;
    ~DownloadsRuntime();

    /// Starts `task`; its result (or exception) arrives through the future.
    template <class T>
    [[nodiscard]] std::future<T> spawn(boost::asio::awaitable<T> task) {
        auto promise = std::make_shared<std::promise<T>>();
        std::future<T> result = promise->get_future();
        boost::asio::co_spawn(next_strand(),
                              net::detail::optional_result(std::move(task)),
                              [promise](std::exception_ptr error, std::optional<T> value) {
                                  if (error) {
                                      promise->set_exception(error);
                                  } else {
                                      promise->set_value(std::move(*value));
                                  }
                              });
        return result;
    }

    /// Starts a task without a result; its end (or exception) arrives through the future.
    [[nodiscard]] std::future<void> spawn(boost::asio::awaitable<void> task) {
        auto promise = std::make_shared<std::promise<void>>();
        std::future<void> result = promise->get_future();
        boost::asio::co_spawn(next_strand(), std::move(task),
                              [promise](std::exception_ptr error) {
                                  if (error) {
                                      promise->set_exception(error);
                                  } else {
                                      promise->set_value();
                                  }
                              });
        return result;
    }

    /// Starts `task` and forgets it; an exception it throws is dropped.
    void spawn_detached(boost::asio::awaitable<void> task) {
        boost::asio::co_spawn(next_strand(), std::move(task),
                              boost::asio::detached);
    }

    /// Runs `work` on the blocking pool; its result (or exception) arrives through the future.
    template <class F>
    [[nodiscard]] std::future<std::invoke_result_t<F>> spawn_blocking(F work) {
        using R = std::invoke_result_t<F>;
        auto task = std::make_shared<std::packaged_task<R()>>(std::move(work));
        std::future<R> result = task->get_future();
        boost::asio::post(blocking_, [task] { (*task)(); });
        return result;
    }

private:
    using Strand = boost::asio::strand<boost::asio::io_context::executor_type>;

    /// Stops the runtime and joins the worker threads started so far.
    void stop_workers();
    /// The strand the next task runs on.
    [[nodiscard]] Strand next_strand() {
        return strands_[next_.fetch_add(1, std::memory_order_relaxed) % strands_.size()];
    }

    boost::asio::io_context context_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
    std::vector<Strand> strands_;
    std::atomic<std::size_t> next_ = 0;
    boost::asio::thread_pool blocking_{2};
    std::vector<std::thread> workers_;
};

/// The shared runtime, built on first use (thread-safe); nothing when building it failed,
/// which is logged once at ERROR as "no runtime for downloads: {}".
[[nodiscard]] DownloadsRuntime* downloads_runtime();

}  // namespace vornhall::base
