// The paths on the shared downloads runtime with each socket, thread and close call of the
// process failing in turn (the runtime's workers, the loopback server and the calling thread
// alike): a streamed asset fetch with its retries, the update gate's version check, download
// and swap, and the crash report upload. Every run ends in time with one result of the kind
// its failure maps to, and no request is repeated beyond the paths' retry rules.

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/asset/source.hpp"
#include "engine/core/atomic_file.hpp"
#include "engine/core/blake3.hpp"
#include "engine/tests/support/environment.hpp"
#include "engine/tests/support/temp_dir.hpp"
#include "client/base/crash_report.hpp"
#include "client/base/downloads.hpp"
#include "client/base/remote_assets.hpp"
#include "client/base/self_update.hpp"
#include "tests/fault/tests/injection_loop.hpp"
#include "tests/fault/tests/network_fixture.hpp"
#include "tests/fault/tests/save_fixture.hpp"

namespace vornhall::test::fault {
namespace {

namespace fs = std::filesystem;

/// One thread, started before any region, that runs the jobs handed to it, so a blocking call
/// can be bounded without starting a thread inside the region. A job that does not end in time
/// is left running (the test has failed then) rather than waited for.
class BoundedWorker {
public:
    // The thread starts serve() while the constructor is still running, so every member serve()
    // touches must already be initialised; the order of the member declarations ensures that.
    BoundedWorker() : thread_([this] { serve(); }) {}
    BoundedWorker(const BoundedWorker&) = delete;
    BoundedWorker& operator=(const BoundedWorker&) = delete;
    ~BoundedWorker() {
        {
            // The flag is set under the lock so that serve() can't test its predicate, miss the
            // change and then sleep through the notification. is_stuck_ needs no lock: run()
            // writes it, the destructor reads it, and serve() never touches it.
            std::lock_guard guard(lock_);
            is_stopping_ = true;
        }
        changed_.notify_all();
        if (is_stuck_) {
            thread_.detach();
        } else {
            thread_.join();
        }
    }

    /// Runs `job` on the worker; whether it ended within `limit`.
    bool run(std::function<void()> job, std::chrono::seconds limit) {
        // Hands over the job and waits for it on one condition variable that serves both
        // directions, which is why both sides wait with a predicate: a wake-up meant for the other
        // side is ignored. wait_for releases the lock while it waits, letting serve() take the
        // job.
        std::unique_lock guard(lock_);
        job_ = std::move(job);
        // Reset under the same lock that publishes the job; otherwise the true left by the
        // previous job would end the wait below before this one had run.
        is_done_ = false;
        changed_.notify_all();
        is_stuck_ = !changed_.wait_for(guard, limit, [this] { return is_done_; });
        return !is_stuck_;
    }

private:
    void serve() {
        std::unique_lock guard(lock_);
        for (;;) {
            changed_.wait(guard, [this] { return is_stopping_ || job_ != nullptr; });
            // Reached with no job only when stopping. A job still pending when is_stopping_ is set
            // is run first; the next turn of the loop then finds job_ empty and returns.
            if (job_ == nullptr) {
                return;
            }
            std::function<void()> job = std::move(job_);
            // A moved-from std::function is left in an unspecified state, so it is cleared
            // explicitly. If it still compared unequal to nullptr, the predicate would let the
            // loop go round again without a new job.
            job_ = nullptr;
            // The job runs unlocked because wait_for in run() must take the lock back before it
            // can return, even on a timeout; holding it here would stretch the limit to the length
            // of the job.
            guard.unlock();
            // A job must not throw: an exception leaving serve() would end the whole process
            // through std::terminate.
            job();
            guard.lock();
            is_done_ = true;
            changed_.notify_all();
        }
    }

    // Guards job_, is_done_ and is_stopping_, which both threads use.
    std::mutex lock_;
    std::condition_variable changed_;
    std::function<void()> job_;
    bool is_done_ = false;
    bool is_stopping_ = false;
    bool is_stuck_ = false;
    // Keep this member last. Members are initialised in declaration order, and the new thread uses
    // the lock, the condition variable and the flags at once.
    std::thread thread_;
};

/// `size` bytes of a repeating pattern.
std::string patterned(std::size_t size, char first) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) {
        // With first = 'a' the bytes run from 'a' to 'w' (i % 23 == 22) and start again at i = 23.
        // With 'n' (110) the sum reaches 128 at i % 23 == 18, so the result is arbitrary bytes
        // rather than text, and must be compared as such.
        bytes[i] = static_cast<char>(first + i % 23);
    }
    return bytes;
}

class DownloadsPaths : public NetworkPaths {
protected:
    void SetUp() override {
        // The base fixture is set up first, so the runtime is requested only once that has run.
        NetworkPaths::SetUp();
        // NOTE: the program builds the runtime once, long before these paths run; its workers
        // then count like any other thread's calls.
        ASSERT_NE(base::downloads_runtime(), nullptr);
    }

    ScopedEnvironment environment{base::updated_variable, base::update_failed_variable};
    TempDir home;
};

TEST_F(DownloadsPaths, AStreamedAssetArrivesWhateverOneCallFailsWithAtMostOneRetry) {
    const std::string content = patterned(3000, 'a');
    // The name carries the first 16 hex digits of the content's BLAKE3 hash. It is computed, not
    // written out, so it stays right if the size or the pattern changes.
    const std::string name = "models/" + blake3_hex(blake3(content)).substr(0, 16) + "-hero.mdx";
    const std::string request_path = "/assets/" + name;
    AnsweringServer server(AnsweringServer::Answers{
        {request_path, whole_answer(200, content, "application/octet-stream")}});
    const fs::path folder = home / "assets";
    const fs::path local = folder / name;
    std::shared_ptr<base::RemoteAssetReader> reader =
        base::new_remote_reader(folder, std::make_shared<const std::string>(server.url()),
                                std::make_shared<base::FetchLimiter>(16));
    BoundedWorker worker;
    std::expected<std::string, std::string> result;
    bool is_in_time = false;
    // The first lambda runs the path and records what happened in the captured locals; the second
    // judges those records. Each run must therefore reset all of them, or a check could pass on
    // the results of the run before.
    const std::uint64_t made = fail_each_call(
        network_calls,
        [&] {
            server.reset_counts();
            std::error_code ignored;
            // Removes the copy kept by the previous run, so that the check on the local file
            // concerns this run. A missing file is no error here.
            fs::remove(local, ignored);
            // Preset to a failure because the job returns without setting a result when
            // read_to_end fails; the check then reports "not read" instead of the content of an
            // earlier run.
            result = std::unexpected(std::string("not read"));
            is_in_time = worker.run(
                [&] {
                    auto opened = reader->read(name);
                    if (!opened) {
                        result = std::unexpected(asset::to_string(opened.error()));
                        return;
                    }
                    std::vector<std::uint8_t> bytes;
                    if (!(*opened)->read_to_end(bytes)) {
                        return;
                    }
                    result = std::string(bytes.begin(), bytes.end());
                },
                std::chrono::seconds(30));
            server.wait_until_idle();
        },
        [&](const Injected& injected) {
            SCOPED_TRACE(injected.describe());
            // Asserted before result is looked at, since a job that overran its limit may still be
            // writing to it.
            ASSERT_TRUE(is_in_time) << "the read did not end in time";
            // NOTE: one failed call costs at most one attempt, and the next one succeeds.
            ASSERT_TRUE(result.has_value()) << result.error();
            EXPECT_TRUE(*result == content) << "a wrong body of " << result->size();
            // Two is the first attempt plus one retry. A run in which no call failed must manage
            // with exactly one request, as checked below.
            EXPECT_LE(server.connections(), 2);
            EXPECT_LE(server.requests(request_path), 2);
            if (!injected.has_failed) {
                EXPECT_EQ(server.requests(request_path), 1);
            }
            // NOTE: a failed keep is logged and the bytes still delivered; what is kept is whole.
            if (fs::exists(local)) {
                EXPECT_TRUE(read_file(local) == content) << "a torn kept copy";
            }
            EXPECT_TRUE(temporaries_beside(local).empty());
        },
        FaultPlan{.threads = ThreadScope::All});
    // A low count would mean the path hardly reached the intercepted calls, and the checks above
    // would then have proved little.
    EXPECT_GT(made, 6u);
}

TEST_F(DownloadsPaths, TheUpdateGateSwapsInTheWholeDownloadOrKeepsTheOldExecutable) {
    const std::string old_bytes = patterned(5000, 'o');
    const std::string new_bytes = patterned(20000, 'n');
    // The served version is the hash of the served executable, so the two answers agree with each
    // other and differ from the old bytes on disk.
    const std::string version = blake3_hex(blake3(new_bytes));
    SSL_CTX* tls = net::testing::server_tls("DNS:localhost,IP:127.0.0.1");
    AnsweringServer server(
        {{"/download/version.txt", whole_answer(200, version + "\n", "text/plain")},
         {std::string(base::executable_download_path),
          whole_answer(200, new_bytes, "application/octet-stream")}},
        tls);
    const fs::path executable = home / "game" / "vornhall";
    const fs::path old_sibling = base::sibling_path(executable, "old");
    const fs::path new_sibling = base::sibling_path(executable, "new");
    ASSERT_TRUE(create_parent_dirs(executable).has_value());
    std::optional<base::UpdateStatus> ended;
    bool does_stay = true;
    base::UpdateGateSetup setup;
    setup.official = server.url("https");
    setup.executable = executable;
    setup.version_time_limit = std::chrono::seconds(3);
    // Stands in for the updater's own loop: it polls the progress until Restarting or Failed and
    // records that status. If neither comes within 40 seconds, ended stays empty and the check
    // reports it.
    setup.run_updater = [&](const base::UpdateProgress& progress) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(40);
        while (std::chrono::steady_clock::now() < until) {
            const base::UpdateStatus status = base::read_update_progress(progress);
            if (status.kind == base::UpdateStatus::Kind::Restarting ||
                status.kind == base::UpdateStatus::Kind::Failed) {
                ended = status;
                break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        // NOTE: the download ends once: its last word stays.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Tests ended before dereferencing it, so a download that never finished gives false here.
        does_stay = ended && base::read_update_progress(progress) == *ended;
        return 0;
    };
    // Puts the disk back to the state before an update: old executable with mode 0700, no new
    // sibling, one old sibling. It is called before the loop and then from the check, not from the
    // run, so its own file writes are not part of the path under test.
    const auto lay_out = [&] {
        ASSERT_TRUE(write_file_atomic(executable, old_bytes, fs::perms::owner_all).has_value());
        std::error_code ignored;
        fs::remove(new_sibling, ignored);
        // NOTE: an earlier update's leftover makes the gate start its clean-up thread.
        write_file(old_sibling, "left by an earlier update");
    };
    lay_out();
    base::UpdateGateResult gate;
    std::string logged;
    const std::uint64_t made = fail_each_call(
        network_calls,
        [&] {
            server.reset_counts();
            ended.reset();
            ecs::LogCapture logs;
            gate = base::run_update_gate(setup.official, setup);
            server.wait_until_idle();
            // Copied out while the capture is still alive, and after the server has gone idle,
            // because the check runs when logs is already destroyed.
            logged = logs.text();
        },
        [&](const Injected& injected) {
            SCOPED_TRACE(injected.describe());
            EXPECT_LE(server.requests("/download/version.txt"), 1);
            EXPECT_LE(server.requests(base::executable_download_path), 1);
            EXPECT_FALSE(fs::exists(new_sibling));
            const std::string now = read_file(executable);
            // Must come after the executable is read and the new sibling is looked for, as it
            // overwrites one and removes the other. It must also come before the branches below,
            // since some of them return early and the next run needs a fresh layout whichever way
            // this check ends.
            lay_out();
            // No exit status means the gate let the program start without running the updater.
            // That is accepted only with an Idle outcome, a logged reason, the old bytes in place
            // and a call that really failed.
            if (!gate.exit_status) {
                // NOTE: a failed check only skips the update for this start.
                ASSERT_TRUE(gate.outcome.has_value());
                EXPECT_EQ(gate.outcome->kind, base::UpdateStatus::Kind::Idle)
                    << gate.outcome->failure;
                EXPECT_TRUE(logged.find("couldn't check for updates: ") != std::string::npos ||
                            logged.find("didn't say its version in time") != std::string::npos)
                    << logged;
                EXPECT_TRUE(now == old_bytes);
                EXPECT_TRUE(injected.has_failed) << "no update unharmed";
                return;
            }
            ASSERT_TRUE(ended.has_value()) << "the download did not end in time";
            EXPECT_TRUE(does_stay) << "the download's outcome changed after it ended";
            if (ended->kind == base::UpdateStatus::Kind::Restarting) {
                EXPECT_TRUE(now == new_bytes) << "a wrong executable of " << now.size();
                // The new executable must have the mode the old one was laid out with. perms::mask
                // covers 07777, so a stray set-user-ID, set-group-ID or sticky bit would fail this
                // too.
                EXPECT_EQ(fs::status(executable).permissions() & fs::perms::mask,
                          fs::perms::owner_all);
            } else {
                EXPECT_TRUE(now == old_bytes) << "a changed executable of " << now.size();
                EXPECT_NE(ended->failure, "");
                EXPECT_NE(logged.find("couldn't update: "), std::string::npos) << logged;
                EXPECT_TRUE(injected.has_failed) << "failed unharmed: " << ended->failure;
            }
        },
        FaultPlan{.threads = ThreadScope::All});
    EXPECT_GT(made, 10u);
    SSL_CTX_free(tls);
}

TEST_F(DownloadsPaths, TheCrashReportIsSentAtMostOnceAndNeverKept) {
    const std::string report =
        R"({"version":"1.0","platform":"linux","kind":"panic","message":"panicked at a:1:1","detail":null,"at":1})";
    AnsweringServer server(AnsweringServer::Answers{{"/api/crash", whole_answer(200, "{}")}});
    const fs::path cache = home / "cache";
    const fs::path file = cache / std::string(base::crash_report_file);
    ASSERT_TRUE(create_parent_dirs(file).has_value());
    bool is_sending = false;
    bool is_in_time = false;
    std::string logged;
    const std::uint64_t made = fail_each_call(
        network_calls,
        [&] {
            // Written anew for every run, because the path is expected to remove the file whether
            // or not the upload succeeds.
            write_file(file, report);
            server.reset_counts();
            ecs::LogCapture logs;
            std::optional<std::future<void>> sent =
                base::send_previous_crash_report(cache, server.url());
            is_sending = sent.has_value();
            // An empty optional short-circuits to false, so the future is waited on only if there
            // is one.
            is_in_time = sent && sent->wait_for(std::chrono::seconds(40)) ==
                                     std::future_status::ready;
            if (is_in_time) {
                // Called only once the future is ready, so it can't block; it also rethrows an
                // exception stored by the upload, which would otherwise go unnoticed.
                sent->get();
            }
            server.wait_until_idle();
            logged = logs.text();
        },
        [&](const Injected& injected) {
            SCOPED_TRACE(injected.describe());
            ASSERT_TRUE(is_sending);
            ASSERT_TRUE(is_in_time) << "the upload did not end in time";
            EXPECT_FALSE(fs::exists(file)) << "the report was kept";
            EXPECT_LE(server.requests("/api/crash"), 1);
            // The two searches can't match the same line: the success text has "sent the report",
            // the failure text "send the report".
            const std::size_t sent_at = logged.find("sent the report of the last crash");
            const std::size_t failed_at =
                logged.find("couldn't send the report of the last crash: ");
            // Comparing the two booleans for inequality is an exclusive or. After a success they
            // are false and true, which passes; with neither line, or with both, they are equal
            // and the check fails.
            EXPECT_NE(sent_at == std::string::npos, failed_at == std::string::npos)
                << "one of the two lines, once: " << logged;
            if (sent_at != std::string::npos) {
                // Searching again from one past the first match finds a second success line, which
                // the exclusive or can't notice.
                EXPECT_EQ(logged.find("sent the report of the last crash", sent_at + 1),
                          std::string::npos);
                EXPECT_EQ(server.last_body("/api/crash"), report);
            }
            if (!injected.has_failed) {
                EXPECT_NE(sent_at, std::string::npos) << logged;
            }
        },
        FaultPlan{.threads = ThreadScope::All});
    EXPECT_GT(made, 4u);
}

}  // namespace
}  // namespace vornhall::test::fault
