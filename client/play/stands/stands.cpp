/*
 * Runs the client while it watches a match from the stands: it walks a local walker, follows a
 * chosen fighter and shows a bar with the status lines and a leave button. Each frame
 * `mark_in_stands` derives the `Stands` flag from the session, and the walking, following and bar
 * systems run under that flag. `walk_stands` builds the walkway on first use, then writes the
 * walker to `Spectating` for display and to the session as a movement report. `follow_target` and
 * `walk_stands` share `Spectating::watched`: picking a living fighter sets it, walking clears it,
 * and `update_stands_lines` words it. Leaving the world resets the four resources, so the next
 * match starts from empty ones.
 */
#include "client/play/stands/stands.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "engine/app/state.hpp"
#include "engine/core/stable_sort.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ui/decoration.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/picking.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/death/death.hpp"
#include "client/play/lobby/queue.hpp"
#include "client/play/lobby/social/social.hpp"
#include "client/play/scene/spawning.hpp"
#include "client/play/shared/answer_prompt.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/input_links.hpp"
#include "client/play/shared/input_systems.hpp"
#include "client/play/shared/keeps_columns_clear.hpp"
#include "client/play/shared/lobby_requests.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/snapshot_reading.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/skin.hpp"
#include "client/toolkit/ui.hpp"
#include "protocol/snapshot.hpp"
#include "protocol/texts.hpp"
#include "session/content.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

void reset_stands(Commands cmds);
void reset_walkway(Commands cmds);
void reset_own_jump(Commands cmds);
void reset_stands_link(Commands cmds);
bool is_in_stands(OptRes<Stands> stands);

const protocol::BystanderSeat* bystander_seat(const session::GameSession& session) noexcept;
LocalWalker arrival_walker(sim::Vec2 spot);
void report_walker(session::GameSession& session, const LocalWalker& walker, bool is_moving);
bool may_jump(const OwnJump& jump, net::Clock::time_point now) noexcept;
EntityCommands spawn_stands_text(Commands& cmds, Entity parent, std::string text, float size,
                                 ui::Color colour);

namespace look {
constexpr ui::Color gold = ui::srgba(1.0f, 0.82f, 0.0f);
constexpr ui::Color pale = ui::srgba(0.8f, 0.78f, 0.72f);
constexpr ui::Color button_face = ui::srgba(0.12f, 0.10f, 0.08f, 0.95f);
constexpr ui::Color button_border = ui::srgba(0.62f, 0.50f, 0.25f);
}  // namespace look

}  // namespace

// `mark_in_stands` has no run condition because it produces the flag that `is_in_stands` tests.
// `spawn_bar` runs once, on entering the match state, so the flag must already be set by then for
// the bar to appear. The resets matter most for `Walkway`: `walk_stands` builds its shapes only
// while there are none, so shapes left over would carry one map's stands into the next.
void StandsPlugin::build(App& app) const {
    app.init_resource<Stands>()
        .init_resource<Walkway>()
        .init_resource<OwnJump>()
        .init_resource<StandsLink>()
        .add_systems(OnExit{InWorld{}}, systems(reset_stands, reset_walkway, reset_own_jump,
                                                   reset_stands_link))
        .add_systems(Update, system(mark_in_stands).in_set(PlaySet::Session))
        .add_systems(OnEnter{AppState::Match}, system(spawn_bar).run_if(is_in_stands))
        .add_systems(Update, system(walk_stands)
                                 .in_set(PlaySet::Input)
                                 .after(InputSystems::GhostWalk)
                                 .run_if(is_in_stands))
        .add_systems(Update, system(follow_target).in_set(PlaySet::Session).run_if(is_in_stands))
        .add_systems(Update,
                     system(update_stands_lines).in_set(PlaySet::Present).run_if(is_in_stands));
}

// --- Rules ---

std::vector<std::uint16_t> followable_fighters(const session::GameSession& session) {
    std::vector<std::pair<std::uint8_t, std::uint16_t>> found;
    const protocol::Snapshot* newest = session::newest_snapshot(session);
    // Without a roster or a snapshot nobody can be followed, and through `follow_target` an empty
    // list also drops the fighter being watched.
    if (!session.match.roster || newest == nullptr) {
        return {};
    }
    const protocol::Snapshot& latest = *newest;
    for (const protocol::RosterEntry& entry : session.match.roster->units) {
        if (!entry.class_id || roster_pet(entry)) {
            continue;
        }
        // A fighter missing from the newest snapshot is treated like a dead one and left out.
        const protocol::UnitState* unit = protocol::find_snapshot_unit(latest, entry.unit);
        if (unit != nullptr && unit->health > 0) {
            found.emplace_back(entry.team, entry.unit);
        }
    }
    // Sorts by team alone; stability keeps the roster order within a team. Roster entries (team 1,
    // unit 7), (0, 9), (1, 3) give units 9, 7, 3. The steady order also lets `follow_target`
    // compare whole lists and write its link only on a real change.
    core::stable_sort(found, {}, &std::pair<std::uint8_t, std::uint16_t>::first);
    std::vector<std::uint16_t> units;
    units.reserve(found.size());
    for (const auto& [team, unit] : found) {
        units.push_back(unit);
    }
    return units;
}

std::string watching_line(const session::GameSession* session,
                          std::optional<std::uint16_t> followed) {
    if (!followed) {
        return std::string(stands::in_the_stands);
    }
    // A null session and a unit absent from the roster both fall through to the numbered name, for
    // example "Watching Unit 12".
    const protocol::RosterEntry* entry =
        session != nullptr ? detail::roster_entry(*session, *followed) : nullptr;
    if (entry != nullptr) {
        return fmt::format("Watching {}", entry->name);
    }
    return fmt::format("Watching {}", fmt::format("Unit {}", *followed));
}

std::optional<std::string> stands_queue_line(const QueueState& queue, const Social* social,
                                             net::Clock::time_point now) {
    std::optional<std::string> status = describe_queue_status(queue, now);
    if (!status) {
        return std::nullopt;
    }
    const auto* queued = std::get_if<queue_state::Queued>(&queue.state);
    // A status other than being queued has no player count, so its text goes out unchanged.
    if (queued == nullptr) {
        return status;
    }
    // Indexed by the bracket's numeric value, so the entries must keep the order of that
    // enumeration; a value past the end takes the last entry.
    constexpr std::array<std::uint16_t, 4> needed_by_bracket{2, 4, 6, 4};
    const auto bracket = static_cast<std::size_t>(queued->bracket);
    // The counts hold two slots per bracket, unrated before rated: bracket 1 rated reads slot 3.
    // Missing social data or a list too short for the slot reads as 0.
    const std::size_t slot = bracket * 2 + (queued->rated ? 1 : 0);
    const std::uint16_t count =
        social != nullptr && slot < social->queue_counts.size() ? social->queue_counts[slot] : 0;
    // The queued player is one of those waiting, so a count of 0, such as one that has not
    // arrived, still shows as 1.
    const std::uint16_t shown = count < 2 ? std::uint16_t{1} : count;
    const std::uint16_t needed = bracket < needed_by_bracket.size() ? needed_by_bracket[bracket]
                                                                    : needed_by_bracket.back();
    // With 4 needed, a count of 3 reads "3 of 4 players"; a count of 4 or more drops the target
    // and reads "4 players", so the line does not claim more than the whole.
    std::string players = needed > shown ? fmt::format("{} of {} players", shown, needed)
                                         : fmt::format("{} players", shown);
    std::string parts;
    // At the front of the queue the declined notice leads and the rating hint is left out, however
    // short the wait.
    if (queued->at_front) {
        parts = fmt::format("{} \xC2\xB7 {}", stands::declined_part, players);
    } else {
        parts = std::move(players);
        const double waited = std::chrono::duration<double>(now - queued->since).count();
        // NOTE: written so that a wait that cannot be measured counts as fresh.
        if (queued->rated && !(waited >= stands::rating_hint_seconds)) {
            parts = fmt::format("{} \xC2\xB7 {}", parts, stands::rating_part);
        }
    }
    return fmt::format("{} \xC2\xB7 {}", *status, parts);
}

// --- Systems ---

void mark_in_stands(NonSend<online::NetState> net, ResMut<Stands> stands) {
    // The session is tested before it is dereferenced; having none counts as not watching.
    const bool is_watching =
        net->session && session::match_state(*net->session) == session::MatchState::Watching;
    stands.set_if_neq(Stands{is_watching});
}

void walk_stands(NonSendMut<online::NetState> net, Res<Content> content, Res<MatchMap> map,
                 Res<RealTime> real, Res<online::PlayerIntent> intent, ResMut<Walkway> walkway,
                 ResMut<Spectating> spectating, ResMut<OwnJump> jump) {
    if (!net->session) {
        return;
    }
    session::GameSession& session = *net->session;
    // Here and below, values are read through `get()` and written only when they differ, so an
    // idle frame leaves the resource untouched.
    if (!spectating.get().in_stands) {
        spectating->in_stands = true;
    }
    // First-use setup, tried again each frame until the map, the content pack, its stands geometry
    // and the bystander seat are all there. Every check returns before anything is stored, so the
    // walker, the elevation and the shapes are set together. The index is checked against the map
    // list before it is used.
    if (!walkway.get().shapes) {
        if (map->index == MatchMap::none || !content->pack ||
            map->index >= content->pack->maps.size()) {
            return;
        }
        const std::optional<content::CheckedStands>& stands =
            content->pack->maps[map->index].stands;
        const protocol::BystanderSeat* seat = bystander_seat(session);
        if (!stands || !stands->geometry || seat == nullptr) {
            return;
        }
        spectating->walker = arrival_walker(sim::Vec2{seat->spot[0], seat->spot[1]});
        spectating->stands_value = stands->elevation;
        walkway->shapes = sim::build_zizor_shapes(session::zizor_map_of(*stands->geometry));
    }
    if (!spectating.get().walker) {
        return;
    }
    // Walks a copy, so that the shared walker is written back only if the step changed it.
    LocalWalker walker = *spectating.get().walker;
    const sim::Vec2 move = intent->move;
    walk_locally(walker, *walkway.get().shapes, real->delta_secs(), move, intent->aim);
    if (walker != *spectating.get().walker) {
        spectating->walker = walker;
    }
    // NOTE: a component that is not a number counts as moving.
    const bool is_moving = !(move.x == 0.0f) || !(move.y == 0.0f);
    // Reports standing still as well, which keeps the session's slot at the current place and
    // facing and clears its moving flag.
    report_walker(session, walker, is_moving);
    const net::Clock::time_point now = clock_now(*net);
    // Asking again during a jump does nothing, so the start time stays that of the running jump
    // and the session gets one request per jump.
    if (intent->jump && may_jump(jump.get(), now)) {
        jump->at = now;
        session.match.stand_jump = true;
    }
    // Walking takes the view back from the followed fighter. The target itself stays selected, and
    // `follow_target` does not take it up again, because it reacts to a change of target.
    if (is_moving && spectating.get().watched) {
        spectating->watched.reset();
    }
}

void follow_target(NonSend<online::NetState> net, Res<Target> target,
                   ResMut<Spectating> spectating, ResMut<StandsLink> link,
                   Local<std::optional<std::optional<std::uint16_t>>> seen) {
    if (!net->session) {
        return;
    }
    std::vector<std::uint16_t> fighters = followable_fighters(*net->session);
    const std::optional<std::uint16_t> unit = target->unit;
    // Compares with the target of the previous run; the outer optional is empty before the first
    // run, so a target already set then counts as chosen. The memory is updated even when the unit
    // cannot be followed, so a fighter picked while dead is not followed on returning to life. To
    // follow the same fighter again after walking, the target has to change or be cleared first.
    const bool is_chosen = unit && (!seen->has_value() || **seen != unit);
    *seen = unit;
    const auto is_followable = [&](std::uint16_t id) {
        return std::ranges::find(fighters, id) != fighters.end();
    };
    if (is_chosen && is_followable(*unit) && spectating.get().watched != unit) {
        spectating->watched = unit;
    }
    // Stops following a fighter who has died or left the newest snapshot.
    if (spectating.get().watched && !is_followable(*spectating.get().watched)) {
        spectating->watched.reset();
    }
    // This must stay the last use of the list: `is_followable` reads it by reference, and the move
    // takes its contents.
    if (link.get().watchable != fighters) {
        link->watchable = std::move(fighters);
    }
}

void spawn_bar(Commands cmds) {
    ui::Node root_node;
    root_node.position_type = ui::PositionType::Absolute;
    root_node.top = ui::px(12);
    root_node.width = ui::percent(100);
    root_node.justify_content = ui::JustifyContent::Center;
    root_node.align_items = ui::AlignItems::Start;
    // The root spans the full width just to centre the panel, so it ignores picking and leaves the
    // cursor free on either side. It goes with the world rather than with the match state.
    const Entity root = cmds.spawn(root_node, ui::Pickable::ignore(),
                                   DespawnOnExit<InWorld>{InWorld{}}, Name{"stands bar"})
                            .id();
    ui::Node panel_node;
    panel_node.flex_direction = ui::FlexDirection::Column;
    panel_node.align_items = ui::AlignItems::Center;
    panel_node.padding = ui::UiRect{ui::px(18), ui::px(18), ui::px(8), ui::px(8)};
    panel_node.row_gap = ui::px(4);
    // NOTE: on a window of 960 px the help line would run under the match's clock in the top
    // right corner; the panel keeps to the middle 60 % and wraps its lines there.
    panel_node.max_width = ui::percent(60);
    // NOTE: the bar stands over the far end of the arena; the plates of fighters there are
    // stacked downwards rather than under it.
    const Entity panel =
        cmds.spawn(panel_node, Backdrop{22.0f}, PlateCeiling{}).set_parent(root).id();
    // The marker lets `update_stands_lines` find this text; the initial wording is the one shown
    // while nobody is followed.
    spawn_stands_text(cmds, panel, std::string(stands::in_the_stands), 17.0f, look::gold)
        .insert(WatchingLine{});
    spawn_stands_text(cmds, panel, std::string(stands::help_line), 12.0f, look::pale);
    spawn_stands_text(cmds, panel, std::string(), 12.0f, look::pale).insert(QueueText{});
    ui::Node button_node;
    button_node.padding = ui::UiRect::axes(ui::px(22), ui::px(8));
    button_node.border = ui::UiRect::all(ui::px(1));
    button_node.justify_content = ui::JustifyContent::Center;
    EntityCommands button =
        cmds.spawn(button_node, UiButton{}, Carved{}, ui::BackgroundColor{look::button_face},
                   ui::BorderColor::all(look::button_border), Name{"leave the stands"});
    button.set_parent(panel);
    // The click runs `leave_stands` as a system, which gives it access to the resource it writes.
    button.observe([](Trigger<Clicked>, Commands commands) {
        commands.run_system_cached(leave_stands);
    });
    spawn_stands_text(cmds, button.id(), "Leave", 15.0f, look::gold);
}

void update_stands_lines(NonSend<online::NetState> net, Res<Spectating> spectating,
                         OptRes<QueueState> queue, OptRes<Social> social,
                         Query<ui::Text&, With<WatchingLine>> lines,
                         Query<ui::Text&, transform::Visibility&, With<QueueText>> queued) {
    const session::GameSession* session = net->session ? &*net->session : nullptr;
    const std::string line = watching_line(session, spectating->watched);
    for (Mut<ui::Text> text : lines) {
        if (text.get().value != line) {
            text->value = line;
        }
    }
    // A missing queue resource and a queue without a status both give no line, which hides the
    // text. The social data is optional too and merely lowers the count shown.
    const std::optional<std::string> queue_line =
        queue ? stands_queue_line(queue.get(), social ? &social.get() : nullptr, clock_now(*net))
              : std::nullopt;
    const transform::Visibility shown{queue_line ? transform::Visibility::Mode::Inherited
                                                 : transform::Visibility::Mode::Hidden};
    for (auto [text, visibility] : queued) {
        if (visibility.get() != shown) {
            *visibility = shown;
        }
        // While hidden the text keeps its last wording; it is brought up to date in the same pass
        // that shows it again.
        if (queue_line && text.get().value != *queue_line) {
            text->value = *queue_line;
        }
    }
}

// Raises the request and nothing more; the session and the stands resources are left as they are
// here.
void leave_stands(ResMut<LeaveRequested> leave) { leave->is_requested = true; }

namespace {

void reset_stands(Commands cmds) { cmds.insert_resource(Stands{}); }

void reset_walkway(Commands cmds) { cmds.insert_resource(Walkway{}); }

void reset_own_jump(Commands cmds) { cmds.insert_resource(OwnJump{}); }

void reset_stands_link(Commands cmds) { cmds.insert_resource(StandsLink{}); }

// A missing resource counts as not being in the stands.
bool is_in_stands(OptRes<Stands> stands) { return stands && stands->watching; }

// The result points into the session's world, so it must not be kept past a change of that world.
// It is null before the world arrives and when the seat is of another kind.
const protocol::BystanderSeat* bystander_seat(const session::GameSession& session) noexcept {
    if (!session.match.world) {
        return nullptr;
    }
    return std::get_if<protocol::BystanderSeat>(&session.match.world->seat);
}

/// The stands walker standing on `spot`, facing the arena's centre (east from the centre).
LocalWalker arrival_walker(sim::Vec2 spot) {
    LocalWalker walker;
    // Both ends of the interpolation start on the spot, so the first report does not glide in from
    // elsewhere.
    walker.previous = spot;
    walker.position = spot;
    const float length = std::sqrt(spot.x * spot.x + spot.y * spot.y);
    // A spot of (3, 4) has length 5 and faces (-0.6, -0.8). At the centre the division is 0 by 0
    // and yields no number, which the finite test below turns into east.
    const sim::Vec2 inward{-spot.x / length, -spot.y / length};
    walker.facing = std::isfinite(inward.x) && std::isfinite(inward.y) ? inward
                                                                       : sim::Vec2{1.0f, 0.0f};
    walker.radius = stands::walker_radius;
    walker.speed = stands::walk_speed;
    return walker;
}

/// Writes the walker's shown place, its facing and whether it moves into the session's
/// stands-movement slot.
void report_walker(session::GameSession& session, const LocalWalker& walker, bool is_moving) {
    // Blends from the previous position to the current one: a step time of 0 gives t = 1, the
    // current position, and minus half a tick gives t = 0.5, the midpoint. The session is thus
    // told the smoothed place rather than the last whole step.
    const float t = walker.step_time / sim::tick_seconds + 1.0f;
    const sim::Vec2 shown{walker.previous.x * (1.0f - t) + walker.position.x * t,
                          walker.previous.y * (1.0f - t) + walker.position.y * t};
    const auto [x, y] = protocol::quantize_hundredths(shown.x, shown.y);
    const auto [dir_x, dir_y] = protocol::clamp_move_vector(walker.facing.x, walker.facing.y);
    session.stand_state = protocol::StandsWalker{x, y, dir_x, dir_y, is_moving};
}

bool may_jump(const OwnJump& jump, net::Clock::time_point now) noexcept {
    if (!jump.at) {
        return true;
    }
    // A clock reading at or before the jump's start counts as no time passed, so the jump still
    // runs.
    const double passed =
        now > *jump.at ? std::chrono::duration<double>(now - *jump.at).count() : 0.0;
    return passed >= stands::jump_seconds;
}

/// A bar text with a visibility of its own (the queue line hides by it).
EntityCommands spawn_stands_text(Commands& cmds, Entity parent, std::string text, float size,
                                 ui::Color colour) {
    EntityCommands made = spawn_prompt_text(cmds, parent, std::move(text), size, colour);
    made.insert(transform::Visibility{}, ui::TextLayout{ui::Justify::Center});
    return made;
}

}  // namespace

}  // namespace vornhall::play
