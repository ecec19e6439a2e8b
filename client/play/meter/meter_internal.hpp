#pragma once
// The meter panel's rules as plain functions (rows, shares, the clock and summary texts, bar
// colours) and its systems and observers, registered by `MeterPlugin`.
//
// Index: Looks · Rows and texts · Components · Systems · Observers

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/online/net_state.hpp"
#include "client/play/frames/frame_parts.hpp"
#include "client/play/meter/meter.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/top_bar.hpp"
#include "client/settings/settings.hpp"
#include "client/toolkit/hud_layout_editor.hpp"
#include "client/toolkit/hud_placement.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "client/toolkit/ui.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::play::meter::detail {

// --- Looks ---

namespace look {
inline constexpr ui::Color title_bar = ui::srgba(0.0f, 0.0f, 0.0f, 0.55f);
inline constexpr ui::Color button = ui::srgba(0.12f, 0.10f, 0.08f, 0.9f);
inline constexpr ui::Color chosen_tab = ui::srgba(0.30f, 0.24f, 0.05f, 0.9f);
inline constexpr ui::Color chosen_border = ui::srgba(0.62f, 0.50f, 0.25f, 1.0f);
inline constexpr ui::Color no_border = ui::srgba(0.0f, 0.0f, 0.0f, 0.0f);
inline constexpr ui::Color muted = ui::srgba(0.75f, 0.72f, 0.62f, 1.0f);
inline constexpr ui::Color summary = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
inline constexpr ui::Color empty = ui::srgba(0.55f, 0.53f, 0.47f, 1.0f);
inline constexpr ui::Color row = ui::srgba(0.0f, 0.0f, 0.0f, 0.45f);
inline constexpr ui::Color healing = ui::srgba(0.35f, 0.85f, 0.35f, 1.0f);
inline constexpr ui::Color auto_attack = ui::srgba(0.70f, 0.66f, 0.60f, 1.0f);
/// The bar's alpha over its colour.
inline constexpr float bar_alpha = 0.6f;
/// The backdrop thickness of the panel (as every HUD panel).
inline constexpr float panel_frame = 22.0f;
}  // namespace look

// --- Rows and texts ---

/// One shown row of the meter.
struct MeterRow {
    std::string label;
    /// Critical hits in percent of the hits; none without hits.
    std::optional<std::uint32_t> crit_share;
    EffectSource source;
    std::uint64_t total = 0;
    /// The row's percent of the list's grand total.
    std::uint64_t share = 0;
    bool operator==(const MeterRow&) const = default;
};

/// Every entry of `list` as a row, largest total first, equal totals in label order; the
/// shares are of the whole list.
[[nodiscard]] std::vector<MeterRow> meter_rows(const std::map<std::string, MeterEntry>& list);

/// Rows shown at most: 8 in the town, 6 elsewhere.
[[nodiscard]] std::size_t row_limit(bool is_town);

/// The list `shown` selects.
[[nodiscard]] const std::map<std::string, MeterEntry>& shown_list(const Meter& meter,
                                                                  Shown shown);

/// The clock "{m}:{ss}" of the time counted: 0:00 while empty, else at least 0:01.
[[nodiscard]] std::string clock_text(const Meter& meter);

/// "{total} total  ·  {rate} a second" of the shown list.
[[nodiscard]] std::string summary_text(const Meter& meter, Shown shown);

/// The bar's colour of a row (opaque): green on the Healing tab, else by the school of the
/// row's spell, else of its aura, else the auto attack's. An id outside the pack counts as
/// Physical.
[[nodiscard]] ui::Color bar_color(const content::Pack& pack, Shown shown,
                                  const EffectSource& source);

/// The rows a panel has room for above a part beneath it: the panel's body drawn from
/// `body_top` and the part's frame from `part_top` (logical px); as many as end the panel's
/// frame 6 px above the part's, at least one and at most 64.
[[nodiscard]] std::size_t rows_with_room(float body_top, float part_top) noexcept;

// --- Components ---

/// The rows the panel has room for (component on the panel): none while nothing holds it
/// short.
struct MeterRoom {
    std::optional<std::size_t> rows;
    bool operator==(const MeterRoom&) const = default;
};

// --- Systems ---

/// Spawns the hidden panel with its title bar, tabs, clock, buttons, summary and body.
void build_meter_panel(ecs::Commands cmds);

/// Shows the panel while the player is in a world with `damage_meter` on and the meter has
/// counted or was cleared; places it for the town or a match, in a match below a bar across
/// the top of the screen that comes near it sideways where the panel is drawn (moved by its
/// stored offset).
void place_meter_panel(
    ecs::NonSend<online::NetState> net, ecs::Res<Meter> meter, ecs::Res<Settings> settings,
    ecs::OptRes<TopBar> top_bar,
    ecs::Query<transform::Visibility&, ui::Node&, HudMovable&, const ui::ComputedNode&,
               const ui::UiTransform&, ecs::With<MeterPanel>>
        panels);

/// While a bar across the top has pushed the panel down, the rows it has room for above the
/// shown teammate frames beneath it where it is drawn (as last laid out); no limit while it
/// stands at its place. So the pushed panel's frame stays clear of the teammates' frames.
void fit_meter_to_party_frames(
    ecs::Query<const ui::Node&, const ui::UiTransform&, const ui::ComputedNode&,
               const ui::UiGlobalTransform&, MeterRoom&, ecs::With<MeterPanel>>
        panels,
    ecs::Query<const ui::ComputedNode&, const ui::UiGlobalTransform&, ecs::With<MeterBody>> bodies,
    ecs::Query<const FrameRoot&, const ui::ComputedNode&, const ui::UiGlobalTransform&> frames);

/// The tabs' colours, the clock and the summary, when the meter or the tab changed (or a
/// panel was just built).
void update_meter_header(
    ecs::Res<Meter> meter, ecs::Res<Shown> shown,
    ecs::Query<ecs::Entity, ecs::Added<MeterPanel>> built,
    ecs::Query<const MeterTab&, ui::BackgroundColor&, ui::BorderColor&> tabs,
    ecs::Query<ui::Text&, ecs::With<MeterClock>> clocks,
    ecs::Query<ui::Text&, ecs::With<MeterSummary>, ecs::Without<MeterClock>> summaries);

/// Whether the last rebuild left a row without its icon while icons were loading.
struct RowsMemory {
    bool is_loading = false;
};

/// Where the rows' icons come from.
struct MeterArt : ecs::ParamGroup {
    ecs::Res<content::visuals::Visuals> visuals;
    ecs::ResMut<Icons> icons;
    ecs::OptRes<IconSource> source;
};

/// The meter's bodies and rooms, and which were built or refitted.
struct MeterWidgets : ecs::ParamGroup {
    ecs::Query<ecs::Entity, ecs::With<MeterBody>> bodies;
    ecs::Query<ecs::Entity, ecs::Added<MeterBody>> built;
    ecs::Query<const MeterRoom&> rooms;
    ecs::Query<ecs::Entity, ecs::Changed<MeterRoom>> refitted;
};

/// Respawns the rows of the shown list under the body, at most as many as the panel has room
/// for, when the meter, the tab or that room changed, a body was just built, or icons were
/// still loading at the last rebuild.
void rebuild_meter_rows(ecs::Res<Meter> meter, ecs::Res<Shown> shown, ecs::Res<Content> content,
                        ecs::NonSend<online::NetState> net, MeterArt art,
                        ecs::Local<RowsMemory> memory, MeterWidgets widgets, ecs::Commands cmds);

// --- Observers ---

/// A primary drag of the title bar moves the panel along the layout grid.
void drag_meter(ecs::Trigger<ui::Pointer<ui::Drag>> drag,
                ecs::Query<const HudMovable&, ecs::With<MeterPanel>> panels,
                ecs::ResMut<Dragged> dragged, ecs::ResMut<Picked> picked,
                ecs::ResMut<Settings> settings, ecs::Res<ui::UiScale> scale,
                ecs::OptRes<ui::UiSurface> window, MovableParts parts);

/// The drag's end stores the panel's place for its part.
void drop_meter(ecs::Trigger<ui::Pointer<ui::DragEnd>> end, ecs::ResMut<Dragged> dragged,
                ecs::ResMut<Settings> settings);

/// A primary click on a tab shows its list.
void show_meter_tab(ecs::Trigger<ui::Pointer<ui::Click>> click,
                    ecs::Query<const MeterTab&> tabs, ecs::ResMut<Shown> shown);

/// A primary click on Reset empties the meter and keeps the empty panel on screen.
void clear_meter(ecs::Trigger<ui::Pointer<ui::Click>> click, ecs::ResMut<Meter> meter);

/// A primary click on "×" turns the `damage_meter` option off.
void close_meter(ecs::Trigger<ui::Pointer<ui::Click>> click, ecs::ResMut<Settings> settings);

}  // namespace vornhall::play::meter::detail
