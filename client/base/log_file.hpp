#pragma once
// The per-user cache folder and the client's log file "client.log" in it, started afresh
// at every start.

#include <filesystem>
#include <optional>

#include <spdlog/sinks/sink.h>

namespace vornhall::base {

/// The cache folder: $LOCALAPPDATA, else $XDG_CACHE_HOME, else $HOME/.cache, then
/// "vornhall". Each variable counts only when it holds an absolute path. Nothing when none
/// counts. Nothing is created by asking.
[[nodiscard]] std::optional<std::filesystem::path> cache_dir();

/// How many log files instances running at once can have: "client.log", then "client-2.log"
/// to "client-{max_log_files}.log".
inline constexpr int max_log_files = 9;

/// Creates the cache folder and an empty "client.log" in it, sends every log line there from
/// now on and installs the crash hook (see crash_report.hpp). The file is owner-only and
/// never opened through a link. While another running instance writes "client.log" (or it
/// can't be used: a link, a folder, someone else's), the next free "client-{n}.log" is used.
/// Returns the file's output, or nothing when there is no cache folder or the folder or no
/// file can be created (the log then stays on standard error only).
[[nodiscard]] std::optional<spdlog::sink_ptr> open_client_log();

/// Logs a warning for each of the config and cache folders that can't be formed, saying why
/// (`missing_user_folder_reason`) and what is then kept nowhere; nothing when both can.
void log_missing_user_folders();

}  // namespace vornhall::base
