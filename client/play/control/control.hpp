#pragma once
// What controls a hero, shown three ways: the alert band across the screen that tells the
// local player what stuns, fears, roots or silences the hero ("Stunned", "Polymorphed") or
// which school an interrupt locked ("Interrupted"), with an icon, the time left and an
// emptying bar; the icon and countdown of the controlling aura over unit frame portraits and
// nameplates; and the colour that auras such as frozen or iced give their bearers' models.
// Everything here only presents what the server decided: the latest snapshot's auras and
// lockouts, and the tick events that name the interrupting spell.
//
//     // The frames and nameplates hang an overlay under a portrait and keep its unit current:
//     spawn_control_overlay({portrait, cmds}, unit, true);
//
// Sections: Plugin, Control effects, Lockouts, Alert, Overlays.

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/ui/color.hpp"

#include "client/play/shared/prelude.hpp"
#include "client/toolkit/skin.hpp"
#include "content/pack/pack.hpp"
#include "protocol/snapshot.hpp"

namespace vornhall::play {

// --- Plugin ---

/// Adds `Lockouts`; the alert's tree on entering the world and the reset of `Lockouts` on
/// leaving it; and in `PlaySet::Present` the chain `record_lockouts`, `show_control_alert`,
/// with `apply_aura_tints` and `show_control_overlays` beside it. Needs the play plugin's
/// resources (`Content`, the visuals, `Icons`, `UnitEntities`) and the network module.
struct ControlPlugin {
    void build(ecs::App& app) const;
};

/// The control plugin's sets (`PlaySet::Present`).
enum class ControlSystems : std::uint8_t {
    /// After it, `Lockouts` holds every lockout the server reported up to this frame.
    Lockouts,
};

// --- Control effects ---

/// The loss-of-control effect of one aura entry; it borrows the entry, valid for the frame.
struct ControlEffect {
    /// The entry causing the effect (start tick, end tick, aura).
    const protocol::UnitAura* aura = nullptr;
    /// The title shown for the effect ("Stunned").
    std::string_view name;
    /// 1 to 5; larger wins.
    std::uint8_t priority = 0;
};

/// The effect of one aura entry: "Immune" (priority 1) when the aura carries `ImmuneAll`,
/// else its strongest `Control` modifier (a later one wins a tie; the form names when the
/// aura has a form), else none. With `harmful_only` an aura that is not harmful has none; so
/// has an aura the pack does not hold.
[[nodiscard]] std::optional<ControlEffect> aura_control_effect(const content::Pack& pack,
                                                               const protocol::UnitAura& entry,
                                                               bool harmful_only);

/// The effect that applies to a unit with these aura entries: the highest priority, then the
/// latest end tick, then the last in the list; none when no entry has an effect.
[[nodiscard]] std::optional<ControlEffect> current_control_effect(
    const content::Pack& pack, std::span<const protocol::UnitAura> entries, bool harmful_only);

// --- Lockouts ---

/// One school lockout of the local unit, as the tick events reported it.
struct SchoolLockout {
    /// The tick of the events batch that reported it.
    std::uint64_t start = 0;
    /// The tick it ends at, as the server said.
    std::uint64_t end = 0;
    /// The spell whose icon the alert shows (the interrupter's when it was seen).
    std::optional<content::SpellId> spell;
    bool operator==(const SchoolLockout&) const = default;
};

/// The local unit's lockouts, one slot per school in `School` order (resource; all empty
/// at start and after leaving the world). A slot keeps its last lockout; the alert uses it
/// only while its end equals the latest snapshot's.
struct Lockouts {
    std::array<std::optional<SchoolLockout>, 7> schools;
    bool operator==(const Lockouts&) const = default;
};

/// Queues an empty `Lockouts` (runs when the world is left).
void reset_lockouts(ecs::Commands cmds);

// --- Alert ---

namespace control_look {
/// The colour of a control effect's title and bar.
inline constexpr ui::Color alert = ui::srgba(1.0f, 0.82f, 0.25f, 1.0f);
/// The colours of a school lockout's title and bar, in `School` order.
inline constexpr std::array<ui::Color, 7> schools = {
    ui::srgba(0.95f, 0.38f, 0.2f, 1.0f), ui::srgba(0.8f, 0.5f, 1.0f, 1.0f),
    ui::srgba(1.0f, 0.5f, 0.12f, 1.0f),  ui::srgba(0.45f, 0.78f, 1.0f, 1.0f),
    ui::srgba(0.45f, 1.0f, 0.4f, 1.0f),  ui::srgba(0.62f, 0.28f, 0.9f, 1.0f),
    ui::srgba(1.0f, 0.88f, 0.45f, 1.0f),
};
}  // namespace control_look

/// Marker: the alert band (it carries `Appear`; hidden while nothing controls the hero).
struct Alert {
    bool operator==(const Alert&) const = default;
};
/// Marker: the alert's icon.
struct AlertIcon {
    bool operator==(const AlertIcon&) const = default;
};
/// Marker: the alert's title ("Stunned").
struct AlertTitle {
    bool operator==(const AlertTitle&) const = default;
};
/// Marker: the alert's detail line (the time left).
struct AlertDetail {
    bool operator==(const AlertDetail&) const = default;
};
/// Marker: the alert bar's fill, as wide as the share of the time left.
struct AlertFill {
    bool operator==(const AlertFill&) const = default;
};

// --- Overlays ---

/// On an overlay node over a portrait or nameplate: the unit whose control effect it shows
/// (written by the frames and nameplates that own it).
struct ControlOverlay {
    std::optional<std::uint16_t> unit;
    bool operator==(const ControlOverlay&) const = default;
};

/// Marker: the countdown text under an overlay.
struct ControlTime {
    bool operator==(const ControlTime&) const = default;
};

/// Queues an overlay covering `parent` (hidden, not pickable) that shows the icon of the aura
/// controlling `unit`, with a countdown text when `with_countdown` is set.
void spawn_control_overlay(ChildSpawner parent, std::optional<std::uint16_t> unit,
                           bool with_countdown);

}  // namespace vornhall::play
