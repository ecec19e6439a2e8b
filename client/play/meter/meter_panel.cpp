// The meter panel: its entity tree, placement, header, rows and the observers of its title
// bar, tabs and buttons.

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "engine/core/stable_sort.hpp"

#include "client/base/states.hpp"
#include "client/play/frames/frame_body.hpp"
#include "client/play/meter/meter_internal.hpp"
#include "client/toolkit/skin.hpp"
#include "content/pack/lookups.hpp"
#include "content/ticks.hpp"
#include "session/session.hpp"

namespace vornhall::play::meter {

using namespace ecs;
using Mode = transform::Visibility::Mode;

namespace detail {

namespace {

/// The panel's top in a match, its padding, and its rows' height and spacing, logical px.
constexpr float match_top = 16.0f;
// Panel padding, row height and row gap each serve twice: the nodes are built with them, and
// rows_with_room computes with them without asking the layout. A size written straight into a node
// instead would make the row count disagree with what is drawn.
constexpr float panel_padding = 4.4f;
constexpr float row_height = 20.0f;
constexpr float row_gap = 2.0f;
/// The room kept between the panel's frame and a part's frame beneath it, logical px.
constexpr float part_gap = 6.0f;
/// The most rows a panel is ever said to have room for.
constexpr std::size_t most_rows = 64;

/// Where the player is, as the panel reads the session.
struct Whereabouts {
    /// In a world as a player (with or without a unit of their own).
    bool in_world = false;
    // Stays false in a world that has no EnterWorld entry, so such a player gets the match's
    // placement and row limit.
    bool is_town = false;
};
Whereabouts whereabouts(const online::NetState& net);

/// `total` × 100 ÷ `of`, without overflow.
std::uint64_t percent_of(std::uint64_t total, std::uint64_t of);
/// The sum of the list's totals, saturating.
std::uint64_t grand_total(const std::map<std::string, MeterEntry>& list);

ui::Rect drawn_box(const ui::ComputedNode& node, const ui::UiGlobalTransform& at, float outset);
Entity spawn_text(Commands& cmds, Entity parent, ui::Node node, std::string text, float size,
                  ui::Color color);
void spawn_title_bar(Commands& cmds, Entity panel);
/// The row's icon: the spell's, else the aura's, else the auto attack's; none for a spell or
/// aura without one.
ImageAnswer row_icon(const MeterRow& row, Icons& icons, const IconSource* source,
                     const content::visuals::Visuals& visuals);
void spawn_row(Commands& cmds, Entity body, const MeterRow& row, std::uint64_t reference,
               ui::Color bar, const std::optional<render::Handle<render::Image>>& icon);
/// A row's text on one line.
void spawn_row_text(Commands& cmds, Entity row, ui::Node node, std::string text, float size,
                    ui::Color color, ui::Justify justify);

}  // namespace

// --- Rows and texts ---

std::vector<MeterRow> meter_rows(const std::map<std::string, MeterEntry>& list) {
    // At least 1, because percent_of divides by it. The sum covers the whole list, so rows cut off
    // later by the limit still count in the shares.
    const std::uint64_t grand = std::max<std::uint64_t>(grand_total(list), 1);
    std::vector<MeterRow> rows;
    rows.reserve(list.size());
    for (const auto& [label, entry] : list) {
        std::optional<std::uint32_t> crit_share;
        // Hits leave out events that came from an aura, so a row fed by auras alone has none and
        // shows no critical share instead of dividing by zero. The division rounds down: 1
        // critical among 3 hits gives 33.
        if (entry.hits > 0) {
            // NOTE: in 64 bits, so a long fight's crit count times 100 cannot wrap.
            crit_share = static_cast<std::uint32_t>(std::uint64_t{entry.crits} * 100 / entry.hits);
        }
        // Shares round down as well, so the column need not add up to 100: three equal rows show
        // 33% each.
        rows.push_back(
            MeterRow{label, crit_share, entry.source, entry.total, percent_of(entry.total, grand)});
    }
    // NOTE: the map walks labels in byte order, so a stable sort keeps equal totals so.
    core::stable_sort(rows, std::ranges::greater{}, &MeterRow::total);
    return rows;
}

std::size_t row_limit(bool is_town) { return is_town ? 8 : 6; }

// N rows take 20N px plus 2(N - 1) px of gaps, that is 22N - 2. Adding one gap to the free height
// and dividing by 22 therefore gives the number of whole rows. With 130 px left after `end`, (130
// + 2) / 22 is exactly 6; with 129 px it is 5.
std::size_t rows_with_room(float body_top, float part_top) noexcept {
    // NOTE: below the last row come the panel's padding, its frame and the gap.
    const float end = panel_padding + panel_art::outset * look::panel_frame + part_gap;
    const float rows = std::floor((part_top - body_top - end + row_gap) / (row_height + row_gap));
    // Written as a negation so that a NaN also ends here, since every comparison with it is false.
    // A part that overlaps the body gives a negative count and likewise yields one row.
    if (!(rows >= 1.0f)) {
        return 1;
    }
    // The bound is checked on the float before the cast, because converting a float too large for
    // the integer type is undefined.
    return rows >= static_cast<float>(most_rows) ? most_rows : static_cast<std::size_t>(rows);
}

const std::map<std::string, MeterEntry>& shown_list(const Meter& meter, Shown shown) {
    return shown == Shown::Healing ? meter.healing : meter.damage;
}

std::string clock_text(const Meter& meter) {
    std::uint64_t seconds = 0;
    if (meter.first_tick) {
        // The subtraction is unsigned, so a last tick before the first would wrap to a huge time;
        // it counts as zero ticks instead.
        const std::uint64_t ticks =
            meter.last_tick >= *meter.first_tick ? meter.last_tick - *meter.first_tick : 0;
        // Whole seconds, rounded down but at least 1 once something was counted. At 30 ticks a
        // second, 2250 ticks are 75 seconds and read 1:15, while a single event, with both ticks
        // equal, reads 0:01.
        seconds = std::max<std::uint64_t>(ticks / content::tick_rate, 1);
    }
    return fmt::format("{}:{:02}", seconds / 60, seconds % 60);
}

std::string summary_text(const Meter& meter, Shown shown) {
    const std::uint64_t total = grand_total(shown_list(meter, shown));
    // Unlike the clock, the rate uses fractions of a second. A total of 900 over 45 ticks at 30 a
    // second is 1.5 seconds and gives 600 a second, though the clock reads 0:01. The floor of one
    // second keeps a single first hit from showing an enormous rate and avoids a division by zero.
    double duration = 1.0;
    if (meter.first_tick && meter.last_tick > *meter.first_tick) {
        duration = std::max(
            static_cast<double>(meter.last_tick - *meter.first_tick) / content::ticks_per_second,
            1.0);
    }
    const double rate = std::round(static_cast<double>(total) / duration);
    // This literal has no exact double and rounds up to 2 to the power of 64, the first value that
    // no longer fits. Hence the test is `>=` and comes before the cast, which would be undefined
    // for such a rate.
    constexpr double most = 18446744073709551615.0;
    const std::uint64_t whole =
        rate >= most ? std::numeric_limits<std::uint64_t>::max() : static_cast<std::uint64_t>(rate);
    return fmt::format("{} total  \u00b7  {} a second", group_thousands(total),
                       group_thousands(whole));
}

ui::Color bar_color(const content::Pack& pack, Shown shown, const EffectSource& source) {
    if (shown == Shown::Healing) {
        return look::healing;
    }
    // Stays empty only if the source has neither a spell nor an aura, which is what marks the auto
    // attack. An id missing from the pack sets Physical instead, so it is not mistaken for one.
    // The spell wins if both are set, the same order row_icon uses.
    std::optional<content::School> school;
    if (source.spell) {
        const content::SpellEntry* spell = content::find_spell(pack, *source.spell);
        school = spell != nullptr ? spell->school : content::School::Physical;
    } else if (source.aura) {
        const content::AuraEntry* aura = content::find_aura(pack, *source.aura);
        school = aura != nullptr ? aura->school : content::School::Physical;
    }
    if (!school) {
        return look::auto_attack;
    }
    switch (*school) {
        case content::School::Physical: return ui::srgba(0.95f, 0.38f, 0.20f);
        case content::School::Arcane: return ui::srgba(0.80f, 0.50f, 1.00f);
        case content::School::Fire: return ui::srgba(1.00f, 0.50f, 0.12f);
        case content::School::Frost: return ui::srgba(0.45f, 0.78f, 1.00f);
        case content::School::Nature: return ui::srgba(0.45f, 1.00f, 0.40f);
        case content::School::Shadow: return ui::srgba(0.62f, 0.28f, 0.90f);
        case content::School::Holy: return ui::srgba(1.00f, 0.88f, 0.45f);
    }
    // Reached only by a school value outside the cases above; it gets the Physical colour.
    return ui::srgba(0.95f, 0.38f, 0.20f);
}

// --- Systems ---

void build_meter_panel(Commands cmds) {
    const Entity layer = spawn_screen_layer(cmds);
    ui::Node panel_node;
    panel_node.position_type = ui::PositionType::Absolute;
    panel_node.left = ui::px(16);
    panel_node.top = ui::px(match_top);
    panel_node.width = ui::px(290);
    panel_node.padding = ui::UiRect::all(ui::px(panel_padding));
    panel_node.flex_direction = ui::FlexDirection::Column;
    panel_node.row_gap = ui::px(4);
    const Entity panel = cmds.spawn(panel_node, MeterPanel{}, Backdrop{look::panel_frame},
                                    transform::Visibility{Mode::Hidden}, ui::Pickable::ignore(),
                                    HudMovable{HudPart::DamageMeter}, MeterRoom{})
                             .set_parent(layer)
                             .id();
    spawn_title_bar(cmds, panel);
    cmds.entity(spawn_text(cmds, panel, ui::Node{}, "", 12.0f, look::summary))
        .insert(MeterSummary{});
    ui::Node body_node;
    body_node.flex_direction = ui::FlexDirection::Column;
    // The same gap rows_with_room counts between two rows.
    body_node.row_gap = ui::px(row_gap);
    cmds.spawn(body_node, MeterBody{}).set_parent(panel);
}

void place_meter_panel(
    NonSend<online::NetState> net, Res<Meter> meter, Res<Settings> settings,
    OptRes<TopBar> top_bar,
    Query<transform::Visibility&, ui::Node&, HudMovable&, const ui::ComputedNode&,
          const ui::UiTransform&, With<MeterPanel>>
        panels) {
    const Whereabouts where = whereabouts(*net);
    // A fresh meter has neither a first tick nor the cleared mark, so the panel stays away until
    // something is counted. After a reset the mark alone keeps it visible.
    const bool is_shown = where.in_world && settings->interface.damage_meter &&
                          (meter->first_tick || meter->cleared);
    // NOTE: the panel's frame stands out past its node; 6 px show between it and the bar's.
    const float gap = panel_art::outset * look::panel_frame + 6.0f;
    // The town and the match are separate movable parts. Writing the current one into HudMovable
    // below is what makes drag_meter move the part that belongs to where the player is.
    const HudPart part = where.is_town ? HudPart::TownMeter : HudPart::DamageMeter;
    for (auto [visibility, node, movable, laid_out, moved] : panels) {
        // NOTE: the panel is drawn moved by its stored offset, so the bar is kept clear of
        // where it is drawn: a panel moved under the bar goes below it, one moved below the
        // bar or beside it stays.
        const ui::Val top = where.is_town ? ui::percent(42)
                            : laid_out.size.x > 0.0f
                                ? ui::px(below_top_bar(match_top, as_pointer(top_bar), gap,
                                                       span_of(laid_out), drawn_offset(moved)))
                                : ui::px(below_top_bar(match_top, as_pointer(top_bar), gap));
        visibility.set_if_neq(transform::Visibility{is_shown ? Mode::Inherited : Mode::Hidden});
        // Compared first and written only on a difference, so a panel that stands still is not
        // written every frame.
        if (node.get().top != top) {
            node->top = top;
        }
        movable.set_if_neq(HudMovable{part});
    }
}

void fit_meter_to_party_frames(
    Query<const ui::Node&, const ui::UiTransform&, const ui::ComputedNode&,
          const ui::UiGlobalTransform&, MeterRoom&, With<MeterPanel>>
        panels,
    Query<const ui::ComputedNode&, const ui::UiGlobalTransform&, With<MeterBody>> bodies,
    Query<const FrameRoot&, const ui::ComputedNode&, const ui::UiGlobalTransform&> frames) {
    // The teammates' frames and the panel have backdrops of different thickness, so each box is
    // grown by its own outset before they are compared.
    const float frame_outset = panel_art::outset * body_sizes(FrameKind::Party).edge;
    const float outset = panel_art::outset * look::panel_frame;
    for (auto [node, moved, laid_out, placed, room] : panels) {
        // place_meter_panel writes a pixel top above match_top only when the bar forces the panel
        // down, so the node itself tells whether it was pushed. In the town the top is a
        // percentage and never counts as pushed. The player's own offset is not part of this top,
        // so moving the panel does not by itself limit the rows.
        const bool is_pushed = node.top.kind == ui::ValKind::Px && node.top.value > match_top;
        if (!is_pushed || laid_out.size.y <= 0.0f || bodies.count() != 1) {
            room.set_if_neq(MeterRoom{});
            continue;
        }
        // NOTE: the top is this frame's; the rest is as last laid out, where the header's
        // height and the panel's width stay whatever the bar does.
        const auto [body_laid_out, body_placed] = *bodies.begin();
        const ui::Rect panel_box = drawn_box(laid_out, placed, outset);
        // Uses the top set for this frame plus the stored offset, because the laid-out box may
        // still show where the panel stood before the bar moved it.
        const float drawn_top = node.top.value + drawn_offset(moved).y;
        // Adds the body's distance from the panel's top to the new top. The panel's box was grown
        // by `outset`, so subtracting `outset` again gives the distance from the node's own edge.
        // If the panel was laid out at 16 with its body at 70, the distance is 54; a new top of 60
        // without an offset puts the body at 114.
        const float body_top = drawn_top + drawn_box(body_laid_out, body_placed, 0.0f).min.y -
                               panel_box.min.y - outset;
        std::optional<float> part_top;
        for (auto [root, frame, at] : frames) {
            if (root.subject.kind != FrameKind::Party || !frame.is_visible ||
                frame.size.y <= 0.0f) {
                continue;
            }
            const ui::Rect box = drawn_box(frame, at, frame_outset);
            // A frame counts if it starts no higher than the panel's own frame and comes within
            // the gap of it sideways. One that starts higher, or stands clear to the side, does
            // not limit the rows.
            const bool is_beneath = box.min.y >= drawn_top - outset &&
                                    box.min.x < panel_box.max.x + part_gap &&
                                    box.max.x > panel_box.min.x - part_gap;
            // Of several frames beneath, the highest one decides.
            if (is_beneath && (!part_top || box.min.y < *part_top)) {
                part_top = box.min.y;
            }
        }
        // Written only when the count differs: rebuild_meter_rows runs on a changed MeterRoom, so
        // a plain write each frame would respawn the rows each frame.
        room.set_if_neq(MeterRoom{part_top ? std::optional(rows_with_room(body_top, *part_top))
                                           : std::nullopt});
    }
}

void update_meter_header(
    Res<Meter> meter, Res<Shown> shown, Query<Entity, Added<MeterPanel>> built,
    Query<const MeterTab&, ui::BackgroundColor&, ui::BorderColor&> tabs,
    Query<ui::Text&, With<MeterClock>> clocks,
    Query<ui::Text&, With<MeterSummary>, Without<MeterClock>> summaries) {
    // A newly built panel passes even if neither resource changed; otherwise its clock would keep
    // the 0:00 and its summary the blank text they were spawned with.
    if (!meter.is_changed() && !shown.is_changed() && built.is_empty()) {
        return;
    }
    for (auto [tab, background, border] : tabs) {
        const bool is_chosen = tab.list == *shown;
        background.set_if_neq(ui::BackgroundColor{is_chosen ? look::chosen_tab : look::button});
        border.set_if_neq(ui::BorderColor::all(is_chosen ? look::chosen_border : look::no_border));
    }
    const std::string clock = clock_text(*meter);
    for (auto text : clocks) {
        if (text.get().value != clock) {
            text->value = clock;
        }
    }
    const std::string summary = summary_text(*meter, *shown);
    for (auto text : summaries) {
        if (text.get().value != summary) {
            text->value = summary;
        }
    }
}

void rebuild_meter_rows(Res<Meter> meter, Res<Shown> shown, Res<Content> content,
                        NonSend<online::NetState> net, MeterArt art, Local<RowsMemory> memory,
                        MeterWidgets widgets, Commands cmds) {
    // Rows are despawned and spawned anew rather than updated, so quiet frames leave here.
    // `is_loading` is the one reason to go on that lasts from run to run: it repeats the rebuild
    // until no shown row waits for its icon.
    if (!meter.is_changed() && !shown.is_changed() && widgets.built.is_empty() &&
        widgets.refitted.is_empty() && !memory->is_loading) {
        return;
    }
    if (widgets.bodies.count() != 1 || !content->pack) {
        return;
    }
    const Entity body = *widgets.bodies.begin();
    cmds.entity(body).despawn_descendants();
    const std::vector<MeterRow> rows = meter_rows(shown_list(*meter, *shown));
    std::size_t limit = row_limit(whereabouts(*net).is_town);
    for (const MeterRoom& room : widgets.rooms) {
        // The room can only lower the limit. In a match, room for 4 rows shows 4, room for 10
        // still shows 6, and a panel without a limit of its own keeps 6.
        limit = std::min(limit, room.rows.value_or(limit));
    }
    // The rows are sorted, so the first holds the largest total and its bar fills the width. Bars
    // compare with this row while percentages compare with the whole list: totals of 600, 300 and
    // 100 draw bars of 100%, 50% and about 17% beside shares of 60%, 30% and 10%.
    const std::uint64_t reference = rows.empty() ? 1 : std::max<std::uint64_t>(rows[0].total, 1);
    // Cleared before the loop, which sets it again if a row still waits. An empty list returns
    // with it cleared, so its message is not respawned every frame.
    memory->is_loading = false;
    if (rows.empty()) {
        (void)spawn_text(cmds, body, ui::Node{},
                         *shown == Shown::Healing ? "No healing yet." : "No damage yet.", 12.0f,
                         look::empty);
        return;
    }
    for (std::size_t i = 0; i < rows.size() && i < limit; ++i) {
        const ImageAnswer icon =
            row_icon(rows[i], *art.icons, as_pointer(art.source), *art.visuals);
        // The row is spawned without a picture for now, and a later rebuild puts the picture in.
        // Only rows within the limit ask for an icon, so hidden ones cannot keep the rebuild
        // running.
        if (icon.state == ArtState::Waiting) {
            memory->is_loading = true;
        }
        spawn_row(cmds, body, rows[i], reference, bar_color(*content->pack, *shown, rows[i].source),
                  icon.state == ArtState::Ready ? std::optional(icon.image) : std::nullopt);
    }
}

// --- Observers ---

void drag_meter(Trigger<ui::Pointer<ui::Drag>> drag,
                Query<const HudMovable&, With<MeterPanel>> panels, ResMut<Dragged> dragged,
                ResMut<Picked> picked, ResMut<Settings> settings, Res<ui::UiScale> scale,
                OptRes<ui::UiSurface> window, MovableParts parts) {
    // Stops the event before the button is checked, so a drag with another button does not travel
    // on to the parents either.
    drag.propagate(false);
    if (drag->event.button != ui::PointerButton::Primary || panels.is_empty()) {
        return;
    }
    // The part is read from the panel at each drag event, so the offset goes to the town's or the
    // match's part, whichever place_meter_panel set last.
    const HudPart part = (*panels.begin()).part;
    LayoutAccess access{std::move(dragged), std::move(picked), std::move(settings),
                        PartPlacement{scale->value, as_pointer(window), parts}};
    drag_part_by_pointer(access, part, drag->event.delta);
}

void drop_meter(Trigger<ui::Pointer<ui::DragEnd>> end, ResMut<Dragged> dragged,
                ResMut<Settings> settings) {
    end.propagate(false);
    drop_dragged_part(dragged, settings);
}

void show_meter_tab(Trigger<ui::Pointer<ui::Click>> click, Query<const MeterTab&> tabs,
                    ResMut<Shown> shown) {
    if (click->event.button != ui::PointerButton::Primary) {
        return;
    }
    auto tab = tabs.get(click.target());
    // Shown is written only for a different tab, since a change to it makes both the header and
    // the rows update. A target without a MeterTab changes nothing.
    if (tab && *shown != (*tab).list) {
        *shown = (*tab).list;
    }
}

void clear_meter(Trigger<ui::Pointer<ui::Click>> click, ResMut<Meter> meter) {
    if (click->event.button != ui::PointerButton::Primary) {
        return;
    }
    // The cleared mark set by this call keeps place_meter_panel showing the panel, and the change
    // to the meter brings the clock back to 0:00 and the "yet" message into the body.
    empty_meter(*meter);
}

void close_meter(Trigger<ui::Pointer<ui::Click>> click, ResMut<Settings> settings) {
    if (click->event.button != ui::PointerButton::Primary) {
        return;
    }
    // Only the option changes here. place_meter_panel reads it and hides the panel; the counted
    // numbers are not touched.
    settings->interface.damage_meter = false;
}

namespace {

Whereabouts whereabouts(const online::NetState& net) {
    if (!net.session || session::match_state(*net.session) == session::MatchState::NotInWorld) {
        return {};
    }
    const std::optional<protocol::server::EnterWorld>& entry = net.session->match.world;
    return Whereabouts{true, entry && entry->town};
}

// `of` must not be zero; meter_rows passes at least 1. The integer path is exact apart from
// rounding down, and the limit is checked by division because the product itself could wrap.
std::uint64_t percent_of(std::uint64_t total, std::uint64_t of) {
    if (total <= std::numeric_limits<std::uint64_t>::max() / 100) {
        return total * 100 / of;
    }
    // NOTE: only totals near the saturation point get here; the share is then within one
    // percent of the exact one.
    return static_cast<std::uint64_t>(std::floor(static_cast<long double>(total) * 100.0L /
                                                 static_cast<long double>(of)));
}

std::uint64_t grand_total(const std::map<std::string, MeterEntry>& list) {
    std::uint64_t sum = 0;
    for (const auto& [label, entry] : list) {
        // Compares with the room left below the maximum before adding, since an unsigned sum that
        // had already wrapped would look like a small valid total.
        sum = entry.total > std::numeric_limits<std::uint64_t>::max() - sum
                  ? std::numeric_limits<std::uint64_t>::max()
                  : sum + entry.total;
    }
    return sum;
}

/// The box a node is drawn in as last laid out, in logical px, grown by `outset` each side.
ui::Rect drawn_box(const ui::ComputedNode& node, const ui::UiGlobalTransform& at, float outset) {
    // The transform and the size are in physical pixels and the inverse scale factor brings them
    // to logical ones. With a factor of 0.5, a centre at 400 and a size of 200 become 200 and 100,
    // so the box runs from 150 to 250; an outset of 10 widens it to 140 to 260. The outset is
    // added last and is already logical.
    const glm::vec2 centre = at.translation * node.inverse_scale_factor;
    // NOTE: a node drawn shrunk (a frame column short of room) counts at its drawn size.
    const glm::vec2 drawn = node.size * glm::vec2(glm::length(at.x_axis), glm::length(at.y_axis));
    const glm::vec2 half = drawn * 0.5f * node.inverse_scale_factor + outset;
    return ui::Rect{centre - half, centre + half};
}

/// A text with the interface's shadow.
Entity spawn_text(Commands& cmds, Entity parent, ui::Node node, std::string text, float size,
                  ui::Color color) {
    return cmds
        .spawn(std::move(node), ui::Text{std::move(text)},
               ui::TextFont{{}, size, ui::FontWeight::Normal}, ui::TextColor{color},
               interface_shadow())
        .set_parent(parent)
        .id();
}

void spawn_title_bar(Commands& cmds, Entity panel) {
    ui::Node bar_node;
    bar_node.align_items = ui::AlignItems::Center;
    bar_node.column_gap = ui::px(4);
    bar_node.padding = ui::UiRect::all(ui::px(3));
    const Entity bar =
        cmds.spawn(bar_node, ui::BackgroundColor{look::title_bar}).set_parent(panel).id();
    // The observers sit on the bar, not on the panel, so the title bar is the handle for dragging
    // and the rows are not.
    cmds.entity(bar).observe(drag_meter).observe(drop_meter);

    ui::Node tab_node;
    tab_node.padding = ui::UiRect{ui::px(8), ui::px(8), ui::px(1), ui::px(1)};
    // Every tab has the border from the start, transparent until chosen, so switching tabs changes
    // colours without shifting the layout.
    tab_node.border = ui::UiRect::all(ui::px(1));
    for (const Shown list : {Shown::Damage, Shown::Healing}) {
        const Entity tab = cmds.spawn(tab_node, ui::BackgroundColor{look::button},
                                      ui::BorderColor::all(look::no_border), MeterTab{list})
                               .set_parent(bar)
                               .id();
        cmds.entity(tab).observe(show_meter_tab);
        (void)spawn_text(cmds, tab, ui::Node{}, list == Shown::Damage ? "Damage" : "Healing",
                         12.0f, ui::white);
    }

    ui::Node clock_node;
    // An automatic left margin takes up the free width, which pushes the clock and the buttons
    // spawned after it to the right end of the bar.
    clock_node.margin.left = ui::Val::automatic();
    cmds.entity(spawn_text(cmds, bar, clock_node, "0:00", 11.0f, look::muted))
        .insert(MeterClock{});

    ui::Node reset_node;
    reset_node.padding = ui::UiRect{ui::px(6), ui::px(6), ui::px(0), ui::px(0)};
    const Entity reset =
        cmds.spawn(reset_node, ui::BackgroundColor{look::button}).set_parent(bar).id();
    cmds.entity(reset).observe(clear_meter);
    (void)spawn_text(cmds, reset, ui::Node{}, "Reset", 11.0f, ui::white);

    const Entity close =
        cmds.spawn(ui::Node{}, ui::BackgroundColor{look::button}).set_parent(bar).id();
    cmds.entity(close).observe(close_meter);
    (void)spawn_text(cmds, close, ui::Node{}, "\u00d7", 13.0f, look::muted);
}

ImageAnswer row_icon(const MeterRow& row, Icons& icons, const IconSource* source,
                     const content::visuals::Visuals& visuals) {
    if (row.source.spell) {
        return spell_icon_image(icons, source, visuals, *row.source.spell);
    }
    if (row.source.aura) {
        return aura_icon_image(icons, source, visuals, *row.source.aura);
    }
    return load_cached_image(icons, source, attack_icon);
}

void spawn_row(Commands& cmds, Entity body, const MeterRow& row, std::uint64_t reference,
               ui::Color bar, const std::optional<render::Handle<render::Image>>& icon) {
    ui::Node row_node;
    row_node.height = ui::px(row_height);
    row_node.padding = ui::UiRect{ui::px(2), ui::px(2), ui::px(0), ui::px(0)};
    row_node.column_gap = ui::px(5);
    row_node.align_items = ui::AlignItems::Center;
    const Entity row_entity =
        cmds.spawn(row_node, ui::BackgroundColor{look::row}).set_parent(body).id();

    // The reference is the largest total and at least 1, so the division is defined and the result
    // normally lies within 0 to 1 already.
    const double fraction =
        std::clamp(static_cast<double>(row.total) / static_cast<double>(reference), 0.0, 1.0);
    ui::Node bar_node;
    // Taken out of the row's flow, so the bar uses no width of its own, and spawned before the
    // icon and texts, which come on top of it.
    bar_node.position_type = ui::PositionType::Absolute;
    bar_node.left = ui::px(0);
    bar_node.top = ui::px(0);
    bar_node.height = ui::percent(100);
    bar_node.width = ui::percent(static_cast<float>(fraction * 100.0));
    ui::Color fill = bar;
    fill.a = look::bar_alpha;
    cmds.spawn(bar_node, ui::BackgroundColor{fill}).set_parent(row_entity);

    // The box is spawned even without a picture, so labels start at the same place and do not jump
    // when an icon arrives.
    ui::Node icon_node;
    icon_node.width = ui::px(16);
    icon_node.height = ui::px(16);
    icon_node.flex_shrink = 0.0f;
    const Entity icon_box = cmds.spawn(icon_node).set_parent(row_entity).id();
    if (icon) {
        ui::ImageNode image;
        image.image = *icon;
        cmds.entity(icon_box).insert(image);
    }

    // NOTE: a row is one line: a long label is cut at the numbers rather than squeezing them.
    ui::Node name_box;
    // A flex item does not normally shrink below its content's width. A minimum of zero lets the
    // label's box give way, and the clipping hides what no longer fits, while the numbers keep
    // their width with a shrink factor of zero.
    name_box.min_width = ui::px(0);
    name_box.overflow = ui::Overflow::clip();
    const Entity name = cmds.spawn(name_box).set_parent(row_entity).id();
    spawn_row_text(cmds, name, ui::Node{}, row.label, 12.0f, ui::white, ui::Justify::Left);
    ui::Node number_node;
    number_node.flex_shrink = 0.0f;
    if (row.crit_share) {
        spawn_row_text(cmds, row_entity, number_node, fmt::format("{}% crit", *row.crit_share),
                       11.0f, look::muted, ui::Justify::Left);
    }
    ui::Node amount_node = number_node;
    amount_node.margin.left = ui::Val::automatic();
    spawn_row_text(cmds, row_entity, amount_node, group_thousands(row.total), 12.0f, ui::white,
                   ui::Justify::Left);
    ui::Node share_node = number_node;
    // A fixed width with the text set to the right lines the percentages up, whether they have one
    // digit or three.
    share_node.width = ui::px(30);
    spawn_row_text(cmds, row_entity, share_node, fmt::format("{}%", row.share), 11.0f,
                   look::muted, ui::Justify::Right);
}

void spawn_row_text(Commands& cmds, Entity row, ui::Node node, std::string text, float size,
                    ui::Color color, ui::Justify justify) {
    cmds.entity(spawn_text(cmds, row, std::move(node), std::move(text), size, color))
        .insert(ui::TextLayout{justify, ui::LineBreak::NoWrap});
}

}  // namespace
}  // namespace detail
}  // namespace vornhall::play::meter
