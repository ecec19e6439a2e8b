// The crash report: a child process that panics leaves "last-crash.json" with cleaned and cut
// fields; the next start uploads it once to the given server and deletes it.

#include "client/base/crash_report.hpp"

#include <chrono>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <signal.h>

#include "engine/app/testing.hpp"
#include "engine/core/atomic_file.hpp"
#include "engine/core/fatal.hpp"
#include "engine/core/unicode.hpp"
#include "engine/tests/support/environment.hpp"
#include "engine/tests/support/temp_dir.hpp"

#include "client/base/log_file.hpp"
#include "client/tests/support/http_peer.hpp"

namespace vornhall::base {
namespace {

using client::testing::HttpPeer;
using client::testing::PeerAnswer;
using client::testing::PeerRequest;

// Points the cache folder at a temporary one. A death test's child inherits the environment, so it
// writes its report where the parent can read it afterwards.
class CrashReportFile : public ::testing::Test {
protected:
    void SetUp() override { setenv("LOCALAPPDATA", cache.path().c_str(), 1); }

    nlohmann::json report() const {
        const std::string text =
            ::vornhall::test::read_file(cache / "vornhall" / "last-crash.json");
        // With exceptions turned off, a malformed report parses to a discarded value, which fails
        // the caller's `is_object` check instead of throwing.
        return nlohmann::json::parse(text, nullptr, false);
    }

    ::vornhall::test::ScopedEnvironment environment{"LOCALAPPDATA", "XDG_CACHE_HOME", "HOME"};
    ::vornhall::test::TempDir cache;
};

std::int64_t now_seconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

TEST_F(CrashReportFile, PanicWritesTheCleanedAndCutReport) {
    // Holds a CR LF, a tab, a control character and more than 1000 characters, so one panic
    // exercises both the cleaning and the cut.
    const std::string message = "first\r\nsecond\tthird\x01" + std::string(2000, 'x');
    // The block runs in a child process, so the parent learns of its work through the exit signal,
    // stderr and the files left behind. The log must be opened before the panic, as no report is
    // written without it.
    EXPECT_EXIT(
        {
            (void)open_client_log();
            panic(message);
        },
        ::testing::KilledBySignal(SIGABRT), "panicked at .*crash_report_test.cpp");
    const nlohmann::json json = report();
    ASSERT_TRUE(json.is_object());
    const std::string text = ::vornhall::test::read_file(cache / "vornhall" / "last-crash.json");
    EXPECT_TRUE(
        text.starts_with("{\"version\":\"0.37\",\"platform\":\"linux\",\"kind\":\"panic\","
                         "\"message\":\"panicked at "))
        << text.substr(0, 120);
    // The order is checked in the raw text because the parsed object sorts its keys and would hide
    // it.
    EXPECT_LT(text.find("\"detail\":"), text.find("\"at\":"));
    EXPECT_EQ(text.find("\": "), std::string::npos) << "written compactly";
    EXPECT_EQ(text.find(", \""), std::string::npos) << "written compactly";

    const std::string written = json["message"];
    // The limit counts Unicode scalar values, not bytes, and includes the "panicked at" prefix.
    EXPECT_EQ(count_scalar_values(written), 1000u);
    // CR LF has become a single LF, the tab has stayed, and the control character is gone, so
    // "third" runs straight into the x's.
    EXPECT_NE(written.find(":\nfirst\nsecond\tthird" + std::string(10, 'x')), std::string::npos);
    EXPECT_EQ(written.find('\r'), std::string::npos);
    EXPECT_EQ(written.find('\x01'), std::string::npos);
    ASSERT_TRUE(json["detail"].is_string());
    EXPECT_FALSE(json["detail"].get<std::string>().empty());
    EXPECT_LE(count_scalar_values(json["detail"].get<std::string>()), 12000u);
    ASSERT_TRUE(json["at"].is_number_integer());
    EXPECT_LE(std::abs(json["at"].get<std::int64_t>() - now_seconds()), 60);
    EXPECT_NE(::vornhall::test::read_file(cache / "vornhall" / "client.log").find("panicked at"),
              std::string::npos)
        << "the panic is logged too";
    const std::filesystem::perms owner_only =
        std::filesystem::perms::owner_read | std::filesystem::perms::owner_write;
    for (const char* name : {"last-crash.json", "client.log"}) {
        EXPECT_EQ(std::filesystem::status(cache / "vornhall" / name).permissions() &
                      std::filesystem::perms::all,
                  owner_only)
            << name;
    }

    // The next start uploads it once, exactly as written, and deletes it.
    HttpPeer server([](const PeerRequest&) { return PeerAnswer{200, "{}", {}}; });
    std::optional<std::future<void>> upload =
        send_previous_crash_report(cache / "vornhall", server.url());
    ASSERT_TRUE(upload);
    // Waits for the upload to end; before that the server's request list may still be empty.
    upload->get();
    ASSERT_EQ(server.requests().size(), 1u);
    EXPECT_EQ(server.requests()[0].body, text);
    EXPECT_FALSE(std::filesystem::exists(cache / "vornhall" / "last-crash.json"));
    // With the file gone there is nothing to send, so no future is returned.
    EXPECT_FALSE(send_previous_crash_report(cache / "vornhall", server.url()));
}

TEST_F(CrashReportFile, FatalStopsAndSignalsAreReportedToo) {
    EXPECT_EXIT(
        {
            (void)open_client_log();
            fail_startup("play", "the built-in content is invalid: broken");
        },
        ::testing::KilledBySignal(SIGABRT), "the built-in content is invalid: broken");
    EXPECT_NE(
        report()["message"].get<std::string>().find("the built-in content is invalid: broken"),
        std::string::npos);

    // The child raises `SIGSEGV` but must die of `SIGABRT`: the signal is caught, reported as a
    // fatal stop and ended by an abort.
    EXPECT_EXIT(
        {
            (void)open_client_log();
            ::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGABRT), "fatal signal");
    // 11 is the number of `SIGSEGV` on Linux.
    EXPECT_NE(report()["message"].get<std::string>().find("fatal signal 11"), std::string::npos);
}

TEST_F(CrashReportFile, WithoutTheLogFileNoReportIsWritten) {
    unsetenv("LOCALAPPDATA");
    // The child doesn't call `open_client_log` here, so the panic still prints its message and
    // aborts but leaves no report.
    EXPECT_EXIT(panic("no hook"), ::testing::KilledBySignal(SIGABRT), "no hook");
    EXPECT_FALSE(std::filesystem::exists(cache / "vornhall" / "last-crash.json"));
}

TEST(CrashReport, VersionIsTheNewestPatchNotesEntry) {
    // The same version is written out in the expected JSON of other tests here, so a newer patch
    // notes entry means changing those strings too.
    EXPECT_EQ(client_version(), "0.37");
}

TEST(CrashReport, JsonOfAReportWithoutTimeOrBacktrace) {
    PanicInfo info;
    info.file = "src/a.cpp";
    info.line = 3;
    info.column = 7;
    // An empty message ends the text after the column, without a colon or line break, and the
    // absent backtrace and time become `null`.
    EXPECT_EQ(crash_report_json(info, std::nullopt, std::nullopt),
              "{\"version\":\"0.37\",\"platform\":\"linux\",\"kind\":\"panic\","
              "\"message\":\"panicked at src/a.cpp:3:7\",\"detail\":null,\"at\":null}");
    info.message = "boom";
    // A message adds ":" and a line break after the position; the break shows up in the JSON as
    // the two characters \n.
    EXPECT_EQ(crash_report_json(info, "frame", 42),
              "{\"version\":\"0.37\",\"platform\":\"linux\",\"kind\":\"panic\","
              "\"message\":\"panicked at src/a.cpp:3:7:\\nboom\",\"detail\":\"frame\",\"at\":42}");
}

TEST(CrashReport, PreviousReportIsUploadedOnceAndDeleted) {
    HttpPeer server([](const PeerRequest&) { return PeerAnswer{204, "", {}}; });
    ::vornhall::test::TempDir cache;
    // These fields aren't what the client writes, so finding the same bytes at the server shows
    // that the report is passed on without being rebuilt.
    const std::string bytes = "{\"version\":\"unknown\",\"hand\":\"edited\"}";
    ASSERT_TRUE(write_file_atomic(cache / "last-crash.json", bytes));
    ecs::LogCapture log;
    std::optional<std::future<void>> upload =
        send_previous_crash_report(cache.path(), server.url());
    ASSERT_TRUE(upload);
    // Deleting first means a report can be lost but not sent twice, even if the client stops
    // during the upload.
    EXPECT_FALSE(std::filesystem::exists(cache / "last-crash.json")) << "deleted before the upload";
    upload->get();
    EXPECT_EQ(log.count("sent the report of the last crash"), 1);
    std::vector<PeerRequest> seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].path, "/api/crash");
    EXPECT_EQ(seen[0].body, bytes);

    EXPECT_FALSE(send_previous_crash_report(cache.path(), server.url()));
    // Having no cache folder is treated like having no report.
    EXPECT_FALSE(send_previous_crash_report(std::nullopt, server.url()));
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST(CrashReport, FailedUploadLosesTheReportWithAWarning) {
    std::string address;
    {
        // Only the address outlives this block, so the upload below goes to a peer that has
        // already been destroyed.
        HttpPeer closed([](const PeerRequest&) { return PeerAnswer{}; });
        address = closed.url();
    }
    ::vornhall::test::TempDir cache;
    ASSERT_TRUE(write_file_atomic(cache / "last-crash.json", std::string_view("{}")));
    ecs::LogCapture log;
    std::optional<std::future<void>> upload = send_previous_crash_report(cache.path(), address);
    ASSERT_TRUE(upload);
    // A failed upload ends in a warning, not an exception, so `get` returns normally.
    upload->get();
    EXPECT_EQ(log.count("couldn't send the report of the last crash: "), 1);
    // The file isn't put back after the failure, so a later start won't try again.
    EXPECT_FALSE(std::filesystem::exists(cache / "last-crash.json"));
}

}  // namespace
}  // namespace vornhall::base
