#pragma once
// Test support: a path run once per allocation it makes, with that allocation failing, each run
// in a child process of its own. Every run must end in time in one of three ways, and each is
// counted:
// - handled: the path ends with its own outcome;
// - handed to the spawner: the exception (only ever `std::bad_alloc`) leaves the task where
//   the program's runtime takes it as the task's failure (a future's exception, a closed call);
// - ended in Asio: Boost 1.74's Asio starts each asynchronous operation inside calls that may
//   not throw (`async_result<use_awaitable_t>::initiate` and the `await_suspend` it runs in),
//   so an allocation failing there ends the program with std::terminate, which no code of the
//   client's can see; such runs are counted, not failed.
// A wrong result, any other exception, a hang or any other crash fails the test, and so does,
// in a sanitizer build, memory left unreachable in a run that ended (the leak check runs in the
// child, which ends without the exit-time check).

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <functional>
#include <future>
#include <new>
#include <optional>
#include <thread>
#include <utility>

#include <boost/asio/awaitable.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "tests/fault/fault_injection.hpp"

namespace vornhall::test::fault {

/// How the runs of one path with each allocation failing ended.
struct AllocationTally {
    /// The path ended with its own outcome.
    int handled = 0;
    /// The exception left the task to its spawner.
    int handed_on = 0;
    /// Asio ended the program on an allocation it could not hand on.
    int ended_in_asio = 0;
    /// Allocations of the unharmed run.
    int allocations = 0;
};

// The child's exit statuses.
inline constexpr int child_handled = 0;
inline constexpr int child_wrong = 1;
inline constexpr int child_unharmed = 2;
inline constexpr int child_terminated = 3;
inline constexpr int child_handed_on = 4;
inline constexpr int child_leaked = 5;
inline constexpr int child_left_wrong = 6;
inline constexpr int child_unharmed_left_wrong = 7;

/// Whether the child's memory is all still reachable (always, without the leak checker); the
/// checker prints what it found.
inline bool has_no_leaks() {
#if defined(__SANITIZE_ADDRESS__)
    return __lsan_do_recoverable_leak_check() == 0;
#else
    return true;
#endif
}

[[noreturn]] inline void on_terminate() {
    ::_exit(child_terminated);
}

/// What one run in the region came to.
enum class Outcome : std::uint8_t { Right, Wrong };

/// Runs `run` in a child process with its Nth allocation (on the calling thread and the
/// threads it starts) failing, for N = 1, 2, ... until a run makes fewer than N. `prepare`
/// runs in the child before the region; `run` says whether the path ended as it may end, and
/// a `std::bad_alloc` out of it counts as handed to the spawner. `after`, when given, runs in
/// the child once the region has ended, whatever `run` did, and a wrong answer there makes the
/// run wrong, the unharmed one included (what the path left behind, checked with no allocation
/// failing).
inline AllocationTally fail_each_allocation(const std::function<void()>& prepare,
                                            const std::function<Outcome()>& run,
                                            std::chrono::seconds limit = std::chrono::seconds(30),
                                            const std::function<Outcome()>& after = {}) {
    AllocationTally tally;
    for (std::uint64_t n = 1; n <= 20'000; ++n) {
        std::fflush(nullptr);
        const pid_t child = ::fork();
        if (child < 0) {
            ADD_FAILURE() << "fork failed";
            return tally;
        }
        if (child == 0) {
            std::set_terminate(on_terminate);
            prepare();
            int status = child_wrong;
            bool has_failed = false;
            {
                FaultRegion region({.calls = mask_of(Call::Allocate), .fail_at = n,
                                    .threads = ThreadScope::Region});
                try {
                    status = run() == Outcome::Right ? child_handled : child_wrong;
                } catch (const std::bad_alloc&) {
                    status = child_handed_on;
                } catch (...) {
                    status = child_wrong;
                }
                has_failed = region.has_failed();
            }
            const bool is_left_wrong = after && after() == Outcome::Wrong;
            if (!has_no_leaks()) {
                ::_exit(child_leaked);
            }
            if (is_left_wrong) {
                ::_exit(has_failed ? child_left_wrong : child_unharmed_left_wrong);
            }
            ::_exit(has_failed ? status : child_unharmed);
        }
        int status = 0;
        const auto until = std::chrono::steady_clock::now() + limit;
        pid_t ended = 0;
        while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 &&
               std::chrono::steady_clock::now() < until) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (ended == 0) {
            ::kill(child, SIGKILL);
            (void)::waitpid(child, &status, 0);
            ADD_FAILURE() << "allocation " << n << ": the run did not end in time";
            return tally;
        }
        if (WIFSIGNALED(status)) {
            ADD_FAILURE() << "allocation " << n << ": ended by signal " << WTERMSIG(status);
            return tally;
        }
        switch (WEXITSTATUS(status)) {
            case child_unharmed:
                tally.allocations = static_cast<int>(n - 1);
                return tally;
            case child_handled:
                ++tally.handled;
                break;
            case child_handed_on:
                ++tally.handed_on;
                break;
            case child_terminated:
                ++tally.ended_in_asio;
                break;
            case child_left_wrong:
                ADD_FAILURE() << "allocation " << n << ": the path left something wrong behind";
                break;
            case child_unharmed_left_wrong:
                ADD_FAILURE() << "the unharmed run left something wrong behind";
                tally.allocations = static_cast<int>(n - 1);
                return tally;
            case child_leaked:
                ADD_FAILURE() << "allocation " << n << ": memory left unreachable";
                return tally;
            default:
                ADD_FAILURE() << "allocation " << n << ": a wrong result or another exception";
                break;
        }
    }
    ADD_FAILURE() << "the path still allocated after 20000 runs";
    return tally;
}

/// Records the tally and checks that the path's own code saw failures, and more than `least`
/// allocations.
inline void report(const AllocationTally& tally, int least = 10) {
    ::testing::Test::RecordProperty("allocations", tally.allocations);
    ::testing::Test::RecordProperty("handled", tally.handled);
    ::testing::Test::RecordProperty("handed_on", tally.handed_on);
    ::testing::Test::RecordProperty("ended_in_asio", tally.ended_in_asio);
    std::printf("%d allocations: %d handled, %d handed to the spawner, %d ended in Asio\n",
                tally.allocations, tally.handled, tally.handed_on, tally.ended_in_asio);
    EXPECT_GT(tally.allocations, least);
    EXPECT_GT(tally.handled, 0);
}

/// A task made before the region and spawned in it on a runtime of the calling thread.
template <class T>
class PreparedTask {
public:
    /// Makes the runtime and the task (outside the region).
    void prepare(boost::asio::awaitable<T> task) {
        io_.emplace(1);
        task_.emplace(as_optional(std::move(task)));
    }
    /// Spawns the task and runs it for at most `limit`: its result, or none when it did not
    /// end. An exception out of the task is thrown here, as a future hands it on.
    std::optional<T> run(std::chrono::seconds limit) {
        std::future<std::optional<T>> result =
            boost::asio::co_spawn(*io_, std::move(*task_), boost::asio::use_future);
        io_->run_for(limit);
        if (result.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            return std::nullopt;
        }
        return result.get();
    }

private:
    static boost::asio::awaitable<std::optional<T>> as_optional(boost::asio::awaitable<T> task) {
        co_return co_await std::move(task);
    }

    std::optional<boost::asio::io_context> io_;
    std::optional<boost::asio::awaitable<std::optional<T>>> task_;
};

/// `task` made to give a value.
inline boost::asio::awaitable<bool> finished(boost::asio::awaitable<void> task) {
    co_await std::move(task);
    co_return true;
}

inline Outcome right_if(bool is_right) { return is_right ? Outcome::Right : Outcome::Wrong; }

}  // namespace vornhall::test::fault
