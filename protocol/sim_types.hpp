// Simulation types that travel inside messages: the action a player asks for, the events of a
// simulation tick, the phase of a match and a unit's match totals. Field order is wire order.
// Fields whose meaning only the game server fixes are named by their position.
//
// Sections: action, match phase, small unions of events, simulation events.

#pragma once

#include <cstdint>
#include <optional>
#include <tuple>
#include <type_traits>
#include <variant>

#include "content/ids.hpp"
#include "protocol/compact.hpp"

namespace vornhall::protocol {

/// The content's damage schools, in wire order.
enum class School : std::uint8_t { Physical, Arcane, Fire, Frost, Nature, Shadow, Holy };
constexpr std::size_t wire_variant_count(School) {
    return 7;
}

/// A direction as two signed bytes, each component times 127.
struct Facing {
    std::int8_t x = 0;
    std::int8_t y = 0;
};
constexpr auto wire_fields(std::type_identity<Facing>) {
    return std::tuple{&Facing::x, &Facing::y};
}

// --- Action ---

namespace action {

/// Cast a spell on an optional target unit.
struct CastSpell {
    content::SpellId spell = 0;
    std::optional<std::uint16_t> target;
};
constexpr auto wire_fields(std::type_identity<CastSpell>) {
    return std::tuple{&CastSpell::spell, &CastSpell::target};
}

/// Stop the cast in progress.
struct StopCasting {};

/// Remove one of the hero's own auras.
struct CancelAura {
    content::AuraId aura = 0;
};
constexpr auto wire_fields(std::type_identity<CancelAura>) {
    return std::tuple{&CancelAura::aura};
}

/// Make a unit the hero's target.
struct SetTarget {
    std::uint16_t unit = 0;
};
constexpr auto wire_fields(std::type_identity<SetTarget>) {
    return std::tuple{&SetTarget::unit};
}

/// Clear the hero's target.
struct ClearTarget {};

/// Cast a spell at a ground point (x, y in hundredths, height as a 16-bit pattern).
struct CastAt {
    content::SpellId spell = 0;
    std::int32_t x = 0;
    std::int32_t y = 0;
    std::optional<std::uint16_t> height;
};
constexpr auto wire_fields(std::type_identity<CastAt>) {
    return std::tuple{&CastAt::spell, &CastAt::x, &CastAt::y, &CastAt::height};
}

}  // namespace action

/// An action the player asks for at one tick.
using Action = std::variant<action::CastSpell, action::StopCasting, action::CancelAura,
                            action::SetTarget, action::ClearTarget, action::CastAt>;

// --- Match phase ---

namespace phase {

/// Before the gates open, from `tick`.
struct Preparation {
    std::uint64_t tick = 0;
};
constexpr auto wire_fields(std::type_identity<Preparation>) {
    return std::tuple{&Preparation::tick};
}

/// The gates opened at `tick`.
struct Open {
    std::uint64_t tick = 0;
};
constexpr auto wire_fields(std::type_identity<Open>) {
    return std::tuple{&Open::tick};
}

/// The match is decided; `winner` is the winning team, absent when nobody won.
struct Over {
    std::optional<std::uint8_t> winner;
    std::uint64_t tick = 0;
};
constexpr auto wire_fields(std::type_identity<Over>) {
    return std::tuple{&Over::winner, &Over::tick};
}

}  // namespace phase

/// The phase of a match.
using MatchPhase = std::variant<phase::Preparation, phase::Open, phase::Over>;

// --- Small unions of events ---

/// Why a cast was refused: 26 kinds, kinds 4 and 5 carry a school.
using RefusalKind =
    std::variant<Empty<0>, Empty<1>, Empty<2>, Empty<3>, Payload<4, School>, Payload<5, School>,
                 Empty<6>, Empty<7>, Empty<8>, Empty<9>, Empty<10>, Empty<11>, Empty<12>, Empty<13>,
                 Empty<14>, Empty<15>, Empty<16>, Empty<17>, Empty<18>, Empty<19>, Empty<20>,
                 Empty<21>, Empty<22>, Empty<23>, Empty<24>, Empty<25>>;

/// How a cast was interrupted: kind 2 carries a school, kind 3 the interrupting unit.
using InterruptKind = std::variant<Empty<0>, Empty<1>, Payload<2, School>,
                                   Payload<3, std::uint16_t>, Empty<4>, Empty<5>, Empty<6>>;

/// What happened to a ward (three kinds; 2 means it stopped the aura).
using WardOutcome = Choice<3>;

// --- Simulation events ---

namespace event {

/// The match changed phase.
struct Phase {
    MatchPhase phase;
};
constexpr auto wire_fields(std::type_identity<Phase>) {
    return std::tuple{&Phase::phase};
}

/// A unit started casting.
struct CastStart {
    std::uint16_t caster = 0;
    content::SpellId spell = 0;
    std::optional<std::uint16_t> target;
    std::uint32_t fourth = 0;
};
constexpr auto wire_fields(std::type_identity<CastStart>) {
    return std::tuple{&CastStart::caster, &CastStart::spell, &CastStart::target,
                      &CastStart::fourth};
}

/// Event kinds 2 and 3: a caster, a second value and an optional target.
template <std::size_t Kind>
struct CasterEvent {
    std::uint16_t caster = 0;
    std::uint16_t second = 0;
    std::optional<std::uint16_t> target;
};
template <std::size_t Kind>
constexpr auto wire_fields(std::type_identity<CasterEvent<Kind>>) {
    return std::tuple{&CasterEvent<Kind>::caster, &CasterEvent<Kind>::second,
                      &CasterEvent<Kind>::target};
}

/// "{} burns {} of {}'s mana".
struct ManaBurn {
    std::uint16_t source = 0;
    std::uint16_t target = 0;
    std::uint32_t amount = 0;
};
constexpr auto wire_fields(std::type_identity<ManaBurn>) {
    return std::tuple{&ManaBurn::source, &ManaBurn::target, &ManaBurn::amount};
}

/// Event kind 5.
struct Event5 {
    std::uint16_t unit = 0;
    std::uint16_t second = 0;
};
constexpr auto wire_fields(std::type_identity<Event5>) {
    return std::tuple{&Event5::unit, &Event5::second};
}

/// A cast was refused.
struct Refused {
    std::uint16_t unit = 0;
    content::SpellId spell = 0;
    RefusalKind reason;
};
constexpr auto wire_fields(std::type_identity<Refused>) {
    return std::tuple{&Refused::unit, &Refused::spell, &Refused::reason};
}

/// "{}'s {} is interrupted".
struct Interrupted {
    std::uint16_t unit = 0;
    content::SpellId spell = 0;
    InterruptKind how;
};
constexpr auto wire_fields(std::type_identity<Interrupted>) {
    return std::tuple{&Interrupted::unit, &Interrupted::spell, &Interrupted::how};
}

/// Event kind 8.
struct Event8 {
    std::uint32_t first = 0;
    std::uint16_t unit = 0;
    std::uint16_t other_unit = 0;
    std::optional<std::uint16_t> fourth;
    std::optional<std::uint16_t> another_unit;
    bool sixth = false;
};
constexpr auto wire_fields(std::type_identity<Event8>) {
    return std::tuple{&Event8::first,  &Event8::unit,         &Event8::other_unit,
                      &Event8::fourth, &Event8::another_unit, &Event8::sixth};
}

/// Event kind 9.
struct Event9 {
    std::uint32_t first = 0;
    std::uint16_t unit = 0;
};
constexpr auto wire_fields(std::type_identity<Event9>) {
    return std::tuple{&Event9::first, &Event9::unit};
}

/// A hit; without spell and aura it is a plain attack.
struct Damage {
    std::uint16_t source = 0;
    std::uint16_t target = 0;
    std::optional<School> school;
    std::optional<content::SpellId> spell;
    std::optional<content::AuraId> aura;
    std::uint32_t amount = 0;
    std::uint32_t absorbed = 0;
    /// The part of `amount` beyond the target's remaining health.
    std::uint32_t overkill = 0;
    bool crit = false;
};
constexpr auto wire_fields(std::type_identity<Damage>) {
    return std::tuple{&Damage::source,   &Damage::target,   &Damage::school,
                      &Damage::spell,    &Damage::aura,     &Damage::amount,
                      &Damage::absorbed, &Damage::overkill, &Damage::crit};
}

/// "{} dodges {}'s {}".
struct Dodge {
    std::uint16_t source = 0;
    std::uint16_t target = 0;
    std::optional<content::SpellId> spell;
};
constexpr auto wire_fields(std::type_identity<Dodge>) {
    return std::tuple{&Dodge::source, &Dodge::target, &Dodge::spell};
}

/// A heal.
struct Heal {
    std::uint16_t source = 0;
    std::uint16_t target = 0;
    std::optional<content::SpellId> spell;
    std::optional<content::AuraId> aura;
    std::uint32_t amount = 0;
    std::uint32_t overheal = 0;
    bool crit = false;
};
constexpr auto wire_fields(std::type_identity<Heal>) {
    return std::tuple{&Heal::source, &Heal::target,   &Heal::spell, &Heal::aura,
                      &Heal::amount, &Heal::overheal, &Heal::crit};
}

/// Event kind 13.
struct Event13 {
    std::uint16_t unit = 0;
    std::uint16_t other_unit = 0;
};
constexpr auto wire_fields(std::type_identity<Event13>) {
    return std::tuple{&Event13::unit, &Event13::other_unit};
}

/// Event kinds 14 ("{} reflects {}") and 15 ("{} grounds {}").
template <std::size_t Kind>
struct SpellTurned {
    std::uint16_t unit = 0;
    std::uint16_t other_unit = 0;
    content::SpellId spell = 0;
};
template <std::size_t Kind>
constexpr auto wire_fields(std::type_identity<SpellTurned<Kind>>) {
    return std::tuple{&SpellTurned<Kind>::unit, &SpellTurned<Kind>::other_unit,
                      &SpellTurned<Kind>::spell};
}
using Reflect = SpellTurned<14>;
using Ground = SpellTurned<15>;

/// "{} gains {}".
struct Gain {
    std::uint16_t unit = 0;
    content::AuraId aura = 0;
    std::uint16_t other_unit = 0;
    std::uint32_t fourth = 0;
};
constexpr auto wire_fields(std::type_identity<Gain>) {
    return std::tuple{&Gain::unit, &Gain::aura, &Gain::other_unit, &Gain::fourth};
}

/// Event kind 17: "{}'s ward stops {}" when the outcome is 2.
struct Event17 {
    std::uint16_t unit = 0;
    content::AuraId aura = 0;
    WardOutcome outcome;
};
constexpr auto wire_fields(std::type_identity<Event17>) {
    return std::tuple{&Event17::unit, &Event17::aura, &Event17::outcome};
}

/// Event kind 18: "{}'s {} is dispelled" when the reason is 4.
struct Event18 {
    std::uint16_t unit = 0;
    content::AuraId aura = 0;
    Choice<7> reason;
};
constexpr auto wire_fields(std::type_identity<Event18>) {
    return std::tuple{&Event18::unit, &Event18::aura, &Event18::reason};
}

/// "A stack of {}'s {} is dispelled".
struct StackDispelled {
    std::uint16_t unit = 0;
    content::AuraId aura = 0;
};
constexpr auto wire_fields(std::type_identity<StackDispelled>) {
    return std::tuple{&StackDispelled::unit, &StackDispelled::aura};
}

/// Event kind 20.
struct Event20 {
    std::uint16_t unit = 0;
    Choice<7> second;
    std::uint64_t third = 0;
};
constexpr auto wire_fields(std::type_identity<Event20>) {
    return std::tuple{&Event20::unit, &Event20::second, &Event20::third};
}

/// "{} dies".
struct Died {
    std::uint16_t unit = 0;
    std::optional<std::uint16_t> killer{};
};
constexpr auto wire_fields(std::type_identity<Died>) {
    return std::tuple{&Died::unit, &Died::killer};
}

/// Event kind 22.
struct Event22 {
    std::uint16_t unit = 0;
};
constexpr auto wire_fields(std::type_identity<Event22>) {
    return std::tuple{&Event22::unit};
}

/// Event kinds 23 and 24.
template <std::size_t Kind>
struct PairEvent {
    std::uint16_t first = 0;
    std::uint16_t unit = 0;
    std::uint16_t other_unit = 0;
};
template <std::size_t Kind>
constexpr auto wire_fields(std::type_identity<PairEvent<Kind>>) {
    return std::tuple{&PairEvent<Kind>::first, &PairEvent<Kind>::unit,
                      &PairEvent<Kind>::other_unit};
}

/// "{} is ready".
struct Ready {
    std::uint16_t unit = 0;
};
constexpr auto wire_fields(std::type_identity<Ready>) {
    return std::tuple{&Ready::unit};
}

/// "Everyone is ready".
struct AllReady {
    std::uint64_t first = 0;
};
constexpr auto wire_fields(std::type_identity<AllReady>) {
    return std::tuple{&AllReady::first};
}

}  // namespace event

/// One event of a simulation tick (27 kinds, one byte per tag).
using SimEvent =
    std::variant<event::Phase, event::CastStart, event::CasterEvent<2>, event::CasterEvent<3>,
                 event::ManaBurn, event::Event5, event::Refused, event::Interrupted, event::Event8,
                 event::Event9, event::Damage, event::Dodge, event::Heal, event::Event13,
                 event::Reflect, event::Ground, event::Gain, event::Event17, event::Event18,
                 event::StackDispelled, event::Event20, event::Died, event::Event22,
                 event::PairEvent<23>, event::PairEvent<24>, event::Ready, event::AllReady>;

/// A unit's totals in the match result.
struct UnitStats {
    std::uint64_t damage = 0;
    std::uint64_t healing = 0;
    std::uint64_t damage_taken = 0;
    std::uint64_t absorbed = 0;
    std::uint32_t interrupts = 0;
    std::uint32_t killing_blows = 0;
};
constexpr auto wire_fields(std::type_identity<UnitStats>) {
    return std::tuple{&UnitStats::damage,   &UnitStats::healing,    &UnitStats::damage_taken,
                      &UnitStats::absorbed, &UnitStats::interrupts, &UnitStats::killing_blows};
}

}  // namespace vornhall::protocol
