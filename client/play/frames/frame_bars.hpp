#pragma once
// The health and resource bars of the unit frames and their texts, kept true to the newest
// snapshot: the health fill in its class or side colour, the doomed share inside it (health
// that running periodic effects will still take), the absorb shield after it, the resource
// fill, track and text; in the same pass the name and spec texts. `doomed_fraction` and
// `unit_resource_pool` are shared with the nameplates and the callouts.

#include <array>
#include <cstdint>
#include <optional>

#include "engine/app/app.hpp"
#include "engine/ui/color.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/frames/frame_parts.hpp"
#include "client/play/shared/frame_view.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/toolkit/ui.hpp"
#include "content/pack/pack.hpp"
#include "protocol/snapshot.hpp"

namespace vornhall::online {
struct NetState;
}  // namespace vornhall::online
namespace vornhall::play::scoreboard {
struct ClassColors;
}  // namespace vornhall::play::scoreboard

namespace vornhall::play {

// --- Doomed health ---

/// One periodic aura as the doomed share counts it.
struct PeriodicTicks {
    /// Health each tick takes.
    std::uint32_t amount = 0;
    /// Ticks between two periodic ticks; above 0.
    std::uint32_t interval = 1;
    std::uint32_t applied = 0;
    std::uint32_t period_start = 0;
    /// 4294967295: never.
    std::uint32_t expiry = 0;
    /// Grow steps; 0: the aura does not grow.
    std::uint8_t grows = 0;
};

/// The health an aura's remaining ticks take from `now` on (a tick due exactly at `now` still
/// counts), in 32-bit arithmetic that saturates. Computed in closed form: one product per run
/// of equal multiplier, so an aura that never expires costs no more than one that does.
[[nodiscard]] std::uint32_t remaining_periodic(const PeriodicTicks& aura, std::uint64_t now);

/// The multiplier of tick `k` (counted from 1) of a growing aura: 1 + min(floor(max(S + (k −
/// 1) × interval − A, 0) × m / max(E − A, 1)), m − 1), saturating at 32 bits.
[[nodiscard]] std::uint32_t growth_multiplier(const PeriodicTicks& aura, std::uint64_t k);

/// The share of the unit's current health that its periodic auras will still take, 0 to 1
/// (0 for a dead unit). Auras the pack does not hold add nothing.
[[nodiscard]] float doomed_fraction(const content::Pack& pack, const protocol::UnitState& unit,
                                    std::uint64_t now, UnknownContent* unknown = nullptr);

// --- Resource pools ---

/// The resource pool a unit shows, with its current amount.
struct ShownPool {
    content::ResourceKind kind = content::ResourceKind::Mana;
    float max = 0.0f;
    std::array<float, 3> rates{};
    /// The snapshot amount divided by 10.
    float current = 0.0f;
    bool operator==(const ShownPool&) const = default;
};

/// The pool a unit shows: the further pool its first form aura shows (when the class has one
/// of that kind other than its primary kind), else the class's primary pool with the spec's
/// mana maximum. `class_word` packs the class and spec as `roster_class_word`; none without
/// a known class.
[[nodiscard]] std::optional<ShownPool> unit_resource_pool(const content::Pack& pack,
                                                          std::uint32_t class_word,
                                                          const protocol::UnitState& unit,
                                                          UnknownContent* unknown = nullptr);

/// The colour of a pool kind (Mana without a pool).
[[nodiscard]] ui::Color resource_color(std::optional<content::ResourceKind> kind) noexcept;

/// The health text of a frame: "Dead", "{} / {}" on the player's and the target's frames,
/// else "{}%".
[[nodiscard]] std::string health_text(FrameKind kind, std::uint16_t health,
                                      std::uint16_t max_health);

/// The resource text: "{} / {}" for Mana and Runic Power, the amount alone for the others
/// (empty at 0).
[[nodiscard]] std::string resource_text(const ShownPool& pool);

// --- Systems ---

/// The frames' bars and texts: health, resource, name and spec.
struct FrameTextWidgets : ecs::ParamGroup {
    ecs::Query<const FrameHealth&, ui::Node&, ui::BackgroundColor&, Smooth&, FillUnit&> healths;
    ecs::Query<const FrameHealthText&, ui::Text&> health_texts;
    ecs::Query<const FrameResource&, ui::Node&, ui::BackgroundColor&, Smooth&, FillUnit&> resources;
    ecs::Query<const FrameResourceText&, ui::Text&> resource_texts;
    ecs::Query<const FrameName&, ui::Text&, WantedName&> names;
    ecs::Query<const FrameSpec&, ui::Text&> specs;
};

/// Health fill, health text, resource fill and text, name and spec texts.
void update_frame_texts(ecs::NonSend<online::NetState> net, ecs::Res<Target> target,
                        ecs::Res<Focus> focus, ecs::OptRes<Content> content,
                        ecs::OptRes<scoreboard::ClassColors> colors,
                        ecs::ResMut<UnknownContent> unknown, FrameTextWidgets widgets);

/// The doomed overlays inside each health fill.
void update_frame_doomed(ecs::NonSend<online::NetState> net, ecs::Res<Target> target,
                         ecs::Res<Focus> focus, ecs::OptRes<Content> content,
                         ecs::ResMut<UnknownContent> unknown,
                         ecs::Query<const FrameHealth&, const ecs::Children&> healths,
                         ecs::Query<ui::Node&, ecs::With<Doomed>> overlays);

/// The absorb-shield overlays beside each health fill.
void update_frame_shields(ecs::NonSend<online::NetState> net, ecs::Res<Target> target,
                          ecs::Res<Focus> focus,
                          ecs::Query<const FrameHealth&, const ecs::Parent&> healths,
                          ecs::Query<const ecs::Children&> parents,
                          ecs::Query<ui::Node&, ecs::With<Shielded>> overlays);

/// The resource track's colour: the pool's colour darkened.
void update_resource_tracks(ecs::NonSend<online::NetState> net, ecs::Res<Target> target,
                            ecs::Res<Focus> focus, ecs::OptRes<Content> content,
                            ecs::ResMut<UnknownContent> unknown,
                            ecs::Query<const FrameResourceTrack&, ui::BackgroundColor&> tracks);

/// Where a shield of `absorb` sits on a bar at `health` of `max_health`: (left, width) in
/// percent.
[[nodiscard]] std::pair<float, float> shield_span(std::uint16_t health, std::uint16_t max_health,
                                                  std::uint64_t absorb) noexcept;

/// Where `unit`'s absorb shields sit on its health bar (`shield_span` of the sum of its auras'
/// absorbs); (0, 0) for null.
[[nodiscard]] std::pair<float, float> unit_shield_span(const protocol::UnitState* unit) noexcept;

/// Writes `span` (left, width in percent) into every `Shielded` child of `track`, each only
/// when it differs.
void write_shield_overlays(ecs::Entity track, std::pair<float, float> span,
                           const ecs::Query<const ecs::Children&>& parents,
                           ecs::Query<ui::Node&, ecs::With<Shielded>>& overlays);

}  // namespace vornhall::play
