#pragma once
// What a spell leaves on the ground: an area that burns, heals or slows whoever stands in it
// ("Flamestrike, 16 m wide for 8 sec: enemies in it are taking 20 damage every 1 sec."), a
// pair of gateways, a trap that waits for the first enemy, or a marker to teleport back to.
// Auras are read through the aura lookup; traps and areas from the pack.

#include <string>

#include "content/describe/phrasing.hpp"
#include "content/pack/effect.hpp"

namespace vornhall::content {
struct Pack;
}  // namespace vornhall::content

namespace vornhall::content::describe {

/// "{name}, {width} m wide for {duration}", then what it does to enemies, to you and your
/// allies, and to you while you stand in it, ending with a period.
[[nodiscard]] std::string describe_area(const Pack& pack, const AuraLookup& auras, AreaId area);

/// The sentence of an effect that lays `area`: "Lays {area}" or, for a gateway, "Opens a {}
/// there and another at your feet, ...".
[[nodiscard]] std::string describe_area_effect(const Pack& pack, const AuraLookup& auras,
                                               AreaId area);

/// The sentence of an effect that throws `trap` at `to`: what it does to the first enemy to
/// step in and what it leaves behind, or where a marker is laid.
[[nodiscard]] std::string describe_trap(const Pack& pack, const AuraLookup& auras, TrapId trap,
                                        const EffectTarget& to);

}  // namespace vornhall::content::describe
