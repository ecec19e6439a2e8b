// The HTTP paths with each of their allocations failing in turn, each run in a child process of
// its own (tests/fault/tests/allocation_loop.hpp says how a run may end): the HTTP client with a
// chunked gzip body, discovery, an account call, a streamed asset fetch, the update download
// and the crash report upload. Each path's task is made before the failing region and spawned
// inside it, as the program's runtimes spawn them.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/core/blake3.hpp"
#include "engine/tests/support/temp_dir.hpp"
#include "client/account/calls.hpp"
#include "client/account/tests/support.hpp"
#include "client/base/crash_report.hpp"
#include "client/base/downloads.hpp"
#include "client/base/remote_assets.hpp"
#include "client/base/self_update.hpp"
#include "net/discovery.hpp"
#include "net/http.hpp"
#include "net/tests/gzip.hpp"
#include "tests/fault/fault_injection.hpp"
#include "tests/fault/tests/allocation_loop.hpp"
#include "tests/fault/tests/network_fixture.hpp"

namespace vornhall::test::fault {
namespace {

namespace fs = std::filesystem;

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
        return right_if(outcome
                            ? outcome->token == "dG9r"
                            : outcome.error() == account::CallError{account::Trouble::Unreachable});
    }));
}

TEST_F(HttpAllocations, AStreamedAssetFetch) {
    AnsweringServer server(AnsweringServer::Answers{
        {"/assets/a.bin", whole_answer(200, served, "application/octet-stream")}});
    const auto base = std::make_shared<const std::string>(server.url());
    PreparedTask<std::expected<std::string, base::FetchError>> task;
    report(fail_each_allocation(
        [&] {
            auto limiter = std::make_shared<base::FetchLimiter>(1);
            task.prepare(base::fetch_with_retries(
                "/assets/a.bin", base::FetchPermit::acquire(limiter), base, short_timeouts()));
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
    AnsweringServer server(
        AnsweringServer::Answers{{std::string(base::executable_download_path),
                                  whole_answer(200, new_bytes, "application/octet-stream")}});
    TempDir home;
    const fs::path executable = home / "vornhall";
    const std::string version = blake3_hex(blake3(new_bytes));
    const std::string url = server.url();
    // NOTE: the swap runs on the runtime's blocking pool, built before the region; the
    // save-path tests fail its allocations.
    std::unique_ptr<base::DownloadsRuntime> runtime;
    base::UpdateProgress progress;
    PreparedTask<bool> task;
    report(fail_each_allocation(
        [&] {
            write_file(executable, "the old program");
            fs::permissions(executable, fs::perms::owner_all);
            runtime = std::make_unique<base::DownloadsRuntime>(1);
            task.prepare(
                finished(base::download_update(*runtime, url, executable, version, progress)));
        },
        [&] {
            const std::optional<bool> ended = task.run(std::chrono::seconds(15));
            const base::UpdateStatus status = base::read_update_progress(progress);
            const std::string now = read_file(executable);
            if (status.kind == base::UpdateStatus::Kind::Restarting) {
                return right_if(ended.has_value() && now == new_bytes);
            }
            return right_if(ended.has_value() && status.kind == base::UpdateStatus::Kind::Failed &&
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
    base::UpdateGateSetup setup;
    report(fail_each_allocation(
        [&] {
            write_file(executable, "the program");
            // NOTE: the shared runtime and its threads come before the region, as they do at
            // start-up for the crash report; so does the gate's setup, handed over whole.
            (void)base::downloads_runtime();
            setup.official = official;
            setup.executable = executable;
            setup.version_time_limit = std::chrono::milliseconds(2000);
        },
        [&] {
            try {
                const base::UpdateGateResult gate =
                    base::run_update_gate(official, std::move(setup));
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
            task.prepare(finished(base::send_crash_report("{}", url)));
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
