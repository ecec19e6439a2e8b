// The HTTP paths with each of their allocations failing in turn, each run in a child process of
// its own: the HTTP client with a chunked gzip body, discovery, an account call, a streamed
// asset fetch, the update download and the crash report upload. Each path's task is made
// before the failing region and spawned inside it, as the program's runtimes spawn them.
//
// Every run must end in time in one of three ways, and each is counted:
// - handled: the path ends with its own outcome (the answer, a network error, a failed fetch,
//   a closed account call, a failed update, the upload's warning);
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
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <expected>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <variant>

#include <boost/asio/co_spawn.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/use_future.hpp>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "engine/app/testing.hpp"
#include "engine/core/blake3.hpp"
#include "engine/tests/support/temp_dir.hpp"
#include "client/src/account/calls.hpp"
#include "client/src/account/tests/support.hpp"
#include "client/src/crash_report.hpp"
#include "client/src/downloads.hpp"
#include "client/src/remote_assets.hpp"
#include "client/src/self_update.hpp"
#include "net/discovery.hpp"
#include "net/http.hpp"
#include "net/tests/gzip.hpp"
#include "tests/fault/fault_injection.hpp"
#include "tests/fault/tests/network_fixture.hpp"

namespace vornhall::test::fault {
namespace {

namespace fs = std::filesystem;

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
constexpr int child_handled = 0;
constexpr int child_wrong = 1;
constexpr int child_unharmed = 2;
constexpr int child_terminated = 3;
constexpr int child_handed_on = 4;
constexpr int child_leaked = 5;

/// Whether the child's memory is all still reachable (always, without the leak checker); the
/// checker prints what it found.
bool has_no_leaks() {
#if defined(__SANITIZE_ADDRESS__)
    return __lsan_do_recoverable_leak_check() == 0;
#else
    return true;
#endif
}

[[noreturn]] void on_terminate() {
    ::_exit(child_terminated);
}

/// What one run in the region came to.
enum class Outcome : std::uint8_t { Right, Wrong };

/// Runs `run` in a child process with its Nth allocation (on the calling thread and the
/// threads it starts) failing, for N = 1, 2, ... until a run makes fewer than N. `prepare`
/// runs in the child before the region; `run` says whether the path ended as it may end, and
/// a `std::bad_alloc` out of it counts as handed to the spawner.
AllocationTally fail_each_allocation(const std::function<void()>& prepare,
                                     const std::function<Outcome()>& run,
                                     std::chrono::seconds limit = std::chrono::seconds(30)) {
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
            if (!has_no_leaks()) {
                ::_exit(child_leaked);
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

/// Records the tally and checks that the path's own code saw failures.
void report(const AllocationTally& tally) {
    ::testing::Test::RecordProperty("allocations", tally.allocations);
    ::testing::Test::RecordProperty("handled", tally.handled);
    ::testing::Test::RecordProperty("handed_on", tally.handed_on);
    ::testing::Test::RecordProperty("ended_in_asio", tally.ended_in_asio);
    std::printf("%d allocations: %d handled, %d handed to the spawner, %d ended in Asio\n",
                tally.allocations, tally.handled, tally.handed_on, tally.ended_in_asio);
    EXPECT_GT(tally.allocations, 10);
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
boost::asio::awaitable<bool> finished(boost::asio::awaitable<void> task) {
    co_await std::move(task);
    co_return true;
}

Outcome right_if(bool is_right) { return is_right ? Outcome::Right : Outcome::Wrong; }

net::HttpTimeouts short_timeouts() {
    net::HttpTimeouts timeouts;
    timeouts.read = std::chrono::seconds(2);
    timeouts.stream.connect = std::chrono::seconds(2);
    timeouts.stream.handshake = std::chrono::seconds(2);
    return timeouts;
}

const std::string served = [] {
    std::string text;
    for (int line = 0; line < 200; ++line) {
        text += "line " + std::to_string(line * 7919 % 1000) + " of the served text\n";
    }
    return text;
}();

/// `body` as a whole chunked gzip answer.
std::string gzip_chunked_answer(const std::string& body) {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Encoding: gzip\r\n"
           "Transfer-Encoding: chunked\r\n\r\n" +
           chunked(net::testing::gzip_file_bytes(body));
}

using HttpAllocations = NetworkPaths;

TEST_F(HttpAllocations, TheHttpClientWithAChunkedGzipBody) {
    AnsweringServer server(AnsweringServer::Answers{{"/text", gzip_chunked_answer(served)}});
    const std::string url = server.url();
    PreparedTask<std::expected<net::HttpAnswer, net::NetError>> task;
    report(fail_each_allocation(
        [&] {
            const net::HttpRequest request{net::HttpMethod::Get, "/text", {}, {}};
            task.prepare(net::http_request(url, request, "*/*", {}, short_timeouts()));
        },
        [&] {
            const auto result = task.run(std::chrono::seconds(10));
            return right_if(result && (*result ? (*result)->body == served
                                               : std::holds_alternative<net::NetConnect>(
                                                     result->error())));
        }));
}

TEST_F(HttpAllocations, Discovery) {
    AnsweringServer server(AnsweringServer::Answers{
        {std::string(net::transport_path),
         whole_answer(200, R"({"webtransport":null,"certificate_hash":null,"websocket":"/ws"})")}});
    const std::string url = server.url();
    PreparedTask<std::expected<net::TransportInfo, net::NetError>> task;
    report(fail_each_allocation(
        [&] { task.prepare(net::discover_transports(url, short_timeouts())); },
        [&] {
            const auto result = task.run(std::chrono::seconds(10));
            return right_if(result && (*result ? (*result)->websocket == "/ws"
                                               : std::holds_alternative<net::NetConnect>(
                                                     result->error())));
        }));
}

TEST_F(HttpAllocations, AnAccountCall) {
    AnsweringServer server(AnsweringServer::Answers{
        {"/api/sign-in",
         whole_answer(200, R"({"token":"dG9r","expires_at":9,"account":{"display_name":"G"}})")}});
    const std::string url = server.url();
    report(fail_each_allocation([] {}, [&] {
        auto call = account::start_sign_in(url, {"a@b.c", "pw"});
        const auto polled = account::testing::wait_for(call);
        // NOTE: a call whose code fails is closed without an outcome, and the game goes on.
        if (polled.state == account::CallState::Gone) {
            return Outcome::Right;
        }
        if (polled.state != account::CallState::Ready) {
            return Outcome::Wrong;
        }
        const account::CallResult<account::SignedIn>& outcome = *polled.outcome;
        return right_if(outcome ? outcome->token == "dG9r"
                                : outcome.error() == account::CallError{account::Trouble::Unreachable});
    }));
}

TEST_F(HttpAllocations, AStreamedAssetFetch) {
    AnsweringServer server(
        AnsweringServer::Answers{{"/assets/a.bin", whole_answer(200, served, "application/octet-stream")}});
    const auto base = std::make_shared<const std::string>(server.url());
    PreparedTask<std::expected<std::string, client::FetchError>> task;
    report(fail_each_allocation(
        [&] {
            auto limiter = std::make_shared<client::FetchLimiter>(1);
            task.prepare(client::fetch_with_retries(
                "/assets/a.bin", client::FetchPermit::acquire(limiter), base, short_timeouts()));
        },
        [&] {
            // NOTE: a failed attempt is tried again after its wait, so one failure still
            // delivers the file.
            const auto result = task.run(std::chrono::seconds(15));
            return right_if(result && *result && **result == served);
        }));
}

TEST_F(HttpAllocations, TheUpdateDownload) {
    const std::string new_bytes(20000, 'n');
    AnsweringServer server(AnsweringServer::Answers{
        {std::string(client::executable_download_path),
         whole_answer(200, new_bytes, "application/octet-stream")}});
    TempDir home;
    const fs::path executable = home / "vornhall";
    const std::string version = blake3_hex(blake3(new_bytes));
    const std::string url = server.url();
    // NOTE: the swap runs on the runtime's blocking pool, built before the region; the
    // save-path tests fail its allocations.
    std::unique_ptr<client::DownloadsRuntime> runtime;
    client::UpdateProgress progress;
    PreparedTask<bool> task;
    report(fail_each_allocation(
        [&] {
            write_file(executable, "the old program");
            fs::permissions(executable, fs::perms::owner_all);
            runtime = std::make_unique<client::DownloadsRuntime>(1);
            task.prepare(finished(client::download_update(*runtime, url, executable, version, progress)));
        },
        [&] {
            const std::optional<bool> ended = task.run(std::chrono::seconds(15));
            const client::UpdateStatus status = client::read_update_progress(progress);
            const std::string now = read_file(executable);
            if (status.kind == client::UpdateStatus::Kind::Restarting) {
                return right_if(ended.has_value() && now == new_bytes);
            }
            return right_if(ended.has_value() && status.kind == client::UpdateStatus::Kind::Failed &&
                            now == "the old program");
        }));
}

TEST_F(HttpAllocations, TheUpdateGateStartsWithoutItsCheck) {
    // The version check goes to an official server that isn't there; whichever allocation
    // fails, the gate ends and lets the program start: nothing leaves it.
    TempDir home;
    const fs::path executable = home / "vornhall";
    const std::string official =
        "https://127.0.0.1:" + std::to_string(net::testing::free_port());
    client::UpdateGateSetup setup;
    report(fail_each_allocation(
        [&] {
            write_file(executable, "the program");
            // NOTE: the shared runtime and its threads come before the region, as they do at
            // start-up for the crash report; so does the gate's setup, handed over whole.
            (void)client::downloads_runtime();
            setup.official = official;
            setup.executable = executable;
            setup.version_time_limit = std::chrono::milliseconds(2000);
        },
        [&] {
            try {
                const client::UpdateGateResult gate =
                    client::run_update_gate(official, std::move(setup));
                return right_if(!gate.exit_status.has_value());
            } catch (const std::bad_alloc&) {
                return Outcome::Wrong;
            }
        }));
}

TEST_F(HttpAllocations, TheCrashReportUpload) {
    AnsweringServer server(AnsweringServer::Answers{{"/api/crash", whole_answer(200, "{}")}});
    const std::string url = server.url();
    std::unique_ptr<ecs::LogCapture> logs;
    PreparedTask<bool> task;
    report(fail_each_allocation(
        [&] {
            logs = std::make_unique<ecs::LogCapture>();
            task.prepare(finished(client::send_crash_report("{}", url)));
        },
        [&] {
            const std::optional<bool> ended = task.run(std::chrono::seconds(10));
            // NOTE: the logger drops a line it can't allocate, so the line may be missing
            // when the failed allocation was its own; it is never doubled.
            return right_if(ended.has_value() && logs->count("the report of the last crash") <= 1);
        }));
}

}  // namespace
}  // namespace vornhall::test::fault
