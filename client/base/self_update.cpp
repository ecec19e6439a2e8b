#include "client/base/self_update.hpp"

#include <cstdlib>
#include <future>
#include <new>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/atomic_file.hpp"
#include "engine/core/blake3.hpp"
#include "engine/core/file_read.hpp"
#include "engine/core/log.hpp"
#include "engine/core/unicode.hpp"
#include "engine/platform/environment.hpp"
#include "engine/platform/process.hpp"

#include "client/base/downloads.hpp"
#include "client/base/remote_assets.hpp"
#include "client/base/update_plugin.hpp"
#include "net/http.hpp"

namespace vornhall::base {
namespace {

bool is_version_text(std::string_view text) {
    if (text.size() != 64) {
        return false;
    }
    for (char c : text) {
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

boost::asio::awaitable<std::expected<net::JsonAnswer, net::NetError>> request_version(
    std::string server, net::HttpTimeouts timeouts) {
    net::HttpRequest request{net::HttpMethod::Get, "/download/version.txt", std::nullopt,
                             std::nullopt, net::limits::small_answer_body};
    co_return co_await net::post_json(std::move(server), std::move(request), timeouts);
}

std::error_code rename_file(const std::filesystem::path& from, const std::filesystem::path& to) {
    std::error_code error;
    std::filesystem::rename(from, to, error);
    return error;
}

std::optional<std::string> utf8_environment(const char* name) {
    std::optional<std::string> value = platform::environment_variable(name);
    if (!value || !is_valid_utf8(*value)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

// --- Status values ---

void write_update_progress(const UpdateProgress& progress, UpdateStatus status) {
    std::lock_guard lock(progress.shared->mutex);
    progress.shared->status = std::move(status);
}

UpdateStatus read_update_progress(const UpdateProgress& progress) {
    std::lock_guard lock(progress.shared->mutex);
    return progress.shared->status;
}

// --- The gate ---

namespace {

/// Where the gate's set-up ended: the start goes on with `result`, or an update is being
/// downloaded (`downloading`) into `executable` and the updater window takes over.
struct GateSetUp {
    UpdateGateResult result;
    std::optional<UpdateProgress> downloading;
    std::filesystem::path executable;
};

GateSetUp set_up_gate(std::string_view server, const UpdateGateSetup& setup) {
    GateSetUp set_up;
    if (setup.executable) {
        set_up.executable = *setup.executable;
    } else if (std::expected<std::filesystem::path, std::string> found =
                   platform::executable_path()) {
        set_up.executable = std::move(*found);
    } else {
        return set_up;
    }
    const std::filesystem::path& executable = set_up.executable;
    if (trim_server_address(server) != setup.official) {
        return set_up;
    }
    // NOTE: downloaded code is only ever taken from a server whose certificate was verified.
    if (!setup.official.starts_with("https://")) {
        log::warn("client", "the official server {} isn't secure; not updating", setup.official);
        return set_up;
    }
    const std::filesystem::path old = sibling_path(executable, "old");
    std::error_code ignored;
    if (std::filesystem::exists(old, ignored)) {
        // NOTE: a clean-up that can't start now is tried again at the next start; the update
        // check goes on without it.
        try {
            std::thread([old] { delete_stale_file(old); }).detach();
        } catch (const std::system_error& error) {
            log::warn("client", "couldn't start deleting {}: {}", old.string(), error.what());
        }
    }

    UpdateStatus outcome = UpdateStatus::idle();
    if (platform::environment_variable(updated_variable)) {
        log::info("client", "updated to this version");
    } else if (std::optional<std::string> failure = utf8_environment(update_failed_variable)) {
        outcome = UpdateStatus::failed(std::move(*failure));
    } else if (DownloadsRuntime* runtime = downloads_runtime(); runtime == nullptr) {
        outcome = UpdateStatus::failed("no runtime for downloads");
    } else if (std::expected<std::optional<std::string>, std::string> checked = check_for_update(
                   *runtime, setup.official, executable, setup.version_time_limit);
               !checked) {
        log::warn("client", "couldn't update: {}", checked.error());
        outcome = UpdateStatus::failed(checked.error());
    } else if (*checked) {
        UpdateProgress progress;
        runtime->spawn_detached(
            download_update(*runtime, setup.official, executable, **checked, progress));
        set_up.downloading = std::move(progress);
        return set_up;
    }
    set_up.result.outcome = std::move(outcome);
    return set_up;
}

}  // namespace

UpdateGateResult run_update_gate(std::string_view server, UpdateGateSetup setup) {
    GateSetUp set_up;
    // NOTE: running out of memory anywhere in the set-up (the paths, the version check and its
    // tasks, the download's start) costs this start its update check, not the start.
    try {
        set_up = set_up_gate(server, setup);
    } catch (const std::bad_alloc&) {
        try {
            log::warn("client", "couldn't check for updates: out of memory; starting without");
        } catch (const std::bad_alloc&) {
            // NOTE: the line needs memory too; the start goes on without it.
        }
        return {};
    }
    if (!set_up.downloading) {
        return std::move(set_up.result);
    }
    // NOTE: the updater restarts the path found here; after the swap the process's own path
    // can name the old file.
    return {setup.run_updater
                ? setup.run_updater(*set_up.downloading)
                : run_updater_window(*set_up.downloading,
                                     UpdaterSetup{set_up.executable, std::nullopt}),
            std::nullopt};
}

// --- The steps ---

std::expected<std::string, std::string> file_version(const std::filesystem::path& path) {
    Blake3Hasher hasher;
    std::expected<std::uint64_t, FileReadError> read = read_file_in_pieces(
        path, max_executable_bytes,
        [&hasher](std::span<const std::uint8_t> piece) { hasher.update(piece); });
    if (!read) {
        return std::unexpected(std::move(read.error().message));
    }
    return blake3_hex(hasher.finalize());
}

std::expected<std::optional<std::string>, std::string> check_for_update(
    DownloadsRuntime& runtime, std::string server, std::filesystem::path executable,
    std::chrono::milliseconds time_limit) {
    std::future<std::expected<std::string, std::string>> hashing =
        runtime.spawn_blocking([executable] { return file_version(executable); });
    // NOTE: the request's own time-outs end it soon after the limit when it is abandoned, a
    // server that drips its answer included; a quarter of the limit later, so the wait below
    // is over first even when this thread is slow to wake.
    const std::chrono::milliseconds after_limit = time_limit + time_limit / 4;
    net::HttpTimeouts timeouts;
    timeouts.read = after_limit;
    timeouts.stream.connect = after_limit;
    timeouts.stream.handshake = after_limit;
    timeouts.whole = 2 * time_limit;
    std::future<std::expected<net::JsonAnswer, net::NetError>> request =
        runtime.spawn(request_version(server, timeouts));
    if (request.wait_for(time_limit) != std::future_status::ready) {
        log::warn("client", "the server didn't say its version in time; not updating this start");
        return std::nullopt;
    }
    std::expected<net::JsonAnswer, net::NetError> answer =
        std::unexpected(net::connect_error("the request ended abnormally"));
    try {
        answer = request.get();
    } catch (const std::exception& failure) {
        answer = std::unexpected(net::connect_error(failure.what()));
    }
    if (!answer) {
        log::warn("client", "couldn't check for updates: {}",
                  net::describe_net_error(answer.error()));
        return std::nullopt;
    }
    if (answer->status == 404) {
        log::info("client", "{} publishes no download; not updating", server);
        return std::nullopt;
    }
    if (answer->status < 200 || answer->status > 299) {
        return std::unexpected(fmt::format("the version check failed (HTTP {})", answer->status));
    }
    const std::string offered = to_lower(trim_white_space(answer->body));
    if (!is_version_text(offered)) {
        return std::unexpected(std::string("the server's version is unreadable"));
    }
    std::expected<std::string, std::string> running = std::unexpected(std::string());
    try {
        running = hashing.get();
    } catch (const std::exception& failure) {
        return std::unexpected(std::string(failure.what()));
    }
    if (!running) {
        return std::unexpected(fmt::format("couldn't read this version: {}", running.error()));
    }
    if (*running == offered) {
        log::info("client", "up to date ({})", running->substr(0, 12));
        return std::nullopt;
    }
    log::info("client", "updating to {} from {}", offered.substr(0, 12), running->substr(0, 12));
    return offered;
}

namespace {

/// The download, its check and the swap of `download_update`: the error, or none.
boost::asio::awaitable<std::optional<std::string>> download_and_install(
    DownloadsRuntime& runtime, std::string server, const std::filesystem::path& executable,
    const std::string& version, const UpdateProgress& progress) {
    net::HttpRequest request{net::HttpMethod::Get, std::string(executable_download_path),
                             std::nullopt, std::nullopt};
    std::string accept = "*/*";
    net::HttpProgress on_progress = [progress](std::uint64_t received,
                                               std::optional<std::uint64_t> total) {
        write_update_progress(progress, UpdateStatus::downloading(received, total));
    };
    std::expected<net::HttpAnswer, net::NetError> answer = co_await net::http_request(
        std::move(server), std::move(request), std::move(accept), std::move(on_progress));
    if (!answer) {
        co_return net::describe_net_error(answer.error());
    } else if (answer->status < 200 || answer->status > 299) {
        co_return fmt::format("the download failed (HTTP {})", answer->status);
    } else if (blake3_hex(blake3(std::string_view(answer->body))) != version) {
        co_return std::string("the download arrived damaged");
    } else {
        const std::span<const std::uint8_t> bytes(
            reinterpret_cast<const std::uint8_t*>(answer->body.data()), answer->body.size());
        std::future<std::expected<void, std::string>> installing = runtime.spawn_blocking(
            [&executable, bytes] { return install_update(executable, bytes); });
        std::expected<void, std::string> installed = std::unexpected(std::string());
        try {
            installed = installing.get();
        } catch (const std::exception& failure) {
            installed = std::unexpected(std::string(failure.what()));
        }
        if (!installed) {
            co_return fmt::format("couldn't install it: {}", installed.error());
        }
    }
    co_return std::nullopt;
}

}  // namespace

boost::asio::awaitable<void> download_update(DownloadsRuntime& runtime, std::string server,
                                             std::filesystem::path executable, std::string version,
                                             UpdateProgress progress) {
    std::optional<std::string> error;
    // NOTE: the updater window waits for the outcome, so running out of memory is one too.
    try {
        error = co_await download_and_install(runtime, std::move(server), executable, version,
                                              progress);
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    }
    if (error) {
        log::warn("client", "couldn't update: {}", *error);
        write_update_progress(progress, UpdateStatus::failed(std::move(*error)));
    } else {
        write_update_progress(progress, UpdateStatus::restarting());
    }
}

namespace {

/// `install_update` without its guard against running out of memory.
std::expected<void, std::string> swap_executable(const std::filesystem::path& executable,
                                                 std::span<const std::uint8_t> bytes,
                                                 const RenameFile& rename) {
    const RenameFile& move = rename ? rename : RenameFile(rename_file);
    const std::filesystem::path fresh = sibling_path(executable, "new");
    const std::filesystem::path old = sibling_path(executable, "old");
    std::error_code error;
    const std::filesystem::perms permissions =
        std::filesystem::status(executable, error).permissions();
    if (error) {
        return std::unexpected(error.message());
    }
    // NOTE: the atomic writer flushes the new file to disk before anything is renamed.
    if (std::expected<void, std::string> written = write_file_atomic(fresh, bytes, permissions);
        !written) {
        // NOTE: a new file placed but not flushed into its folder is no use either.
        std::error_code ignored;
        std::filesystem::remove(fresh, ignored);
        return written;
    }
    const auto give_up = [&](std::string why) -> std::expected<void, std::string> {
        std::error_code ignored;
        std::filesystem::remove(fresh, ignored);
        return std::unexpected(std::move(why));
    };
    std::error_code ignored;
    std::filesystem::remove(old, ignored);
    // NOTE: with "old" a second name of the executable, renaming the executable to it leaves
    // both names in place, so a process killed between the two renames still finds the old
    // program at the executable's path; the second rename then replaces it in one step.
    // Without hard links the plain renames are all there is.
    std::filesystem::create_hard_link(executable, old, ignored);
    if (std::error_code moved = move(executable, old)) {
        std::filesystem::remove(old, ignored);
        return give_up(moved.message());
    }
    if (std::error_code placed = move(fresh, executable)) {
        // NOTE: putting the old program back is all that is left to try; the placing error is
        // reported.
        (void)move(old, executable);
        if (std::filesystem::equivalent(old, executable, ignored)) {
            std::filesystem::remove(old, ignored);
        }
        return give_up(placed.message());
    }
    return {};
}

}  // namespace

std::expected<void, std::string> install_update(const std::filesystem::path& executable,
                                                std::span<const std::uint8_t> bytes,
                                                const RenameFile& rename) {
    // NOTE: between the two renames nothing allocates, so running out of memory leaves the
    // old executable in place.
    try {
        return swap_executable(executable, bytes, rename);
    } catch (const std::bad_alloc&) {
        return std::unexpected(std::string("out of memory"));
    }
}

std::filesystem::path sibling_path(const std::filesystem::path& path, std::string_view suffix) {
    std::filesystem::path sibling = path;
    sibling.replace_filename(path.filename().string() + "." + std::string(suffix));
    return sibling;
}

bool delete_stale_file(const std::filesystem::path& path, std::chrono::milliseconds pause) {
    for (int attempt = 1; attempt <= 40; ++attempt) {
        std::error_code error;
        std::filesystem::remove(path, error);
        if (!error && !std::filesystem::exists(path, error)) {
            return true;
        }
        if (attempt < 40) {
            std::this_thread::sleep_for(pause);
        }
    }
    log::warn("client", "couldn't delete {}", path.string());
    return false;
}

}  // namespace vornhall::base
