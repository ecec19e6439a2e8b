#pragma once
// One client's run of a scenario: the server side of one game connection. The outlet that
// carries the connection (loopback sockets, a socket-free connection, a recording) hands
// every frame the client sent to `receive`, calls `tick` 30 times a second of its own time,
// and sends what `take_frames` gives in order. Nothing here knows about time or threads: a
// run is driven by one thread at a time and is fully determined by what it is handed.
//
// After the Hello the run welcomes the player (or turns them away), enters the scenario's
// world, plays its steps at their ticks, moves the units (the player's hero by its inputs,
// through the same movement step as the client's prediction), answers pings and requests,
// and sends every tick's events and snapshot: a full snapshot at the entry, then a delta
// datagram against the newest snapshot the client acknowledged (none: a delta that stands
// alone). Everything the client asked for is written down in the run's log.
//
// Sections: Frames and the log -- The run

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "protocol/client_messages.hpp"
#include "protocol/server_messages.hpp"
#include "protocol/snapshot.hpp"
#include "session/auras.hpp"
#include "session/prediction.hpp"
#include "sim/geometry.hpp"
#include "sim/movement.hpp"
#include "tests/scripted_server/scenario.hpp"

namespace vornhall::scripted {

// --- Frames and the log ---

/// One frame for the client: an encoded `ServerMessage`, or a `ServerDatagram` when
/// unreliable.
struct Frame {
    std::vector<std::uint8_t> bytes;
    bool unreliable = false;
};

/// Something the client asked for: a reliable request, or the action of one tick's input.
struct Heard {
    /// The server tick at which it arrived.
    std::uint64_t tick = 0;
    std::variant<protocol::ClientMessage, protocol::Action> request;
    /// A staff request that acted (the player has a staff rank).
    bool acted = false;
};

/// One snapshot datagram the run made.
struct SentDelta {
    std::uint64_t tick = 0;
    std::optional<std::uint64_t> baseline;
    std::size_t bytes = 0;
};

/// What a run saw and did, for the tests.
struct RunLog {
    std::optional<protocol::client::Hello> hello;
    bool is_welcomed = false;
    bool was_turned_away = false;
    /// In arrival order.
    std::vector<Heard> heard;
    std::vector<SentDelta> deltas;
    /// The tick of every tick-events message sent, in sending order.
    std::vector<std::uint64_t> event_ticks;
    std::uint64_t full_snapshots = 0;
    std::uint64_t pongs = 0;
    /// Client frames that were not one valid message.
    std::uint64_t malformed = 0;
    /// The newest snapshot tick the client acknowledged.
    std::optional<std::uint64_t> acked_tick;
    /// Every stands-movement datagram of a watching client, in arrival order.
    std::vector<protocol::client::Spectator> stands;
    /// The newest input tick applied to the player's hero.
    std::optional<std::uint64_t> last_input;
    /// Why the script failed (a datagram over 1,100 bytes, a bad step).
    std::vector<std::string> failures;
};

/// Whom the token of a Hello belongs to: the account's lasting key, which a change of its
/// display name keeps, and the display name it has now.
struct TokenOwner {
    std::string account;
    std::string name;
};

/// Names the owner of a Hello's token (outlets that issue tokens answer; none: unknown token).
using TokenNames = std::function<std::optional<TokenOwner>(std::string_view token)>;

/// The largest snapshot datagram a script may make, in bytes.
inline constexpr std::size_t max_datagram_bytes = 1100;
/// Snapshots kept as baselines.
inline constexpr std::size_t kept_snapshots = 64;

/// The world a run plays and everything in it that outlives a connection: the clock, the
/// script's place, the units, the player's hero and what is scheduled. A run makes its own;
/// a scenario with `shared_world` hands every run of one account the same one at the welcome,
/// so a reconnect takes up the world where the last connection left it. Runs on different
/// threads take `mutex` while they touch it; the newest welcomed run (`owner`) plays it, and an
/// older one still open is turned away as signed in elsewhere.
struct RunWorld {
    /// One unit as the server moves it.
    struct Body {
        protocol::UnitState state;
        protocol::RosterEntry roster;
        float radius = 0.5f;
        float speed = 0.0f;
        sim::Vec2 position;
        float height = 0.0f;
        sim::Vec2 facing{1.0f, 0.0f};
        std::vector<sim::Vec2> path;
        std::size_t waypoint = 0;
        /// The tick of a jump's apex while in the air.
        std::optional<std::uint64_t> arc_tick;
        float arc_base = 0.0f;
        std::uint32_t cast_serial = 0;
    };
    /// One spectator as the server moves it.
    struct Spectator {
        protocol::CrowdMember member;
        std::vector<sim::Vec2> path;
        std::size_t waypoint = 0;
    };

    std::recursive_mutex mutex;
    /// The serial of the run playing it; 0 before the first welcome.
    std::uint64_t owner = 0;
    bool is_started = false;
    std::uint64_t tick = 0;
    std::size_t next_step = 0;
    std::multimap<std::uint64_t, std::function<void(ScriptRun&)>> scheduled;
    std::vector<protocol::SimEvent> events;

    bool in_world = false;
    /// The entry of the world the player is in, as sent (a reconnect is sent it again).
    std::optional<protocol::server::EnterWorld> entry;
    std::vector<protocol::Onlooker> onlookers;
    std::vector<Body> bodies;
    std::vector<Spectator> spectators;
    std::optional<protocol::MatchPhase> phase;
    std::vector<protocol::GroundObject> ground;
    sim::ZizorShapes shapes;
    std::uint32_t object_ids = 0;

    // The player's hero.
    std::optional<std::uint16_t> own_unit;
    session::Prediction rules;
    sim::MoveState hero;
    std::uint32_t gcd_end = 0;
    std::vector<protocol::SpellCooldown> cooldowns;
    std::array<std::uint32_t, 7> lockouts{};
};

// --- The run ---

/// The server side of one connection playing `scenario`.
class ScriptRun {
public:
    explicit ScriptRun(std::shared_ptr<const Scenario> scenario, TokenNames token_names = {});

    // The outlet's side.
    /// Takes one frame from the client; `tick_fraction` is how far the current tick has run
    /// (0 to 1, answered in pongs).
    void receive(std::span<const std::uint8_t> bytes, bool unreliable, float tick_fraction = 0.0f);
    /// Runs one server tick; nothing happens before the welcome.
    void tick();
    /// The frames made since the last call, in sending order.
    [[nodiscard]] std::vector<Frame> take_frames();
    /// The server ends the connection once the frames already taken are sent.
    [[nodiscard]] bool is_closing() const { return is_closing_; }
    [[nodiscard]] const RunLog& log() const { return log_; }

    // The world, for steps and replies.
    [[nodiscard]] const Scenario& scenario() const { return *scenario_; }
    [[nodiscard]] const content::Pack& pack() const { return *scenario_->pack; }
    /// The current server tick.
    [[nodiscard]] std::uint64_t server_tick() const { return world_->tick; }
    /// The name the player was welcomed with (empty before the welcome).
    [[nodiscard]] const std::string& account() const { return account_; }
    /// The account's lasting key: its token's account, else the name it was welcomed with.
    [[nodiscard]] const std::string& account_key() const { return account_key_; }
    [[nodiscard]] bool in_world() const { return world_->in_world; }
    /// The entry of the world the player is in, as sent; none before the first entry.
    [[nodiscard]] const std::optional<protocol::server::EnterWorld>& world_entry() const {
        return world_->entry;
    }
    /// Sends a reliable message now (after the ones already sent this tick).
    void send(protocol::ServerMessage message);
    /// Adds an event to this tick's events.
    void emit(protocol::SimEvent event);
    /// Sends raw bytes as one frame (a malformed frame).
    void send_raw(std::vector<std::uint8_t> bytes, bool unreliable);
    /// Runs `apply` at server tick `tick` (the next tick when it has passed).
    void schedule(std::uint64_t tick, std::function<void(ScriptRun&)> apply);
    /// A unit's state, or null.
    [[nodiscard]] protocol::UnitState* unit(std::uint16_t id);
    /// A unit's roster entry, or null.
    [[nodiscard]] const protocol::RosterEntry* roster(std::uint16_t id) const;
    /// The ids of the world's units in order.
    [[nodiscard]] std::vector<std::uint16_t> unit_ids() const;
    /// Where a unit stands and how high, metres; none for no such unit.
    [[nodiscard]] std::optional<sim::Vec3> position_of(std::uint16_t id) const;
    /// The movement shapes of the world's map.
    [[nodiscard]] const sim::ZizorShapes& shapes() const { return world_->shapes; }
    /// The tick until which the player's hero may not cast spells of `school` (0: never locked).
    [[nodiscard]] std::uint32_t lockout_until(protocol::School school) const {
        return world_->lockouts[static_cast<std::size_t>(school)];
    }
    /// The tick at which the player's `spell` is ready again (0: it is ready).
    [[nodiscard]] std::uint32_t cooldown_until(content::SpellId spell) const;
    /// The tick at which the player's global cooldown ends.
    [[nodiscard]] std::uint32_t gcd_end() const { return world_->gcd_end; }
    /// The player's hero, while seated as one.
    [[nodiscard]] std::optional<std::uint16_t> own_unit() const { return world_->own_unit; }
    [[nodiscard]] const std::optional<protocol::MatchPhase>& phase() const { return world_->phase; }
    void set_phase(protocol::MatchPhase phase);
    /// `unit` walks `path` at its speed from now on.
    void walk(std::uint16_t unit, std::vector<sim::Vec2> path);
    /// `unit` jumps now.
    void jump(std::uint16_t unit);
    /// Spectator `crowd_id` jumps now (jumping in the snapshots for 1 s).
    void jump_onlooker(std::uint16_t crowd_id);
    /// Spectator `crowd_id` leaves the snapshots' crowd table (it stays in the crowd list).
    void hide_onlooker(std::uint16_t crowd_id);
    /// Puts a trap or area on the ground.
    void add_ground(protocol::GroundObject object);
    /// Takes a ground object away.
    void remove_ground(std::uint32_t id);
    /// A fresh id for a projectile or a ground object.
    [[nodiscard]] std::uint32_t next_object_id() { return ++world_->object_ids; }
    /// Starts a cast or channel of `unit`: the cast start, the cast in the snapshots, the
    /// channel ticks and the spell going off at its end unless interrupted first.
    void start_cast(std::uint16_t unit, content::SpellId spell,
                    std::optional<std::uint16_t> target);
    /// Ends the cast of `unit` without it going off; `by` interrupted it.
    void interrupt_cast(std::uint16_t unit, std::optional<std::uint16_t> by);
    /// Locks `school` of `unit` until `until` (and in the own state for the player's hero).
    void lock_school(std::uint16_t unit, protocol::School school, std::uint64_t until);
    /// Puts an aura on `bearer` for the aura's duration (it gains it: the gain event too).
    void add_aura(std::uint16_t bearer, content::AuraId aura, std::uint16_t caster);
    /// The datagram of this tick is dropped, doubled or held back.
    void set_datagram_knob(DatagramKnob knob) { datagram_knob_ = knob; }
    /// Enters the scenario's world.
    void enter_world();
    /// Enters `world` (its entry's tick is set to now), leaving the current world's state.
    void enter_world(const WorldScript& world);
    /// Puts `unit` back at `at` (its spawn point, a new round), its path and jump dropped.
    void place(std::uint16_t unit, sim::Vec2 at);
    /// Replaces the roster entry of `unit` and sends the whole roster again.
    void set_roster(std::uint16_t unit, protocol::RosterEntry entry);
    /// Leaves the world: the world exit message; no snapshots after it.
    void leave_world();
    /// Ends the connection after what was sent so far.
    void close() { is_closing_ = true; }
    /// Records a failure of the script.
    void fail(std::string why);

    /// The snapshot of the current tick.
    [[nodiscard]] protocol::Snapshot snapshot() const;

private:
    using Body = RunWorld::Body;
    using Spectator = RunWorld::Spectator;

    void take_message(const protocol::ClientMessage& message);
    void take_hello(const protocol::client::Hello& hello);
    void take_datagram(const protocol::ClientDatagram& datagram, float tick_fraction);
    void take_staff(Heard& heard);
    void rejoin_world();
    void send_world_entry();
    bool is_superseded();
    void run_tick();
    void run_steps();
    void apply_inputs();
    void apply_action(const protocol::Action& action);
    std::optional<protocol::RefusalKind> refusal_of(content::SpellId spell,
                                                    std::optional<std::uint16_t> target);
    void move_bodies();
    void move_spectators();
    void flush_tick();
    void send_snapshot();
    void send_datagram(std::vector<std::uint8_t> bytes);
    void sync_own_body();
    Body* body(std::uint16_t id);
    void push_frame(std::vector<std::uint8_t> bytes, bool unreliable);

    std::shared_ptr<const Scenario> scenario_;
    TokenNames token_names_;
    RunLog log_;
    std::vector<Frame> frames_;
    bool is_closing_ = false;
    bool is_started_ = false;
    std::string account_;
    std::string account_key_;
    /// This run's number among the runs of the process, to tell who owns a shared world.
    std::uint64_t serial_ = 0;
    /// The world played: the run's own, or the account's shared one after the welcome.
    std::shared_ptr<RunWorld> world_;

    // The connection's side of the world.
    bool send_full_ = false;
    std::map<std::uint64_t, protocol::TickInput> inputs_;
    std::uint32_t fill_ins_ = 0;
    /// The hero moved in the last applied input (casts with a cast time are refused then).
    bool is_moving_ = false;
    std::deque<protocol::Snapshot> sent_;
    DatagramKnob datagram_knob_ = DatagramKnob::Send;
    std::optional<std::vector<std::uint8_t>> held_datagram_;
};

}  // namespace vornhall::scripted
