#pragma once
// The self-update against the official server. Before the application is built, the update
// gate asks the server for the current client version (the BLAKE3 digest of its executable)
// and, when it differs from the running executable, runs the updater window while the new
// executable is downloaded, verified against that digest, swapped in and started. Downloaded
// bytes are never written in place, kept or run unless their digest matches, and only come
// over verified TLS.
//
// Sections: status values; the gate; the steps.

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include <boost/asio/awaitable.hpp>

#include "client/base/launch_options.hpp"

namespace vornhall::base {

class DownloadsRuntime;

/// Where the server offers the game's executable, for the update and a manual download.
inline constexpr std::string_view executable_download_path = "/download/Vornhall.exe";

/// Set in the restarted game's environment: the update went through.
inline constexpr const char* updated_variable = "KYR_UPDATED";
/// Set in the restarted game's environment: the update failed, with the reason as its value.
inline constexpr const char* update_failed_variable = "KYR_UPDATE_FAILED";

// --- Status values ---

/// The self-update's status (also a resource of the game: the gate's outcome).
struct UpdateStatus {
    enum class Kind : std::uint8_t {
        /// The download is under way (`received`, `total` when announced).
        Downloading,
        /// The new executable is in place.
        Restarting,
        /// Nothing to report.
        Idle,
        /// The update failed; `failure` says why.
        Failed,
    };
    Kind kind = Kind::Idle;
    std::uint64_t received = 0;
    std::optional<std::uint64_t> total;
    std::string failure;

    [[nodiscard]] static UpdateStatus downloading(std::uint64_t received,
                                                  std::optional<std::uint64_t> total) {
        return {Kind::Downloading, received, total, {}};
    }
    [[nodiscard]] static UpdateStatus restarting() { return {Kind::Restarting, 0, {}, {}}; }
    [[nodiscard]] static UpdateStatus idle() { return {Kind::Idle, 0, {}, {}}; }
    [[nodiscard]] static UpdateStatus failed(std::string why) {
        return {Kind::Failed, 0, {}, std::move(why)};
    }
    bool operator==(const UpdateStatus&) const = default;
};

/// The download's status shared between the download task and the updater window (a
/// resource of the updater); starts as `Downloading` with 0 received and no total.
struct UpdateProgress {
    struct Shared {
        std::mutex mutex;
        UpdateStatus status = UpdateStatus::downloading(0, std::nullopt);
    };
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
};

/// Replaces the shared status.
void write_update_progress(const UpdateProgress& progress, UpdateStatus status);

/// A copy of the shared status.
[[nodiscard]] UpdateStatus read_update_progress(const UpdateProgress& progress);

// --- The gate ---

/// What the gate works with; the defaults are the program's own.
struct UpdateGateSetup {
    /// The official server (default `OFFICIAL_SERVER`); no other server is updated from.
    std::string official{OFFICIAL_SERVER};
    /// The running executable (default: found from the process).
    std::optional<std::filesystem::path> executable;
    /// The version request's time limit (default 3 s).
    std::chrono::milliseconds version_time_limit{3000};
    /// Runs the updater window until it exits and gives its exit status (default: the
    /// updater application of update_plugin.hpp).
    std::function<int(const UpdateProgress&)> run_updater;
};

/// What the gate decided.
struct UpdateGateResult {
    /// End the process with this status: an update ran (the updater's exit status).
    std::optional<int> exit_status;
    /// Otherwise the start goes on, with the gate's outcome (`Idle` or `Failed`) when it ran.
    std::optional<UpdateStatus> outcome;
};

/// The gate's outcome handed to the application the gate let start (a resource, present only
/// when the gate ran; `UpdatePlugin` reads it).
struct UpdateGateOutcome {
    UpdateStatus status;
};

/// The gate before the application is built. Runs only when `server` without trailing '/' is
/// the official server.
[[nodiscard]] UpdateGateResult run_update_gate(std::string_view server,
                                               UpdateGateSetup setup = {});

// --- The steps ---

/// Largest executable `file_version` hashes.
inline constexpr std::uint64_t max_executable_bytes = std::uint64_t{1} << 30;

/// The lower-case BLAKE3 hexadecimal digest of a whole regular file of at most
/// `max_executable_bytes`, or the read error's text.
[[nodiscard]] std::expected<std::string, std::string> file_version(
    const std::filesystem::path& path);

/// Asks the server for its version and compares it with the executable's, blocking until both
/// are known (the request at most `time_limit`). The new version text, nothing for no update
/// (same version, no answer in time, request failed, 404), or an error text.
[[nodiscard]] std::expected<std::optional<std::string>, std::string> check_for_update(
    DownloadsRuntime& runtime, std::string server, std::filesystem::path executable,
    std::chrono::milliseconds time_limit);

/// Downloads "/download/Vornhall.exe", checks its digest against `version` and installs it;
/// ends with `progress` at `Restarting` or `Failed`.
[[nodiscard]] boost::asio::awaitable<void> download_update(DownloadsRuntime& runtime,
                                                           std::string server,
                                                           std::filesystem::path executable,
                                                           std::string version,
                                                           UpdateProgress progress);

/// The file operation `install_update` renames with (tests make it fail).
using RenameFile = std::function<std::error_code(const std::filesystem::path& from,
                                                 const std::filesystem::path& to)>;

/// Swaps the executable for `bytes`: written and flushed as the "new" sibling with the
/// executable's permissions, the executable renamed to the "old" sibling, the new one renamed
/// into place; a failed step puts the old executable back and deletes the new file.
[[nodiscard]] std::expected<void, std::string> install_update(
    const std::filesystem::path& executable, std::span<const std::uint8_t> bytes,
    const RenameFile& rename = {});

/// The path beside `path` named "{file name}.{suffix}".
[[nodiscard]] std::filesystem::path sibling_path(const std::filesystem::path& path,
                                                 std::string_view suffix);

/// Deletes the file, trying up to 40 times 250 ms apart; logs "couldn't delete {}" after the
/// last failure. Returns whether the file is gone.
bool delete_stale_file(const std::filesystem::path& path,
                       std::chrono::milliseconds pause = std::chrono::milliseconds(250));

}  // namespace vornhall::base
