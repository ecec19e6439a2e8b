#pragma once
// Test support for the cast checks: a small pack made by hand (four classes, spells and auras
// the test adds), the hero's kit over it, and a match whose latest snapshot, own state,
// roster, clock and local prediction the test sets up directly. Header-only, so the
// benchmarks use it too.
//
//     MatchFixture m;
//     const content::SpellId bolt = m.add_spell(m.spell("bolt", 30.0f));
//     m.add_unit(2, {10.0f, 0.0f}, 1);
//     EXPECT_EQ(m.attempt(bolt, 2), std::nullopt);

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "client/play/hotbar/usability.hpp"
#include "client/play/input/cast_attempt.hpp"
#include "client/play/shared/cast_feedback.hpp"
#include "client/play/shared/input_links.hpp"
#include "content/pack/pack.hpp"
#include "content/talents/hero_build.hpp"
#include "net/connection.hpp"
#include "protocol/server_messages.hpp"
#include "protocol/snapshot.hpp"
#include "session/interpolate.hpp"
#include "session/session.hpp"
#include "session/snapshots.hpp"
#include "sim/vec2.hpp"

namespace vornhall::play::test {

/// The fixture's classes, by id.
namespace classes {
inline constexpr content::ClassId warrior = 0;  ///< Rage
inline constexpr content::ClassId mage = 1;     ///< Mana
inline constexpr content::ClassId rogue = 2;    ///< Energy
inline constexpr content::ClassId knight = 3;   ///< Runic Power, with an Energy pool
}  // namespace classes

/// The units the tests name: the hero (always unit 1), and the ids tests give an enemy, an
/// ally and the hero's pet.
namespace units {
inline constexpr std::uint16_t me = 1;
inline constexpr std::uint16_t enemy = 2;
inline constexpr std::uint16_t ally = 3;
inline constexpr std::uint16_t pet = 4;
}  // namespace units

/// A position in metres as the snapshot keeps it (hundredths).
inline protocol::Point16 hundredths(sim::Vec2 at) {
    return protocol::Point16{static_cast<std::int16_t>(std::lround(at.x * 100.0f)),
                             static_cast<std::int16_t>(std::lround(at.y * 100.0f))};
}

/// A direction as the snapshot keeps it (times 127).
inline protocol::Facing facing_of(sim::Vec2 direction) {
    return protocol::Facing{static_cast<std::int8_t>(std::lround(direction.x * 127.0f)),
                            static_cast<std::int8_t>(std::lround(direction.y * 127.0f))};
}

/// The direction at `degrees` counter-clockwise from east.
inline sim::Vec2 direction(float degrees) {
    const double radians = degrees * 3.14159265358979323846 / 180.0;
    return sim::Vec2{static_cast<float>(std::cos(radians)), static_cast<float>(std::sin(radians))};
}

/// An effect of `kind` reaching `to`.
inline content::Effect effect(content::EffectKind kind,
                              content::EffectTargetKind to = content::EffectTargetKind::Target) {
    content::Effect made;
    made.kind = std::move(kind);
    made.to.kind = to;
    return made;
}

/// A match around local unit 1 of class `hero` at (0, 0) facing east, at server tick 1000.
class MatchFixture {
public:
    explicit MatchFixture(content::ClassId hero = classes::mage) : hero_class_(hero) {
        add_class("warrior", content::ResourceKind::Rage);
        add_class("mage", content::ResourceKind::Mana);
        add_class("rogue", content::ResourceKind::Energy);
        add_class("knight", content::ResourceKind::RunicPower)
            .pools.push_back(content::PoolEntry{content::CheckedPool{content::ResourceKind::Energy,
                                                                     100.0f, {}},
                                                std::nullopt});
        pack.rules.global_cooldown = 45;
        pack.rules.global_cooldown_floor = 30;
        session = session::new_session(net::new_connection().connection,
                                       std::make_shared<session::SessionContent>(), epoch);
        protocol::server::EnterWorld entry;
        entry.seat = protocol::HeroSeat{local, std::nullopt, {}};
        session.match.world = entry;
        std::expected<session::Prediction, std::string> prediction =
            session::make_prediction(local, 0.5f, 7.0f);
        session.match.prediction = std::move(*prediction);
        newest.own = protocol::OwnState{};
        newest.own->unit = local;
        newest.phase = protocol::MatchPhase{protocol::phase::Open{0}};
        protocol::UnitState& me = add_unit(local, {0.0f, 0.0f}, 0, hero);
        me.resource = 1000;
        at_tick(1000.0);
        sync();
    }

    // --- Content ---

    /// A spell of the hero's class at `range` metres, aimed at an enemy, instant, free.
    [[nodiscard]] content::SpellEntry spell(std::string name, float range = 30.0f) const {
        content::SpellEntry entry;
        entry.id = fmt::format("{}.{}", pack.classes[hero_class_].id, name);
        entry.name = std::move(name);
        entry.range = range;
        entry.forms = content::CheckedForms{content::CheckedForms::Kind::In, {}, true};
        return entry;
    }
    /// Adds a spell to the pack (and to the hero's spellbook); its id.
    content::SpellId add_spell(content::SpellEntry entry) {
        pack.spells.push_back(std::move(entry));
        const auto id = static_cast<content::SpellId>(pack.spells.size() - 1);
        spellbook.push_back(id);
        return id;
    }
    /// Adds an aura with `modifiers` to the pack; its id.
    content::AuraId add_aura(std::vector<content::Modifier> modifiers, std::string name = "aura") {
        content::AuraEntry entry;
        entry.id = fmt::format("{}.{}", pack.classes[hero_class_].id, name);
        entry.name = std::move(name);
        entry.modifiers = std::move(modifiers);
        pack.auras.push_back(std::move(entry));
        return static_cast<content::AuraId>(pack.auras.size() - 1);
    }
    /// The hero's kit: every spell of the pack, the auras shared, the fixture's lists.
    [[nodiscard]] content::ResolvedBuild kit() const {
        content::ResolvedBuild made;
        made.spells = pack.spells;
        for (const content::AuraEntry& aura : pack.auras) {
            made.auras.push_back(std::make_shared<const content::AuraEntry>(aura));
        }
        made.spellbook = spellbook;
        made.innate = innate;
        made.utilities = utilities;
        made.opener = opener;
        made.has_class = true;
        made.class_id = hero_class_;
        return made;
    }

    // --- The match ---

    /// Adds a unit (team 0 is the hero's) with full health to the snapshot and the roster;
    /// a hero unit when `hero` is given.
    protocol::UnitState& add_unit(std::uint16_t id, sim::Vec2 at, std::uint8_t team,
                                  std::optional<content::ClassId> hero = std::nullopt) {
        protocol::UnitState unit;
        unit.id = id;
        unit.position = hundredths(at);
        unit.facing = facing_of({1.0f, 0.0f});
        unit.health = 1000;
        unit.max_health = 1000;
        const auto place = std::lower_bound(
            newest.units.begin(), newest.units.end(), id,
            [](const protocol::UnitState& u, std::uint16_t key) { return u.id < key; });
        newest.units.insert(place, unit);
        protocol::RosterEntry entry;
        entry.unit = id;
        entry.team = team;
        entry.class_id = hero;
        roster.units.push_back(entry);
        return this->unit(id);
    }
    /// Adds a pet of the hero (roster owner flag false).
    protocol::UnitState& add_pet(std::uint16_t id, sim::Vec2 at) {
        protocol::UnitState& pet = add_unit(id, at, 0);
        roster.units.back().owner = protocol::RosterOwner{local, 0, false};
        return pet;
    }
    /// A unit of the latest snapshot.
    protocol::UnitState& unit(std::uint16_t id) {
        return *const_cast<protocol::UnitState*>(protocol::find_snapshot_unit(newest, id));
    }
    /// The local player's own state in the latest snapshot.
    protocol::OwnState& own() { return *newest.own; }
    /// Puts a unit at `at` (metres); the hero's prediction follows.
    void place(std::uint16_t id, sim::Vec2 at) { unit(id).position = hundredths(at); }
    /// Turns a unit toward `direction`; the hero's prediction follows exactly.
    void face(std::uint16_t id, sim::Vec2 direction) {
        unit(id).facing = facing_of(direction);
        if (id == local) {
            local_facing = direction;
        }
    }
    /// Gives a unit an aura of `source` with `stacks` doses.
    void put_aura(std::uint16_t id, content::AuraId aura, std::uint16_t source,
                  std::uint8_t stacks = 0) {
        protocol::UnitAura on;
        on.aura = aura;
        on.source = source;
        on.stacks = stacks;
        on.end = 100000;
        unit(id).auras.push_back(on);
    }
    /// Marks a unit as moving (its previous position differs).
    void set_moving(std::uint16_t id) { moving.push_back(id); }
    /// The server tick at `now`, with a synchronised clock.
    void at_tick(double tick) {
        session.clock.clock_synced = true;
        session.clock.clock_offset = tick * session.clock.tick_interval -
                                     std::chrono::duration<double>(now - epoch).count();
    }
    /// Moves the program clock on by `seconds`, keeping the server tick in step.
    void advance(double seconds) {
        now += std::chrono::duration_cast<net::Clock::duration>(
            std::chrono::duration<double>(seconds));
    }

    /// Puts the fixture's match into the session: the snapshots (the previous one without
    /// the moves), the newest as the units' history, the roster and the hero's prediction.
    session::GameSession& sync() {
        protocol::Snapshot previous = newest;
        previous.tick = newest.tick - 1;
        for (std::uint16_t id : moving) {
            if (const protocol::UnitState* u = protocol::find_snapshot_unit(newest, id)) {
                const auto index = static_cast<std::size_t>(u - newest.units.data());
                previous.units[index].position.x -= 50;
            }
        }
        session.match.snapshots.clear();
        if (with_snapshot) {
            session.match.snapshots.push(previous);
            session.match.snapshots.push(newest);
        }
        session.match.unit_history = {};
        if (with_snapshot) {
            if (std::vector<session::HistoryUnit>* units =
                    session::begin_history_entry(session.match.unit_history, newest.tick)) {
                for (const protocol::UnitState& u : newest.units) {
                    units->push_back(session::HistoryUnit{
                        u.id, session::sample_from_wire(u.position.x, u.position.y, u.height,
                                                        u.facing.x, u.facing.y)});
                }
            }
        }
        session.match.roster = with_roster ? std::optional(roster) : std::nullopt;
        const protocol::UnitState* me = protocol::find_snapshot_unit(newest, local);
        sim::MoveState state;
        state.position = me != nullptr ? sim::Vec2{me->position.x / 100.0f, me->position.y / 100.0f}
                                       : sim::Vec2{};
        state.height = me != nullptr ? me->height / 100.0f : 0.0f;
        state.facing = local_facing;
        session.match.prediction->current = state;
        session.match.prediction->previous = state;
        if (std::find(moving.begin(), moving.end(), local) != moving.end()) {
            session.match.prediction->previous->position.x -= 0.5f;
        }
        return session;
    }

    /// `sync`, then moves the session into `slot` (a network state's session), taking back
    /// the one `slot` held first, so a test can publish its changes frame after frame.
    void sync_into(std::optional<session::GameSession>& slot) {
        if (slot) {
            session = std::move(*slot);
        }
        slot = std::move(sync());
    }

    // --- The checks ---

    /// The checks' view of the fixture (after `sync`).
    [[nodiscard]] CastScene scene(const content::ResolvedBuild& hero) {
        sync();
        return CastScene{pack, hero, session, now, rule};
    }
    /// `attempt_action` of `spell` at `target`.
    [[nodiscard]] std::optional<LocalRefusal> attempt(content::SpellId spell,
                                                      std::optional<std::uint16_t> target,
                                                      bool timing = true) {
        const content::ResolvedBuild hero = kit();
        return attempt_action(scene(hero), feedback, spell, target, timing);
    }

    content::Pack pack;
    session::GameSession session{session::new_session(
        net::new_connection().connection, std::make_shared<session::SessionContent>(), {})};
    protocol::Snapshot newest;
    protocol::server::UnitRoster roster;
    std::vector<std::uint16_t> moving;
    std::vector<content::SpellId> spellbook;
    std::vector<content::SpellId> innate;
    std::vector<content::SpellId> utilities;
    std::optional<content::SpellId> opener;
    CastFeedback feedback;
    sim::Vec2 local_facing{1.0f, 0.0f};
    bool with_snapshot = true;
    bool with_roster = true;
    /// The target rule the checks use.
    TargetRule rule = resolve_spell_target;
    static constexpr std::uint16_t local = units::me;
    net::Clock::time_point epoch = net::Clock::time_point{} + std::chrono::hours(1);
    net::Clock::time_point now = epoch + std::chrono::seconds(10);

private:
    content::ClassEntry& add_class(std::string id, content::ResourceKind resource) {
        content::ClassEntry entry;
        entry.id = id;
        entry.name = id;
        entry.resource.kind = resource;
        entry.radius = 0.5f;
        pack.class_ids[id] = static_cast<content::ClassId>(pack.classes.size());
        pack.classes.push_back(std::move(entry));
        return pack.classes.back();
    }

    content::ClassId hero_class_;
};

}  // namespace vornhall::play::test
