// The talk's reach and the NPCs' footing: a talk ends when the player walks away, the NPCs
// keep the server's clock and stand on the town's floors, and the NPC talked to faces the
// player.

#include <cmath>
#include <memory>

#include "engine/core/log.hpp"

#include "client/play/lobby/npcs/npcs_internal.hpp"
#include "client/play/shared/clock.hpp"
#include "content/ticks.hpp"
#include "session/receive.hpp"
#include "session/snapshots.hpp"

namespace vornhall::play::npcs {

using namespace vornhall::ecs;
using content::scenery::NpcRole;

namespace {

/// The player's ground point as drawn now; none without a session or a local unit.
std::optional<glm::vec2> local_ground_point(const online::NetState& net);

}  // namespace

// The clock is written before the map checks, because those can return early: the NPCs' time
// follows the server's even while the town has no usable map and so no floors.
void feed_npc_motion(NonSend<online::NetState> net, Res<MatchMap> map, Res<Content> content,
                     ResMut<NpcClock> clock, ResMut<NpcGround> ground, Local<GroundBuilt> built) {
    std::optional<double> seconds;
    if (const session::GameSession* session = online::live_session(net.get())) {
        const auto [is_synced, ticks] = session::server_tick_now(*session, clock_now(net.get()));
        if (is_synced) {
            seconds = ticks / content::ticks_per_second;
        }
    }
    clock.set_if_neq(NpcClock{seconds});

    const std::uint8_t index = map->index;
    const std::shared_ptr<const content::Pack>& pack = content->pack;
    // The null check on the pack comes before its maps are counted, as the bound is read through
    // the pointer.
    if (index == MatchMap::none || pack == nullptr || index >= pack->maps.size()) {
        if (index != MatchMap::none && built->warned != index) {
            log::warn("lobby", "the town's map {} is not one of the arena maps", index);
            built->warned = index;
        }
        if (ground.get().height_at) {
            ground->height_at = nullptr;
        }
        // Forgetting the map makes the next valid one count as new, so its floors are set again
        // even when the index is the same as before.
        built->map.reset();
        return;
    }
    if (ground.get().height_at && built->map == index) {
        return;
    }
    // The capture copies the shared pointer, not the reference, so the pack lives as long as this
    // function does, also after the content resource lets go of it.
    ground->height_at = [pack, index](glm::vec2 point) {
        return npc_ground_height(*pack, index, point);
    };
    built->map = index;
}

// The facing is worked out anew each frame, as the player moves, while `talk_started` is raised
// only in the frame the talk partner changes. Going straight from one NPC to another counts as a
// new start.
void turn_npcs_to_talker(NonSend<online::NetState> net, Res<Talking> talking,
                         Query<Entity, NpcMotion&> npcs, Local<std::optional<Entity>> last) {
    const std::optional<glm::vec2> player = local_ground_point(net.get());
    const std::optional<Entity> talking_to = talking->talking_to;
    for (auto [entity, motion] : npcs) {
        const std::optional<glm::vec2> face =
            talking_to == entity && player ? player : std::nullopt;
        if (motion.get().look_at != face) {
            motion->look_at = face;
        }
    }
    if (*last == talking_to) {
        return;
    }
    *last = talking_to;
    if (talking_to) {
        if (auto found = npcs.get(*talking_to)) {
            auto [entity, motion] = *found;
            motion->talk_started = true;
        }
    }
}

// Runs each frame, with or without a talk. The queue's edge is taken before the early return, so
// `was_idle` stays current between talks and an old queue entry can't end a later one.
void check_talk_reach(NonSend<online::NetState> net, Res<QueueState> queue,
                      Query<const TownNpc&> npcs, ResMut<Talking> talking,
                      ResMut<menu::WorldDialog> dialog, Local<bool> was_idle) {
    const bool is_idle = queue->is_idle();
    const bool has_left = !is_idle && *was_idle;
    *was_idle = is_idle;
    const std::optional<Entity> talking_to = talking.get().talking_to;
    if (!talking_to) {
        dialog.set_if_neq(menu::WorldDialog{});
        return;
    }
    // Starts true, so a talk whose NPC has despawned ends like one the player walked away from.
    bool is_away = true;
    bool is_battle = false;
    if (Maybe<const TownNpc&> npc = npcs.get(*talking_to)) {
        const std::optional<float> d = distance_to_local_unit(
            online::live_session(net.get()), clock_now(net.get()), npc->point);
        // An NPC with a talk range of 4 m holds the talk up to 6 m, one without a range up to 9 m.
        // Exactly at the limit the talk goes on.
        const float limit = npc->npc.talk_range ? 1.5f * *npc->npc.talk_range : 9.0f;
        is_away = !d || *d > limit;
        // Joining a queue ends only a battlemaster's talk, and only in the frame the queue stops
        // being idle: a talk begun while already queued stays open.
        is_battle = has_left && npc->npc.role == NpcRole::Battlemaster;
    }
    const bool is_asked = dialog.get().close_request != 0;
    // The request is used up here, so one press of the close button ends one talk and not the next
    // one too.
    if (is_asked) {
        dialog->close_request = 0;
    }
    if (is_away || is_battle || is_asked) {
        talking->talking_to.reset();
        if (dialog.get().open != 0) {
            dialog->open = 0;
        }
    } else if (dialog.get().open != 1) {
        dialog->open = 1;
    }
}

namespace {

std::optional<glm::vec2> local_ground_point(const online::NetState& net) {
    const session::GameSession* session = online::live_session(net);
    if (session == nullptr) {
        return std::nullopt;
    }
    const auto local = session::local_unit_state(*session, clock_now(net));
    if (!local) {
        return std::nullopt;
    }
    return glm::vec2(local->first.position.x, local->first.position.y);
}

}  // namespace

}  // namespace vornhall::play::npcs
