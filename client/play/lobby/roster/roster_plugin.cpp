/*
 * Sets up the roster's resources and systems and holds the state half of them: filing server
 * events, fetching the account's heroes and carrying out roster commands. Entering the town or a
 * match empties `Roster` and starts a fetch, which `poll_heroes` checks each frame until it ends.
 * Clicks and keys don't change the selection directly; they leave one command in `Roster`, and
 * `apply_roster_command` takes it out and acts on it. Server events are filed before those steps,
 * so the lists drawn later in the frame show the newest ratings.
 */
#include <utility>
#include <variant>

#include "engine/core/log.hpp"

#include "client/base/play_set.hpp"
#include "client/play/lobby/roster/roster_internal.hpp"
#include "client/play/shared/clock.hpp"
#include "content/pack/lookups.hpp"
#include "session/requests.hpp"

namespace vornhall::play {

using namespace ecs;
using namespace roster_systems;

void RosterPlugin::build(App& app) const {
    app.init_resource<Roster>().init_resource<OwnRatings>().init_resource<OwnTitles>();
    app.init_resource<PickedKit>();
    app.add_systems(OnEnter{AppState::Town}, refetch_heroes)
        .add_systems(OnEnter{AppState::Match}, refetch_heroes);
    // NOTE: after the lobby's flow, so the frame's server events and `Editing` are applied.
    app.configure_sets(Update, sets(RosterSet::Roster)
                                   .in_set(PlaySet::Session)
                                   .after(LobbySet::Flow));
    app.add_systems(Update, system(file_ratings_and_titles).in_set(RosterSet::Roster));
    // Filing comes first, so the pickers are built from titles that arrived in this frame.
    app.add_systems(
        Update, chain(send_title_choice, show_title_pickers)
                    .run_if(in_state(AppState::Town))
                    .after(file_ratings_and_titles)
                    .in_set(RosterSet::Roster));
    // NOTE: the key's command is carried out in the frame of the press.
    app.add_systems(
        Update,
        chain(chain(sheet_on_key, apply_roster_command, poll_heroes)
                  .run_if(state_exists<InWorld>()),
              system(follow_town_hero).run_if(in_state(AppState::Town)),
              system(check_match_build).run_if(in_state(AppState::Match)),
              chain(show_roster_list, light_selected_row, show_hero_card, fold_hero_list)
                  .run_if(in_state(AppState::Town)))
            .after(file_ratings_and_titles)
            .in_set(RosterSet::Roster));
    // These two are given no order against the chains above, so neither may count on seeing a
    // change made there in the same frame.
    app.add_systems(Update, systems(update_sheet_label, update_picked_kit)
                                .run_if(state_exists<InWorld>())
                                .in_set(RosterSet::Roster));
}

namespace roster_systems {

void file_ratings_and_titles(MessageReader<online::ServerEvent> events, Res<Content> content,
                             ResMut<OwnRatings> ratings, ResMut<OwnTitles> titles) {
    for (const online::ServerEvent& message : events.read()) {
        const session::SessionEvent& event = message.event;
        const auto* server = std::get_if<protocol::ServerMessage>(&event.payload);
        // Tested before the payload, because a closing event has to empty both resources whether
        // or not it carries a server message.
        if (event.kind == session::event_kind::closed) {
            ratings.set_if_neq(OwnRatings{});
            OwnTitles reset;
            // The pending choice belongs to the player, not the server. Without this copy, a pick
            // not yet sent would vanish with the old titles.
            reset.pending_choice = titles.get().pending_choice;
            titles.set_if_neq(std::move(reset));
        } else if (server == nullptr) {
            continue;
        } else if (const auto* sent = std::get_if<protocol::server::Ratings>(server)) {
            // A message replaces the whole list, so a rating the server no longer sends
            // disappears. An identical list leaves `OwnRatings` unmarked and the rows aren't
            // rebuilt.
            OwnRatings filed;
            std::size_t skipped = 0;
            for (const protocol::Rating& rating : sent->ratings) {
                const content::ClassEntry* entry =
                    content->pack ? content::find_class(*content->pack, rating.class_id) : nullptr;
                // With three specs, 0 to 2 pass; with none the bound is max(0, 1) = 1, so spec 0
                // still passes. Without a pack `entry` is null and every rating is skipped.
                if (entry == nullptr ||
                    rating.spec >= std::max<std::size_t>(entry->specs.size(), 1)) {
                    ++skipped;
                    continue;
                }
                filed.entries.push_back(RatingEntry{rating.games, rating.wins, rating.rating,
                                                    rating.class_id, rating.spec, rating.bracket});
            }
            if (skipped > 0) {
                log::warn(log_module,
                          "left out {} of the account's ratings for a class or spec the game "
                          "doesn't have",
                          skipped);
            }
            ratings.set_if_neq(std::move(filed));
        } else if (const auto* owned = std::get_if<protocol::Titles>(server)) {
            OwnTitles filed;
            for (const protocol::OwnedTitle& title : owned->titles) {
                filed.titles.push_back(OwnTitle{title.key, title.text, title.color});
            }
            filed.current = owned->shown;
            filed.flag = owned->staff;
            filed.pending_choice = titles.get().pending_choice;
            titles.set_if_neq(std::move(filed));
        }
    }
}

// Assigning a fresh `Roster` also drops the old selection, command, error and running fetch.
// Without a session or launch options it simply stays empty.
void refetch_heroes(ResMut<Roster> roster, OptRes<account::Session> session,
                    OptRes<base::LaunchOptions> options) {
    *roster = Roster{};
    if (session && options) {
        reload_characters(*roster, options->server, session.get());
    }
}

void poll_heroes(ResMut<Roster> roster, OptRes<account::Session> session) {
    if (!session || !roster.get().pending_fetch) {
        return;
    }
    // Polling bypasses change detection, otherwise each waiting frame would mark `Roster` changed
    // and set off the systems that watch it.
    account::Polled<account::CallResult<std::vector<account::Character>>> polled =
        roster.bypass_change_detection().pending_fetch->poll();
    if (polled.state == account::CallState::Waiting) {
        return;
    }
    // From here the call has ended, and it is cleared before any of the returns below so that it
    // isn't polled again.
    roster->pending_fetch.reset();
    // NOTE: a call that ended without an answer counts as a lost connection, so the roster
    // never waits for good.
    if (polled.state == account::CallState::Gone) {
        roster->fetch_error = account::connection_error_text(account::Trouble::Lost);
        return;
    }
    if (!*polled.outcome) {
        roster->fetch_error = account::connection_error_text(polled.outcome->error());
        return;
    }
    std::vector<account::Character> heroes = std::move(**polled.outcome);
    // A selection made while the fetch was running wins over the hero kept on disk for this
    // account.
    std::optional<std::string> wanted = roster.get().selected;
    if (!wanted) {
        wanted = account::load_kept_hero(account::account_key(session->account));
    }
    // The wanted hero counts only if the account still has it; otherwise the first hero is taken,
    // or none when the list is empty. `heroes` is moved into the roster last because these
    // branches still read it.
    if (wanted && find_hero(heroes, *wanted) != nullptr) {
        roster->selected = std::move(wanted);
    } else if (!heroes.empty()) {
        roster->selected = heroes.front().class_name;
    } else {
        roster->selected.reset();
    }
    roster->heroes = std::move(heroes);
}

void apply_roster_command(ResMut<Roster> roster, OptRes<account::Session> session,
                          NonSendMut<online::NetState> net, Res<Content> content,
                          Res<Editing> editing) {
    if (!roster.get().command) {
        return;
    }
    // The command is taken out before the checks, so one that can't be carried out is dropped and
    // not tried again next frame.
    const RosterCommand command = std::move(*roster->command);
    roster->command.reset();
    if (!session) {
        return;
    }
    if (const auto* select = std::get_if<roster_command::Select>(&command)) {
        // Choosing the selected hero again does nothing, which spares the server a repeated
        // request.
        if (roster.get().selected == select->class_name ||
            editing->place != EditPlace::Town) {
            return;
        }
        account::keep_selected_hero(account::account_key(session->account), select->class_name);
        // Looking for a live session shouldn't mark the net state as changed; `set_changed` is
        // called only once a choice has been made on it.
        online::NetState& state = net.bypass_change_detection();
        const std::optional<content::ClassId> class_id =
            content->pack ? content::find_class_by_name(*content->pack, select->class_name)
                          : std::nullopt;
        if (session::GameSession* live = online::live_session(state); live && class_id) {
            session::choose_hero(*live, *class_id);
            net.set_changed();
        }
        // The time lets the roster hold this choice for `choice_patience` while the server still
        // seats the old hero. `selected` changes right away, so the row lights up without waiting
        // for an answer.
        roster->asked = AskedHero{select->class_name, clock_now(state)};
        roster->selected = select->class_name;
    } else if (std::holds_alternative<roster_command::OpenSheet>(command)) {
        roster->sheet_open = roster.get().selected.has_value();
    } else {
        roster->sheet_open = false;
    }
}

}  // namespace roster_systems

}  // namespace vornhall::play
