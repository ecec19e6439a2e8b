/*
 * Opens the client's log file in the per-user cache folder, creating the folder first. Each step
 * that fails gives an empty result instead of an exception.
 */
#include "client/src/log_file.hpp"

#include <expected>
#include <string>
#include <system_error>

#include "engine/core/log.hpp"
#include "client/src/crash_report.hpp"
#include "client/src/user_folders.hpp"

namespace vornhall::client {

std::optional<std::filesystem::path> cache_dir() {
    return user_folder("LOCALAPPDATA", "XDG_CACHE_HOME", ".cache");
}

std::optional<spdlog::sink_ptr> open_client_log() {
    std::optional<std::filesystem::path> folder = cache_dir();
    if (!folder) {
        return std::nullopt;
    }
    std::error_code error;
    // An existing folder is no error here.
    std::filesystem::create_directories(*folder, error);
    if (error) {
        return std::nullopt;
    }
    std::expected<spdlog::sink_ptr, std::string> sink = log::add_file_sink(*folder / "client.log");
    if (!sink) {
        return std::nullopt;
    }
    // Reached only once the log file is open.
    install_crash_hook();
    return *sink;
}

}  // namespace vornhall::client
