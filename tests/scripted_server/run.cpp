/*
 * Plays one client's connection against a scripted scenario: it decodes the client's frames,
 * advances a world tick by tick and queues encoded frames for the outlet to collect. An accepted
 * Hello starts a world or takes up a shared one, and ticks do nothing before that. A tick runs due
 * callbacks and script steps, then the player's inputs and the other movement, and last sends the
 * events and a snapshot. The world can outlive a connection and is guarded by its mutex, with an
 * owner number deciding which run may play it. Inputs, acknowledgements and sent snapshots belong
 * to the single connection.
 */
#include "tests/scripted_server/run.hpp"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "engine/core/log.hpp"

#include "content/pack/lookups.hpp"
#include "protocol/texts.hpp"
#include "session/input.hpp"
#include "session/session.hpp"
#include "session/snapshots.hpp"
#include "tests/scripted_server/delta.hpp"

namespace vornhall::scripted {

namespace {

constexpr std::string_view log_module = "scripted_server";

/// The kind of the staff request among the client's messages.
constexpr std::size_t staff_kind = 22;
/// The kind of the leave request.
constexpr std::size_t leave_kind = 15;

/// A number for each run of the process, from 1.
std::uint64_t next_serial() {
    // Atomic, so runs constructed on different threads get different numbers. The number is what a
    // world's `owner` is compared with in is_superseded().
    static std::atomic<std::uint64_t> serials{0};
    return ++serials;
}

/// How a Hello's identity shows in the log: a name as it is, a token never.
std::string shown_identity(const protocol::Identity& identity) {
    if (const auto* name = std::get_if<protocol::IdentityName>(&identity)) {
        return fmt::format("the name \"{}\"", name->name);
    }
    return fmt::format("a token of {} characters",
                       std::get<protocol::IdentityToken>(identity).token.size());
}

// The world counts ticks in 64 bits while unit and cooldown fields hold 32, so the value is
// reduced modulo 2^32.
std::uint32_t tick32(std::uint64_t tick) { return static_cast<std::uint32_t>(tick); }

// Wire positions are in hundredths of a world unit: 1.25 is sent as 125.
protocol::Point16 point_of(sim::Vec2 position) {
    const auto [x, y] = protocol::quantize_hundredths(position.x, position.y);
    return protocol::Point16{x, y};
}

// Borrows the pair quantizer with a dummy second value, so that heights are rounded the same way
// as positions.
std::int16_t height_of(float height) { return protocol::quantize_hundredths(height, 0.0f).first; }

// The wire form is in 127ths per axis; enter_world() and move_spectators() divide by 127 to get
// the vector back.
protocol::Facing facing_of(sim::Vec2 facing) {
    const auto [x, y] = protocol::clamp_move_vector(facing.x, facing.y);
    return protocol::Facing{x, y};
}

/// `from` moved towards `to` by at most `step`; true when it arrived.
bool step_towards(sim::Vec2& from, sim::Vec2 to, float step, sim::Vec2& facing) {
    // From (0, 0) to (3, 4) with step 1 the distance is 5, so `facing` becomes (0.6, 0.8) and so
    // does `from`. Within one step of the goal `from` lands exactly on `to`, which prevents
    // overshooting, and `facing` keeps its old value. What is left of that step is not spent on a
    // next waypoint.
    const sim::Vec2 d{to.x - from.x, to.y - from.y};
    const float distance = std::sqrt(d.x * d.x + d.y * d.y);
    if (distance <= step || distance == 0.0f) {
        from = to;
        return true;
    }
    facing = sim::Vec2{d.x / distance, d.y / distance};
    from = sim::Vec2{from.x + facing.x * step, from.y + facing.y * step};
    return false;
}

}  // namespace

// Each run begins with an empty world of its own; take_hello() may swap it for a shared one once
// the account is known.
ScriptRun::ScriptRun(std::shared_ptr<const Scenario> scenario, TokenNames token_names)
    : scenario_(std::move(scenario)),
      token_names_(std::move(token_names)),
      serial_(next_serial()),
      world_(std::make_shared<RunWorld>()) {}

// --- The outlet's side ---

void ScriptRun::receive(std::span<const std::uint8_t> bytes, bool unreliable, float tick_fraction) {
    if (is_closing_) {
        return;
    }
    // NOTE: the world may be shared with a run on another thread (a reconnect).
    const std::shared_ptr<RunWorld> held = world_;
    // The local `held` keeps this mutex alive until the guard has released it, even when a Hello
    // handled below replaces `world_`.
    std::lock_guard lock(held->mutex);
    if (is_superseded()) {
        return;
    }
    // The channel picks the message family: datagrams and reliable messages have separate
    // decoders. Bytes that do not decode are counted and dropped, and the connection stays open.
    if (unreliable) {
        std::expected<protocol::ClientDatagram, protocol::DecodeError> decoded =
            protocol::decode_compact<protocol::ClientDatagram>(bytes);
        if (!decoded) {
            ++log_.malformed;
            log::warn(log_module, "a client datagram of {} bytes is no valid message",
                      bytes.size());
            return;
        }
        take_datagram(*decoded, tick_fraction);
        return;
    }
    std::expected<protocol::ClientMessage, protocol::DecodeError> decoded =
        protocol::decode_compact<protocol::ClientMessage>(bytes);
    if (!decoded) {
        ++log_.malformed;
        log::warn(log_module, "a client message of {} bytes is no valid message", bytes.size());
        return;
    }
    take_message(*decoded);
}

void ScriptRun::tick() {
    if (!is_started_ || is_closing_) {
        return;
    }
    // Locked before is_superseded(), since another run may be writing `owner` at this moment.
    std::lock_guard lock(world_->mutex);
    if (is_superseded()) {
        return;
    }
    // Counted up before the work, so everything in run_tick() sees the new number. The very first
    // tick is run by take_hello() at the scenario's start tick, without this increment.
    ++world_->tick;
    run_tick();
}

// Call with the world's mutex held. If run 1 plays a world and run 2 joins it, `owner` becomes 2;
// at run 1's next tick or received frame 2 differs from 1, so it sends the refusal and closes. A
// run that has not started owns nothing yet and cannot be superseded.
bool ScriptRun::is_superseded() {
    if (!is_started_ || world_->owner == serial_) {
        return false;
    }
    log::info(log_module, "a newer connection of {} took the world: turning this one away",
              account_);
    send(protocol::server::TurnedAway{protocol::refusal::SignedInElsewhere{}});
    close();
    return true;
}

// Leaves the queue empty, so each frame is handed out once, in the order it was pushed.
std::vector<Frame> ScriptRun::take_frames() { return std::exchange(frames_, {}); }

// --- The world ---

void ScriptRun::send(protocol::ServerMessage message) {
    // Logged here rather than by the callers, because Events messages leave from flush_tick(),
    // enter_world() and leave_world() alike.
    if (const auto* events = std::get_if<protocol::server::Events>(&message)) {
        log_.event_ticks.push_back(events->tick);
    }
    push_frame(protocol::encode_server_message(message), false);
}

// Only collects: the events go out together as one message at the end of the tick, or sooner when
// the world is entered anew or left. Events still waiting at the end of a tick outside a world are
// discarded.
void ScriptRun::emit(protocol::SimEvent event) { world_->events.push_back(std::move(event)); }

// Skips the encoder and the event log, so a script can send bytes that form no valid message.
void ScriptRun::send_raw(std::vector<std::uint8_t> bytes, bool unreliable) {
    push_frame(std::move(bytes), unreliable);
}

// `apply` is given the run that plays the world when the tick comes, which after a reconnect is
// not the run that scheduled it. Callbacks should therefore use their parameter and not capture
// `this`.
void ScriptRun::schedule(std::uint64_t tick, std::function<void(ScriptRun&)> apply) {
    world_->scheduled.emplace(tick, std::move(apply));
}

// The pointer leads into the world's list of bodies, so do not keep it across enter_world() or
// leave_world(), which clear that list.
protocol::UnitState* ScriptRun::unit(std::uint16_t id) {
    Body* found = body(id);
    return found != nullptr ? &found->state : nullptr;
}

const protocol::RosterEntry* ScriptRun::roster(std::uint16_t id) const {
    for (const Body& b : world_->bodies) {
        if (b.state.id == id) {
            return &b.roster;
        }
    }
    return nullptr;
}

std::vector<std::uint16_t> ScriptRun::unit_ids() const {
    std::vector<std::uint16_t> ids;
    for (const Body& b : world_->bodies) {
        ids.push_back(b.state.id);
    }
    return ids;
}

std::optional<sim::Vec3> ScriptRun::position_of(std::uint16_t id) const {
    for (const Body& b : world_->bodies) {
        if (b.state.id == id) {
            return sim::Vec3{b.position.x, b.position.y, b.height};
        }
    }
    return std::nullopt;
}

// Gives 0 for a spell without an entry. Entries stay after they run out, so the result can lie in
// the past and has to be compared with the current tick.
std::uint32_t ScriptRun::cooldown_until(content::SpellId spell) const {
    for (const protocol::SpellCooldown& cooldown : world_->cooldowns) {
        if (cooldown.spell == spell) {
            return cooldown.ready_at;
        }
    }
    return 0;
}

void ScriptRun::set_phase(protocol::MatchPhase phase) { world_->phase = std::move(phase); }

// Replaces any earlier path and starts at its first point. The player's own unit does not follow
// it, as move_bodies() skips that unit.
void ScriptRun::walk(std::uint16_t unit, std::vector<sim::Vec2> path) {
    if (Body* b = body(unit)) {
        b->path = std::move(path);
        b->waypoint = 0;
    }
}

// A unit already in the air is left alone, so a jump cannot restart halfway.
void ScriptRun::jump(std::uint16_t unit) {
    Body* b = body(unit);
    if (b == nullptr || b->arc_tick) {
        return;
    }
    // `arc_tick` is the top of the jump, not its start: the unit rises for default_arc_ticks and
    // falls for as many again, which move_bodies() works out from the distance to this tick.
    b->arc_tick = world_->tick + sim::default_arc_ticks;
    b->arc_base = b->height;
}

void ScriptRun::jump_onlooker(std::uint16_t crowd_id) {
    const auto found = std::ranges::find_if(
        world_->spectators, [crowd_id](const Spectator& s) { return s.member.id == crowd_id; });
    if (found == world_->spectators.end()) {
        fail(fmt::format("spectator {} is not in the stands", crowd_id));
        return;
    }
    found->member.flag = true;
    found->member.jumped_at = static_cast<std::uint32_t>(world_->tick);
    // NOTE: a jump lasts 0.6 s (18 ticks); the flag stays a while after the landing, as the
    // client's interpolation shows the jump some ticks late.
    schedule(world_->tick + 30, [crowd_id](ScriptRun& run) {
        // Looked up again by id, because the spectator may have been hidden, or the whole crowd
        // replaced, since the jump.
        for (Spectator& s : run.world_->spectators) {
            if (s.member.id == crowd_id) {
                s.member.flag = false;
            }
        }
    });
}

void ScriptRun::hide_onlooker(std::uint16_t crowd_id) {
    std::erase_if(world_->spectators,
                  [crowd_id](const Spectator& s) { return s.member.id == crowd_id; });
}

void ScriptRun::add_ground(protocol::GroundObject object) {
    world_->ground.push_back(std::move(object));
}

void ScriptRun::remove_ground(std::uint32_t id) {
    std::erase_if(world_->ground, [id](const protocol::GroundObject& o) { return o.id == id; });
}

// Starts the cast without asking whether it is allowed; for the player's own actions
// apply_action() has consulted refusal_of() first. A cast with a length shows in the unit's state
// until it goes off or is interrupted, while an instant one is finished before this returns.
void ScriptRun::start_cast(std::uint16_t unit, content::SpellId spell,
                           std::optional<std::uint16_t> target) {
    Body* b = body(unit);
    const content::SpellEntry* entry = content::find_spell(pack(), spell);
    if (b == nullptr || entry == nullptr) {
        fail(fmt::format("unit {} cannot cast spell {}", unit, spell));
        return;
    }
    const bool is_instant = entry->cast.kind == content::SpellCast::Kind::Instant;
    const std::uint64_t length = is_instant ? 0 : entry->cast.ticks;
    emit(protocol::event::CastStart{unit, spell, target, static_cast<std::uint32_t>(length)});
    // Names this one cast. Callbacks scheduled below compare it with the body's current number, so
    // a later cast or an interrupt turns them into no-ops without having to remove them.
    const std::uint32_t serial = ++b->cast_serial;
    if (length > 0) {
        b->state.cast =
            protocol::Cast{spell, target, tick32(world_->tick), tick32(world_->tick + length)};
    }
    if (entry->cast.kind == content::SpellCast::Kind::Channel) {
        // At least 1, which keeps the division below defined and gives a channel without landings
        // a single one at its end.
        const std::uint64_t landings = std::max<std::uint64_t>(entry->cast.landings, 1);
        for (std::uint64_t i = 1; i <= landings; ++i) {
            // Spreads the landings evenly with integer division: a length of 90 with 4 landings
            // gives offsets 22, 45, 67 and 90. The last shares its tick with `finish`, which
            // clears the cast this callback checks for, so the landings are scheduled ahead of it.
            schedule(world_->tick + length * i / landings, [unit, spell, target,
                                                            serial](ScriptRun& run) {
                Body* caster = run.body(unit);
                if (caster != nullptr && caster->cast_serial == serial && caster->state.cast) {
                    run.emit(protocol::event::CasterEvent<3>{unit, spell, target});
                }
            });
        }
    }
    auto finish = [unit, spell, target, serial](ScriptRun& run) {
        Body* caster = run.body(unit);
        if (caster == nullptr || caster->cast_serial != serial) {
            return;
        }
        caster->state.cast.reset();
        run.emit(protocol::event::CasterEvent<2>{unit, spell, target});
        // The scenario's hook runs before the cooldown and the global cooldown are entered, so it
        // still sees the values from before this cast.
        if (run.scenario_->rules.went_off) {
            run.scenario_->rules.went_off(run, unit, spell, target);
        }
        const content::SpellEntry* went_off = content::find_spell(run.pack(), spell);
        // Cooldowns are tracked for the player's unit alone; other units cast without leaving an
        // entry.
        if (run.world_->own_unit != unit || went_off == nullptr) {
            return;
        }
        // The old entry is removed first, so that a spell has at most one and cooldown_until()
        // cannot find an outdated one.
        if (went_off->cooldown > 0) {
            std::erase_if(run.world_->cooldowns,
                          [spell](const protocol::SpellCooldown& c) { return c.spell == spell; });
            run.world_->cooldowns.push_back(
                protocol::SpellCooldown{spell, tick32(run.world_->tick + went_off->cooldown)});
        }
        // The global cooldown counts from the moment the spell goes off, not from the start of its
        // cast.
        if (went_off->triggers_gcd) {
            run.world_->gcd_end = tick32(run.world_->tick + run.pack().rules.global_cooldown);
        }
    };
    if (length == 0) {
        finish(*this);
    } else {
        schedule(world_->tick + length, std::move(finish));
    }
}

void ScriptRun::interrupt_cast(std::uint16_t unit, std::optional<std::uint16_t> by) {
    Body* b = body(unit);
    if (b == nullptr || !b->state.cast) {
        return;
    }
    protocol::InterruptKind how = protocol::Empty<0>{};
    if (by) {
        how = protocol::Payload<3, std::uint16_t>{*by};
    }
    // Emitted before the reset because it reads the spell from the cast. Without `by` the event
    // carries the empty kind, as when the player stops casting.
    emit(protocol::event::Interrupted{unit, b->state.cast->spell, how});
    b->state.cast.reset();
    // Makes the landings and the finish already scheduled for this cast do nothing, so an
    // interrupted spell neither goes off nor starts a cooldown.
    ++b->cast_serial;
}

// `until` is an absolute tick, not a duration. The event is emitted for any unit, but only the
// player's lockouts are stored, since a snapshot carries no others.
void ScriptRun::lock_school(std::uint16_t unit, protocol::School school, std::uint64_t until) {
    const auto index = static_cast<std::uint8_t>(school);
    emit(protocol::event::Event20{unit, protocol::Choice<7>{index}, until});
    if (world_->own_unit == unit) {
        world_->lockouts[index] = tick32(until);
    }
}

void ScriptRun::add_aura(std::uint16_t bearer, content::AuraId aura, std::uint16_t caster) {
    Body* b = body(bearer);
    const content::AuraEntry* entry = content::find_aura(pack(), aura);
    if (b == nullptr || entry == nullptr) {
        fail(fmt::format("unit {} cannot gain aura {}", bearer, aura));
        return;
    }
    const std::uint64_t end = world_->tick + entry->duration;
    // The same aura from the same caster is replaced, while one from another caster stays beside
    // it.
    std::erase_if(b->state.auras, [&](const protocol::UnitAura& a) {
        return a.aura == aura && a.source == caster;
    });
    b->state.auras.push_back(
        protocol::UnitAura{aura, caster, tick32(world_->tick), 0, tick32(end), 0, 1, 0});
    emit(protocol::event::Gain{bearer, aura, caster, 0});
    // The aura is still shown at tick `end` and goes one tick later. Comparing `end` protects a
    // refreshed aura: with duration 90, one gained at tick 100 ends at 190; refreshed at 130 it
    // ends at 220, so the callback of tick 191 finds another end and leaves it, and that of 221
    // removes it.
    schedule(end + 1, [bearer, aura, caster, end](ScriptRun& run) {
        if (Body* still = run.body(bearer)) {
            std::erase_if(still->state.auras, [&](const protocol::UnitAura& a) {
                return a.aura == aura && a.source == caster && a.end == tick32(end);
            });
        }
    });
}

void ScriptRun::enter_world() {
    if (!scenario_->world) {
        fail("the scenario has no world to enter");
        return;
    }
    enter_world(*scenario_->world);
}

// Replaces whatever world was there with the one scripted, keeping the tick count. The entry
// message is sent at once, and the first snapshot follows at the end of the tick.
void ScriptRun::enter_world(const WorldScript& world) {
    const session::SessionContent& content = *scenario_->content;
    // NOTE: what the world left had still to say this tick goes out before the new entry.
    if (world_->in_world && !world_->events.empty()) {
        send(protocol::server::Events{world_->tick, std::exchange(world_->events, {})});
    }
    world_->events.clear();
    world_->in_world = true;
    world_->bodies.clear();
    for (const UnitScript& script : world.units) {
        Body b;
        b.state = script.state;
        b.roster = script.roster;
        b.radius = script.radius;
        b.speed = script.speed;
        // The starting place comes from the roster entry, while height and facing come from the
        // wire state and are converted back: a height of 150 becomes 1.5.
        b.position = sim::Vec2{script.roster.x, script.roster.y};
        b.height = static_cast<float>(script.state.height) / 100.0f;
        b.facing = sim::Vec2{static_cast<float>(script.state.facing.x) / 127.0f,
                             static_cast<float>(script.state.facing.y) / 127.0f};
        b.path = script.path;
        world_->bodies.push_back(std::move(b));
    }
    world_->spectators.clear();
    world_->onlookers.clear();
    for (const OnlookerScript& onlooker : world.onlookers) {
        world_->spectators.push_back(Spectator{onlooker.member, onlooker.path, 0});
        world_->onlookers.push_back(onlooker.onlooker);
    }
    // Without a preparation time the gates count as open from now. With one, the phase holds the
    // absolute tick: 300 ticks of preparation entered at tick 1000 give 1300.
    world_->phase = protocol::MatchPhase{protocol::phase::Open{world_->tick}};
    if (world.preparation) {
        world_->phase =
            protocol::MatchPhase{protocol::phase::Preparation{world_->tick + *world.preparation}};
    }
    world_->ground.clear();
    const std::size_t map = world.entry.map.value;
    // A map number beyond the content's arenas gets the shapes of an empty map instead of reading
    // past the end.
    world_->shapes = sim::build_zizor_shapes(map < content.arenas.size() ? content.arenas[map]
                                                                         : sim::ZizorMap{});
    world_->gcd_end = 0;
    world_->cooldowns.clear();
    world_->lockouts = {};
    // Stays empty unless the seat is a hero's, its unit is in the script and its movement rules
    // can be made. Without it no inputs are applied and snapshots have no own state.
    world_->own_unit.reset();
    if (const auto* seat = std::get_if<protocol::HeroSeat>(&world.entry.seat)) {
        if (Body* own = body(seat->unit)) {
            std::expected<session::Prediction, std::string> rules =
                session::make_prediction(seat->unit, own->radius, own->speed);
            if (rules) {
                world_->own_unit = seat->unit;
                world_->rules = std::move(*rules);
                world_->hero = sim::MoveState{};
                world_->hero.position = own->position;
                world_->hero.facing = own->facing;
                world_->hero.height = own->height;
                world_->hero.radius = own->radius;
                world_->hero.air = sim::Air::Grounded;
            } else {
                fail(fmt::format("the player's hero cannot move: {}", rules.error()));
            }
        }
    }
    // Kept so that rejoin_world() can send the same entry to a later connection.
    world_->entry = world.entry;
    world_->entry->tick = world_->tick;
    send_world_entry();
    if (world.preparation) {
        emit(protocol::event::Phase{*world_->phase});
    }
}

// Forgets all that belongs to the previous entry or connection, as a snapshot or acknowledgement
// from there must not become the baseline for a delta here. The next snapshot is then sent whole.
// The entry goes out first, followed by the roster and the onlookers.
void ScriptRun::send_world_entry() {
    inputs_.clear();
    sent_.clear();
    held_datagram_.reset();
    log_.acked_tick.reset();
    log_.last_input.reset();
    fill_ins_ = 0;
    is_moving_ = false;
    send_full_ = true;
    send(*world_->entry);
    if (scenario_->knobs.send_roster) {
        protocol::server::UnitRoster roster;
        for (const Body& b : world_->bodies) {
            roster.units.push_back(b.roster);
        }
        send(std::move(roster));
    }
    if (!world_->onlookers.empty()) {
        send(protocol::server::Onlookers{world_->onlookers});
    }
}

void ScriptRun::place(std::uint16_t unit, sim::Vec2 at) {
    Body* b = body(unit);
    if (b == nullptr) {
        return;
    }
    b->position = at;
    // The old path and jump are dropped, or move_bodies() would carry the unit on from its new
    // place.
    b->path.clear();
    b->waypoint = 0;
    b->arc_tick.reset();
    b->state.position = point_of(at);
    // The hero's movement state must move too, because sync_own_body() copies it over the body and
    // would put the unit back where it was.
    if (world_->own_unit == unit) {
        world_->hero.position = at;
        world_->hero.air = sim::Air::Grounded;
        world_->hero.height = b->height;
        // NOTE: the client's prediction starts again from the roster's place.
        b->roster.x = at.x;
        b->roster.y = at.y;
    }
}

void ScriptRun::set_roster(std::uint16_t unit, protocol::RosterEntry entry) {
    Body* b = body(unit);
    if (b == nullptr) {
        return;
    }
    b->roster = std::move(entry);
    // The message carries the whole roster, not just the changed entry, and is sent at once even
    // when the scenario withholds the roster on entry.
    protocol::server::UnitRoster roster;
    for (const Body& each : world_->bodies) {
        roster.units.push_back(each.roster);
    }
    send(std::move(roster));
}

void ScriptRun::leave_world() {
    if (!world_->in_world) {
        return;
    }
    // Waiting events must go before LeftWorld, since flush_tick() discards them once `in_world` is
    // false.
    if (!world_->events.empty()) {
        send(protocol::server::Events{world_->tick, std::exchange(world_->events, {})});
    }
    send(protocol::server::LeftWorld{});
    world_->in_world = false;
    send_full_ = false;
    world_->own_unit.reset();
    world_->bodies.clear();
    world_->spectators.clear();
    world_->ground.clear();
    world_->phase.reset();
    world_->entry.reset();
    world_->onlookers.clear();
}

// Records the failure and lets the run go on; the list in the log is there for whoever inspects
// the run afterwards.
void ScriptRun::fail(std::string why) {
    log::warn(log_module, "the script failed: {}", why);
    log_.failures.push_back(std::move(why));
}

// Reads the wire states of the bodies, so within a tick it has to come after move_bodies() and
// sync_own_body(), which refresh them.
protocol::Snapshot ScriptRun::snapshot() const {
    protocol::Snapshot snapshot;
    snapshot.tick = world_->tick;
    snapshot.phase = world_->phase;
    snapshot.ground = world_->ground;
    for (const Body& b : world_->bodies) {
        snapshot.units.push_back(b.state);
    }
    for (const Spectator& s : world_->spectators) {
        snapshot.crowd.push_back(s.member);
    }
    if (world_->own_unit) {
        protocol::OwnState own;
        own.unit = *world_->own_unit;
        own.position = {world_->hero.position.x, world_->hero.position.y};
        own.height = world_->hero.height;
        own.facing = {world_->hero.facing.x, world_->hero.facing.y};
        own.last_input = log_.last_input;
        own.gcd_end = world_->gcd_end;
        for (const protocol::SpellCooldown& cooldown : world_->cooldowns) {
            // A cooldown whose `ready_at` equals the current tick is over and is left out.
            if (cooldown.ready_at > world_->tick) {
                own.cooldowns.push_back(cooldown);
            }
        }
        own.lockouts = world_->lockouts;
        if (world_->hero.air != sim::Air::Grounded) {
            own.airborne =
                protocol::Airborne{world_->hero.arc_tick,
                                   world_->hero.arc_base,
                                   world_->hero.arc_ticks,
                                   {world_->hero.air_velocity.x, world_->hero.air_velocity.y},
                                   world_->hero.air == sim::Air::AirborneStill};
        }
        own.fill_ins = fill_ins_;
        snapshot.own = std::move(own);
    }
    return snapshot;
}

// --- Client frames ---

void ScriptRun::take_message(const protocol::ClientMessage& message) {
    // A Hello is kept in its own log field: it is not added to `heard`, and the scenario's replies
    // do not see it.
    if (const auto* hello = std::get_if<protocol::client::Hello>(&message)) {
        take_hello(*hello);
        return;
    }
    Heard heard{world_->tick, message, false};
    if (message.index() == staff_kind) {
        take_staff(heard);
    }
    // Stored after take_staff(), which may set `acted` on this local copy.
    log_.heard.push_back(heard);
    // The world is left before the replies run, so a reply to the leave request can already enter
    // another world.
    if (message.index() == leave_kind) {
        leave_world();
    }
    for (const Reply& reply : scenario_->replies) {
        if (reply.kind == message.index()) {
            reply.apply(*this, message);
        }
    }
}

void ScriptRun::take_hello(const protocol::client::Hello& hello) {
    if (log_.hello) {
        log::warn(log_module, "a second Hello is ignored");
        return;
    }
    log_.hello = hello;
    log::info(log_module, "hello from {}", shown_identity(hello.identity));
    // The first reason found wins: the scenario's own refusal, then a different protocol version,
    // then a different build.
    std::optional<protocol::RefusalReason> refusal = scenario_->knobs.turn_away;
    if (!refusal && hello.protocol != protocol::protocol_version) {
        refusal = protocol::refusal::OldProtocol{protocol::protocol_version};
    }
    if (!refusal && scenario_->knobs.check_fingerprint &&
        hello.build !=
            session::build_fingerprint(session::build_revision(), scenario_->pack->content_hash)) {
        refusal = protocol::refusal::GameUpdated{};
    }
    if (refusal) {
        log::info(log_module, "turning the client away: {}",
                  protocol::server_refusal_text(*refusal));
        send(protocol::server::TurnedAway{*refusal});
        log_.was_turned_away = true;
        close();
        return;
    }
    // `name` is what the client is shown and `key` is what picks a shared world. Under a name
    // identity both are that name; a token takes both from its owner, and falls back to the
    // scenario's account when there is no lookup or it finds nobody.
    std::string name = scenario_->account_name;
    std::string key = name;
    if (const auto* by_name = std::get_if<protocol::IdentityName>(&hello.identity)) {
        name = key = by_name->name;
    } else if (token_names_) {
        if (std::optional<TokenOwner> owner =
                token_names_(std::get<protocol::IdentityToken>(hello.identity).token)) {
            name = std::move(owner->name);
            key = std::move(owner->account);
        }
    }
    account_ = name;
    account_key_ = key;
    if (scenario_->rules.shared_world) {
        if (std::shared_ptr<RunWorld> shared = scenario_->rules.shared_world(key)) {
            world_ = std::move(shared);
        }
    }
    // NOTE: the caller holds the run's own world; a shared one is held from here on.
    const std::shared_ptr<RunWorld> held = world_;
    std::lock_guard lock(held->mutex);
    send(protocol::server::Welcome{name, false});
    log_.is_welcomed = true;
    if (scenario_->is_staff) {
        send(protocol::Titles{{}, std::nullopt, true});
    }
    is_started_ = true;
    // Takes the world from any earlier run, which notices at its next tick or received frame.
    world_->owner = serial_;
    // A world already running keeps its tick and its place in the script, so a reconnect does not
    // replay any steps.
    if (world_->is_started) {
        rejoin_world();
        return;
    }
    world_->is_started = true;
    world_->tick = scenario_->start_tick;
    // The first tick runs right here at offset 0, so steps set at 0 take effect directly after the
    // welcome.
    run_tick();
}

void ScriptRun::rejoin_world() {
    log::info(log_module, "{} takes up the world again at tick {}", account_, world_->tick);
    // Between worlds there is no entry to repeat, and only the scenario's hook runs.
    if (world_->in_world && world_->entry) {
        world_->entry->tick = world_->tick;
        send_world_entry();
    }
    if (scenario_->rules.rejoined) {
        scenario_->rules.rejoined(*this);
    }
}

void ScriptRun::take_datagram(const protocol::ClientDatagram& datagram, float tick_fraction) {
    if (const auto* ping = std::get_if<protocol::client::Ping>(&datagram)) {
        protocol::Pong pong{ping->seq, ping->client_time, world_->tick,
                            std::clamp(tick_fraction, 0.0f, 1.0f), 0};
        // Queued directly and not through send_datagram(), so dropping, doubling or reordering
        // affects snapshots but not pongs.
        push_frame(protocol::encode_server_datagram(protocol::ServerDatagram{pong}), true);
        ++log_.pongs;
        return;
    }
    std::optional<std::uint64_t> acked;
    if (const auto* input = std::get_if<protocol::client::Input>(&datagram)) {
        acked = input->newest_tick;
        for (const protocol::TickInput& frame : input->inputs) {
            // Datagrams may repeat frames sent before. With 10 applied last and nothing waiting,
            // one holding ticks 9 to 12 adds 11 and 12; if 10 to 13 comes next, only 13 is added.
            // An action is thus heard once, and on arrival, not when it is applied.
            const bool is_new = (!log_.last_input || frame.tick > *log_.last_input) &&
                                !inputs_.contains(frame.tick);
            if (!is_new) {
                continue;
            }
            inputs_.emplace(frame.tick, frame);
            if (frame.action) {
                log_.heard.push_back(Heard{world_->tick, *frame.action, false});
            }
        }
    } else if (const auto* watching = std::get_if<protocol::client::Spectator>(&datagram)) {
        acked = watching->newest_tick;
        log_.stands.push_back(*watching);
    }
    // Only moves forward, so a datagram arriving late cannot bring back an older baseline.
    if (acked && (!log_.acked_tick || *acked > *log_.acked_tick)) {
        log_.acked_tick = acked;
    }
}

void ScriptRun::take_staff(Heard& heard) {
    if (!scenario_->is_staff) {
        log::info(log_module, "a staff request from a player without a staff rank is ignored");
        return;
    }
    // Relies on take_message() having matched `staff_kind`; std::get throws if the request holds
    // anything else.
    const auto& staff =
        std::get<protocol::client::Staff>(std::get<protocol::ClientMessage>(heard.request));
    heard.acted = true;
    protocol::ChatLine line;
    line.channel = protocol::ChatChannel::Notice;
    line.text = fmt::format("staff action {} on {} done", staff.action.index(), staff.name);
    send(std::move(line));
}

// --- Ticks ---

void ScriptRun::run_tick() {
    // Steps come first because they can enter or leave a world, which the check after them must
    // already see.
    run_steps();
    if (world_->in_world) {
        if (world_->own_unit) {
            apply_inputs();
        }
        move_bodies();
        move_spectators();
    }
    flush_tick();
}

void ScriptRun::run_steps() {
    // NOTE: what earlier steps scheduled (a cast going off, a projectile landing) comes
    // before the script's steps of the same tick.
    while (!world_->scheduled.empty() && world_->scheduled.begin()->first <= world_->tick) {
        // Moved out and erased before the call, as the callback may itself schedule more. Anything
        // it adds for this tick or earlier is still picked up by this loop.
        std::function<void(ScriptRun&)> apply = std::move(world_->scheduled.begin()->second);
        world_->scheduled.erase(world_->scheduled.begin());
        apply(*this);
    }
    const std::vector<Step>& steps = scenario_->steps;
    // Step times count from the start tick: with a start of 1000, a step at 30 runs at tick 1030.
    const std::uint64_t offset = world_->tick - scenario_->start_tick;
    while (world_->next_step < steps.size() && steps[world_->next_step].at <= offset) {
        steps[world_->next_step++].apply(*this);
    }
    if (scenario_->rules.every_tick) {
        scenario_->rules.every_tick(*this);
    }
}

void ScriptRun::apply_inputs() {
    Body* own = body(*world_->own_unit);
    if (own == nullptr) {
        return;
    }
    bool applied = false;
    // Late inputs are caught up and early ones wait: at tick 50 with 49, 50 and 51 queued, the
    // first two are applied now in that order.
    while (!inputs_.empty() && inputs_.begin()->first <= world_->tick) {
        const protocol::TickInput frame = std::move(inputs_.begin()->second);
        inputs_.erase(inputs_.begin());
        // NOTE: the prediction's rules: the hero's auras and the gates of the current phase.
        world_->rules.auras.clear();
        // Copied anew for each input, because the action of the one before may have added or
        // cancelled an aura.
        for (const protocol::UnitAura& aura : own->state.auras) {
            world_->rules.auras.push_back(
                session::UnitAura{aura.start, aura.end, aura.aura, aura.stacks});
        }
        const protocol::Gates gates = protocol::gates_of(world_->phase);
        world_->rules.gates_flag = gates.is_open;
        world_->rules.gates_tick = gates.opens_at;
        session::apply_input(world_->rules, scenario_->content->auras, world_->shapes, world_->hero,
                             session::move_input_of(frame));
        is_moving_ =
            frame.move_x != 0 || frame.move_y != 0 || world_->hero.air != sim::Air::Grounded;
        log_.last_input = frame.tick;
        applied = true;
        // NOTE: the input's unit is the player's target at that tick, for its action too.
        own->state.target = frame.unit;
        // The action comes after the movement and the target, so its checks see where the hero
        // stands and whether it moves at that input.
        if (frame.action) {
            apply_action(*frame.action);
        }
    }
    // Counts the ticks that had no input to apply. The hero is not moved in them, and the snapshot
    // reports the count.
    if (!applied) {
        ++fill_ins_;
    }
    sync_own_body();
}

void ScriptRun::apply_action(const protocol::Action& action) {
    const std::uint16_t own = *world_->own_unit;
    Body* caster = body(own);
    std::optional<content::SpellId> spell;
    std::optional<std::uint16_t> target;
    if (const auto* cast = std::get_if<protocol::action::CastSpell>(&action)) {
        spell = cast->spell;
        target = cast->target;
        // A cast that names no target falls back on the unit the player has selected.
        if (!target && caster != nullptr) {
            target = caster->state.target;
        }
    } else if (const auto* at = std::get_if<protocol::action::CastAt>(&action)) {
        spell = at->spell;
    } else if (std::holds_alternative<protocol::action::StopCasting>(action)) {
        interrupt_cast(own, std::nullopt);
        return;
    } else if (const auto* cancel = std::get_if<protocol::action::CancelAura>(&action)) {
        if (caster != nullptr) {
            std::erase_if(caster->state.auras,
                          [&](const protocol::UnitAura& a) { return a.aura == cancel->aura; });
        }
        return;
    } else if (const auto* chosen = std::get_if<protocol::action::SetTarget>(&action)) {
        if (caster != nullptr) {
            caster->state.target = chosen->unit;
        }
        return;
    } else if (std::holds_alternative<protocol::action::ClearTarget>(action)) {
        if (caster != nullptr) {
            caster->state.target.reset();
        }
        return;
    } else {
        return;
    }
    // A refused spell only produces the event: nothing is cast and no cooldown begins.
    if (const std::optional<protocol::RefusalKind> reason = refusal_of(*spell, target)) {
        emit(protocol::event::Refused{own, *spell, *reason});
        return;
    }
    start_cast(own, *spell, target);
}

// The scenario's fixed refusals come before everything else, then an unknown spell or missing
// caster, then a cast still in progress. Range, cooldowns and the like are left to the scenario's
// `check_cast`.
std::optional<protocol::RefusalKind> ScriptRun::refusal_of(content::SpellId spell,
                                                           std::optional<std::uint16_t> target) {
    for (const auto& [refused, reason] : scenario_->refusals) {
        if (refused == spell) {
            return reason;
        }
    }
    const Body* caster = body(*world_->own_unit);
    if (caster == nullptr || content::find_spell(pack(), spell) == nullptr) {
        return protocol::RefusalKind{protocol::Empty<1>{}};
    }
    if (caster->state.cast) {
        return protocol::RefusalKind{protocol::Empty<6>{}};
    }
    if (scenario_->rules.check_cast) {
        return scenario_->rules.check_cast(*this, spell, target, is_moving_);
    }
    return std::nullopt;
}

void ScriptRun::move_bodies() {
    for (Body& b : world_->bodies) {
        // The player's unit is moved by its inputs. When `own_unit` is empty this matches no body,
        // so all of them are moved here.
        if (world_->own_unit == b.state.id) {
            continue;
        }
        // A dead unit stands still but keeps its path. At most one waypoint is reached per tick.
        if (b.state.health > 0 && b.waypoint < b.path.size() &&
            step_towards(b.position, b.path[b.waypoint], b.speed * sim::tick_seconds, b.facing)) {
            ++b.waypoint;
        }
        if (b.arc_tick) {
            // Signed, as the rising half lies before `arc_tick`. With D for default_arc_ticks, a
            // jump begun in this tick's steps starts at n = 1 - D, reaches its top at 0 and lands
            // at n = D. The height depends on the absolute value of n, so rise and fall mirror
            // each other.
            const std::int64_t n = static_cast<std::int64_t>(world_->tick + 1) -
                                   static_cast<std::int64_t>(*b.arc_tick);
            if (n >= static_cast<std::int64_t>(sim::default_arc_ticks)) {
                b.height = b.arc_base;
                b.arc_tick.reset();
            } else {
                b.height = sim::arc_height(b.arc_base, sim::default_arc_ticks,
                                           static_cast<std::uint64_t>(n < 0 ? -n : n));
            }
        }
        b.state.position = point_of(b.position);
        b.state.height = height_of(b.height);
        b.state.facing = facing_of(b.facing);
    }
}

void ScriptRun::move_spectators() {
    for (Spectator& s : world_->spectators) {
        if (s.waypoint >= s.path.size()) {
            continue;
        }
        // A spectator's place is stored only in its wire form, so it is converted to units, moved
        // at 2 units per second and rounded to hundredths again every tick.
        sim::Vec2 at{static_cast<float>(s.member.x) / 100.0f,
                     static_cast<float>(s.member.y) / 100.0f};
        sim::Vec2 facing{static_cast<float>(s.member.facing.x) / 127.0f,
                         static_cast<float>(s.member.facing.y) / 127.0f};
        if (step_towards(at, s.path[s.waypoint], 2.0f * sim::tick_seconds, facing)) {
            ++s.waypoint;
        }
        const protocol::Point16 point = point_of(at);
        s.member.x = point.x;
        s.member.y = point.y;
        s.member.facing = facing_of(facing);
    }
}

// The hero's movement state is the authority; the body is a copy for snapshots, position_of() and
// the scenario's hooks. Changing just the body's position would be undone here.
void ScriptRun::sync_own_body() {
    Body* own = body(*world_->own_unit);
    if (own == nullptr) {
        return;
    }
    own->position = world_->hero.position;
    own->height = world_->hero.height;
    own->facing = world_->hero.facing;
    own->state.position = point_of(world_->hero.position);
    own->state.height = height_of(world_->hero.height);
    own->state.facing = facing_of(world_->hero.facing);
}

void ScriptRun::flush_tick() {
    if (!world_->in_world) {
        world_->events.clear();
        return;
    }
    // Events are queued ahead of the snapshot of the same tick, and a tick without events sends no
    // message for them.
    if (!world_->events.empty()) {
        send(protocol::server::Events{world_->tick, std::exchange(world_->events, {})});
    }
    if (scenario_->knobs.send_snapshots) {
        send_snapshot();
    }
}

void ScriptRun::send_snapshot() {
    protocol::Snapshot now = snapshot();
    if (!now.phase) {
        fail(fmt::format("the snapshot of tick {} has no match phase", world_->tick));
        return;
    }
    // The first snapshot after an entry goes over the reliable channel, whole and without a
    // baseline; the ones after it are datagrams.
    if (send_full_) {
        send_full_ = false;
        send(protocol::server::FullSnapshot{make_snapshot_delta(nullptr, now)});
        ++log_.full_snapshots;
    } else {
        // Stays null when nothing has been acknowledged yet or the acknowledged snapshot is no
        // longer kept; the delta is then made against nothing.
        const protocol::Snapshot* baseline = nullptr;
        if (log_.acked_tick) {
            const auto found = std::find_if(sent_.begin(), sent_.end(), [&](const auto& s) {
                return s.tick == *log_.acked_tick;
            });
            baseline = found != sent_.end() ? &*found : nullptr;
        }
        const protocol::SnapshotDelta delta = make_snapshot_delta(baseline, now);
        std::vector<std::uint8_t> bytes =
            protocol::encode_server_datagram(protocol::ServerDatagram{delta});
        log_.deltas.push_back(SentDelta{world_->tick, delta.baseline, bytes.size()});
        // A snapshot over the limit is reported as a failure and not sent, but the run continues
        // with the next tick.
        if (bytes.size() > max_datagram_bytes) {
            fail(fmt::format("the snapshot datagram of tick {} has {} bytes, over {}", world_->tick,
                             bytes.size(), max_datagram_bytes));
        } else {
            send_datagram(std::move(bytes));
        }
    }
    // Remembered even if the datagram was dropped or too large. It becomes a baseline only if the
    // client acknowledges its tick.
    sent_.push_back(std::move(now));
    while (sent_.size() > kept_snapshots) {
        sent_.pop_front();
    }
}

void ScriptRun::send_datagram(std::vector<std::uint8_t> bytes) {
    // Taken out before the switch, so that Reorder can store a new datagram in its place.
    std::optional<std::vector<std::uint8_t>> held = std::exchange(held_datagram_, std::nullopt);
    // The knob works for one datagram and then returns to Send.
    switch (std::exchange(datagram_knob_, DatagramKnob::Send)) {
        case DatagramKnob::Send:
            push_frame(std::move(bytes), true);
            break;
        case DatagramKnob::Drop:
            break;
        case DatagramKnob::Duplicate:
            push_frame(bytes, true);
            push_frame(std::move(bytes), true);
            break;
        case DatagramKnob::Reorder:
            held_datagram_ = std::move(bytes);
            break;
    }
    // The held datagram follows the current one: if tick 10 was held back, 11 goes out first and
    // then 10. It goes out even when the current one is dropped or held itself.
    if (held) {
        push_frame(std::move(*held), true);
    }
}

// Gives null for an unknown id, which callers have to check: scheduled callbacks can outlast the
// unit they were made for.
ScriptRun::Body* ScriptRun::body(std::uint16_t id) {
    for (Body& b : world_->bodies) {
        if (b.state.id == id) {
            return &b;
        }
    }
    return nullptr;
}

void ScriptRun::push_frame(std::vector<std::uint8_t> bytes, bool unreliable) {
    frames_.push_back(Frame{std::move(bytes), unreliable});
}

}  // namespace vornhall::scripted
