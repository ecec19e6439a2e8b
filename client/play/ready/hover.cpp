// Which ready button lies under the mouse cursor: the cursor's ray measured against two points
// above each button of the player's team.

#include <algorithm>
#include <cmath>

#include "client/play/input/cursor_ray.hpp"
#include "client/play/input/pointer.hpp"
#include "client/play/ready/ready_internal.hpp"
#include "client/play/shared/snapshot_reading.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;

// The plan's y axis runs along negative world z: the point (2, -5) at height 1 becomes (2, 1, 5).
glm::vec3 plan_to_world(content::Vec2 at, float height) noexcept {
    return glm::vec3(at.x, height, -at.y);
}

// Scans all buttons and keeps the one the ray misses by the least. Without a team there is no
// pick.
std::optional<Entity> pick_ready_button(const Query<Entity, const ReadyButton&>& buttons,
                                        std::optional<std::uint8_t> team, const render::Ray& ray) {
    if (!team) {
        return std::nullopt;
    }
    std::optional<Entity> kept;
    float kept_miss = 0.0f;
    for (auto [entity, button] : buttons) {
        if (button.team != *team) {
            continue;
        }
        const std::optional<float> miss = ray_miss_distance(
            ready_sample_heights, ray, plan_to_world(button.point, button.elevation));
        // A miss of exactly the pick radius still counts; a button without a measured miss is
        // passed over.
        if (!miss || *miss > ready_pick_radius) {
            continue;
        }
        // With misses of 0.4 and then 0.3, both within the radius, the second replaces the first.
        // On a tie the earlier one in query order stays.
        if (!kept || *miss < kept_miss) {
            kept = entity;
            kept_miss = *miss;
        }
    }
    return kept;
}

namespace detail {

// Returns the button of the first matching plate in query order; unlike the ray pick, it does not
// look for the nearest.
std::optional<Entity> button_of_plate_at(const ReadyPlateNodes& plates,
                                         const Query<Entity, const ReadyButton&>& buttons,
                                         std::optional<std::uint8_t> team, glm::vec2 point) {
    if (!team) {
        return std::nullopt;
    }
    for (auto [plate, shown, node, placed] : plates) {
        if (shown.mode == transform::Visibility::Mode::Hidden || !node.is_visible) {
            continue;
        }
        // The plate holds only its button's entity, so the lookup can fail; such a plate is
        // skipped, as is one of another team.
        auto button = buttons.get(plate.button);
        if (!button || std::get<1>(*button).team != *team) {
            continue;
        }
        // The inverse gives the point relative to the node's centre, hence the half sizes. On a
        // node of 120 by 40, the local point (60, -20) lies on the corner and still counts.
        const std::optional<glm::vec2> local = placed.inverse(point);
        if (local && std::abs(local->x) <= node.size.x * 0.5f &&
            std::abs(local->y) <= node.size.y * 0.5f) {
            return plate.button;
        }
    }
    return std::nullopt;
}

void hover_ready_button(NonSend<online::NetState> net, ReadyPointer pointer,
                        Query<Entity, const ReadyButton&> buttons, ReadyPlateNodes plates,
                        ResMut<WorldCursor> cursor, ResMut<Readiness> readiness) {
    // Each early return yields an empty pick, which still reaches the comparison below, so an old
    // hover is cleared as soon as a condition fails.
    const auto picked = [&]() -> std::optional<Entity> {
        const session::GameSession* session = online::live_session(net.get());
        if (session == nullptr) {
            return std::nullopt;
        }
        const std::optional<std::uint16_t> local = session::local_unit_id(*session);
        const Readiness& state = readiness.get();
        // A button can be hovered only while a click could still matter: the local unit is known,
        // the gates are closed, and neither everyone nor this player is ready yet.
        if (!local || !is_before_gates(*session) || state.everyone ||
            std::ranges::find(state.ready, *local) != state.ready.end()) {
            return std::nullopt;
        }
        if ((pointer.menu && (pointer.menu->menu_busy() || pointer.menu->capturing)) ||
            pointer_over_interface(pointer.hover ? &pointer.hover.get() : nullptr)) {
            return std::nullopt;
        }
        const std::optional<std::uint8_t> team = local_team(*session);
        const std::optional<render::Ray> ray = ray_under_cursor(
            *pointer.input, pointer.surface ? &pointer.surface.get() : nullptr, pointer.cameras);
        // The button itself goes first, so it wins where another button's plate overlaps it on the
        // screen. Without a ray the plates are still tried.
        if (const std::optional<Entity> picked =
                ray ? pick_ready_button(buttons, team, *ray) : std::nullopt) {
            return picked;
        }
        // NOTE: the plate over a button says to click: its button counts as under the pointer
        // while the pointer is over the plate (which picking passes through to the world).
        return pointer.input->cursor_physical
                   ? button_of_plate_at(plates, buttons, team, *pointer.input->cursor_physical)
                   : std::nullopt;
    }();
    // Compared through get() first, because writing through the arrow marks the resource as
    // changed, even with an equal value.
    if (readiness.get().hovered != picked) {
        readiness->hovered = picked;
    }
    // Only ever raises the flag; an empty pick leaves it as it was.
    if (picked && !cursor.get().clickable) {
        cursor->clickable = true;
    }
}

// False without a snapshot, without a phase, or in any phase but preparation. The gates' own tick
// no longer counts as before: with gates at 100, tick 99 is true and 100 is false.
bool is_before_gates(const session::GameSession& session) {
    const protocol::Snapshot* latest = session::newest_snapshot(session);
    if (latest == nullptr || !latest->phase) {
        return false;
    }
    const auto* preparing = std::get_if<protocol::phase::Preparation>(&*latest->phase);
    return preparing != nullptr && latest->tick < preparing->tick;
}

// Empty while the local unit is unknown or has no roster entry, and both pick functions then find
// no button.
std::optional<std::uint8_t> local_team(const session::GameSession& session) {
    const std::optional<std::uint16_t> local = session::local_unit_id(session);
    const protocol::RosterEntry* entry = local ? detail::roster_entry(session, *local) : nullptr;
    return entry != nullptr ? std::optional(entry->team) : std::nullopt;
}

}  // namespace detail

}  // namespace vornhall::play
