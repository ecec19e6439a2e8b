#pragma once
// How the self-update shows itself. The updater window is a small application of its own that
// the update gate runs instead of the game while the new executable downloads: a title, a
// progress bar and a status line; when the download has finished or failed it starts the game
// again and closes. `UpdatePlugin` hands the gate's outcome to the game as resources, so the
// sign-in screen can report a failed update and offer the download address.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"

#include "client/base/self_update.hpp"

namespace vornhall::base {

/// Inserts `UpdateStatus` (the gate's outcome from `UpdateGateOutcome`, `Idle` when the gate
/// did not run) and, after a failed update, `DownloadOffer`. Needs the `LaunchOptions`
/// resource. Adds no systems.
struct UpdatePlugin {
    void build(ecs::App& app) const;
};

/// The executable's address on the server for a manual download (present only after a failed
/// update): the server without trailing '/' followed by "/download/Vornhall.exe".
struct DownloadOffer {
    std::string address;
    bool operator==(const DownloadOffer&) const = default;
};

// --- The updater window ---

/// Marks the filled part of the progress bar (a UI node whose width is the share received).
struct Fill {};
/// Marks the status text (a UI text).
struct Status {};

/// What the updater restarts (a resource of the updater application).
struct UpdaterSetup {
    /// The game's executable (default: the running one, found at restart). The gate passes the
    /// path it found before the swap: once the running file is renamed, the process's own path
    /// may name the old file.
    std::optional<std::filesystem::path> executable;
    /// The arguments after the program name (default: this process's).
    std::optional<std::vector<std::string>> arguments;
};

/// Builds the updater application: the window "Updating Vornhall" (520 × 150, scale factor 1),
/// `progress` as a resource, the window's elements at start-up, then every frame
/// `show_update_progress` and `restart_game`. With `windowed` false it runs headless.
void build_updater_app(ecs::App& app, const UpdateProgress& progress, UpdaterSetup setup = {},
                       bool windowed = true);

/// Builds and runs the updater application; its exit status.
[[nodiscard]] int run_updater_window(const UpdateProgress& progress, UpdaterSetup setup = {});

/// "Updating the game… {}% ({} of {} MB)", "Updating the game… {} MB", "Restarting the game…",
/// or nothing for `Idle` and `Failed`.
[[nodiscard]] std::optional<std::string> format_update_progress(const UpdateStatus& status);

}  // namespace vornhall::base
