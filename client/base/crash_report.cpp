#include "client/base/crash_report.hpp"

#include <chrono>
#include <expected>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <utility>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/core/atomic_file.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/file_read.hpp"
#include "engine/core/log.hpp"
#include "engine/platform/environment.hpp"

#include "client/base/downloads.hpp"
#include "client/base/log_file.hpp"
#include "content/patch_notes/patch_notes.hpp"
#include "net/http.hpp"
#include "protocol/texts.hpp"

namespace vornhall::base {
namespace {

std::optional<std::int64_t> seconds_since_1970() {
    const auto now = WallClock::now().time_since_epoch();
    if (now.count() < 0) {
        return std::nullopt;
    }
    return std::chrono::duration_cast<std::chrono::seconds>(now).count();
}

/// A text as a JSON string; bytes that are not UTF-8 become U+FFFD.
std::string json_string(const std::string& text) {
    return nlohmann::json(text).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace

std::string client_version() { return std::string(content::game_version()); }

std::string_view platform_name() { return platform::operating_system_name(); }

std::string crash_report_json(const PanicInfo& info, std::optional<std::string> backtrace,
                              std::optional<std::int64_t> at) {
    protocol::CrashReport report;
    report.version = client_version();
    report.platform = std::string(platform_name());
    report.kind = "panic";
    report.message = info.description();
    report.detail = std::move(backtrace);
    report = protocol::clamp_crash_report(std::move(report));

    // WARNING: composed field by field: nlohmann's object value can crash while it unwinds
    // from an allocation that failed inside it, and this runs while the program is failing.
    return fmt::format(
        R"({{"version":{},"platform":{},"kind":{},"message":{},"detail":{},"at":{}}})",
        json_string(report.version), json_string(report.platform), json_string(report.kind),
        json_string(report.message), report.detail ? json_string(*report.detail) : "null",
        at ? std::to_string(*at) : "null");
}

void write_crash_report(const PanicInfo& info) {
    try {
        const std::string backtrace = capture_backtrace();
        log::error("client", "{}\n{}", info.description(), backtrace);
        const std::optional<std::filesystem::path> cache = cache_dir();
        if (!cache) {
            return;
        }
        const std::string json = crash_report_json(info, backtrace, seconds_since_1970());
        // NOTE: the report can hold paths and texts of the player's; it is theirs alone.
        // NOTE: a report that can't be written while the program stops is lost: nothing is left to
        // tell.
        (void)write_file_atomic(*cache / crash_report_file, json,
                                std::filesystem::perms::owner_read |
                                    std::filesystem::perms::owner_write);
    } catch (...) {
        // NOTE: the report is best effort; the panic goes on to the previous hook regardless.
    }
}

void install_crash_hook() {
    // NOTE: once per process: a second log opening must not chain a second report writer.
    static std::once_flag installed;
    std::call_once(installed, [] {
        PanicHook previous = take_panic_hook();
        set_panic_hook([previous = std::move(previous)](const PanicInfo& info) {
            write_crash_report(info);
            previous(info);
        });
        route_fatal_errors_to_panic();
    });
}

boost::asio::awaitable<void> send_crash_report(std::string bytes, std::string server) {
    std::expected<net::JsonAnswer, net::NetError> answer =
        std::unexpected(net::connect_error("out of memory"));
    // NOTE: nobody waits for the upload; running out of memory is logged like any failure.
    try {
        net::HttpRequest request{net::HttpMethod::Post, "/api/crash", std::nullopt,
                                 std::move(bytes), net::limits::small_answer_body};
        answer = co_await net::post_json(std::move(server), std::move(request));
    } catch (const std::bad_alloc&) {
    }
    if (answer) {
        log::info("client", "sent the report of the last crash");
    } else {
        log::warn("client", "couldn't send the report of the last crash: {}",
                  net::describe_net_error(answer.error()));
    }
}

namespace {

std::optional<std::future<void>> start_previous_crash_report(
    const std::optional<std::filesystem::path>& cache, std::string_view server) {
    if (!cache) {
        return std::nullopt;
    }
    const std::filesystem::path path = *cache / crash_report_file;
    std::expected<std::string, FileReadError> bytes =
        read_whole_file(path, file_limits::small_text);
    if (!bytes) {
        if (bytes.error().fault != FileReadFault::Missing) {
            log::warn("client", "{}", bytes.error().message);
        }
        return std::nullopt;
    }
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
    DownloadsRuntime* runtime = downloads_runtime();
    if (runtime == nullptr) {
        return std::nullopt;
    }
    return runtime->spawn(send_crash_report(std::move(*bytes), std::string(server)));
}

}  // namespace

std::optional<std::future<void>> send_previous_crash_report(
    const std::optional<std::filesystem::path>& cache, std::string_view server) {
    // NOTE: running out of memory before the upload has started costs this start the upload,
    // not the start.
    try {
        return start_previous_crash_report(cache, server);
    } catch (const std::bad_alloc&) {
        try {
            log::warn("client", "couldn't send the report of the last crash: out of memory");
        } catch (const std::bad_alloc&) {
            // NOTE: the line needs memory too; the start goes on without it.
        }
        return std::nullopt;
    }
}

}  // namespace vornhall::base
