#pragma once
// The crash report: when the program panics, the crash hook logs the panic with its
// backtrace and writes "last-crash.json" in the cache folder; the next start reads that file,
// deletes it and uploads it once to the official server.

#include <cstdint>
#include <filesystem>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "engine/core/panic.hpp"

namespace vornhall::base {

/// The crash report's file name in the cache folder.
inline constexpr std::string_view crash_report_file = "last-crash.json";

/// The program's version text for reports: the game's version, the newest built-in patch-notes
/// entry's version ("unknown" when the notes cannot be read). Start-up builds it before the
/// crash hook is installed, so a crashing thread only reads the stored text.
[[nodiscard]] std::string client_version();

/// The platform actually running: "windows", "linux" or "macos".
[[nodiscard]] std::string_view platform_name();

/// The report of a panic as compact JSON (members version, platform, kind, message, detail,
/// at, in this order), every text cleaned of control characters and cut to its limit.
/// `at` is whole seconds since 1970 (none before that).
[[nodiscard]] std::string crash_report_json(const PanicInfo& info,
                                            std::optional<std::string> backtrace,
                                            std::optional<std::int64_t> at);

/// Logs the panic with its backtrace at ERROR and writes the report into the cache folder
/// (replacing an older one) through the atomic writer; never fails outward.
void write_crash_report(const PanicInfo& info);

/// Takes the installed panic hook and installs one that writes the crash report and then calls
/// it; also routes uncaught exceptions and fatal signals into the panic hook. Only the first
/// call does anything.
void install_crash_hook();

/// Posts the report's bytes unchanged to `server` + "/api/crash" (no sign-in token) and logs
/// "sent the report of the last crash" for any answer, else
/// "couldn't send the report of the last crash: {}".
[[nodiscard]] boost::asio::awaitable<void> send_crash_report(std::string bytes, std::string server);

/// The previous run's report: when "last-crash.json" in `cache` can be read, deletes it at
/// once and starts `send_crash_report` to `server` on the downloads runtime without waiting
/// (the future ends with the upload). Nothing when there was no report or no runtime, or when
/// memory ran out before the upload started ("couldn't send the report of the last crash: out
/// of memory"). A report that is there but can't be read (a folder, a FIFO, over 1 MiB) is
/// logged and left.
std::optional<std::future<void>> send_previous_crash_report(
    const std::optional<std::filesystem::path>& cache, std::string_view server);

}  // namespace vornhall::base
