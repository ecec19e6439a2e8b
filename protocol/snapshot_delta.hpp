// The wire form of a world state: `SnapshotDelta` (a snapshot relative to an optional
// baseline, sent as a datagram or reliably as a full snapshot) and the server datagram that
// carries it or a ping answer. Applying a delta to a stored snapshot lives beside the
// snapshot type, not here. Field order is wire order; unnamed fields are named by position.

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <tuple>
#include <type_traits>
#include <variant>
#include <vector>

#include "content/ids.hpp"
#include "protocol/compact.hpp"
#include "protocol/sim_types.hpp"

namespace vornhall::protocol {

/// A position in hundredths of a metre.
struct Point16 {
    std::int16_t x = 0;
    std::int16_t y = 0;
};
constexpr auto wire_fields(std::type_identity<Point16>) {
    return std::tuple{&Point16::x, &Point16::y};
}

/// The rune colours.
enum class RuneKind : std::uint8_t { Blood, Frost, Unholy };
constexpr std::size_t wire_variant_count(RuneKind) {
    return 3;
}

/// One rune of a unit.
struct Rune {
    RuneKind kind = RuneKind::Blood;
    bool second = false;
    std::uint32_t third = 0;
};
constexpr auto wire_fields(std::type_identity<Rune>) {
    return std::tuple{&Rune::kind, &Rune::second, &Rune::third};
}

/// What a unit is casting or channelling.
struct Cast {
    content::SpellId spell = 0;
    std::optional<std::uint16_t> target;
    std::uint32_t start = 0;  ///< tick
    std::uint32_t end = 0;    ///< tick
};
constexpr auto wire_fields(std::type_identity<Cast>) {
    return std::tuple{&Cast::spell, &Cast::target, &Cast::start, &Cast::end};
}

/// One aura on a unit.
struct UnitAura {
    content::AuraId aura = 0;
    std::uint16_t source = 0;
    std::uint32_t start = 0;
    std::uint32_t fourth = 0;
    std::uint32_t end = 0;
    std::uint16_t sixth = 0;
    std::uint8_t stacks = 0;
    std::uint16_t eighth = 0;
};
constexpr auto wire_fields(std::type_identity<UnitAura>) {
    return std::tuple{&UnitAura::aura, &UnitAura::source, &UnitAura::start,
                      &UnitAura::fourth, &UnitAura::end, &UnitAura::sixth,
                      &UnitAura::stacks, &UnitAura::eighth};
}

/// A utility spell and, while it cools down, the tick it is ready again.
struct UtilityState {
    content::SpellId spell = 0;
    std::optional<std::uint32_t> ready_at;
};
constexpr auto wire_fields(std::type_identity<UtilityState>) {
    return std::tuple{&UtilityState::spell, &UtilityState::ready_at};
}

/// The changed fields of one unit; absent means unchanged.
struct UnitUpdate {
    std::uint16_t id = 0;
    std::optional<Point16> position;
    std::optional<std::int16_t> height;
    std::optional<Facing> facing;
    std::optional<std::uint16_t> health;
    std::optional<std::uint16_t> max_health;
    std::optional<std::uint32_t> resource;  ///< tenths
    std::optional<std::vector<std::uint32_t>> pools;
    std::optional<std::vector<Rune>> runes;
    std::optional<std::optional<Cast>> cast;
    std::optional<std::vector<UnitAura>> auras;
    std::optional<std::optional<std::uint32_t>> twelfth;
    std::optional<std::optional<std::uint16_t>> target;
    std::optional<bool> in_combat;
    std::optional<bool> fifteenth;
    std::optional<std::vector<UtilityState>> utilities;
};
constexpr auto wire_fields(std::type_identity<UnitUpdate>) {
    return std::tuple{&UnitUpdate::id,        &UnitUpdate::position,   &UnitUpdate::height,
                      &UnitUpdate::facing,    &UnitUpdate::health,     &UnitUpdate::max_health,
                      &UnitUpdate::resource,  &UnitUpdate::pools,      &UnitUpdate::runes,
                      &UnitUpdate::cast,      &UnitUpdate::auras,      &UnitUpdate::twelfth,
                      &UnitUpdate::target,    &UnitUpdate::in_combat,  &UnitUpdate::fifteenth,
                      &UnitUpdate::utilities};
}

/// A spectator in the stands.
struct CrowdMember {
    std::uint16_t id = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    Facing facing;
    bool flag = false;
    std::optional<std::uint32_t> jumped_at;
};
constexpr auto wire_fields(std::type_identity<CrowdMember>) {
    return std::tuple{&CrowdMember::id,     &CrowdMember::x,    &CrowdMember::y,
                      &CrowdMember::facing, &CrowdMember::flag, &CrowdMember::jumped_at};
}

/// An entry of the snapshot's first unnamed list.
struct EntryA {
    std::uint32_t first = 0;
    std::optional<std::uint16_t> second;
    std::uint16_t third = 0;
    std::uint16_t fourth = 0;
    std::uint16_t fifth = 0;
    std::uint16_t sixth = 0;
};
constexpr auto wire_fields(std::type_identity<EntryA>) {
    return std::tuple{&EntryA::first, &EntryA::second, &EntryA::third,
                      &EntryA::fourth, &EntryA::fifth, &EntryA::sixth};
}

namespace ground {

struct Trap {
    content::TrapId trap = 0;
};
constexpr auto wire_fields(std::type_identity<Trap>) {
    return std::tuple{&Trap::trap};
}
struct Area {
    content::AreaId area = 0;
};
constexpr auto wire_fields(std::type_identity<Area>) {
    return std::tuple{&Area::area};
}

}  // namespace ground

/// What lies on the ground.
using GroundKind = std::variant<ground::Trap, ground::Area>;

/// A trap or an area lying on the ground.
struct GroundObject {
    std::uint32_t id = 0;
    GroundKind kind;
    std::uint16_t owner = 0;
    std::int16_t x = 0;
    std::int16_t y = 0;
    std::uint16_t sixth = 0;
    std::uint32_t armed_at = 0;
    std::uint32_t eighth = 0;
};
constexpr auto wire_fields(std::type_identity<GroundObject>) {
    return std::tuple{&GroundObject::id,    &GroundObject::kind,  &GroundObject::owner,
                      &GroundObject::x,     &GroundObject::y,     &GroundObject::sixth,
                      &GroundObject::armed_at, &GroundObject::eighth};
}

/// A spell cooling down and the tick all its charges are back.
struct SpellCooldown {
    content::SpellId spell = 0;
    std::uint32_t ready_at = 0;
};
constexpr auto wire_fields(std::type_identity<SpellCooldown>) {
    return std::tuple{&SpellCooldown::spell, &SpellCooldown::ready_at};
}

/// The own unit's arc while airborne (the own state's tenth field; absent when grounded).
/// `is_still` travels as the movement's air state byte: false (0) is airborne with the
/// horizontal velocity fixed, true (1) airborne without one, so the player may still steer
/// once; `own_air_state` turns it into the movement step's value.
struct Airborne {
    std::uint64_t arc_tick = 0;
    float arc_base = 0.0F;              ///< metres
    std::uint32_t arc_ticks = 0;        ///< the arc's half length in ticks
    std::array<float, 2> velocity{};    ///< horizontal, metres a second
    bool is_still = false;
};
constexpr auto wire_fields(std::type_identity<Airborne>) {
    return std::tuple{&Airborne::arc_tick, &Airborne::arc_base, &Airborne::arc_ticks,
                      &Airborne::velocity, &Airborne::is_still};
}

/// The own state's fourteenth field.
struct OwnExtra {
    std::uint16_t first = 0;
    std::uint8_t second = 0;
};
constexpr auto wire_fields(std::type_identity<OwnExtra>) {
    return std::tuple{&OwnExtra::first, &OwnExtra::second};
}

/// The server's state of the player's own unit.
struct OwnState {
    std::uint16_t unit = 0;
    std::array<float, 2> position{};  ///< metres
    float height = 0.0F;
    std::array<float, 2> facing{};    ///< the direction the prediction starts from
    std::optional<std::uint64_t> last_input;
    std::uint32_t gcd_end = 0;
    std::vector<SpellCooldown> cooldowns;
    std::array<std::uint32_t, 7> lockouts{};  ///< per school, in school order
    bool prediction_off = false;  ///< while true the session does not replay its inputs
    std::optional<Airborne> airborne;  ///< absent while grounded
    std::uint32_t fill_ins = 0;
    std::optional<std::uint16_t> attacking;
    std::optional<content::SpellId> queued;
    std::optional<OwnExtra> fourteenth;
};
constexpr auto wire_fields(std::type_identity<OwnState>) {
    return std::tuple{&OwnState::unit,       &OwnState::position,  &OwnState::height,
                      &OwnState::facing,     &OwnState::last_input, &OwnState::gcd_end,
                      &OwnState::cooldowns,  &OwnState::lockouts,  &OwnState::prediction_off,
                      &OwnState::airborne,      &OwnState::fill_ins,  &OwnState::attacking,
                      &OwnState::queued,     &OwnState::fourteenth};
}

/// What the watched-cooldowns bar shows of one unit.
struct WatchedUnit {
    std::uint16_t unit = 0;
    std::vector<content::SpellId> bar;
    std::vector<content::SpellId> extra;
    std::uint32_t fourth = 0;
    std::vector<SpellCooldown> cooldowns;
};
constexpr auto wire_fields(std::type_identity<WatchedUnit>) {
    return std::tuple{&WatchedUnit::unit, &WatchedUnit::bar, &WatchedUnit::extra,
                      &WatchedUnit::fourth, &WatchedUnit::cooldowns};
}

/// A world state at `tick`, relative to `baseline` when present, else standing alone.
struct SnapshotDelta {
    std::uint64_t tick = 0;
    std::optional<std::uint64_t> baseline;
    std::optional<MatchPhase> phase;
    std::vector<UnitUpdate> units;  ///< strictly increasing ids
    std::vector<std::uint16_t> removed_units;
    std::optional<std::vector<EntryA>> list_a;
    std::optional<std::vector<GroundObject>> ground;
    std::optional<std::optional<OwnState>> own;
    std::vector<CrowdMember> crowd;  ///< strictly increasing ids
    std::vector<std::uint16_t> removed_crowd;
    std::vector<WatchedUnit> watched;  ///< strictly increasing units
    std::vector<std::uint16_t> removed_watched;
};
constexpr auto wire_fields(std::type_identity<SnapshotDelta>) {
    return std::tuple{&SnapshotDelta::tick,          &SnapshotDelta::baseline,
                      &SnapshotDelta::phase,         &SnapshotDelta::units,
                      &SnapshotDelta::removed_units, &SnapshotDelta::list_a,
                      &SnapshotDelta::ground,        &SnapshotDelta::own,
                      &SnapshotDelta::crowd,         &SnapshotDelta::removed_crowd,
                      &SnapshotDelta::watched,       &SnapshotDelta::removed_watched};
}

/// The answer to a ping.
struct Pong {
    std::uint32_t seq = 0;
    std::uint64_t sent_us = 0;
    std::uint64_t server_tick = 0;
    float tick_fraction = 0.0F;  ///< 0 to 1; receivers clamp it
    std::uint32_t held_us = 0;
};
constexpr auto wire_fields(std::type_identity<Pong>) {
    return std::tuple{&Pong::seq, &Pong::sent_us, &Pong::server_tick, &Pong::tick_fraction,
                      &Pong::held_us};
}

/// An unreliable message from the server.
using ServerDatagram = std::variant<SnapshotDelta, Pong>;

}  // namespace vornhall::protocol
