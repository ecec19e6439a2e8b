/*
 * Opens the client's log file in the per-user cache folder, trying numbered names until one can be
 * opened, and warns about user folders that can't be formed. Both jobs ask `cache_dir` for the
 * folder, and an empty answer means that nothing is written to disk.
 */
#include "client/base/log_file.hpp"

#include <expected>
#include <string>
#include <system_error>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "client/base/config_files.hpp"
#include "client/base/crash_report.hpp"
#include "client/base/user_folders.hpp"

namespace vornhall::base {

std::optional<std::filesystem::path> cache_dir() {
    return user_folder("LOCALAPPDATA", "XDG_CACHE_HOME", ".cache");
}

std::optional<spdlog::sink_ptr> open_client_log() {
    std::optional<std::filesystem::path> folder = cache_dir();
    if (!folder) {
        return std::nullopt;
    }
    // With an `error_code` a failure is reported instead of thrown, and a folder that already
    // exists is no error.
    std::error_code error;
    std::filesystem::create_directories(*folder, error);
    if (error) {
        return std::nullopt;
    }
    // NOTE: a second instance (or a client.log that is a link, a folder or not ours) gets a
    // file of its own instead of emptying or following the first one's.
    for (int number = 1; number <= max_log_files; ++number) {
        // Number 1 has no suffix, so the names run "client.log", "client-2.log" up to
        // "client-9.log".
        const std::string name =
            number == 1 ? std::string("client.log") : fmt::format("client-{}.log", number);
        std::expected<spdlog::sink_ptr, std::string> sink = log::add_file_sink(*folder / name);
        if (sink) {
            // Installed only once a file is open; when every name is refused, the crash hook isn't
            // installed from here.
            install_crash_hook();
            return *sink;
        }
    }
    return std::nullopt;
}

void log_missing_user_folders() {
    if (!config_dir()) {
        log::warn("client", "no config folder ({}): the settings and the sign-in are kept nowhere",
                  missing_user_folder_reason("APPDATA", "XDG_CONFIG_HOME"));
    }
    if (!cache_dir()) {
        log::warn("client",
                  "no cache folder ({}): the log, crash reports, streamed assets and recordings "
                  "are kept nowhere",
                  missing_user_folder_reason("LOCALAPPDATA", "XDG_CACHE_HOME"));
    }
}

}  // namespace vornhall::base
