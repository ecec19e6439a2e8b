/*
 * Collects a test's script through chained calls and turns it into one constant `Scenario` that
 * runs can share. Calls about the world, its units and its seat take effect at once, so their
 * order matters: a hero needs the arena or town first, a pet its owner, and `play_as`, `walk` and
 * `stand` a unit that was already added. Timeline calls instead store a function with a tick, and
 * that function acts on the `ScriptRun` it is handed when the scenario is played. A mistake found
 * while scripting is remembered and the chain goes on, so it surfaces only from `build`; a mistake
 * found while a step runs goes to the run's own failures. `build` also puts the steps in tick
 * order, so they may be scripted in any order.
 */
#include "tests/scripted_server/scenario.hpp"

#include <algorithm>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "engine/core/stable_sort.hpp"

#include "content/pack/lookups.hpp"
#include "content/talents/build_queries.hpp"
#include "content/talents/hero_build.hpp"
#include "content/zizor/builtin_maps.hpp"
#include "protocol/texts.hpp"
#include "session/content.hpp"
#include "tests/scripted_server/run.hpp"

namespace vornhall::scripted {

namespace {

/// A training dummy's body.
constexpr float dummy_radius = 0.5f;
constexpr std::uint16_t dummy_health = 10000;

// Saturates instead of wrapping: 70000 becomes 65535, where a bare cast to 16 bits would give
// 4464.
std::uint16_t health_of(std::uint32_t health) {
    return static_cast<std::uint16_t>(std::min<std::uint32_t>(health, 65535));
}

// Unit and crowd positions are both rounded here, so a place given in metres ends up on the same
// grid of hundredths for either.
protocol::Point16 point_of(sim::Vec2 p) {
    const auto [x, y] = protocol::quantize_hundredths(p.x, p.y);
    return protocol::Point16{x, y};
}

/// The facing from `from` towards `to` (east when they meet).
protocol::Facing facing_towards(sim::Vec2 from, sim::Vec2 to) {
    const float dx = to.x - from.x;
    const float dy = to.y - from.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // Written as a negated comparison so that a NaN length takes this branch too, and the division
    // below never sees zero.
    if (!(length > 0.0f)) {
        return protocol::Facing{127, 0};
    }
    const auto [x, y] = protocol::clamp_move_vector(dx / length, dy / length);
    return protocol::Facing{x, y};
}

/// A unit's starting state: every field set, full health.
protocol::UnitState starting_state(std::uint16_t unit, sim::Vec2 at, float height,
                                   std::uint32_t health) {
    // The unit looks at the map's origin, and one that stands exactly there looks east. Both
    // health fields get the same clamped value, so a unit whose health exceeds 16 bits still
    // starts at full health.
    protocol::UnitState state;
    state.id = unit;
    state.position = point_of(at);
    // The quantizer works on pairs, so the height goes in with a dummy zero and only the first
    // result is kept.
    state.height = protocol::quantize_hundredths(height, 0.0f).first;
    state.facing = facing_towards(at, sim::Vec2{});
    state.health = health_of(health);
    state.max_health = health_of(health);
    return state;
}

}  // namespace

// `pack` must not be null. The session content is derived from it before the pointer is moved into
// the scenario; in the other order `*pack` would read a moved-from pointer.
ScenarioBuilder::ScenarioBuilder(std::shared_ptr<const content::Pack> pack, std::string name) {
    scenario_.content =
        std::make_shared<const session::SessionContent>(session::session_content_of(*pack));
    scenario_.pack = std::move(pack);
    scenario_.name = std::move(name);
}

// --- Lobby ---

ScenarioBuilder& ScenarioBuilder::start_tick(std::uint64_t tick) {
    scenario_.start_tick = tick;
    return *this;
}

ScenarioBuilder& ScenarioBuilder::account_name(std::string name) {
    scenario_.account_name = std::move(name);
    return *this;
}

ScenarioBuilder& ScenarioBuilder::staff() {
    scenario_.is_staff = true;
    return *this;
}

ScenarioBuilder& ScenarioBuilder::turn_away(protocol::RefusalReason reason) {
    scenario_.knobs.turn_away = std::move(reason);
    return *this;
}

ScenarioBuilder& ScenarioBuilder::any_fingerprint() {
    scenario_.knobs.check_fingerprint = false;
    return *this;
}

// --- The world ---

ScenarioBuilder& ScenarioBuilder::arena(std::string_view map, std::uint64_t at) {
    // The map's number is its place in the list of built-in names, so the third name gives 2.
    // `hero` uses that number as an index into the pack's maps, so both lists must keep the same
    // order.
    const auto found =
        std::find(content::builtin_map_names.begin(), content::builtin_map_names.end(), map);
    if (found == content::builtin_map_names.end()) {
        fail(fmt::format("unknown arena {}", map));
        return *this;
    }
    // The world is made by the first call that needs it. A second `arena` call keeps the units
    // already added and changes only the map, the town flag and the entry tick.
    WorldScript& w = world();
    w.entry.map.value =
        static_cast<std::uint8_t>(std::distance(content::builtin_map_names.begin(), found));
    w.entry.town = false;
    w.enter_at = at;
    return *this;
}

ScenarioBuilder& ScenarioBuilder::town(std::uint64_t at) {
    // The town is looked up as a map like the others. The flag has to be set afterwards because
    // `arena` clears it, and the preparation is dropped because only a match has one.
    arena("town", at);
    world().entry.town = true;
    world().preparation.reset();
    return *this;
}

// Builds a full unit from the class entry: spec, spawn point, floor height, health, resources,
// runes and utilities. Each check returns before anything is added, so a failed call leaves the
// list of units as it was.
ScenarioBuilder& ScenarioBuilder::hero(const HeroOptions& options) {
    // Checked by hand because `world()` would quietly make a world, and the spawn point would then
    // come from a map nobody chose.
    if (!scenario_.world) {
        fail("a hero needs a world: choose the arena or the town first");
        return *this;
    }
    const std::optional<content::ClassId> class_id =
        content::find_class_by_name(pack(), options.class_name);
    if (!class_id) {
        fail(fmt::format("unknown class {}", options.class_name));
        return *this;
    }
    const content::ClassEntry& entry = pack().classes[*class_id];
    std::optional<std::uint8_t> spec;
    if (options.spec) {
        // Spec ids in the pack are qualified by their class, so the short name from the options is
        // expanded before the comparison. What is kept is the spec's index within the class, which
        // `play_as` later reads back from `second`.
        const std::string spec_name = content::global_name(options.class_name, *options.spec);
        const auto found = std::find_if(entry.specs.begin(), entry.specs.end(),
                                        [&](const content::Spec& s) { return s.id == spec_name; });
        if (found == entry.specs.end()) {
            fail(fmt::format("unknown spec {}.{}", options.class_name, *options.spec));
            return *this;
        }
        spec = static_cast<std::uint8_t>(std::distance(entry.specs.begin(), found));
    }
    const content::ZizorGeometry& map = pack().maps[world().entry.map.value];
    // One counter per team, grown on demand: the first hero of team 2 makes the list three long,
    // with zeros for teams 0 and 1.
    if (spawns_used_.size() <= options.team) {
        spawns_used_.resize(options.team + 1u, 0);
    }
    sim::Vec2 at;
    // A team for which the map has no spawn points leaves `at` at its default.
    if (options.team < map.spawns.size() && !map.spawns[options.team].empty()) {
        const std::vector<content::Vec2>& spawns = map.spawns[options.team];
        // Heroes of a team take its spawn points in the order they are added, and once these run
        // out the rest share the last one. With two points the third hero has count 2, and min(2,
        // 1) gives index 1 again.
        const content::Vec2 spawn = spawns[std::min(spawns_used_[options.team], spawns.size() - 1)];
        at = sim::Vec2{spawn.x, spawn.y};
    }
    ++spawns_used_[options.team];
    const content::CheckedFloor* floor = content::floor_at(map, content::Vec2{at.x, at.y});
    // A spot with no floor under it counts as height 0.
    const float height =
        floor != nullptr ? content::floor_height_at(*floor, content::Vec2{at.x, at.y}) : 0.0f;

    UnitScript unit;
    unit.roster.unit = options.unit;
    unit.roster.team = options.team;
    unit.roster.class_id = *class_id;
    unit.roster.second = spec;
    unit.roster.name = options.name;
    unit.roster.x = at.x;
    unit.roster.y = at.y;
    unit.roster.flag = options.is_bot;
    unit.state = starting_state(options.unit, at, height, entry.health);
    // Resources and pools are kept in tenths, so a maximum of 100 is stored as 1000. Rounding
    // rather than truncating keeps a product that lands just under a whole number from losing a
    // tenth.
    unit.state.resource = static_cast<std::uint32_t>(std::lround(entry.resource.max * 10.0f));
    for (const content::PoolEntry& pool : entry.pools) {
        unit.state.pools.push_back(static_cast<std::uint32_t>(std::lround(pool.pool.max * 10.0f)));
    }
    if (entry.runes) {
        // Two runes of each kind, six in all, with the pairs side by side in this order.
        for (const protocol::RuneKind kind :
             {protocol::RuneKind::Blood, protocol::RuneKind::Frost, protocol::RuneKind::Unholy}) {
            unit.state.runes.push_back(protocol::Rune{kind, true, 0});
            unit.state.runes.push_back(protocol::Rune{kind, true, 0});
        }
    }
    // The utilities are those the class resolves to by default, whatever spec was chosen.
    for (const content::SpellId utility :
         content::resolve_build_spells(pack(), true, *class_id).utilities) {
        unit.state.utilities.push_back(protocol::UtilityState{utility, std::nullopt});
    }
    unit.radius = entry.radius;
    unit.speed = entry.move_speed;
    add_unit(std::move(unit));
    return *this;
}

// The owner must have been added before, as the pet copies its team, place and height. The place
// is read when this is called, so a later `stand` of the owner does not bring the pet along.
ScenarioBuilder& ScenarioBuilder::pet(std::uint16_t unit, std::uint16_t owner,
                                      std::string_view pet) {
    const std::optional<content::PetId> id = content::find_pet_by_name(pack(), pet);
    // Points into the world's list of units, so it must not be used after `add_unit`, which may
    // move that list's storage.
    const UnitScript* master = find_unit(owner);
    if (!id) {
        fail(fmt::format("unknown pet {}", pet));
        return *this;
    }
    if (master == nullptr) {
        fail(fmt::format("the owner {} of unit {} is no unit", owner, unit));
        return *this;
    }
    const content::PetEntry& entry = pack().pets[*id];
    // One and a half metres along x from the owner, so that the two do not start on the same spot.
    const sim::Vec2 at{master->roster.x + 1.5f, master->roster.y};
    UnitScript made;
    made.roster.unit = unit;
    made.roster.team = master->roster.team;
    made.roster.name = entry.name;
    made.roster.x = at.x;
    made.roster.y = at.y;
    made.roster.owner = protocol::RosterOwner{owner, *id, false};
    // The owner's height is stored in hundredths, so it is turned back into metres here before
    // `starting_state` quantizes it again: 250 becomes 2.5 and then 250.
    made.state =
        starting_state(unit, at, static_cast<float>(master->state.height) / 100.0f, entry.health);
    // A pet whose entry gives no radius gets the dummy's, so its body never has zero size.
    made.radius = entry.radius > 0.0f ? entry.radius : dummy_radius;
    made.speed = entry.move_speed;
    add_unit(std::move(made));
    return *this;
}

ScenarioBuilder& ScenarioBuilder::summon(std::uint16_t unit, std::uint16_t owner,
                                         std::string_view record) {
    // A summon is a pet with one flag set. When `pet` failed there may be no such unit, or one
    // without an owner, so both are checked before the flag is written.
    pet(unit, owner, record);
    if (UnitScript* made = find_unit(unit); made != nullptr && made->roster.owner) {
        made->roster.owner->flag = true;
    }
    return *this;
}

// Has no class, so `play_as` refuses it and `ready_replies` passes it over. It stands at height 0
// whatever the floor is there.
ScenarioBuilder& ScenarioBuilder::dummy(std::uint16_t unit, std::uint8_t team, sim::Vec2 at) {
    UnitScript made;
    made.roster.unit = unit;
    made.roster.team = team;
    made.roster.name = "Training Dummy";
    made.roster.x = at.x;
    made.roster.y = at.y;
    made.state = starting_state(unit, at, 0.0f, dummy_health);
    made.radius = dummy_radius;
    add_unit(std::move(made));
    return *this;
}

// Gives the player the seat of a hero already added. The loadout comes from the spec's build when
// one is asked for and the unit has a spec; a hero without a spec silently gets the plain class
// loadout even if `with_build` is true.
ScenarioBuilder& ScenarioBuilder::play_as(std::uint16_t unit, bool with_build) {
    const UnitScript* hero = find_unit(unit);
    if (hero == nullptr || !hero->roster.class_id) {
        fail(fmt::format("the player's unit {} is no hero", unit));
        return *this;
    }
    const content::ClassId class_id = *hero->roster.class_id;
    protocol::HeroSeat seat{unit, std::nullopt, {}};
    if (with_build && hero->roster.second) {
        content::HeroBuild build;
        build.class_id = class_id;
        build.spec = *hero->roster.second;
        const content::ResolvedBuild base = content::resolve_build_spells(pack(), true, class_id);
        const std::vector<content::SpellId>& utilities = pack().utilities;
        // A build names its utilities by their place in the pack's list, not by spell id, so each
        // default is translated: the spell at index 3 of that list is stored as 3. The loop stops
        // at the shorter of the two lists, and slots beyond it keep their initial value.
        for (std::size_t i = 0; i < base.utilities.size() && i < build.utilities.size(); ++i) {
            const auto found = std::find(utilities.begin(), utilities.end(), base.utilities[i]);
            build.utilities[i] = static_cast<std::uint8_t>(std::distance(utilities.begin(), found));
        }
        std::expected<content::ResolvedBuild, content::BuildError> resolved =
            content::apply_build(pack(), build);
        if (!resolved) {
            fail(fmt::format("the build of unit {} is invalid: {}", unit,
                             content::fmt_build_error(resolved.error())));
            return *this;
        }
        const content::Spec& spec = pack().classes[class_id].specs[build.spec];
        // The spec's own starting bar, where it has one, tells the arrangement which spells to
        // prefer; without one the preference list is empty.
        const std::vector<content::SpellId> preferred =
            spec.starting_bar.value_or(std::vector<content::SpellId>{});
        seat.loadout = content::arrange_loadout(*resolved, {}, preferred);
        seat.build = protocol::HeroBuild{build.class_id, build.spec, build.talents, build.utilities,
                                         build.opener};
    } else {
        seat.loadout =
            content::arrange_loadout(content::build_loadout(pack(), true, class_id), {}, {});
    }
    // There is one seat, so whichever of `play_as` and `watch_as` is called last decides it.
    // `build` refuses a world for which neither succeeded.
    world().entry.seat = std::move(seat);
    is_seated_ = true;
    return *this;
}

ScenarioBuilder& ScenarioBuilder::watch_as(std::uint16_t crowd_id, sim::Vec2 spot) {
    world().entry.seat = protocol::BystanderSeat{crowd_id, {spot.x, spot.y}};
    is_seated_ = true;
    return *this;
}

ScenarioBuilder& ScenarioBuilder::onlooker(std::uint16_t crowd_id, std::string name, sim::Vec2 at,
                                           std::vector<sim::Vec2> path) {
    OnlookerScript made;
    made.onlooker.crowd_id = crowd_id;
    made.onlooker.name = std::move(name);
    const protocol::Point16 point = point_of(at);
    made.member.id = crowd_id;
    made.member.x = point.x;
    made.member.y = point.y;
    made.member.facing = facing_towards(at, sim::Vec2{});
    made.path = std::move(path);
    std::vector<OnlookerScript>& onlookers = world().onlookers;
    onlookers.push_back(std::move(made));
    // Keeps the crowd in id order after each addition, however the script orders its calls. Ids
    // are not checked for duplicates; equal ones stay in the order they were added.
    core::stable_sort(onlookers.begin(), onlookers.end(),
                      [](const auto& a, const auto& b) { return a.member.id < b.member.id; });
    return *this;
}

// Stores the length of the preparation and scripts its end. The entry tick is read now, so the
// arena has to be chosen before this call: an entry at 30 with 90 ticks of preparation opens at
// 120.
ScenarioBuilder& ScenarioBuilder::match(std::uint64_t preparation_ticks) {
    world().preparation = preparation_ticks;
    return at(entry_offset() + preparation_ticks, [](ScriptRun& run) {
        const protocol::MatchPhase open{protocol::phase::Open{run.server_tick()}};
        // The phase is both kept as the run's state, which `ready_replies` consults, and announced
        // as an event; `end_match` does the same pair for the end.
        run.set_phase(open);
        run.emit(protocol::event::Phase{open});
    });
}

ScenarioBuilder& ScenarioBuilder::walk(std::uint16_t unit, std::vector<sim::Vec2> path) {
    UnitScript* found = find_unit(unit);
    if (found == nullptr) {
        fail(fmt::format("unit {} walks but is no unit", unit));
        return *this;
    }
    found->path = std::move(path);
    return *this;
}

// The place is held twice, as exact metres in the roster and rounded in the state, and both must
// change together. The unit turns towards positive y instead of the origin, and its height stays
// what it was.
ScenarioBuilder& ScenarioBuilder::stand(std::uint16_t unit, sim::Vec2 at) {
    UnitScript* found = find_unit(unit);
    if (found == nullptr) {
        fail(fmt::format("unit {} stands but is no unit", unit));
        return *this;
    }
    found->roster.x = at.x;
    found->roster.y = at.y;
    found->state.position = point_of(at);
    found->state.facing = facing_towards(at, sim::Vec2{at.x, at.y + 1.0f});
    return *this;
}

// --- The timeline ---

ScenarioBuilder& ScenarioBuilder::at(std::uint64_t at, std::function<void(ScriptRun&)> apply) {
    // Nothing is checked or sorted here. Steps that share a tick run in the order in which they
    // were scripted.
    scenario_.steps.push_back(Step{at, std::move(apply)});
    return *this;
}

ScenarioBuilder& ScenarioBuilder::send(std::uint64_t when, protocol::ServerMessage message) {
    // The step hands out a copy and keeps its own message, because a scenario is shared as
    // constant and one step may be played by several runs.
    return at(when, [message = std::move(message)](ScriptRun& run) { run.send(message); });
}

ScenarioBuilder& ScenarioBuilder::emit(std::uint64_t when, protocol::SimEvent event) {
    return at(when, [event = std::move(event)](ScriptRun& run) { run.emit(event); });
}

ScenarioBuilder& ScenarioBuilder::cast(std::uint64_t when, std::uint16_t caster,
                                       std::string_view spell,
                                       std::optional<std::uint16_t> target) {
    // Names are resolved while scripting, so a misspelt spell fails in `build` and not in the
    // middle of a run. Unit numbers are not checked here.
    const content::SpellId id = spell_id(spell);
    return at(when, [caster, id, target](ScriptRun& run) { run.start_cast(caster, id, target); });
}

ScenarioBuilder& ScenarioBuilder::channel(std::uint64_t when, std::uint16_t caster,
                                          std::string_view spell,
                                          std::optional<std::uint16_t> target) {
    const content::SpellId id = spell_id(spell);
    const content::SpellEntry* entry = content::find_spell(pack(), id);
    // An unknown spell has already been recorded by `spell_id`, and as only the first error is
    // kept, this check cannot hide it. `cast` then resolves the name a second time.
    if (entry != nullptr && entry->cast.kind != content::SpellCast::Kind::Channel) {
        fail(fmt::format("{} is not channelled", spell));
    }
    return cast(when, caster, spell, target);
}

ScenarioBuilder& ScenarioBuilder::interrupt(std::uint64_t when, std::uint16_t unit,
                                            std::uint16_t by, std::uint32_t lockout) {
    return at(when, [unit, by, lockout](ScriptRun& run) {
        // Whether the unit is casting is known only once the run gets here, so a wrong script
        // shows up as a failure of the run and not of `build`.
        const protocol::UnitState* state = run.unit(unit);
        if (state == nullptr || !state->cast) {
            run.fail(fmt::format("unit {} is interrupted but casts nothing", unit));
            return;
        }
        // Looked up before the interrupt, since the spell is read from the very cast that
        // `interrupt_cast` ends.
        const content::SpellEntry* spell = content::find_spell(run.pack(), state->cast->spell);
        run.interrupt_cast(unit, by);
        // A lockout of 0 interrupts without locking. Otherwise the length is added to the current
        // tick: interrupted at 300 with a lockout of 90, the school is locked until 390.
        if (lockout > 0 && spell != nullptr) {
            run.lock_school(unit, static_cast<protocol::School>(spell->school),
                            run.server_tick() + lockout);
        }
    });
}

// Only tells of a refusal: no cast is started or stopped, and the unit's state is untouched.
ScenarioBuilder& ScenarioBuilder::refuse(std::uint64_t when, std::uint16_t unit,
                                         std::string_view spell, protocol::RefusalKind reason) {
    const content::SpellId id = spell_id(spell);
    return emit(when, protocol::event::Refused{unit, id, reason});
}

ScenarioBuilder& ScenarioBuilder::launch(std::uint64_t when, std::uint16_t source,
                                         std::uint16_t target,
                                         std::optional<std::string_view> spell,
                                         std::uint32_t flight) {
    std::optional<content::SpellId> id;
    if (spell) {
        id = spell_id(*spell);
    }
    return at(when, [source, target, id, flight](ScriptRun& run) {
        // The id is drawn when the step runs, from the counter that ground objects use too. The
        // landing captures it so that both events name the same projectile.
        const std::uint32_t projectile = run.next_object_id();
        run.emit(protocol::event::Event8{projectile, source, target, id, source, false});
        // Uses the run it is handed and not the outer `run`: scheduled work belongs to the world,
        // which may outlive a connection, so a captured reference could point to a run that is
        // gone.
        run.schedule(run.server_tick() + flight, [projectile, target](ScriptRun& later) {
            later.emit(protocol::event::Event9{projectile, target});
        });
    });
}

ScenarioBuilder& ScenarioBuilder::aura(std::uint64_t when, std::uint16_t bearer,
                                       std::string_view aura, std::uint16_t caster) {
    const content::AuraId id = aura_id(aura);
    return at(when, [bearer, id, caster](ScriptRun& run) { run.add_aura(bearer, id, caster); });
}

// The unit is its own caster for the aura, and a separate event follows the gain in the same tick.
ScenarioBuilder& ScenarioBuilder::stealth(std::uint64_t when, std::uint16_t unit,
                                          std::string_view aura) {
    const content::AuraId id = aura_id(aura);
    return at(when, [unit, id](ScriptRun& run) {
        run.add_aura(unit, id, unit);
        run.emit(protocol::event::Event22{unit});
    });
}

ScenarioBuilder& ScenarioBuilder::trap(std::uint64_t when, std::uint16_t owner,
                                       std::string_view trap, sim::Vec2 place, std::uint16_t caught,
                                       std::uint32_t spring_after) {
    const auto found = pack().trap_ids.find(trap);
    if (found == pack().trap_ids.end()) {
        fail(fmt::format("unknown trap {}", trap));
        return *this;
    }
    const content::TrapId id = found->second;
    const content::Ticks arm = pack().traps[id].arm;
    // NOTE: the unit caught gets the auras the trap's own effects apply.
    std::vector<content::AuraId> auras;
    // Gathers only the auras. The trap's other effects are not played, so damage it should show
    // needs a `damage` call of its own.
    for (const content::Effect& effect : pack().traps[id].effects) {
        if (const auto* apply = std::get_if<content::checked_effect::ApplyAura>(&effect.kind)) {
            auras.push_back(apply->aura);
        }
    }
    const protocol::Point16 point = point_of(place);
    return at(when, [=](ScriptRun& run) {
        const std::uint32_t object = run.next_object_id();
        // The object carries the tick at which it is armed: placed at 100 with an arm time of 30,
        // it holds 130.
        run.add_ground(
            protocol::GroundObject{object, protocol::ground::Trap{id}, owner, point.x, point.y, 0,
                                   static_cast<std::uint32_t>(run.server_tick() + arm), 0});
        // `spring_after` counts from the placing, not from the arming, and the two are not
        // compared. When it is up, the event goes out, the object is taken away and the caught
        // unit gains the auras, in that order.
        run.schedule(run.server_tick() + spring_after, [=](ScriptRun& later) {
            later.emit(
                protocol::event::PairEvent<23>{static_cast<std::uint16_t>(object), owner, caught});
            later.remove_ground(object);
            for (const content::AuraId aura : auras) {
                later.add_aura(caught, aura, owner);
            }
        });
    });
}

ScenarioBuilder& ScenarioBuilder::damage(std::uint64_t when, std::uint16_t source,
                                         std::uint16_t target, std::uint32_t amount,
                                         std::optional<std::string_view> spell) {
    std::optional<content::SpellId> id;
    // A hit without a spell is physical; a named spell brings its own school.
    protocol::School school = protocol::School::Physical;
    if (spell) {
        id = spell_id(*spell);
        if (const content::SpellEntry* entry = content::find_spell(pack(), *id)) {
            school = static_cast<protocol::School>(entry->school);
        }
    }
    return at(when, [=](ScriptRun& run) {
        protocol::UnitState* state = run.unit(target);
        if (state == nullptr) {
            run.fail(fmt::format("unit {} is hit but is no unit", target));
            return;
        }
        // Health stops at 0, but the event reports the whole amount: a hit of 80 on 50 health
        // leaves 0 and says 80. Reaching 0 does not play a death, for which the script calls
        // `die`.
        state->health =
            static_cast<std::uint16_t>(state->health > amount ? state->health - amount : 0);
        run.emit(
            protocol::event::Damage{source, target, school, id, std::nullopt, amount, 0, 0, false});
    });
}

ScenarioBuilder& ScenarioBuilder::heal(std::uint64_t when, std::uint16_t source,
                                       std::uint16_t target, std::uint32_t amount,
                                       std::optional<std::string_view> spell) {
    std::optional<content::SpellId> id;
    if (spell) {
        id = spell_id(*spell);
    }
    return at(when, [=](ScriptRun& run) {
        protocol::UnitState* state = run.unit(target);
        if (state == nullptr) {
            run.fail(fmt::format("unit {} is healed but is no unit", target));
            return;
        }
        // The inner minimum keeps the subtraction from going below zero should health stand above
        // the maximum. With 70 of 100 health and a heal of 50, the room is 30, so 30 is healed and
        // 20 is reported as excess.
        const std::uint32_t room = state->max_health - std::min(state->health, state->max_health);
        const std::uint32_t healed = std::min(amount, room);
        state->health = static_cast<std::uint16_t>(state->health + healed);
        run.emit(protocol::event::Heal{source, target, id, std::nullopt, healed, amount - healed,
                                       false});
    });
}

ScenarioBuilder& ScenarioBuilder::die(std::uint64_t when, std::uint16_t unit,
                                      std::optional<std::uint16_t> killer) {
    return at(when, [unit, killer](ScriptRun& run) {
        protocol::UnitState* state = run.unit(unit);
        if (state == nullptr) {
            run.fail(fmt::format("unit {} dies but is no unit", unit));
            return;
        }
        // Comes first so that a dying unit is not left with a cast that still goes off; nobody is
        // named as the interrupter.
        run.interrupt_cast(unit, std::nullopt);
        state->health = 0;
        state->in_combat = false;
        state->fifteenth = false;
        run.emit(protocol::event::Died{unit, killer});
    });
}

ScenarioBuilder& ScenarioBuilder::jump(std::uint64_t when, std::uint16_t unit) {
    return at(when, [unit](ScriptRun& run) { run.jump(unit); });
}

ScenarioBuilder& ScenarioBuilder::onlooker_jump(std::uint64_t when, std::uint16_t crowd_id) {
    return at(when, [crowd_id](ScriptRun& run) { run.jump_onlooker(crowd_id); });
}

ScenarioBuilder& ScenarioBuilder::hide_onlooker(std::uint64_t when, std::uint16_t crowd_id) {
    return at(when, [crowd_id](ScriptRun& run) { run.hide_onlooker(crowd_id); });
}

ScenarioBuilder& ScenarioBuilder::combat(std::uint64_t when, bool in_combat) {
    return at(when, [in_combat](ScriptRun& run) {
        for (const std::uint16_t id : run.unit_ids()) {
            protocol::UnitState* state = run.unit(id);
            // The dead are passed over, so a unit that `die` took out of combat is not put back
            // in. The pointer needs no check, as the ids come from the run itself.
            if (state->health > 0) {
                state->in_combat = in_combat;
                state->fifteenth = in_combat;
            }
        }
    });
}

// Scripts three steps: the phase and its event at `when`, the result one tick later, and the exit
// from the world last.
ScenarioBuilder& ScenarioBuilder::end_match(std::uint64_t when, std::optional<std::uint8_t> winner,
                                            std::uint64_t leave_after) {
    at(when, [winner](ScriptRun& run) {
        const protocol::MatchPhase over{protocol::phase::Over{winner, run.server_tick()}};
        run.set_phase(over);
        run.emit(protocol::event::Phase{over});
    });
    at(when + 1, [winner](ScriptRun& run) {
        protocol::MatchResult result;
        result.winner = winner;
        result.match_id = run.scenario().world ? run.scenario().world->entry.world : 0;
        // Measured from the scenario's start tick, so time before the entry and the preparation
        // count as well. Each unit gets a stats entry with nothing filled in.
        result.length = run.server_tick() - run.scenario().start_tick;
        for (const std::uint16_t id : run.unit_ids()) {
            result.stats.push_back(protocol::UnitStatsEntry{id, {}});
        }
        run.send(protocol::server::MatchOver{std::move(result)});
    });
    // The exit comes at least two ticks after the end, so it always follows the result: with
    // `when` 600 and `leave_after` 0 the steps fall on 600, 601 and 602.
    return at(when + std::max<std::uint64_t>(leave_after, 2),
              [](ScriptRun& run) { run.leave_world(); });
}

// --- Requests ---

ScenarioBuilder& ScenarioBuilder::reply(
    std::size_t kind, std::function<void(ScriptRun&, const protocol::ClientMessage&)> apply) {
    scenario_.replies.push_back(Reply{kind, std::move(apply)});
    return *this;
}

ScenarioBuilder& ScenarioBuilder::ready_replies() {
    constexpr std::size_t ready_kind = 17;
    return reply(ready_kind, [](ScriptRun& run, const protocol::ClientMessage&) {
        // Answers only during the preparation; at another time, or before there is a phase, the
        // request has no effect.
        const auto* preparing =
            run.phase() ? std::get_if<protocol::phase::Preparation>(&*run.phase()) : nullptr;
        if (preparing == nullptr) {
            return;
        }
        // One request makes all heroes ready at once, the other side's too. Units without a class,
        // such as pets and dummies, send no event.
        for (const std::uint16_t id : run.unit_ids()) {
            const protocol::RosterEntry* entry = run.roster(id);
            if (entry != nullptr && entry->class_id) {
                run.emit(protocol::event::Ready{id});
            }
        }
        run.emit(protocol::event::AllReady{preparing->tick});
    });
}

ScenarioBuilder& ScenarioBuilder::refuse_player_casts(std::string_view spell,
                                                      protocol::RefusalKind reason) {
    scenario_.refusals.emplace_back(spell_id(spell), reason);
    return *this;
}

ScenarioBuilder& ScenarioBuilder::rules(ScenarioRules rules) {
    scenario_.rules = std::move(rules);
    return *this;
}

// --- Knobs ---

ScenarioBuilder& ScenarioBuilder::datagram(std::uint64_t when, DatagramKnob knob) {
    return at(when, [knob](ScriptRun& run) { run.set_datagram_knob(knob); });
}

ScenarioBuilder& ScenarioBuilder::malformed_frame(std::uint64_t when, bool unreliable) {
    return at(when, [unreliable](ScriptRun& run) {
        // NOTE: no message or datagram kind is 255, so these bytes never decode.
        std::vector<std::uint8_t> bytes{0xFF, 0x00, 0x01, 0x02};
        run.send_raw(std::move(bytes), unreliable);
    });
}

ScenarioBuilder& ScenarioBuilder::no_roster() {
    scenario_.knobs.send_roster = false;
    return *this;
}

ScenarioBuilder& ScenarioBuilder::no_snapshots() {
    scenario_.knobs.send_snapshots = false;
    return *this;
}

// --- Building ---

std::expected<std::shared_ptr<const Scenario>, ScriptError> ScenarioBuilder::build() {
    // An error takes precedence over the check of the seat, which may be missing only because an
    // earlier call failed.
    if (error_) {
        return std::unexpected(*error_);
    }
    // Works on a copy, so the builder can be extended and built again without the entry step
    // piling up in its own list.
    Scenario built = scenario_;
    if (built.world) {
        // A scenario without a world ends in the lobby and needs no seat.
        if (!is_seated_) {
            return std::unexpected(ScriptError{"the player has no seat: play as a hero or watch"});
        }
        // NOTE: the world is entered before every other step of its tick.
        built.steps.insert(built.steps.begin(),
                           Step{built.world->enter_at, [](ScriptRun& run) { run.enter_world(); }});
    }
    // The sort has to be stable: it keeps the entry ahead of its tick's other steps, and a
    // `damage` scripted before a `die` at the same tick still lands first. A step with a tick
    // earlier than the entry runs before there are units.
    core::stable_sort(built.steps.begin(), built.steps.end(),
                      [](const Step& a, const Step& b) { return a.at < b.at; });
    return std::make_shared<const Scenario>(std::move(built));
}

content::SpellId ScenarioBuilder::spell_id(std::string_view name) {
    const std::optional<content::SpellId> id = content::find_spell_id(pack(), name);
    if (!id) {
        fail(fmt::format("unknown spell {}", name));
        // Merely lets the chain go on. The recorded error makes `build` fail, so this 0 never
        // reaches a run as if it were the spell.
        return 0;
    }
    return *id;
}

content::AuraId ScenarioBuilder::aura_id(std::string_view name) {
    const std::optional<content::AuraId> id = content::find_aura_by_name(pack(), name);
    if (!id) {
        fail(fmt::format("unknown aura {}", name));
        return 0;
    }
    return *id;
}

// Looks without making a world. The pointer holds only until the next unit is added, because the
// list may then move.
UnitScript* ScenarioBuilder::find_unit(std::uint16_t unit) {
    if (!scenario_.world) {
        return nullptr;
    }
    for (UnitScript& script : scenario_.world->units) {
        if (script.roster.unit == unit) {
            return &script;
        }
    }
    return nullptr;
}

void ScenarioBuilder::fail(std::string message) {
    // The first error wins, as later ones are often just its consequences, such as a `play_as`
    // after a hero that could not be made.
    if (!error_) {
        error_ = ScriptError{std::move(message)};
    }
}

WorldScript& ScenarioBuilder::world() {
    if (!scenario_.world) {
        // Makes the world on first use. `end_match` later reports this world number as the match
        // id.
        scenario_.world.emplace();
        scenario_.world->entry.world = 1;
        scenario_.world->entry.instance = 1;
    }
    return *scenario_.world;
}

UnitScript& ScenarioBuilder::add_unit(UnitScript unit) {
    if (find_unit(unit.roster.unit) != nullptr) {
        fail(fmt::format("unit {} is added twice", unit.roster.unit));
    }
    std::vector<UnitScript>& units = world().units;
    // Keeps the units in id order whatever the order of the calls: adding 3 to units 1 and 5 puts
    // it between them. A duplicate is inserted as well, but the error above keeps it from being
    // built.
    const auto place =
        std::upper_bound(units.begin(), units.end(), unit.roster.unit,
                         [](std::uint16_t id, const UnitScript& u) { return id < u.roster.unit; });
    return *units.insert(place, std::move(unit));
}

std::uint64_t ScenarioBuilder::entry_offset() const {
    return scenario_.world ? scenario_.world->enter_at : 0;
}

}  // namespace vornhall::scripted
