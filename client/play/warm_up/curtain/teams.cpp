// The curtain's team row: both sides of the match with class portraits, names in class
// colours and spec lines, rebuilt whenever the roster's heroes change.

#include <optional>

#include <fmt/format.h>

#include "engine/ui/picking.hpp"
#include "engine/ui/text.hpp"

#include "client/play/shared/scoreboard_links.hpp"
#include "client/play/warm_up/warm_up_internal.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "client/toolkit/skin.hpp"
#include "content/pack/lookups.hpp"
#include "session/session.hpp"

namespace vornhall::play::warm_up {

using namespace vornhall::ecs;

namespace {

using Sides = std::pair<std::vector<CurtainSeat>, std::vector<CurtainSeat>>;

/// The roster's heroes split into the own side (the local unit's team, else team 0) and
/// the other side, in roster order.
[[nodiscard]] Sides seat_sides(const session::GameSession& session,
                               const std::vector<protocol::RosterEntry>& roster) {
    // Team 0 stays the own side when the local unit is unknown or not on the roster. Otherwise its
    // team decides: if the local unit 3 is on team 1, team 1 fills the first list and every other
    // team the second.
    std::uint8_t own = 0;
    if (const std::optional<std::uint16_t> local = session::local_unit_id(session)) {
        for (const protocol::RosterEntry& entry : roster) {
            if (entry.unit == *local) {
                own = entry.team;
                break;
            }
        }
    }
    Sides sides;
    for (const protocol::RosterEntry& entry : roster) {
        // Only entries with a class and no owner get a seat, which also makes the dereference of
        // class_id below valid.
        if (!entry.class_id || entry.owner) {
            continue;
        }
        CurtainSeat seat{entry.name, entry.second, entry.unit, *entry.class_id};
        (entry.team == own ? sides.first : sides.second).push_back(std::move(seat));
    }
    return sides;
}

/// What the seats of the row are made from.
struct SeatLooks {
    const content::Pack& pack;
    // Null when there are no visuals; the seats are then built with empty portrait frames.
    const content::visuals::Visuals* visuals;
    Icons& icons;
    const IconSource* source;
    const scoreboard::ClassColors* colors;
    // Carries the classes whose portraits were still on their way from this build to later runs of
    // fill_curtain_teams, which rebuilds the row when one of them settles.
    TeamRowMemory& memory;
    OptResMut<SharpImages>& sharp;
};


/// A shadowed text of `size` px in `color` under `parent`.
Entity spawn_seat_text(Commands& cmds, Entity parent, std::string text, float size,
                       ui::Color color) {
    return detail::spawn_curtain_child(cmds, parent, ui::Text{std::move(text)},
                                       ui::TextFont{.font_size = size}, ui::TextColor{color},
                                       interface_shadow());
}

// Builds one seat as a row of a framed portrait and two lines of text. A class the pack does not
// know still gets its seat, with the fallback colour and an empty second line.
void spawn_seat(Commands& cmds, Entity column, const CurtainSeat& seat, bool is_own,
                SeatLooks& looks) {
    const content::ClassEntry* entry = content::find_class(looks.pack, seat.class_id);
    std::string line;
    ui::Color color = scoreboard::unknown_class_color;
    if (entry != nullptr) {
        // The bounds test covers a spec number the class does not have. For a mage with the specs
        // Frost and Fire, spec 1 gives "Fire Mage", while spec 2 or none gives just "Mage".
        line = seat.spec && *seat.spec < entry->specs.size()
                   ? fmt::format("{} {}", entry->specs[*seat.spec].name, entry->name)
                   : entry->name;
        color = scoreboard::class_color(looks.colors, entry->id);
    }
    std::optional<render::Handle<render::Image>> portrait;
    if (looks.visuals != nullptr) {
        const ImageAnswer answer = class_portrait_image(looks.icons, looks.source, *looks.visuals,
                                                        seat.class_id, sharp_of(looks.sharp));
        // Only a waiting portrait is remembered. Any other answer without an image leaves the
        // frame empty and asks for no rebuild.
        if (answer.state == ArtState::Ready) {
            portrait = answer.image;
        } else if (answer.state == ArtState::Waiting) {
            looks.memory.waiting.push_back(seat.class_id);
        }
    }

    ui::Node row_node;
    // The portrait is the first child on both sides, so reversing the own side puts it to the
    // right of the texts and the two sides mirror each other around the middle.
    row_node.flex_direction = is_own ? ui::FlexDirection::RowReverse : ui::FlexDirection::Row;
    row_node.align_items = ui::AlignItems::Center;
    row_node.column_gap = ui::px(10);
    const Entity row = detail::spawn_curtain_child(cmds, column, row_node);
    ui::Node frame_node;
    frame_node.width = ui::px(40);
    frame_node.height = ui::px(40);
    frame_node.border = ui::UiRect::all(ui::px(1));
    const Entity frame = detail::spawn_curtain_child(
        cmds, row, frame_node, ui::BorderColor::all(curtain_look::bronze),
        ui::BackgroundColor{curtain_look::portrait_frame});
    // The frame has a fixed size of its own, so a seat without a portrait takes the same room and
    // the row does not shift when the image comes.
    if (portrait) {
        cmds.entity(frame).insert(ui::ImageNode{.image = *portrait});
    }
    ui::Node texts_node;
    texts_node.flex_direction = ui::FlexDirection::Column;
    texts_node.align_items = is_own ? ui::AlignItems::End : ui::AlignItems::Start;
    const Entity texts = detail::spawn_curtain_child(cmds, row, texts_node);
    (void)spawn_seat_text(cmds, texts, seat.name, 15.0f, color);
    (void)spawn_seat_text(cmds, texts, std::move(line), 11.0f, curtain_look::muted);
}

// Replaces the whole content of the row instead of patching it. Children are spawned in display
// order: the own column, "vs", then the other column.
void build_team_row(Commands& cmds, Entity row, const Sides& sides, SeatLooks& looks) {
    cmds.entity(row).despawn_descendants();
    for (const bool is_own : {true, false}) {
        const std::vector<CurtainSeat>& seats = is_own ? sides.first : sides.second;
        if (seats.empty()) {
            continue;
        }
        // The separator needs a column on both sides; with one side empty the other stands alone.
        if (!is_own && !sides.first.empty()) {
            (void)spawn_seat_text(cmds, row, "vs", 17.0f, curtain_look::muted);
        }
        ui::Node column_node;
        column_node.flex_direction = ui::FlexDirection::Column;
        column_node.row_gap = ui::px(8);
        column_node.align_items = is_own ? ui::AlignItems::End : ui::AlignItems::Start;
        const Entity column = detail::spawn_curtain_child(cmds, row, column_node);
        for (const CurtainSeat& seat : seats) {
            spawn_seat(cmds, column, seat, is_own, looks);
        }
    }
}

}  // namespace

namespace detail {

// Keeps the row in step with the roster by comparing freshly split sides with those stored on the
// row, so an unchanged roster costs a comparison and no spawning.
void fill_curtain_teams(CurtainTeamWidgets widgets, Res<online::NetState> net,
                        OptRes<State<AppState>> state, Res<Content> content, Res<RealTime> time,
                        CurtainArt art, Local<TeamRowMemory> memory, Commands cmds) {
    // Everything dereferenced below is tested here, with the session checked before its roster.
    // Until all of it is present the row stays as it is.
    if (widgets.curtains.count() != 1 || !net->session || !state ||
        state->get() != AppState::Match || !art.manifest || !art.manifests ||
        art.manifests->get(art.manifest->handle) == nullptr || !net->session->match.roster ||
        !content->pack) {
        return;
    }
    const Sides sides = seat_sides(*net->session, net->session->match.roster->units);
    // NOTE: a portrait that was on its way when the row was built rebuilds it once it comes.
    const bool has_art_arrived =
        art.visuals &&
        has_any_portrait_settled(art.icons.bypass_change_detection(), as_pointer(art.source),
                                 art.visuals.get(), memory->waiting);
    for (auto [row, teams] : widgets.rows) {
        if (teams.get().teams == sides && !has_art_arrived) {
            continue;
        }
        // The list is emptied before the build because spawn_seat fills it again; otherwise
        // settled classes would stay in it and waiting ones would pile up with each rebuild.
        memory->waiting.clear();
        SeatLooks looks{*content->pack,
                        art.visuals ? &art.visuals.get() : nullptr,
                        *art.icons,
                        as_pointer(art.source),
                        as_pointer(art.colors),
                        *memory,
                        art.sharp};
        build_team_row(cmds, row, sides, looks);
        for (Mut<Curtain> curtain : widgets.curtains) {
            // Stamped once, when both sides first have a seat. lift_when_ready counts the teams'
            // hold from this moment, so a later roster change or portrait does not start the hold
            // again.
            if (!curtain.get().teams_at && !sides.first.empty() && !sides.second.empty()) {
                curtain->teams_at = static_cast<float>(time->elapsed_secs());
            }
        }
        // Stored after the build, so the next run finds equal sides and leaves the row alone.
        teams->teams = sides;
    }
}

}  // namespace detail

}  // namespace vornhall::play::warm_up
