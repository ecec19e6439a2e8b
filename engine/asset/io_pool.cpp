/*
 * Workers loop over one shared queue: `spawn` appends a job under the mutex and wakes one worker,
 * which takes the front job and runs it outside the lock, so a job may itself call `spawn`.
 */
#include "engine/asset/io_pool.hpp"

#include <algorithm>
#include <utility>

#include <pthread.h>

namespace vornhall::asset {

IoTaskPool::IoTaskPool(std::size_t threads) : queue_(std::make_shared<Queue>()) {
    const std::size_t count = std::max<std::size_t>(threads, 1);
    workers_.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        workers_.emplace_back([queue = queue_] { work(queue); });
        pthread_setname_np(workers_.back().native_handle(), "asset io");
    }
}

IoTaskPool::~IoTaskPool() {
    // Unstarted jobs are swapped into this local, so their captures are destroyed at the end of
    // the destructor, with the lock released.
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(queue_->mutex);
        queue_->is_stopping = true;
        dropped.swap(queue_->jobs);
    }
    queue_->wake.notify_all();
    for (std::thread& worker : workers_) {
        // A job that lets go of the pool's last owner runs this destructor on its own worker, and
        // a thread cannot join itself.
        if (worker.get_id() == std::this_thread::get_id()) {
            worker.detach();
        } else {
            worker.join();
        }
    }
}

void IoTaskPool::spawn(std::function<void()> job) {
    {
        std::lock_guard lock(queue_->mutex);
        queue_->jobs.push_back(std::move(job));
    }
    queue_->wake.notify_one();
}

std::size_t IoTaskPool::default_thread_count() noexcept {
    // The hardware count may be 0 when unknown, which clamps to 1; 6 gives 3 and 16 gives 4.
    const std::size_t hardware = std::thread::hardware_concurrency();
    return std::clamp<std::size_t>(hardware / 2, 1, 4);
}

void IoTaskPool::work(const std::shared_ptr<Queue>& queue) {
    for (;;) {
        std::function<void()> job;
        {
            std::unique_lock lock(queue->mutex);
            queue->wake.wait(lock, [&] { return queue->is_stopping || !queue->jobs.empty(); });
            if (queue->is_stopping) {
                return;
            }
            job = std::move(queue->jobs.front());
            queue->jobs.pop_front();
        }
        job();
    }
}

}  // namespace vornhall::asset
