#pragma once
// Logging for every library, on spdlog. Each module logs under its own name:
//
//     log::warn("net", "couldn't keep {}: {}", path, why);
//
// One filter ("info,net=debug,render=warn") decides per module which levels pass; every
// line goes to every output (the console on standard error, and outputs added later such as
// the client's log file). Lines read "2026-05-01T12:00:00.123456Z warning net: text", the
// time in UTC; the console colours the level unless NO_COLOR is set to a non-empty value.
// Log texts are lower-case sentences with no final period.
// All functions here are safe to call from any thread.
//
// Every line is one event: the message is written with its control characters escaped
// (`\n`, `\r`, `\t`, `\x1b`; C1 controls and line separators as `\u{85}`), and bytes that
// are not UTF-8 as `\xff`, so text from outside (names, server answers, paths) can neither
// start a forged line nor send terminal escape sequences to the console.

#include <expected>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <spdlog/logger.h>
#include <spdlog/sinks/sink.h>

namespace vornhall::log {

/// A log level: trace, debug, info, warn, err, critical, off.
using Level = spdlog::level::level_enum;

/// Which levels pass for which module.
struct Filter {
    /// Least level that passes for modules no rule names (default info).
    Level default_level = Level::info;
    /// Module rules in the order written: a rule for "net" covers "net" and its sub-modules
    /// ("net.http", "net::http"); the longest matching module wins, then the last written.
    std::vector<std::pair<std::string, Level>> modules;
};

/// Reads a filter: comma-separated entries, each a level (the default) or "module=level".
/// Levels are trace, debug, info, warn (or warning), error, critical and off, in any case.
/// White space around entries is ignored, an empty text gives the default filter.
[[nodiscard]] std::expected<Filter, std::string> parse_filter(std::string_view text);

/// The least level that passes the filter for a module.
[[nodiscard]] Level level_for(const Filter& filter, std::string_view module);

/// Applies a filter to every module's logger, existing and future.
void set_filter(Filter filter);

/// The shared logger of a module, created on first use with the current filter and outputs.
[[nodiscard]] std::shared_ptr<spdlog::logger> logger(std::string_view module);

/// Adds an output to every logger, existing and future. The output gets the standard line
/// format; it is flushed after every line.
void add_sink(const spdlog::sink_ptr& sink);

/// Removes an output added with `add_sink` or `add_file_sink`.
void remove_sink(const spdlog::sink_ptr& sink);

/// Starts writing every line to a file, emptied first (its folder must exist), and returns
/// the output so that it can be removed again. Colour codes are never written to it.
/// The file is never opened through a symbolic link and must be a regular file; it is
/// created owner-only (0600) and locked while the output lives, so a file that another
/// output (of this or another process) writes to is refused and left as it is.
[[nodiscard]] std::expected<spdlog::sink_ptr, std::string> add_file_sink(
    const std::filesystem::path& path);

/// Turns the standard-error output on (the default) or off.
void set_console_enabled(bool is_enabled);

/// True when NO_COLOR asks for plain console output (set and not empty).
[[nodiscard]] bool is_colour_disabled_by_environment();

/// Appends `text` as it is written into a log line (see the header's comment).
void append_escaped(std::string& out, std::string_view text);

// --- Logging calls: the format is checked against the arguments at compile time ---

/// Logs at trace level.
template <typename... Args>
void trace(std::string_view module, fmt::format_string<Args...> format, Args&&... args) {
    logger(module)->log(Level::trace, format, std::forward<Args>(args)...);
}

/// Logs at debug level.
template <typename... Args>
void debug(std::string_view module, fmt::format_string<Args...> format, Args&&... args) {
    logger(module)->log(Level::debug, format, std::forward<Args>(args)...);
}

/// Logs at info level.
template <typename... Args>
void info(std::string_view module, fmt::format_string<Args...> format, Args&&... args) {
    logger(module)->log(Level::info, format, std::forward<Args>(args)...);
}

/// Logs at warning level.
template <typename... Args>
void warn(std::string_view module, fmt::format_string<Args...> format, Args&&... args) {
    logger(module)->log(Level::warn, format, std::forward<Args>(args)...);
}

/// Logs at error level.
template <typename... Args>
void error(std::string_view module, fmt::format_string<Args...> format, Args&&... args) {
    logger(module)->log(Level::err, format, std::forward<Args>(args)...);
}

}  // namespace vornhall::log
