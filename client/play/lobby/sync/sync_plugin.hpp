#pragma once
// The player's synced settings follow the account: once for every signed-in session the
// record is loaded from "/api/settings" and applied on the device (the settings, the "hero"
// and "bracket" files, the bracket choice, the roster's selection), and the local state is
// saved back 2 seconds after it changes, one call at a time. Calls run on threads of their
// own; the systems only start them and poll their results, so a frame never waits.
//
// A failed save is not taken as synced: the text the server is taken to hold goes back to
// what it was, and the save is tried again after 2 s, doubling up to 60 s while the server
// keeps failing ("couldn't save the settings: {}" is logged once per run of failures). A load
// that fails leaves the session unsynced: nothing is applied and nothing is saved until the
// next sign-in. The session's token stays in memory and is never logged.

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"

#include "client/account/calls.hpp"
#include "client/play/lobby/lobby_plugin.hpp"
#include "client/play/lobby/sync/synced_record.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/settings/settings.hpp"
#include "net/http.hpp"

namespace vornhall::play {

/// Adds `Sync`, `SyncOptions` and, to Update in every state and outside the play phases, the
/// chain `load_account_settings`, `hand_synced_hero_to_roster`, `schedule_settings_save`,
/// `save_account_settings`. Needs `Settings` and the time resources; reads `account::Session`,
/// `base::LaunchOptions`, `online::NetState`, `Roster` and `ChosenBracket` when present.
struct SyncPlugin {
    void build(ecs::App& app) const;
};

/// The settings call as the sync keeps it.
using SettingsCall = account::PendingCall<account::CallResult<account::SavedSettings>>;

/// A save in flight and the `synced_text` it replaced, given back when the save fails.
struct PendingSave {
    SettingsCall call;
    std::optional<std::string> previous_text;
};

/// The sync state of the signed-in session (resource; everything absent or false by default).
struct Sync {
    /// The bearer token of the session this state belongs to; a secret, never logged.
    std::optional<std::string> session_token;
    /// The text (`write_synced`) of the record the server is taken to hold: the one loaded or
    /// the last one sent; absent before that, and left absent when the local state must go up.
    std::optional<std::string> synced_text;
    /// A hero class name received from the account and not yet handed to the roster.
    std::optional<std::string> waiting_hero;
    /// When the next save is due, as `ecs::RealTime::elapsed`.
    std::optional<ecs::Duration> save_at;
    /// The load in flight.
    std::optional<SettingsCall> loading;
    /// The save in flight.
    std::optional<PendingSave> saving;
    /// The load's answer has been applied, or found to hold nothing usable.
    bool loaded = false;
    /// The wait before the next try while saves keep failing; zero after a success.
    ecs::Duration retry_delay{0};
};

/// How the sync's calls are made (resource).
struct SyncOptions {
    /// The settings calls' time-outs (default the HTTP client's; tests shorten them).
    net::HttpTimeouts timeouts{};
};

/// The wait from the first change to its save.
inline constexpr std::chrono::seconds save_delay{2};
/// The longest wait between two tries of a failing save.
inline constexpr std::chrono::seconds max_retry_delay{60};

/// The local record: the synced part of `settings`; as hero `hero` when given, else the
/// roster's selection, else the class kept for `account_key` in the "hero" file; as bracket
/// the key of the chosen bracket (none without one).
[[nodiscard]] Synced gather_account_settings(const Settings& settings, const Roster* roster,
                                             const ChosenBracket* bracket,
                                             std::string_view account_key,
                                             const std::optional<std::string>& hero);

}  // namespace vornhall::play
