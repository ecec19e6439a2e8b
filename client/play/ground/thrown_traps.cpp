// The thrown traps: a newly placed trap flies from its thrower's hand to its spot before its
// ground mark is made.

#include <algorithm>
#include <chrono>
#include <variant>
#include <vector>

#include "engine/render/material.hpp"

#include "client/online/net_state.hpp"
#include "client/play/ground/ground.hpp"
#include "client/play/ground/ground_internal.hpp"
#include "client/play/ground/looks.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/shared.hpp"
#include "content/pack/lookups.hpp"
#include "content/visuals/lookups.hpp"
#include "protocol/snapshot.hpp"

namespace vornhall::play::ground {

using namespace ecs;

namespace {

/// The hand a trap leaves from, above its thrower's position.
constexpr float hand_height = 1.2f;
/// How fast a flying model's birth plays.
constexpr float thrown_birth_speed = 5.0f;

/// The look a trap flies as: the visuals' one thrown look, else its own; none for an area or
/// a trap without a look.
const ModelLook* flying_look(const content::visuals::Visuals& visuals,
                             const protocol::GroundObject& item);
/// Whether the trap was placed at most 15 ticks before `tick`.
bool is_fresh(const protocol::GroundObject& item, const content::TrapEntry& trap,
              std::uint64_t tick) noexcept;

}  // namespace

float throw_height(float distance) noexcept { return std::clamp(distance * 0.2f, 0.5f, 4.0f); }

float throw_duration(float distance) noexcept { return std::clamp(distance / 30.0f, 0.2f, 0.8f); }

glm::vec3 thrown_position(const Thrown& thrown, float t) noexcept {
    const float lift = thrown.height * 4.0f * t * (1.0f - t);
    return thrown.from * (1.0f - t) + thrown.to * t + glm::vec3(0.0f, lift, 0.0f);
}

void throw_traps(NonSend<online::NetState> net, Res<Content> content,
                 Res<content::visuals::Visuals> visuals, Res<Marks> marks, ResMut<Throws> throws,
                 Local<std::vector<std::uint32_t>> landed, Commands cmds) {
    const protocol::Snapshot* snapshot =
        net->session ? session::newest_snapshot(*net->session) : nullptr;
    if (snapshot == nullptr) {
        return;
    }
    const net::Clock::time_point now = clock_now(*net);
    landed->clear();
    // NOTE: `Throws` is written only when a throw begins or ends.
    const auto is_over = [&](const auto& entry) {
        return now >= entry.second.lands_at || !detail::lists_key(*snapshot, entry.first);
    };
    if (std::ranges::any_of(throws.get().by_key, is_over)) {
        std::erase_if(throws->by_key, [&](const auto& entry) {
            if (!is_over(entry)) {
                return false;
            }
            cmds.despawn(entry.second.model);
            landed->push_back(entry.first);
            return true;
        });
    }
    for (const protocol::GroundObject& item : snapshot->ground) {
        // NOTE: a throw that ended this frame is not begun again, though its trap may still be
        // within the throw window: its mark is made later in this frame.
        if (marks->by_key.contains(item.id) || throws.get().by_key.contains(item.id) ||
            std::ranges::find(*landed, item.id) != landed->end()) {
            continue;
        }
        const ModelLook* look = flying_look(*visuals, item);
        const auto* trap_item = std::get_if<protocol::ground::Trap>(&item.kind);
        const content::TrapEntry* trap =
            trap_item != nullptr ? content::find_trap(*content->pack, trap_item->trap) : nullptr;
        if (look == nullptr || trap == nullptr || trap->marker ||
            !is_fresh(item, *trap, snapshot->tick)) {
            continue;
        }
        const protocol::UnitState* owner = protocol::find_snapshot_unit(*snapshot, item.owner);
        if (owner == nullptr) {
            continue;
        }
        const glm::vec3 hand =
            detail::world_point(owner->position.x, owner->position.y, owner->height) +
            glm::vec3(0.0f, hand_height, 0.0f);
        const glm::vec3 to = detail::item_position(item);
        const float distance = glm::distance(hand, to);
        Thrown thrown{now, hand, to, throw_height(distance), throw_duration(distance)};
        const Entity model = spawn_effect_model(
            cmds, *look, hand, render::srgb_color(0.25f, 0.25f, 0.28f, 1.0f), thrown_birth_speed);
        cmds.entity(model).insert(thrown);
        const auto flight = std::chrono::duration_cast<net::Clock::duration>(
            std::chrono::duration<float>(thrown.duration));
        throws->by_key.emplace(item.id, Throw{model, now + flight});
    }
}

void fly_thrown(NonSend<online::NetState> net, Query<const Thrown&, transform::Transform&> flying) {
    const net::Clock::time_point now = clock_now(*net);
    for (auto [thrown, placed] : flying) {
        const float seconds = std::chrono::duration<float>(now - thrown.start).count();
        const float t =
            thrown.duration > 0.0f ? std::clamp(seconds / thrown.duration, 0.0f, 1.0f) : 1.0f;
        const glm::vec3 at = thrown_position(thrown, t);
        if (placed.get().translation != at) {
            placed->translation = at;
        }
    }
}

namespace {

const ModelLook* flying_look(const content::visuals::Visuals& visuals,
                             const protocol::GroundObject& item) {
    const auto* trap = std::get_if<protocol::ground::Trap>(&item.kind);
    if (trap == nullptr) {
        return nullptr;
    }
    if (visuals.thrown_trap) {
        return &*visuals.thrown_trap;
    }
    const content::visuals::TrapLook* own = content::visuals::trap_visuals(visuals, trap->trap);
    return own != nullptr ? &own->model : nullptr;
}

bool is_fresh(const protocol::GroundObject& item, const content::TrapEntry& trap,
              std::uint64_t tick) noexcept {
    const std::int64_t placed =
        std::max<std::int64_t>(std::int64_t{item.armed_at} - std::int64_t{trap.arm}, 0);
    return tick <= static_cast<std::uint64_t>(placed) + throw_window_ticks;
}

}  // namespace

}  // namespace vornhall::play::ground
