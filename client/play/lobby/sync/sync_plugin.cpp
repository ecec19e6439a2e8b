/*
 * Keeps the account's settings, hero and bracket in step with the account server. A new session
 * token starts a load, whose record goes into the settings and the bracket at once and into the
 * roster when the player is in the town. Nothing is saved until that load has succeeded. From then
 * on a gathered text that differs from `synced_text` sets `save_at`, and at that time the text is
 * gathered again and sent. The four systems share the `Sync` resource and run chained, in that
 * order.
 */
#include "client/play/lobby/sync/sync_plugin.hpp"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <variant>

#include "engine/core/log.hpp"

#include "client/account/errors.hpp"
#include "client/account/session.hpp"
#include "client/base/config_files.hpp"
#include "client/base/launch_options.hpp"
#include "client/online/net_state.hpp"
#include "net/connection.hpp"
#include "protocol/texts.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

void load_account_settings(ResMut<Sync> sync, OptRes<account::Session> session,
                           OptRes<base::LaunchOptions> options, Res<SyncOptions> calls,
                           ResMut<Settings> settings, OptRes<Roster> roster,
                           OptResMut<ChosenBracket> bracket);
void hand_synced_hero_to_roster(ResMut<Sync> sync, OptRes<online::NetState> net,
                                OptResMut<Roster> roster);
void schedule_settings_save(ResMut<Sync> sync, OptRes<account::Session> session,
                            Res<Settings> settings, OptRes<Roster> roster,
                            OptRes<ChosenBracket> bracket, Res<RealTime> time);
void save_account_settings(ResMut<Sync> sync, OptRes<account::Session> session,
                           OptRes<base::LaunchOptions> options, Res<SyncOptions> calls,
                           Res<Settings> settings, OptRes<Roster> roster,
                           OptRes<ChosenBracket> bracket, Res<RealTime> time);

}  // namespace

void SyncPlugin::build(App& app) const {
    // The order matters: a record loaded this frame is applied, and its hero handed over if
    // possible, before the scheduler compares texts, so the old local values aren't taken for a
    // change by the player.
    app.init_resource<Sync>()
        .init_resource<SyncOptions>()
        .add_systems(Update, chain(load_account_settings, hand_synced_hero_to_roster,
                                   schedule_settings_save, save_account_settings));
}

namespace {

constexpr std::string_view log_module = "sync";

using SettingsOutcome = account::CallResult<account::SavedSettings>;

std::optional<SettingsOutcome> take_outcome(SettingsCall& call);
void apply_synced_record(const Synced& record, ResMut<Settings>& settings,
                         OptResMut<ChosenBracket>& bracket, std::string_view account_key,
                         Sync& sync);
void keep_synced_bracket(const std::string& key, OptResMut<ChosenBracket>& bracket);
bool is_in_town(const online::NetState& net);
void take_save_answer(ResMut<Sync>& sync, Duration now);

// Null when the resource is absent, the form `gather_account_settings` takes.
template <class T>
const T* pointer_to(const Ref<T>& resource) {
    return resource ? &resource.get() : nullptr;
}

void load_account_settings(ResMut<Sync> sync, OptRes<account::Session> session,
                           OptRes<base::LaunchOptions> options, Res<SyncOptions> calls,
                           ResMut<Settings> settings, OptRes<Roster> roster,
                           OptResMut<ChosenBracket> bracket) {
    // Signed out: the state is cleared once, and with no token left later frames don't write to it
    // again.
    if (!session || !options) {
        if (sync.get().session_token) {
            *sync = Sync{};
        }
        return;
    }
    if (sync.get().session_token != session->token) {
        // NOTE: a new session drops whatever the last one had in flight.
        *sync = Sync{};
        sync->session_token = session->token;
        sync->loading.emplace(
            account::start_settings_call(options->server, *session, std::nullopt, calls->timeouts));
        return;
    }
    if (!sync.get().loading) {
        return;
    }
    // Polled past change detection, so that waiting for an answer doesn't mark `Sync` as changed
    // every frame.
    std::optional<SettingsOutcome> outcome = take_outcome(*sync.bypass_change_detection().loading);
    if (!outcome) {
        return;
    }
    sync->loading.reset();
    // `loaded` stays false after a failure, which keeps the scheduler idle until another session
    // token starts a new load; local settings thus never replace account settings that couldn't be
    // fetched.
    if (!*outcome) {
        log::warn(log_module, "couldn't load the account's settings: {}",
                  account::connection_error_text(outcome->error()));
        return;
    }
    const std::string key = account::account_key(session->account);
    if (std::optional<Synced> record = read_synced((*outcome)->settings)) {
        apply_synced_record(*record, settings, bracket, key, *sync);
    } else {
        // Without a readable record the local settings count. Unless they are the defaults,
        // `synced_text` stays empty, and the scheduler takes that as a difference to upload.
        const ChosenBracket* chosen = bracket ? &bracket.get() : nullptr;
        const Synced local =
            gather_account_settings(settings.get(), pointer_to(roster), chosen, key, std::nullopt);
        // NOTE: local settings that differ from the defaults go up; defaults are not worth a
        // call until the player changes something.
        if (has_default_settings(local)) {
            sync->synced_text = write_synced(local);
        }
    }
    sync->loaded = true;
}

void hand_synced_hero_to_roster(ResMut<Sync> sync, OptRes<online::NetState> net,
                                OptResMut<Roster> roster) {
    // The hero waits until there is a roster with heroes and the connection has put the player in
    // the town; until then it stays in `waiting_hero` and is tried again each frame.
    if (!sync.get().waiting_hero || !net || !roster || roster.get().heroes.empty() ||
        !is_in_town(*net)) {
        return;
    }
    replace_name_if_changed(*roster, *sync.get().waiting_hero);
    // Cleared even when that hero was already selected, so a later choice by the player isn't
    // overridden.
    sync->waiting_hero.reset();
}

void schedule_settings_save(ResMut<Sync> sync, OptRes<account::Session> session,
                            Res<Settings> settings, OptRes<Roster> roster,
                            OptRes<ChosenBracket> bracket, Res<RealTime> time) {
    // A save already scheduled keeps its time, so steady changes can't push it back: one made at t
    // and another before t + save_delay go up together.
    if (!session || !sync.get().loaded || sync.get().save_at) {
        return;
    }
    // The change marks spare gathering and writing the text on frames where nothing moved. An
    // empty `synced_text` passes as well, since the account then has no known text.
    const bool is_changed = settings.is_changed() || (roster && roster.is_changed()) ||
                            (bracket && bracket.is_changed()) || !sync.get().synced_text;
    if (!is_changed) {
        return;
    }
    const std::string text = write_synced(
        gather_account_settings(settings.get(), pointer_to(roster), pointer_to(bracket),
                                account::account_key(session->account), sync.get().waiting_hero));
    if (sync.get().synced_text != text) {
        sync->save_at = time->elapsed + save_delay;
    }
}

void save_account_settings(ResMut<Sync> sync, OptRes<account::Session> session,
                           OptRes<base::LaunchOptions> options, Res<SyncOptions> calls,
                           Res<Settings> settings, OptRes<Roster> roster,
                           OptRes<ChosenBracket> bracket, Res<RealTime> time) {
    // The finished save is taken first, which frees `saving` so that a save already due can start
    // in the same frame.
    take_save_answer(sync, time->elapsed);
    const Sync& state = sync.get();
    // One save runs at a time; a due one keeps its `save_at` and goes out after the running one is
    // answered.
    if (!session || !options || state.saving || !state.save_at || time->elapsed < *state.save_at) {
        return;
    }
    sync->save_at.reset();
    // Gathered afresh, not kept from scheduling, so it holds all changes made during the wait. A
    // bracket switched and switched back meanwhile gives the synced text again, and nothing is
    // sent.
    std::string text = write_synced(
        gather_account_settings(settings.get(), pointer_to(roster), pointer_to(bracket),
                                account::account_key(session->account), state.waiting_hero));
    if (state.synced_text == text) {
        return;
    }
    SettingsCall call = account::start_settings_call(options->server, *session,
                                                     account::SavedSettings{text}, calls->timeouts);
    // NOTE: taken as synced at once, so later changes compare against what is on its way;
    // a failure gives the old text back.
    sync->saving.emplace(PendingSave{std::move(call), std::move(sync->synced_text)});
    // Set after the old text has moved into the pending save; the other way round, a failure would
    // restore the new text.
    sync->synced_text = std::move(text);
}

// --- Helpers ---

/// The call's outcome once it has one; a call that ended without one is a lost connection.
std::optional<SettingsOutcome> take_outcome(SettingsCall& call) {
    account::Polled<SettingsOutcome> polled = call.poll();
    switch (polled.state) {
        case account::CallState::Waiting:
            return std::nullopt;
        case account::CallState::Ready:
            return std::move(polled.outcome);
        case account::CallState::Gone:
            break;
    }
    return SettingsOutcome(std::unexpected(account::CallError{account::Trouble::Lost}));
}

/// Applies a loaded record: settings (only when they differ), the kept hero, the bracket.
void apply_synced_record(const Synced& record, ResMut<Settings>& settings,
                         OptResMut<ChosenBracket>& bracket, std::string_view account_key,
                         Sync& sync) {
    // Compared through the read-only view first, so equal settings aren't marked as changed.
    if (extract_account_settings(settings.get()) != record.settings) {
        apply_account_settings(*settings, record.settings);
    }
    // Kept for the account and also left waiting for the roster; while it waits, gathered texts
    // name this hero instead of the roster's current one.
    if (record.hero) {
        account::keep_selected_hero(account_key, *record.hero);
        sync.waiting_hero = record.hero;
    }
    if (record.bracket) {
        keep_synced_bracket(*record.bracket, bracket);
    }
    // Written anew from the record rather than kept as received, so later comparisons are between
    // texts of the same writer and a difference in layout alone causes no save.
    sync.synced_text = write_synced(record);
}

/// Writes a known bracket key into the "bracket" file and the bracket choice; ignores others.
void keep_synced_bracket(const std::string& key, OptResMut<ChosenBracket>& bracket) {
    const std::optional<protocol::Bracket> parsed = protocol::parse_bracket(key);
    if (!parsed) {
        return;
    }
    if (std::expected<void, std::string> written =
            base::write_config_file("bracket", protocol::bracket_key(*parsed));
        !written) {
        log::warn(log_module, "couldn't keep the bracket: {}", written.error());
    }
    // The file is written even without a bracket resource; the resource is touched only when its
    // value differs.
    if (bracket && bracket.get().bracket != *parsed) {
        bracket->bracket = *parsed;
    }
}

/// Whether a live game connection has put the player in the town.
bool is_in_town(const online::NetState& net) {
    // A replay doesn't count, even if it shows a town.
    if (std::holds_alternative<online::status::Replaying>(net.status) || !net.session) {
        return false;
    }
    const session::GameSession& game = *net.session;
    return !net::close_reason(game.connection) && game.match.world && game.match.world->town;
}

/// Takes a finished save: a success ends a run of failures; a failure gives the old text back
/// and retries after a growing wait, logged once per run.
void take_save_answer(ResMut<Sync>& sync, Duration now) {
    if (!sync.get().saving) {
        return;
    }
    std::optional<SettingsOutcome> outcome =
        take_outcome(sync.bypass_change_detection().saving->call);
    if (!outcome) {
        return;
    }
    // Moved out before the reset below destroys the pending save.
    std::optional<std::string> previous_text = std::move(sync->saving->previous_text);
    sync->saving.reset();
    if (*outcome) {
        sync->retry_delay = Duration{0};
        return;
    }
    // A zero delay means no run of failures is under way, so only the first failure of a run is
    // logged.
    if (sync.get().retry_delay == Duration{0}) {
        log::warn(log_module, "couldn't save the settings: {}",
                  account::connection_error_text(outcome->error()));
    }
    // With d for `save_delay`, failures in a row wait d, 2d, 4d and so on, up to
    // `max_retry_delay`.
    const Duration delay = sync.get().retry_delay == Duration{0}
                               ? Duration(save_delay)
                               : std::min(sync.get().retry_delay * 2, Duration(max_retry_delay));
    // With the old text back, the retry finds a difference and sends; had the failed text stayed,
    // it would pass for synced. The new `save_at` replaces any time scheduled during the call.
    sync->synced_text = std::move(previous_text);
    sync->retry_delay = delay;
    sync->save_at = now + delay;
}

}  // namespace

// The hero comes from the first source that has one: the `hero` passed in, the roster's selection,
// then the one kept for the account. A waiting "mage" wins over a selected "hunter". A null
// `bracket` leaves the record without one.
Synced gather_account_settings(const Settings& settings, const Roster* roster,
                               const ChosenBracket* bracket, std::string_view account_key,
                               const std::optional<std::string>& hero) {
    Synced synced{extract_account_settings(settings), hero, std::nullopt};
    if (!synced.hero && roster != nullptr && roster->selected) {
        synced.hero = roster->selected;
    }
    if (!synced.hero) {
        synced.hero = account::load_kept_hero(account_key);
    }
    if (bracket != nullptr) {
        synced.bracket = std::string(protocol::bracket_key(bracket->bracket));
    }
    return synced;
}

}  // namespace vornhall::play
