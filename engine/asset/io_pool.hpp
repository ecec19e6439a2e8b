#pragma once
// The asset IO pool: a few worker threads that run blocking jobs (reading files, waiting for
// downloads, decoding) in the order they were queued. Jobs never run on the main thread.
// The pool's end waits for the running jobs and drops the ones not yet started.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace vornhall::asset {

/// A fixed set of worker threads running queued jobs.
class IoTaskPool {
public:
    /// Starts `threads` workers (at least one).
    explicit IoTaskPool(std::size_t threads);
    ~IoTaskPool();
    IoTaskPool(const IoTaskPool&) = delete;
    IoTaskPool& operator=(const IoTaskPool&) = delete;

    /// Queues a job; it runs on one of the workers.
    void spawn(std::function<void()> job);
    [[nodiscard]] std::size_t thread_count() const noexcept { return workers_.size(); }

    /// The default worker count: half the hardware threads, between 1 and 4.
    [[nodiscard]] static std::size_t default_thread_count() noexcept;

private:
    struct Queue {
        std::mutex mutex;
        std::condition_variable wake;
        std::deque<std::function<void()>> jobs;
        bool is_stopping = false;
    };
    static void work(const std::shared_ptr<Queue>& queue);

    // NOTE: the workers share the queue, so a pool ended by its own job (the last owner of
    // the pool let go on a worker) leaves that worker a valid queue to stop on.
    std::shared_ptr<Queue> queue_;
    std::vector<std::thread> workers_;
};

}  // namespace vornhall::asset
