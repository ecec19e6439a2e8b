#pragma once
// The small resource widgets of the unit frames: the combo-point pips under the target frame,
// which light up with a pop as points are gained, pulse at five points and fade out when they
// are spent; and the rune rows, one coloured icon per rune of the frame's unit with a dark
// sweep while it comes back. Both show their streamed art (the knob, the rune textures) once
// the image cache has it, and plain colours until then.

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/frames/frame_parts.hpp"
#include "client/play/shared/frame_view.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::online {
struct NetState;
}  // namespace vornhall::online

namespace vornhall::play {

namespace combo_look {
inline constexpr std::string_view knob = "war3.w3mod/ui/widgets/escmenu/orc/orc-slider-knob.dds";
/// The knob's tint while unlit; lit it is white.
inline constexpr ui::Color knob_unlit = ui::srgba(0.32f, 0.3f, 0.3f, 1.0f);
/// The plain pip without the knob, unlit and lit.
inline constexpr ui::Color plain_unlit = ui::srgba(0.1f, 0.1f, 0.1f, 0.9f);
inline constexpr ui::Color plain_lit = ui::srgba(0.85f, 0.1f, 0.05f, 1.0f);
/// Seconds of a gained pip's pop, from 1.4 times its size back to 1.
inline constexpr float pop_secs = 0.12f;
/// Seconds a spent pip takes to fade out.
inline constexpr float fade_secs = 0.2f;
/// The pulse of the lit pips at this many points or more: ±0.06 of their size.
inline constexpr std::uint8_t pulse_from = 5;
}  // namespace combo_look

namespace rune_look {
/// The textures by kind (blood, frost, unholy), then the death rune's.
inline constexpr std::array<std::string_view, 4> textures{
    "wow/interface/playerframe/ui-playerframe-deathknight-blood.blp",
    "wow/interface/playerframe/ui-playerframe-deathknight-frost.blp",
    "wow/interface/playerframe/ui-playerframe-deathknight-unholy.blp",
    "wow/interface/playerframe/ui-playerframe-deathknight-death.blp",
};
/// The plain colours in the same order (alpha 1 when ready, 0.4 while it comes back).
inline constexpr std::array<ui::Color, 4> colors{
    ui::srgba(0.85f, 0.12f, 0.15f), ui::srgba(0.25f, 0.6f, 1.0f),
    ui::srgba(0.3f, 0.85f, 0.2f), ui::srgba(0.7f, 0.35f, 0.95f)};
/// The texture's tint while the rune comes back; ready it is white.
inline constexpr ui::Color recharging = ui::srgba(0.45f, 0.45f, 0.45f, 1.0f);
/// The plain colour's alpha while the rune comes back.
inline constexpr float recharging_alpha = 0.4f;
/// The recharge time when no class of the pack has rune rules, ticks.
inline constexpr std::uint32_t default_refresh = 240;
}  // namespace rune_look

/// The combo points the frames show of the newest snapshot: their number when they lie on
/// `target`, or on any unit while one of the `own` unit's auras carries points from target
/// to target (`CarriesPoints`); 0 without points, without a target or otherwise.
[[nodiscard]] std::uint8_t shown_combo_points(const content::Pack& pack,
                                              const protocol::Snapshot& newest,
                                              std::optional<std::uint16_t> own,
                                              std::optional<std::uint16_t> target,
                                              UnknownContent* unknown);

/// The ticks a spent rune takes to come back: the refresh of the first class of the pack
/// that has rune rules, else `rune_look::default_refresh`. The same for every unit.
[[nodiscard]] std::uint32_t rune_refresh_ticks(const content::Pack& pack) noexcept;

/// The share of `refresh` ticks the rune still needs at server time `now` (fractional
/// ticks), 0 (ready) to 1.
[[nodiscard]] float rune_fraction(const protocol::Rune& rune, double now,
                                  std::uint32_t refresh) noexcept;

/// Where the pips' icons come from.
struct ComboArt : ecs::ParamGroup {
    ecs::OptRes<Content> content;
    ecs::ResMut<Icons> icons;
    ecs::OptRes<IconSource> source;
    ecs::OptRes<SharpImages> sharp;
    ecs::ResMut<UnknownContent> unknown;
};

/// The combo rows and their pips.
struct ComboWidgets : ecs::ParamGroup {
    ecs::Query<const ComboRow&, transform::Visibility&> rows;
    ecs::Query<const ComboPip&, PipGlow&, ui::UiTransform&, ui::BackgroundColor&, ui::ImageNode&>
        pips;
};

/// The pips' fill, pop, scale and colours and the combo row's visibility. Without a synced
/// session (or a pack) there are no points: lit pips fade and the row then hides.
void update_combo_pips(ecs::NonSend<online::NetState> net, ecs::Res<Target> target,
                       ecs::Res<Focus> focus, ComboArt art, ecs::Res<ecs::Time> time,
                       ComboWidgets widgets);

/// Where the runes' icons come from.
struct RuneArt : ecs::ParamGroup {
    ecs::ResMut<Icons> icons;
    ecs::OptRes<IconSource> source;
    ecs::OptRes<SharpImages> sharp;
};

/// The rune rows, icons and sweeps.
struct RuneWidgets : ecs::ParamGroup {
    ecs::Query<const RuneRow&, ui::Node&, transform::Visibility&> rows;
    ecs::Query<const RuneIcon&, ui::BackgroundColor&, ui::ImageNode&> icons_of;
    ecs::Query<const RuneSweep&, ui::BackgroundGradient&> sweeps;
};

/// The rune rows' display, each rune's texture or colour and its sweep; cells beyond the
/// unit's runes are left clear. Changes nothing while the session's clock is not running.
void update_runes(ecs::NonSend<online::NetState> net, ecs::Res<Target> target,
                  ecs::Res<Focus> focus, ecs::OptRes<Content> content, RuneArt art,
                  RuneWidgets widgets);

}  // namespace vornhall::play
