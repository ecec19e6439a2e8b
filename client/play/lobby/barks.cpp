/*
 * Makes town NPCs speak their lines on a randomised timer, and optionally when the local player
 * walks up. Each NPC with barks gets a `Barker` holding its timer, random state, line counter and
 * greeting latch. Every frame `play_barks` turns the player's distance into a zone, `step_barker`
 * decides from it whether a line is due, and the line goes out as an `NpcSays` message. Distance
 * affects only the greeting: the timer runs and fires in every zone.
 */
#include "client/play/lobby/barks.hpp"

#include <chrono>
#include <cmath>

#include "engine/app/time.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/hash.hpp"

#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/lobby/npcs/npcs.hpp"
#include "client/play/shared/chat_messages.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/unit_motion/npc_motion.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;

namespace {

void add_barkers(Query<Entity, const TownNpc&, Added<TownNpc>> added, Commands cmds);
void play_barks(Res<Time> time, NonSend<online::NetState> net,
                Query<Entity, const TownNpc&, Barker&> barkers, MessageWriter<NpcSays> says);

/// Nanoseconds since 1970 by the system clock; 0 before it.
std::uint64_t epoch_nanoseconds() noexcept;

/// One draw of the barker's sequence, in [0, 1).
float draw(Barker& barker) noexcept {
    // The advanced state is written back, so successive draws continue one sequence and equal
    // seeds give equal timings.
    SplitMix64 sequence{barker.rng};
    const float u = sequence.next_f32();
    barker.rng = sequence.state;
    return u;
}

}  // namespace

void BarksPlugin::build(App& app) const {
    app.add_message<NpcSays>().add_systems(Update, chain(add_barkers, play_barks)
                                                       .after(NpcMotionSystems{})
                                                       .run_if(in_state(AppState::Town)));
}

Barker make_barker(std::uint64_t seed, float every) noexcept {
    Barker barker;
    barker.rng = seed;
    // The first wait is 0.2 to 0.8 of `every`, so NPCs placed together do not speak in unison: 2
    // to 8 seconds for an interval of 10. The seed must be set before this draw.
    barker.timer = (0.2f + 0.6f * draw(barker)) * every;
    return barker;
}

std::uint64_t bark_seed(std::uint64_t epoch_ns, Entity npc) noexcept {
    // NPCs added in one pass share the same time, and the entity bits keep their seeds distinct.
    return epoch_ns ^ npc.to_bits();
}

std::optional<std::uint64_t> step_barker(Barker& barker, BarkZone zone, bool is_hello,
                                         float every, float dt) noexcept {
    barker.timer -= dt;
    bool barks = false;
    if (is_hello && zone == BarkZone::Near) {
        const bool was_near = barker.near;
        barker.near = true;
        // Arrival barks at once even if the timer has not run out.
        barks = barker.timer <= 0.0f || !was_near;
    } else {
        // The middle zone leaves the latch alone, so hovering around the talk range does not
        // repeat the greeting. With a range of 4, going from 3 to 5 and back stays silent; only
        // going beyond 6 rearms it.
        if (zone != BarkZone::Middle) {
            barker.near = zone == BarkZone::Near;
        }
        barks = barker.timer <= 0.0f;
    }
    if (!barks) {
        return std::nullopt;
    }
    const std::uint64_t line = barker.next_line++;
    // The timer is replaced and not added to, so one long frame yields a single bark and no
    // backlog. An interval of 10 gives 7.5 to 12.5 seconds.
    barker.timer = (0.75f + 0.5f * draw(barker)) * every;
    return line;
}

namespace {

/// Gives every newly placed NPC with barks its `Barker`, seeded from the clock and its id.
void add_barkers(Query<Entity, const TownNpc&, Added<TownNpc>> added, Commands cmds) {
    const std::uint64_t now = epoch_nanoseconds();
    for (auto [entity, npc] : added) {
        if (npc.npc.barks) {
            cmds.entity(entity).insert(make_barker(bark_seed(now, entity), npc.npc.barks->every));
        }
    }
}

/// Runs each barker's timer and hello latch and sends the lines it barks.
void play_barks(Res<Time> time, NonSend<online::NetState> net,
                Query<Entity, const TownNpc&, Barker&> barkers, MessageWriter<NpcSays> says) {
    const float dt = time->delta_secs();
    const session::GameSession* session = online::live_session(net.get());
    const net::Clock::time_point now = clock_now(net.get());
    for (auto [entity, npc, barker] : barkers) {
        // An empty list must be skipped, as its size is the divisor below.
        if (!npc.npc.barks || npc.npc.barks->lines.empty()) {
            continue;
        }
        const content::scenery::Barks& barks = *npc.npc.barks;
        const float range = talk_range_of(npc);
        const std::optional<float> d = distance_to_local_unit(session, now, npc.point);
        // An unknown distance counts as far, and the negated comparison sends NaN there too.
        const BarkZone zone = !d || !(*d <= 1.5f * range) ? BarkZone::Far
                              : *d <= range                ? BarkZone::Near
                                                           : BarkZone::Middle;
        const std::optional<std::uint64_t> line =
            step_barker(*barker, zone, barks.hello, barks.every, dt);
        if (line) {
            // The counter grows without limit and the remainder cycles it: three lines play as 0,
            // 1, 2, 0.
            says.write(NpcSays{entity, barks.lines[*line % barks.lines.size()]});
        }
    }
}

std::uint64_t epoch_nanoseconds() noexcept {
    const auto since = WallClock::now().time_since_epoch();
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since).count();
    return ns < 0 ? 0 : static_cast<std::uint64_t>(ns);
}

}  // namespace

}  // namespace vornhall::play
