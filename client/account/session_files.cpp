#include "client/account/session_files.hpp"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

#include <pthread.h>
#include <unistd.h>

#include "engine/core/log.hpp"

namespace vornhall::account::detail {

namespace {

constexpr std::string_view log_module = "client::account";

/// The queue, the thread that empties it and the secret service it asks.
struct SessionFiles {
    std::mutex lock;
    std::condition_variable wake;
    std::condition_variable idle;
    std::deque<std::function<void(SecretService&)>> jobs;
    /// Jobs posted and jobs done since the start; equal when idle.
    std::uint64_t posted = 0;
    std::uint64_t done = 0;
    bool has_thread = false;
    /// A job runs on a caller's thread (`run_session_job_here`); the thread waits.
    bool is_borrowed = false;
    /// The process that made this record (a forked child makes its own: it has no thread).
    pid_t owner = ::getpid();
    std::shared_ptr<SecretService> service = std::make_shared<SecretService>();
};

SessionFiles& session_files() {
    // NOTE: never destroyed: the thread may still write a file while the program exits.
    static std::mutex made_lock;
    static SessionFiles* files = nullptr;
    std::lock_guard guard(made_lock);
    if (files == nullptr || files->owner != ::getpid()) {
        files = new SessionFiles;
    }
    return *files;
}

void run_jobs(SessionFiles& files) {
    ::pthread_setname_np(::pthread_self(), "session files");
    std::unique_lock guard(files.lock);
    for (;;) {
        files.wake.wait(guard, [&] { return !files.jobs.empty() && !files.is_borrowed; });
        std::function<void(SecretService&)> job = std::move(files.jobs.front());
        files.jobs.pop_front();
        const std::shared_ptr<SecretService> service = files.service;
        guard.unlock();
        try {
            job(*service);
        } catch (const std::exception& error) {
            log::warn(log_module, "keeping the session failed: {}", error.what());
        }
        guard.lock();
        ++files.done;
        files.idle.notify_all();
    }
}

}  // namespace

void post_session_job(std::function<void(SecretService&)> job) {
    SessionFiles& files = session_files();
    std::unique_lock guard(files.lock);
    if (!files.has_thread) {
        try {
            std::thread(run_jobs, std::ref(files)).detach();
            files.has_thread = true;
        } catch (const std::system_error& error) {
            // NOTE: without a thread the job runs here; it is rare enough to be worth a wait.
            log::warn(log_module, "couldn't start the session files' thread: {}", error.what());
            guard.unlock();
            const std::shared_ptr<SecretService> service = files.service;
            job(*service);
            return;
        }
    }
    files.jobs.push_back(std::move(job));
    ++files.posted;
    files.wake.notify_one();
}

void run_session_job_here(const std::function<void(SecretService&)>& job) {
    SessionFiles& files = session_files();
    std::shared_ptr<SecretService> service;
    {
        std::unique_lock guard(files.lock);
        files.idle.wait(guard, [&] { return files.done >= files.posted && !files.is_borrowed; });
        files.is_borrowed = true;
        service = files.service;
    }
    // NOTE: the thread goes on once the job is done, whether it ends or throws.
    struct Return {
        SessionFiles& files;
        ~Return() {
            {
                std::lock_guard guard(files.lock);
                files.is_borrowed = false;
            }
            files.wake.notify_one();
            files.idle.notify_all();
        }
    } give_back{files};
    job(*service);
}

void wait_for_session_jobs() {
    SessionFiles& files = session_files();
    std::unique_lock guard(files.lock);
    const std::uint64_t target = files.posted;
    files.idle.wait(guard, [&] { return files.done >= target; });
}

bool finish_session_jobs(std::chrono::milliseconds limit) {
    SessionFiles& files = session_files();
    std::unique_lock guard(files.lock);
    files.service->close();
    const std::uint64_t target = files.posted;
    return files.idle.wait_for(guard, limit,
                               [&] { return files.done >= target && !files.is_borrowed; });
}

void renew_secret_service() {
    wait_for_session_jobs();
    SessionFiles& files = session_files();
    std::lock_guard guard(files.lock);
    files.service = std::make_shared<SecretService>();
}

}  // namespace vornhall::account::detail
