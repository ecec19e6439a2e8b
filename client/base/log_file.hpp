#pragma once
// The per-user cache folder and the client's log file "client.log" in it, started afresh
// at every start.

#include <filesystem>
#include <optional>

#include <spdlog/sinks/sink.h>

namespace vornhall::client {

/// The cache folder: $LOCALAPPDATA, else $XDG_CACHE_HOME, else $HOME/.cache, then
/// "vornhall". $LOCALAPPDATA counts as set even when empty; $XDG_CACHE_HOME counts only
/// when absolute. Nothing when none is set. Nothing is created by asking.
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

}  // namespace vornhall::client
