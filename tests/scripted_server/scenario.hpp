#pragma once
// A scripted game server's script (`Scenario`): who the client meets after its Hello, the
// world it is put in (arena, seat, units with their roster entries and starting state), a
// timeline of steps that change that world tick by tick, the answers to the client's
// requests, and knobs that bend the usual flow (a turned-away Hello, no roster, no snapshot,
// dropped, doubled or reordered datagrams, malformed frames). Built with `ScenarioBuilder`,
// which resolves content names ("mage.frostbolt") through the pack when the script is built;
// an unknown name fails there. A built scenario is immutable and shared by every run.
//
// Sections: Script data -- Builder

#include <cstdint>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "content/pack/pack.hpp"
#include "protocol/server_messages.hpp"
#include "protocol/snapshot.hpp"
#include "session/session.hpp"
#include "sim/vec2.hpp"

namespace vornhall::scripted {

class ScriptRun;
struct RunWorld;

// --- Script data ---

/// Why a script could not be built: the first bad name or value, as a lower-case sentence.
struct ScriptError {
    std::string message;
};

/// A change of the world at one tick; `at` counts ticks from the welcome.
struct Step {
    std::uint64_t at = 0;
    std::function<void(ScriptRun&)> apply;
};

/// The server's answer to one kind of client request (the `ClientMessage` variant index).
struct Reply {
    std::size_t kind = 0;
    std::function<void(ScriptRun&, const protocol::ClientMessage&)> apply;
};

/// One unit of the scripted world.
struct UnitScript {
    protocol::RosterEntry roster;
    /// Its state at the world entry.
    protocol::UnitState state;
    /// Collision radius and ground speed, metres and metres a second.
    float radius = 0.5f;
    float speed = 0.0f;
    /// Points walked in order at `speed` from the world entry on.
    std::vector<sim::Vec2> path;
};

/// A spectator in the stands.
struct OnlookerScript {
    protocol::Onlooker onlooker;
    protocol::CrowdMember member;
    /// Points walked in order at 2 m/s.
    std::vector<sim::Vec2> path;
};

/// The world the client is put in.
struct WorldScript {
    protocol::server::EnterWorld entry;
    /// Sorted by unit id.
    std::vector<UnitScript> units;
    /// Sorted by crowd id.
    std::vector<OnlookerScript> onlookers;
    /// A match prepares this many ticks after the entry (`phase::Preparation` until the gates
    /// open, announced by a phase event at the entry); none outside a match, where the world
    /// is open from the entry on.
    std::optional<std::uint64_t> preparation;
    /// Ticks after the welcome at which the world is entered.
    std::uint64_t enter_at = 0;
};

/// What happens to one tick's snapshot datagram.
enum class DatagramKnob : std::uint8_t {
    /// Sent once.
    Send,
    /// Not sent at all (the server still counts it as sent).
    Drop,
    /// Sent twice.
    Duplicate,
    /// Held back and sent after the next tick's datagram.
    Reorder,
};

/// Knobs that bend the usual flow.
struct Knobs {
    /// Answer every Hello with this instead of a welcome.
    std::optional<protocol::RefusalReason> turn_away;
    /// Turn away a Hello whose build fingerprint is not this build's with this content.
    bool check_fingerprint = true;
    /// Send the unit roster at the world entry.
    bool send_roster = true;
    /// Send the full snapshot at the entry and a delta every tick.
    bool send_snapshots = true;
};

/// Hooks of a scenario that plays by rules rather than by a timeline alone (the journey).
/// Each is called on the run's thread with the run's world held; an empty one does nothing.
struct ScenarioRules {
    /// The world every run of one account plays (none: each run plays its own). Called at the
    /// welcome with the account's lasting key (`ScriptRun::account_key`).
    std::function<std::shared_ptr<RunWorld>(const std::string& account)> shared_world;
    /// After the welcome of a run that takes up a world already under way (a reconnect): the
    /// run has sent the world entry again; the hook sends the rest of what the player knew.
    std::function<void(ScriptRun&)> rejoined;
    /// Every tick, after the script's steps and before the units move.
    std::function<void(ScriptRun&)> every_tick;
    /// A cast that went off (an instant one too), after its cast-end event.
    std::function<void(ScriptRun&, std::uint16_t caster, content::SpellId spell,
                       std::optional<std::uint16_t> target)>
        went_off;
    /// Why the player's cast of `spell` at `target` is refused (none: it starts); asked after
    /// the scripted refusals and the run's own rules (an unknown spell, a cast under way).
    std::function<std::optional<protocol::RefusalKind>(
        ScriptRun&, content::SpellId spell, std::optional<std::uint16_t> target, bool is_moving)>
        check_cast;
};

/// A built script; every run of it starts from this.
struct Scenario {
    std::shared_ptr<const content::Pack> pack;
    /// What the session reads of the same pack (arenas, aura modifiers, class bodies).
    std::shared_ptr<const session::SessionContent> content;
    std::string name;
    /// The server tick of the welcome.
    std::uint64_t start_tick = 1000;
    /// The name the welcome greets a player connecting by token with.
    std::string account_name = "Ana";
    /// The player has a staff rank: the welcome is followed by titles saying so, and staff
    /// requests act.
    bool is_staff = false;
    std::optional<WorldScript> world;
    /// In the order they were added; steps of one tick run in that order.
    std::vector<Step> steps;
    std::vector<Reply> replies;
    /// The player's casts of these spells are refused with the given reason.
    std::vector<std::pair<content::SpellId, protocol::RefusalKind>> refusals;
    Knobs knobs;
    ScenarioRules rules;
};

// --- Builder ---

/// How a hero is put into the world.
struct HeroOptions {
    std::uint16_t unit = 0;
    std::uint8_t team = 0;
    /// The class's `id` ("mage").
    std::string class_name;
    /// The spec's `id` within the class; none for a hero without a spec.
    std::optional<std::string> spec;
    std::string name;
    bool is_bot = false;
};

/// Composes a scenario. Content names are resolved as they are given; the first name that
/// is not in the pack (or a unit that does not exist) is kept and reported by `build`.
class ScenarioBuilder {
public:
    ScenarioBuilder(std::shared_ptr<const content::Pack> pack, std::string name);

    // Lobby.
    /// The server tick of the welcome (default 1000).
    ScenarioBuilder& start_tick(std::uint64_t tick);
    /// The name greeting a player connecting by token (default "Ana").
    ScenarioBuilder& account_name(std::string name);
    /// Gives the player a staff rank.
    ScenarioBuilder& staff();
    /// Answers the Hello with `reason` and closes.
    ScenarioBuilder& turn_away(protocol::RefusalReason reason);
    /// Welcomes any build fingerprint.
    ScenarioBuilder& any_fingerprint();

    // The world.
    /// An arena by its short name ("nagrand"); the world is entered `at` ticks after the
    /// welcome.
    ScenarioBuilder& arena(std::string_view map, std::uint64_t at = 0);
    /// The town, entered `at` ticks after the welcome.
    ScenarioBuilder& town(std::uint64_t at = 0);
    /// A hero at its team's next spawn point, with full health and its class's resource.
    ScenarioBuilder& hero(const HeroOptions& options);
    /// A pet (`pet` as "hunter.wolf") of `owner`, beside it.
    ScenarioBuilder& pet(std::uint16_t unit, std::uint16_t owner, std::string_view pet);
    /// A summon or totem (`record` as "warlock.infernal") of `owner`, beside it.
    ScenarioBuilder& summon(std::uint16_t unit, std::uint16_t owner, std::string_view record);
    /// A training dummy of `team` at `at` (radius 0.5 m).
    ScenarioBuilder& dummy(std::uint16_t unit, std::uint8_t team, sim::Vec2 at);
    /// Seats the player as hero `unit`, with its build and bar or with no build.
    ScenarioBuilder& play_as(std::uint16_t unit, bool with_build = true);
    /// Seats the player in the stands as crowd member `crowd_id`.
    ScenarioBuilder& watch_as(std::uint16_t crowd_id, sim::Vec2 spot);
    /// A spectator in the stands, walking `path`.
    ScenarioBuilder& onlooker(std::uint16_t crowd_id, std::string name, sim::Vec2 at,
                              std::vector<sim::Vec2> path = {});
    /// A match that prepares for `ticks` after the entry (`phase::Preparation` with the
    /// opening tick, and the phase event at the entry) and opens then.
    ScenarioBuilder& match(std::uint64_t preparation_ticks);
    /// `unit` walks `path` from the entry on.
    ScenarioBuilder& walk(std::uint16_t unit, std::vector<sim::Vec2> path);
    /// `unit` starts at `at` instead of its spawn point, facing north.
    ScenarioBuilder& stand(std::uint16_t unit, sim::Vec2 at);

    // The timeline; every `at` counts ticks from the welcome.
    /// Any change of the world.
    ScenarioBuilder& at(std::uint64_t at, std::function<void(ScriptRun&)> apply);
    /// A reliable message.
    ScenarioBuilder& send(std::uint64_t at, protocol::ServerMessage message);
    /// A tick event.
    ScenarioBuilder& emit(std::uint64_t at, protocol::SimEvent event);
    /// A cast: the cast start (its length in ticks), the cast in the snapshots and the spell
    /// going off when the cast time has passed.
    ScenarioBuilder& cast(std::uint64_t at, std::uint16_t caster, std::string_view spell,
                          std::optional<std::uint16_t> target);
    /// A channel: the cast start, a channel tick per landing and the spell going off at its end.
    ScenarioBuilder& channel(std::uint64_t at, std::uint16_t caster, std::string_view spell,
                             std::optional<std::uint16_t> target);
    /// Ends the cast of `unit` without it going off, interrupted by `by` (who locks its school
    /// for `lockout` ticks when given).
    ScenarioBuilder& interrupt(std::uint64_t at, std::uint16_t unit, std::uint16_t by,
                               std::uint32_t lockout = 0);
    /// Refuses a cast of `unit` with `reason`; nothing else changes.
    ScenarioBuilder& refuse(std::uint64_t at, std::uint16_t unit, std::string_view spell,
                            protocol::RefusalKind reason);
    /// A projectile of `spell` from `source` to `target` that hits `flight` ticks later.
    ScenarioBuilder& launch(std::uint64_t at, std::uint16_t source, std::uint16_t target,
                            std::optional<std::string_view> spell, std::uint32_t flight);
    /// `bearer` gains an aura of `caster` for the aura's duration (in the snapshots too).
    ScenarioBuilder& aura(std::uint64_t at, std::uint16_t bearer, std::string_view aura,
                          std::uint16_t caster);
    /// `unit` enters stealth under `aura`.
    ScenarioBuilder& stealth(std::uint64_t at, std::uint16_t unit, std::string_view aura);
    /// `owner` lays a trap at `place`; it is sprung by `caught` `spring_after` ticks later.
    ScenarioBuilder& trap(std::uint64_t at, std::uint16_t owner, std::string_view trap,
                          sim::Vec2 place, std::uint16_t caught, std::uint32_t spring_after);
    /// A hit of `amount` (health drops the same).
    ScenarioBuilder& damage(std::uint64_t at, std::uint16_t source, std::uint16_t target,
                            std::uint32_t amount, std::optional<std::string_view> spell);
    /// A heal of `amount` (health rises the same, up to full).
    ScenarioBuilder& heal(std::uint64_t at, std::uint16_t source, std::uint16_t target,
                          std::uint32_t amount, std::optional<std::string_view> spell);
    /// `unit` dies (health 0).
    ScenarioBuilder& die(std::uint64_t at, std::uint16_t unit, std::optional<std::uint16_t> killer);
    /// `unit` jumps.
    ScenarioBuilder& jump(std::uint64_t at, std::uint16_t unit);
    /// Spectator `crowd_id` jumps (jumping in the snapshots for 1 s).
    ScenarioBuilder& onlooker_jump(std::uint64_t at, std::uint16_t crowd_id);
    /// Spectator `crowd_id` leaves the snapshots' crowd table, staying in the crowd list.
    ScenarioBuilder& hide_onlooker(std::uint64_t at, std::uint16_t crowd_id);
    /// Every unit enters (or leaves) combat and its combat stance.
    ScenarioBuilder& combat(std::uint64_t at, bool in_combat);
    /// The match is decided for `winner` (none: nobody won): the phase, the result and,
    /// `leave_after` ticks later, the world exit.
    ScenarioBuilder& end_match(std::uint64_t at, std::optional<std::uint8_t> winner,
                               std::uint64_t leave_after = 30);

    // Requests.
    /// Answers every request of kind `kind` (a `ClientMessage` variant index).
    ScenarioBuilder& reply(std::size_t kind,
                           std::function<void(ScriptRun&, const protocol::ClientMessage&)> apply);
    /// Answers the ready request with every hero's ready event and then the all-ready event.
    ScenarioBuilder& ready_replies();
    /// Refuses the player's casts of `spell` with `reason`.
    ScenarioBuilder& refuse_player_casts(std::string_view spell, protocol::RefusalKind reason);
    /// Plays by `rules` besides the timeline.
    ScenarioBuilder& rules(ScenarioRules rules);

    // Knobs.
    /// The snapshot datagram of tick `at` is dropped, doubled or held back.
    ScenarioBuilder& datagram(std::uint64_t at, DatagramKnob knob);
    /// A frame that is no valid message, reliable or as a datagram.
    ScenarioBuilder& malformed_frame(std::uint64_t at, bool unreliable);
    /// No unit roster at the world entry.
    ScenarioBuilder& no_roster();
    /// No snapshots at all.
    ScenarioBuilder& no_snapshots();

    /// The scenario, or the first error met while composing it.
    [[nodiscard]] std::expected<std::shared_ptr<const Scenario>, ScriptError> build();

    /// The pack the names are resolved in.
    [[nodiscard]] const content::Pack& pack() const { return *scenario_.pack; }
    /// The id of a spell, recording an error when the name is unknown.
    [[nodiscard]] content::SpellId spell_id(std::string_view name);
    /// The id of an aura, recording an error when the name is unknown.
    [[nodiscard]] content::AuraId aura_id(std::string_view name);

private:
    UnitScript* find_unit(std::uint16_t unit);
    void fail(std::string message);
    WorldScript& world();
    UnitScript& add_unit(UnitScript unit);
    std::uint64_t entry_offset() const;

    Scenario scenario_;
    std::optional<ScriptError> error_;
    std::vector<std::size_t> spawns_used_;
    bool is_seated_ = false;
};

}  // namespace vornhall::scripted
