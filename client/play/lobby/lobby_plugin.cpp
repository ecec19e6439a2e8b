#include "client/play/lobby/lobby_plugin.hpp"

#include <string_view>
#include <variant>

#include "engine/core/log.hpp"
#include "engine/core/unicode.hpp"
#include "engine/ui/decoration.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/style.hpp"

#include "client/base/config_files.hpp"
#include "client/base/launch_options.hpp"
#include "client/base/play_set.hpp"
#include "client/online/net_plugin.hpp"
#include "client/play/lobby/barks.hpp"
#include "client/play/lobby/battlemaster.hpp"
#include "client/play/lobby/between_screen.hpp"
#include "client/play/lobby/duel.hpp"
#include "client/play/lobby/enter_buttons.hpp"
#include "client/play/lobby/import.hpp"
#include "client/play/lobby/leaderboard.hpp"
#include "client/play/lobby/lobby_screen.hpp"
#include "client/play/lobby/menu_scene.hpp"
#include "client/play/lobby/micro_menu.hpp"
#include "client/play/lobby/npcs/download_page.hpp"
#include "client/play/lobby/npcs/npcs.hpp"
#include "client/play/lobby/patch_notes.hpp"
#include "client/play/lobby/practice.hpp"
#include "client/play/lobby/queue_events.hpp"
#include "client/play/lobby/roster/roster.hpp"
#include "client/play/lobby/sheet/sheet.hpp"
#include "client/play/lobby/social/social.hpp"
#include "client/play/lobby/spectate.hpp"
#include "client/play/lobby/spellbook/spellbook.hpp"
#include "client/play/lobby/support.hpp"
#include "client/play/lobby/sync/sync_plugin.hpp"
#include "client/play/lobby/talents/talents.hpp"
#include "client/play/lobby/utilities/utilities.hpp"
#include "client/toolkit/ui.hpp"
#include "protocol/texts.hpp"
#include "session/requests.hpp"

namespace vornhall::play {

namespace {

using namespace ecs;

void open_town_lobby(ResMut<Joining> joining, ResMut<NotLetIn> not_let_in, Commands cmds);
void update_editing(Res<State<AppState>> app, NonSend<online::NetState> net,
                    ResMut<Editing> editing);
void leave_match(ResMut<LeaveRequested> leave, NonSendMut<online::NetState> net,
                 ResMut<NextState<AppState>> next);
void autoplay_enter(OptRes<base::LaunchOptions> options, NonSendMut<online::NetState> net,
                    ResMut<Joining> joining, ResMut<PlayingAs> playing_as);
void mark_chosen_bracket(
    Res<ChosenBracket> chosen,
    Query<const BracketButton&, ui::BorderColor&, ui::BackgroundColor&> buttons);
void show_top_parts(Query<const TownNpc&> npcs, Res<QueueState> queue,
                    Query<const TopPart&, ui::Node&> parts);
void queue_again(NonSend<online::NetState> net, Res<QueueState> queue, Res<Joining> joining,
                 OptRes<Roster> roster, ResMut<QueueAgain> again, Commands cmds);

constexpr std::string_view log_module = "lobby";
/// The name of the bracket's config file.
constexpr std::string_view bracket_file = "bracket";

}  // namespace

void LobbyPlugin::build(App& app) const {
    app.init_resource<LeaveRequested>()
        .init_resource<QueueAgain>()
        .init_resource<Joining>()
        .init_resource<NotLetIn>()
        .init_resource<InLine>()
        .init_resource<PlayingAs>();
    if (!app.world().has_resource<ChosenBracket>()) {
        app.insert_resource(ChosenBracket{read_bracket()});
    }
    app.init_resource<Editing>();

    // NOTE: the sync works on the `Settings` that the settings plugin, added before the
    // lobby, inserts.
    app.add_plugins(BattlemasterPlugin{}, RosterPlugin{}, lobby_scene::ScenePlugin{},
                    SpellbookPlugin{}, TalentsPlugin{}, SheetPlugin{}, QueuePlugin{},
                    DuelPlugin{}, practice::PracticePlugin{}, leaderboard::LeaderboardPlugin{},
                    PatchNotesPlugin{}, SyncPlugin{}, SocialPlugin{}, NpcsPlugin{},
                    DownloadPlugin{}, spectate::SpectatePlugin{}, UtilitiesPlugin{},
                    SupportPlugin{}, BarksPlugin{}, ImportPlugin{}, MicroMenuPlugin{});

    app.add_systems(OnEnter{AppState::Town}, open_town_lobby)
        .add_systems(OnEnter{AppState::Lobby}, open_between_screen);
    // NOTE: after the frame's server events are published, so every lobby system sees them
    // applied in the frame they arrive.
    app.configure_sets(Update, sets(LobbySet::Flow)
                                   .in_set(PlaySet::Session)
                                   .after(online::NetSet::Publish));
    app.add_systems(Update,
                    chain(follow_queue_events, update_editing,
                          system(leave_match).run_if(in_state(AppState::Match)),
                          systems(autoplay_enter, update_between_screen)
                              .run_if(in_state(AppState::Lobby)),
                          systems(update_enter_buttons, mark_chosen_bracket, show_top_parts,
                                  queue_again)
                              .run_if(in_state(AppState::Town)))
                        .in_set(LobbySet::Flow));
}

protocol::Bracket read_bracket() {
    const std::optional<std::string> text = base::read_config_file(bracket_file);
    if (!text) {
        return protocol::Bracket::TwoVsTwo;
    }
    return protocol::parse_bracket(trim_white_space(*text)).value_or(protocol::Bracket::TwoVsTwo);
}

void keep_bracket(protocol::Bracket bracket, ResMut<ChosenBracket>& chosen) {
    chosen->bracket = bracket;
    if (auto written = base::write_config_file(bracket_file, protocol::bracket_key(bracket));
        !written) {
        log::warn(log_module, "couldn't keep the bracket: {}", written.error());
    }
}

std::optional<std::pair<std::optional<std::string>, std::uint8_t>> find_hero_to_play(
    const account::Session* session, const Roster* roster, const content::Pack& pack) {
    if (session == nullptr) {
        return std::pair{std::optional<std::string>{}, std::uint8_t{0}};
    }
    if (roster == nullptr || !roster->selected) {
        return std::nullopt;
    }
    const account::Character* hero = find_hero(roster->heroes, *roster->selected);
    if (hero == nullptr) {
        return std::nullopt;
    }
    const auto id = pack.class_ids.find(hero->class_name);
    if (id == pack.class_ids.end()) {
        return std::nullopt;
    }
    return std::pair{std::optional<std::string>{hero->class_name}, id->second};
}

bool has_town_npc_role(const Query<const TownNpc&>& npcs, content::scenery::NpcRole role) {
    for (const TownNpc& npc : npcs) {
        if (npc.npc.role == role) {
            return true;
        }
    }
    return false;
}

EditPlace editing_rule(AppState state, const online::NetState& net) {
    if (state == AppState::Town) {
        return EditPlace::Town;
    }
    if (state != AppState::Match) {
        return EditPlace::Nowhere;
    }
    const session::GameSession* live = online::live_session(net);
    const protocol::Snapshot* newest = live != nullptr ? session::newest_snapshot(*live) : nullptr;
    if (live == nullptr || !live->match.world || live->match.world->town || newest == nullptr) {
        return EditPlace::Nowhere;
    }
    return newest->phase && std::holds_alternative<protocol::phase::Preparation>(*newest->phase)
               ? EditPlace::WarmUp
               : EditPlace::Nowhere;
}

bool is_top_part_shown(TopPart part, bool has_battlemaster, bool has_practice_master,
                       bool is_queued) {
    switch (part) {
        case TopPart::Bar:
            return is_queued || !(has_battlemaster && has_practice_master);
        case TopPart::Brackets:
            return !has_battlemaster;
        case TopPart::Enter:
            return is_queued || !has_battlemaster;
        case TopPart::Practice:
            return !has_practice_master;
    }
    return true;
}

template <bool Rated>
void enter_zizor(NonSendMut<online::NetState> net, Res<QueueState> queue, ZizorSteps steps,
                 ZizorChoice choice, Res<Content> content) {
    session::GameSession* live = online::live_session(net.bypass_change_detection());
    if (live != nullptr) {
        if (std::holds_alternative<queue_state::Queued>(queue.get().state)) {
            session::leave_queue(*live);
            net.set_changed();
            return;
        }
        if (std::holds_alternative<queue_state::MatchFound>(queue.get().state)) {
            return;
        }
    }
    if (steps.joining.get().kind) {
        return;
    }
    const auto hero =
        find_hero_to_play(choice.session ? &choice.session.get() : nullptr,
                          choice.roster ? &choice.roster.get() : nullptr, *content.get().pack);
    if (!hero || live == nullptr || !live->welcome) {
        return;
    }
    const protocol::Bracket bracket = choice.chosen.get().bracket;
    session::enter_zizor_request(*live, bracket, hero->second,
                                 Rated || bracket == protocol::Bracket::SoloShuffle);
    net.set_changed();
    steps.playing_as->class_name = hero->first;
    steps.not_let_in->text.reset();
    steps.joining->kind = JoinKind::Queue;
    steps.again->rated = Rated;
}

template void enter_zizor<false>(NonSendMut<online::NetState>, Res<QueueState>, ZizorSteps,
                                 ZizorChoice, Res<Content>);
template void enter_zizor<true>(NonSendMut<online::NetState>, Res<QueueState>, ZizorSteps,
                                ZizorChoice, Res<Content>);

namespace {

/// Clears a pending join and a refusal, and spawns the lobby screen over the town.
void open_town_lobby(ResMut<Joining> joining, ResMut<NotLetIn> not_let_in, Commands cmds) {
    joining->kind.reset();
    not_let_in->text.reset();
    ui::Node root = full_size_node();
    const Entity lobby_root = cmds.spawn(root, ui::Pickable::ignore(), LobbyRoot{},
                                         Name{"lobby screen"},
                                         DespawnOnExit<AppState>{AppState::Town})
                                  .id();
    spawn_lobby_ui(lobby_root, cmds);
}

/// Keeps `Editing` equal to its rule, writing only on change.
void update_editing(Res<State<AppState>> app, NonSend<online::NetState> net,
                    ResMut<Editing> editing) {
    editing.set_if_neq(Editing{editing_rule(app->get(), net.get())});
}

/// Carries out a leave request in a match: a live match is left (or, while the connection is
/// being restored, left as soon as the server takes the player back), then the lobby.
void leave_match(ResMut<LeaveRequested> leave, NonSendMut<online::NetState> net,
                 ResMut<NextState<AppState>> next) {
    if (!leave.get().is_requested) {
        return;
    }
    leave->is_requested = false;
    online::NetState& state = net.bypass_change_detection();
    // NOTE: while reconnecting, a session may be back but not yet welcomed; the driver sends
    // the leave once the server puts the player back into the match.
    if (state.reconnect_deadline) {
        state.leave_on_rejoin = true;
        net.set_changed();
    } else if (session::GameSession* live = online::live_session(state)) {
        session::leave_world(*live);
        net.set_changed();
    }
    next->set(AppState::Lobby);
}

/// With the autoplay option, joins the rated 2v2 queue with class 0 once welcomed.
void autoplay_enter(OptRes<base::LaunchOptions> options, NonSendMut<online::NetState> net,
                    ResMut<Joining> joining, ResMut<PlayingAs> playing_as) {
    if (!options || !options.get().autoplay || joining.get().kind) {
        return;
    }
    session::GameSession* live = online::live_session(net.bypass_change_detection());
    if (live == nullptr || !live->welcome) {
        return;
    }
    session::enter_zizor_request(*live, protocol::Bracket::TwoVsTwo, 0, true);
    net.set_changed();
    playing_as->class_name.reset();
    joining->kind = JoinKind::Queue;
}

/// Draws the chosen bracket's button gold and the others grey.
void mark_chosen_bracket(
    Res<ChosenBracket> chosen,
    Query<const BracketButton&, ui::BorderColor&, ui::BackgroundColor&> buttons) {
    for (auto [button, border, fill] : buttons) {
        const bool is_chosen = button.bracket == chosen.get().bracket;
        border.set_if_neq(ui::BorderColor::all(is_chosen ? ui::srgba(0.62f, 0.5f, 0.25f, 1.0f)
                                                         : ui::srgba(0.5f, 0.48f, 0.42f, 1.0f)));
        fill.set_if_neq(ui::BackgroundColor{is_chosen ? ui::srgba(0.30f, 0.24f, 0.05f, 0.9f)
                                                      : ui::srgba(0.12f, 0.10f, 0.08f, 0.95f)});
    }
}

/// Shows each part of the top bar by the town's NPCs and the queue.
void show_top_parts(Query<const TownNpc&> npcs, Res<QueueState> queue,
                    Query<const TopPart&, ui::Node&> parts) {
    const bool has_battlemaster = has_town_npc_role(npcs, content::scenery::NpcRole::Battlemaster);
    const bool has_practice_master =
        has_town_npc_role(npcs, content::scenery::NpcRole::PracticeMaster);
    const bool is_queued = !queue.get().is_idle();
    for (auto [part, node] : parts) {
        const ui::Display display =
            is_top_part_shown(part, has_battlemaster, has_practice_master, is_queued)
                ? ui::Display::Flex
                : ui::Display::None;
        if (node.get().display != display) {
            node->display = display;
        }
    }
}

/// Queues again after a match, once back in a world with the queue idle, no join under way
/// and the heroes in, with the rated choice of the last join (nothing when there was none).
void queue_again(NonSend<online::NetState> net, Res<QueueState> queue, Res<Joining> joining,
                 OptRes<Roster> roster, ResMut<QueueAgain> again, Commands cmds) {
    if (!again.get().again || !queue.get().is_idle() || joining.get().kind) {
        return;
    }
    // NOTE: the town fetches the heroes anew as it is entered, and the join names the hero
    // to play: asked before they were in, it found none and sent nothing, so the queue was
    // never joined again.
    if (roster && roster.get().pending_fetch) {
        return;
    }
    const session::GameSession* live = online::live_session(net.get());
    if (live == nullptr || !live->welcome || !live->match.world) {
        return;
    }
    again->again = false;
    if (again.get().rated == true) {
        cmds.run_system_cached(enter_zizor<true>);
    } else if (again.get().rated == false) {
        cmds.run_system_cached(enter_zizor<false>);
    }
}

}  // namespace

}  // namespace vornhall::play
