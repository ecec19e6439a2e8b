#pragma once
// What every cast bar shows, decided each frame right after the Present phase: the cast its
// unit makes according to the newest snapshot (advancing with the session's server clock),
// else the player's own cast request still in flight (for bars that ask for it), else the
// short afterglow of a cast that has just ended in the colour of its outcome, read from the
// frame's combat events. `show_casts` then draws the bars from their `CastState`.

#include <cstdint>
#include <optional>
#include <string>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/online/net_plugin.hpp"
#include "client/play/castbar/cast_bar.hpp"
#include "client/play/shared/cast_feedback.hpp"
#include "client/play/shared/frame_view.hpp"
#include "client/play/shared/icon_art.hpp"
#include "client/play/shared/kit.hpp"
#include "client/play/shared/shared.hpp"
#include "client/toolkit/icon_cache.hpp"

namespace vornhall::online {
struct NetState;
}  // namespace vornhall::online

namespace vornhall::play {

/// Adds `track_casts` then `show_casts`, chained, after `PlaySet::Present`.
struct CastBarPlugin {
    void build(ecs::App& app) const;
};

namespace cast_linger {
inline constexpr float finished = 0.3f;
inline constexpr float interrupted = 0.8f;
inline constexpr float interrupted_fade = 0.2f;
inline constexpr float stopped = 0.25f;
}  // namespace cast_linger

/// How the casts of one frame's combat events ended, by caster.
struct CastEnding {
    CastOutcome outcome;
    content::SpellId spell = 0;
};

/// Whether `unit`'s cast of `spell` cannot be interrupted now: the spell says so, or one of
/// the unit's auras makes it immune, uninterruptible, or unkickable for that spell at its
/// stack count. `kit` (the local hero's) replaces the pack for the spell and for the unit's
/// own auras; ids neither holds count as nothing.
[[nodiscard]] bool cast_is_uninterruptible(const content::Pack& pack,
                                           const content::ResolvedBuild* kit,
                                           const protocol::UnitState& unit,
                                           content::SpellId spell,
                                           UnknownContent* unknown = nullptr);

/// Turns each bar's unit's cast and the frame's combat events into its `CastState`.
void track_casts(ecs::NonSend<online::NetState> net, ecs::OptRes<Content> content,
                 ecs::OptRes<Kit> kit, ecs::OptRes<CastFeedback> feedback,
                 ecs::Res<ecs::Time> time, ecs::MessageReader<online::ServerEvent> events,
                 ecs::ResMut<UnknownContent> unknown,
                 ecs::Query<const CastOf&, CastState&> bars);

namespace cast_colors {
inline constexpr ui::Color channel = ui::srgba(0.3f, 0.85f, 0.35f, 1.0f);
inline constexpr ui::Color steady = ui::srgba(0.62f, 0.62f, 0.66f, 1.0f);
inline constexpr ui::Color steady_border = ui::srgba(0.85f, 0.87f, 0.92f, 1.0f);
inline constexpr ui::Color finished = ui::srgba(1.0f, 0.94f, 0.7f, 1.0f);
inline constexpr ui::Color stopped = ui::srgba(0.45f, 0.45f, 0.45f, 1.0f);
inline constexpr ui::Color interrupted = ui::srgba(0.85f, 0.15f, 0.12f, 1.0f);
}  // namespace cast_colors

/// What a bar shows in one frame.
struct CastView {
    ui::Color bar;
    ui::Color border;
    float alpha = 1.0f;
    float fill = 0.0f;
    content::SpellId spell = 0;
    /// None: the spell's name.
    std::optional<std::string> label;
    std::string time;
    bool casting = false;
};

/// The view of a bar's state; none when it shows nothing.
[[nodiscard]] std::optional<CastView> cast_view(const CastState& state);


/// The bar's parts: icon, name, time, track, fill and spark.
struct CastWidgets : ecs::ParamGroup {
    ecs::Query<const ecs::Children&> tree;
    ecs::Query<ui::ImageNode&, ecs::With<CastIcon>> icon_nodes;
    ecs::Query<ui::Text&, ui::TextColor&, ecs::With<CastName>> names;
    ecs::Query<ui::Text&, ui::TextColor&, ecs::With<CastTime>> times;
    ecs::Query<ui::BackgroundColor&, ui::BorderColor&, ecs::With<CastTrack>> tracks;
    ecs::Query<ui::Node&, ui::BackgroundColor&, ecs::With<CastFill>> fills;
    ecs::Query<ui::Node&, transform::Visibility&, ecs::With<CastSpark>> sparks;
};

/// Draws every cast bar from its `CastState`.
void show_casts(IconArt art,
                ecs::Query<const CastState&, transform::Visibility&, const ecs::Children&,
                           ecs::Without<CastSpark>>
                    roots,
                CastWidgets widgets);

}  // namespace vornhall::play
