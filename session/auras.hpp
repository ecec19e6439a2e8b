#pragma once
// What the session reads of the content's aura modifiers: loss of control, slows and speed
// boosts. The content pack's aura table is turned into an `AuraModifierTable` once, indexed
// by aura id; ids that come from snapshots are looked up with a bounds check, so an id the
// table does not know has no modifiers.

#include <cstdint>
#include <span>
#include <variant>
#include <vector>

namespace vornhall::session {

/// The loss-of-control kinds, in content order.
enum class ControlKind : std::uint8_t {
    Stun,
    Incapacitate,
    Fear,
    Root,
    Silence,
    Disorient,
    Horror
};

/// The modifiers the session reads; every other modifier of the content is `OtherModifier`.
namespace modifier {
/// Loss of control of one kind.
struct Control {
    ControlKind kind = ControlKind::Stun;
};
/// Slows ground speed by a fraction.
struct Slow {
    float value = 0.0f;
};
/// A slow that fades linearly to nothing over the aura's length.
struct FadingSlow {
    float value = 0.0f;
};
/// Raises ground speed by a fraction.
struct Speed {
    float value = 0.0f;
};
/// Makes slows ineffective.
struct ImmuneSlow {};
/// `Speed` per dose (stack).
struct SpeedPerDose {
    float value = 0.0f;
};
/// Haste of every cast by a fraction.
struct GlobalHaste {
    float value = 0.0f;
};
/// Haste of every cast by a fraction per dose, compounding.
struct AttackSpeedPerDose {
    float value = 0.0f;
};
/// Attack speed by a fraction.
struct AttackSpeed {
    float value = 0.0f;
};
/// Any modifier the session does not read.
struct Other {};
}  // namespace modifier

/// One aura modifier as the session reads it.
using Modifier =
    std::variant<modifier::Control, modifier::Slow, modifier::FadingSlow, modifier::Speed,
                 modifier::ImmuneSlow, modifier::SpeedPerDose, modifier::GlobalHaste,
                 modifier::AttackSpeedPerDose, modifier::AttackSpeed, modifier::Other>;

/// The modifiers of every aura, indexed by aura id.
struct AuraModifierTable {
    /// Entry i holds the modifiers of aura id i, in content order.
    std::vector<std::vector<Modifier>> auras;
};

/// One aura on a unit as a snapshot lists it.
struct UnitAura {
    /// First tick it is active.
    std::uint32_t start_tick = 0;
    /// Last tick it is active.
    std::uint32_t end_tick = 0;
    /// Aura id in the content.
    std::uint16_t aura = 0;
    /// Stack count.
    std::uint8_t dose = 1;
};

/// The modifiers of an aura id; empty for an id outside the table.
[[nodiscard]] std::span<const Modifier> aura_modifiers(const AuraModifierTable& table,
                                                       std::uint16_t aura);

/// Whether the aura has a loss-of-control modifier of one of the kinds.
[[nodiscard]] bool aura_has_control(const AuraModifierTable& table, std::uint16_t aura,
                                    std::span<const ControlKind> kinds);

/// The effective modifiers of the auras active at `tick` (start <= tick <= end), in order,
/// with per-dose and fading modifiers resolved into `out` (emptied first): `SpeedPerDose` v
/// becomes `Speed` v n, `GlobalHaste` v becomes (1 + v)^n - 1, `AttackSpeedPerDose` v becomes
/// `AttackSpeed` v n, and `FadingSlow` v becomes `Slow` v left / length.
void active_modifiers(std::span<const UnitAura> auras, const AuraModifierTable& table,
                      std::uint64_t tick, std::vector<Modifier>& out);

}  // namespace vornhall::session
