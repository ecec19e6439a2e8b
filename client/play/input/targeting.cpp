/*
 * Chooses the player's target and focus from clicks, nameplates and keys. A world click goes
 * through `pick_unit_at_cursor`, which turns the shown units into `PickShape`s for `pick_among` to
 * test on the screen; the next-target key goes through `tab_candidates` and `next_tab_target`,
 * which remembers its round in `TabRound`. `cycle_and_click_targets` handles the key, the click
 * and the nameplate in that order, so a later one overrides an earlier one, and then settles the
 * attack. `target_from_keys` serves the other targeting keys and the focus.
 */
#include "client/play/input/targeting.hpp"

#include <algorithm>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/stable_sort.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/picking.hpp"

#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/frames/frame_parts.hpp"
#include "client/play/input/action_keys.hpp"
#include "client/play/input/cursor_ray.hpp"
#include "client/play/input/input_plugin.hpp"
#include "client/play/orbit/orbit.hpp"
#include "client/play/shared/callout_wheel.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/frame_subject.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/snapshot_reading.hpp"
#include "client/settings/settings.hpp"
#include "client/settings/settings_plugin.hpp"
#include "client/toolkit/menu_state.hpp"
#include "client/wc3/format/model.hpp"
#include "content/pack/lookups.hpp"
#include "content/pack/pack.hpp"
#include "session/session.hpp"
#include "session/snapshots.hpp"

namespace vornhall::play {

using namespace ecs;
using namespace detail;

namespace {

/// Least screen length of a unit's axis, and least half width, pixels.
constexpr float least_axis = 40.0f;
constexpr float least_half_width = 16.0f;
/// Share of the half width a hit may lie below the feet.
constexpr float below_feet = 0.6f;
/// Model units in a metre.
constexpr float model_units_per_metre = 64.0f;
/// Least cosine to the facing of a candidate in front (60 degrees).
constexpr float in_front_cosine = 0.49999997f;
/// Seconds within which the next press continues the round.
constexpr double round_seconds = 2.0;

bool is_menu_busy(const toolkit::menu::MenuState* menu) {
    // Capturing a binding counts as busy, so that the key being bound does not also change the
    // target.
    return menu != nullptr && (menu->menu_busy() || menu->capturing.has_value());
}

const session::GameSession* session_in(const online::NetState& net) {
    return net.session ? &*net.session : nullptr;
}

/// The local unit's id and ground position, when the session knows them.
std::optional<std::pair<std::uint16_t, sim::Vec2>> local_of(const online::NetState& net) {
    if (!net.session) {
        return std::nullopt;
    }
    const auto local = session::local_unit_state(*net.session, clock_now(net));
    if (!local) {
        return std::nullopt;
    }
    // The session gives the state first and the id second; this pair turns them round, with the id
    // first.
    return std::pair{local->second, local->first.position};
}

/// The first hovered entity, or an ancestor of it, that carries a unit: a unit frame (through
/// its subject) or a nameplate.
std::optional<std::uint16_t> hovered_interface_unit(
    const ui::HoverMap& hover, const session::GameSession* session,
    std::optional<std::uint16_t> target, std::optional<std::uint16_t> focus,
    const Query<const Parent&>& parents, const Query<const PlateBody&>& plates,
    const Query<const FrameRoot&>& frames) {
    // For each hit the walk climbs from the entity through its parents. A frame whose subject
    // resolves to no unit does not stop the climb, while a nameplate ends the search at once. If
    // the root is reached without a unit, the next hit is tried.
    for (Entity hit : hover.hits) {
        std::optional<Entity> at = hit;
        while (at) {
            if (auto root = frames.get(*at)) {
                if (auto unit = resolve_frame_unit(root->subject, session, target, focus)) {
                    return unit;
                }
            }
            if (auto plate = plates.get(*at)) {
                return plate->unit;
            }
            auto parent = parents.get(*at);
            at = parent ? std::optional(parent->entity) : std::nullopt;
        }
    }
    return std::nullopt;
}

}  // namespace

// --- Picking ---

const UnitEntities& units_or_none(const UnitEntities* entities) noexcept {
    // The empty set is static so that the returned reference stays valid when there is no resource
    // to refer to.
    static const UnitEntities none;
    return entities != nullptr ? *entities : none;
}

float pick_radius(float body_radius) noexcept {
    if (!std::isfinite(body_radius)) {
        return 0.6f;
    }
    // A body of 0.5 gives 0.8; a body of 0.3 would give 0.48 and is raised to 0.6, and a body of
    // 1.0 would give 1.6 and is cut to 1.2. Small units stay clickable and large ones do not cover
    // their neighbours.
    return std::clamp(1.6f * body_radius, 0.6f, 1.2f);
}

float pick_height(std::optional<float> height) noexcept {
    if (!height || !std::isfinite(*height) || !(*height > 0.0f)) {
        return 2.0f;
    }
    // A height of 2.0 gives 1.7, while 1.0 is raised to 1.4 and 4.0 is cut to 2.6. An unknown,
    // non-finite or non-positive height has already taken the default of 2.0.
    return std::clamp(0.85f * *height, 1.4f, 2.6f);
}

std::optional<std::uint16_t> pick_among(const render::Camera& camera,
                                        const glm::mat4& camera_to_world,
                                        const ScreenCursor& cursor,
                                        std::span<const PickShape> shapes,
                                        std::optional<std::uint16_t> local) {
    const glm::vec3 eye(camera_to_world[3]);
    glm::vec3 right(camera_to_world[0]);
    const float right_length = glm::length(right);
    // The camera's right axis is brought to unit length so that a scale in its matrix cannot widen
    // the shapes; a zero axis falls back to world x.
    right = right_length > 0.0f ? right / right_length : glm::vec3(1.0f, 0.0f, 0.0f);
    const auto project = [&](glm::vec3 p) {
        return project_to_screen(camera, camera_to_world, cursor, p);
    };
    struct Hit {
        std::uint16_t unit = 0;
        bool is_local = false;
        float depth = 0.0f;
    };
    std::optional<Hit> best;
    for (const PickShape& shape : shapes) {
        const glm::vec3 top_world = shape.base + glm::vec3(0.0f, shape.height, 0.0f);
        const glm::vec3 middle_world = shape.base + glm::vec3(0.0f, shape.height * 0.5f, 0.0f);
        const std::optional<glm::vec2> b = project(shape.base);
        const std::optional<glm::vec2> t = project(top_world);
        const std::optional<glm::vec2> m = project(middle_world);
        const std::optional<glm::vec2> s = project(middle_world + shape.radius * right);
        // All four points are needed to measure the shape on the screen, so a unit with even one
        // that does not project, for instance behind the camera, cannot be picked.
        if (!b || !t || !m || !s) {
            continue;
        }
        const float f = glm::length(*t - *b);
        // Screen y grows downward, so this is straight up. It stands in when feet and head project
        // to the same point, as when looking down along the unit.
        glm::vec2 u(0.0f, -1.0f);
        if (f > 0.0f && std::isfinite(f)) {
            u = (*t - *b) / f;
        }
        // A distant unit only 10 pixels tall can still be hit up to 40 pixels above its feet.
        const float axis = std::max(f, least_axis);
        const glm::vec2 c = cursor.position - *b;
        const float along = glm::dot(u, c);
        if (along > axis) {
            continue;
        }
        const float half_width = std::max(glm::length(*s - *m), least_half_width);
        // Below the feet the reach is shorter: with a half width of 20, a cursor more than 12
        // pixels below them misses.
        if (along < -below_feet * half_width) {
            continue;
        }
        // Above the feet this is the sideways distance from the axis. Below them `along` is
        // negative and becomes 0, so the distance is taken from the feet themselves and the lower
        // end is rounded.
        if (glm::length(c - u * std::max(along, 0.0f)) > half_width) {
            continue;
        }
        const Hit hit{shape.unit, shape.unit == local, glm::length(middle_world - eye)};
        // Any other unit beats the local one, whatever the depths, so the player's own hero does
        // not block a click on someone behind it. Otherwise the strictly nearer middle wins, and
        // an equal depth keeps the earlier shape; the result therefore depends on the order of
        // `shapes`.
        if (!best || (best->is_local && !hit.is_local) ||
            (best->is_local == hit.is_local && hit.depth < best->depth)) {
            best = hit;
        }
    }
    return best ? std::optional(best->unit) : std::nullopt;
}

std::optional<std::uint16_t> pick_unit_at_cursor(const PickScene& scene,
                                                 const session::GameSession* session,
                                                 std::optional<std::uint16_t> local) {
    const std::optional<ScreenCursor> cursor = screen_cursor(scene.input, scene.surface);
    if (!cursor) {
        return std::nullopt;
    }
    auto camera = scene.cameras.get_single();
    if (!camera) {
        return std::nullopt;
    }
    const auto [camera_at, lens] = *camera;
    const std::vector<protocol::RosterEntry>* roster =
        session != nullptr && session->match.roster ? &session->match.roster->units : nullptr;
    std::vector<PickShape> shapes;
    shapes.reserve(scene.entities.units.size());
    // NOTE: the units are tested in roster order (then the ones the roster lacks by id), so
    // that equal depths pick the same unit every frame.
    std::vector<std::uint16_t> order;
    order.reserve(scene.entities.units.size());
    if (roster != nullptr) {
        for (const protocol::RosterEntry& entry : *roster) {
            // Roster entries without an entity are skipped and repeated ones are taken once, so
            // with `rest` appended each unit of the map stands in `order` exactly once.
            if (scene.entities.units.contains(entry.unit) &&
                std::find(order.begin(), order.end(), entry.unit) == order.end()) {
                order.push_back(entry.unit);
            }
        }
    }
    std::vector<std::uint16_t> rest;
    for (const auto& [unit, entity] : scene.entities.units) {
        if (std::find(order.begin(), order.end(), unit) == order.end()) {
            rest.push_back(unit);
        }
    }
    // Sorting makes the order independent of how the map iterates.
    std::sort(rest.begin(), rest.end());
    order.insert(order.end(), rest.begin(), rest.end());
    for (std::uint16_t unit : order) {
        auto found = scene.units.get(scene.entities.units.at(unit));
        if (!found) {
            continue;
        }
        const auto [placed, model, visible, is_transformed, instance] = *found;
        // A transformed unit can be picked even when its own visibility is off.
        if (!(is_transformed || (visible != nullptr && visible->visible))) {
            continue;
        }
        // This default leads to a pick radius of 0.8 and holds when the roster, the pack or the
        // unit's entry is absent.
        float body = 0.5f;
        if (roster != nullptr && scene.pack != nullptr) {
            const auto entry = std::find_if(roster->begin(), roster->end(),
                                            [&](const auto& e) { return e.unit == unit; });
            if (entry != roster->end()) {
                body = body_radius(*scene.pack, *entry);
            }
        }
        std::optional<float> height;
        if (instance != nullptr && scene.models != nullptr) {
            if (const wc3::ModelAsset* asset = scene.models->get(instance->model)) {
                // A model reaching 128 units up at scale 1 is 2 metres tall, which `pick_height`
                // makes 1.7. Without a model asset the height stays empty and takes the default
                // there.
                height = asset->extent.max[2] * model.scale / model_units_per_metre;
            }
        }
        shapes.push_back(PickShape{placed.translation(), pick_radius(body), pick_height(height),
                                   unit});
    }
    return pick_among(lens, camera_at.to_matrix(), *cursor, shapes, local);
}

std::optional<std::uint16_t> unit_under_cursor(
    const PickScene& scene, const session::GameSession* session, const Orbit* orbit,
    const ui::HoverMap* hover, std::optional<std::uint16_t> target,
    std::optional<std::uint16_t> focus, const Query<const Parent&>& parents,
    const Query<const PlateBody&>& plates, const Query<const FrameRoot&>& frames) {
    if (session == nullptr) {
        return std::nullopt;
    }
    // While the camera is being dragged the pointer is steering the view, so nothing counts as
    // being under it.
    if (orbit != nullptr && (orbit->left_dragged() || orbit->right_dragged())) {
        return std::nullopt;
    }
    if (hover != nullptr) {
        if (auto unit =
                hovered_interface_unit(*hover, session, target, focus, parents, plates, frames)) {
            return unit;
        }
    }
    // The order matters: a unit frame or nameplate has already answered above, so an interface hit
    // that gets here carries no unit, and it must hide the world behind it.
    if (pointer_over_interface(hover)) {
        return std::nullopt;
    }
    return pick_unit_at_cursor(scene, session, session::local_unit_id(*session));
}

// --- Cycling ---

std::vector<std::uint16_t> tab_candidates(const session::GameSession& session,
                                          const content::Pack& pack, std::uint16_t local,
                                          sim::Vec2 local_position, bool summons,
                                          std::optional<sim::Vec2> facing,
                                          net::Clock::time_point now) {
    const protocol::Snapshot* latest = session::newest_snapshot(session);
    if (latest == nullptr || !session.match.roster) {
        return {};
    }
    const protocol::RosterEntry* me = roster_entry(session, local);
    if (me == nullptr) {
        return {};
    }
    struct Candidate {
        std::uint16_t unit = 0;
        bool is_in_front = true;
        float distance = 0.0f;
    };
    std::vector<Candidate> kept;
    for (const protocol::RosterEntry& entry : session.match.roster->units) {
        if (entry.team == me->team) {
            continue;
        }
        // Entries with a class always qualify. One without a class needs `summons`, an owner and a
        // pet record in the pack marked `tab_target`; other entries are left out.
        bool is_kind_kept = entry.class_id.has_value();
        if (!is_kind_kept && summons && entry.owner) {
            const content::PetEntry* record = content::find_pet(pack, entry.owner->value);
            is_kind_kept = record != nullptr && record->tab_target;
        }
        if (!is_kind_kept || !is_alive_in(*latest, entry.unit)) {
            continue;
        }
        // The position is the one for rendering at `now`, not the raw one of the snapshot, so near
        // and far agree with what the player sees. A unit without such a position is left out.
        const std::optional<sim::Vec3> at =
            session::unit_position_at_render(session, entry.unit, now);
        if (!at) {
            continue;
        }
        const sim::Vec2 offset{at->x - local_position.x, at->y - local_position.y};
        const float distance = std::sqrt(offset.x * offset.x + offset.y * offset.y);
        // Without a facing, or for a unit on the very spot of the local one, the unit counts as in
        // front; the distance test also avoids a division by zero.
        bool is_in_front = true;
        if (facing && distance > 0.0f) {
            // With facing (1, 0), an offset of (3, 4) gives 3 / 5 = 0.6 and is in front, while (1,
            // 2) gives about 0.45 and is not.
            is_in_front = (offset.x * facing->x + offset.y * facing->y) / distance >=
                          in_front_cosine;
        }
        kept.push_back(Candidate{entry.unit, is_in_front, distance});
    }
    // Being in front outranks distance, so a unit 30 away in front comes before one 5 away behind.
    // The stable sort keeps roster order between equals, so ties do not swap places from press to
    // press.
    core::stable_sort(kept.begin(), kept.end(), [](const Candidate& a, const Candidate& b) {
        if (a.is_in_front != b.is_in_front) {
            return a.is_in_front;
        }
        return a.distance < b.distance;
    });
    std::vector<std::uint16_t> units;
    units.reserve(kept.size());
    for (const Candidate& c : kept) {
        units.push_back(c.unit);
    }
    return units;
}

std::optional<std::uint16_t> next_tab_target(TabRound& round,
                                             std::span<const std::uint16_t> candidates,
                                             std::optional<std::uint16_t> current,
                                             net::Clock::time_point now) {
    // The current target counts as already visited, so the first press of a round moves on to
    // another unit when there is one.
    const auto start_round = [&] {
        round.visited.clear();
        if (current) {
            round.visited.push_back(*current);
        }
    };
    const auto is_visited = [&](std::uint16_t unit) {
        return std::find(round.visited.begin(), round.visited.end(), unit) != round.visited.end();
    };
    // The round goes on only while the target is still the last pick and less than two seconds
    // have passed. Choosing another unit in between, or waiting longer, starts a new one.
    const bool continues =
        round.picked_at && current && *current == round.last_pick &&
        std::chrono::duration<double>(now - *round.picked_at).count() < round_seconds;
    if (!continues) {
        start_round();
    }
    // Units that are no longer candidates are forgotten, so one that leaves and comes back can be
    // picked again within the same round.
    std::erase_if(round.visited, [&](std::uint16_t unit) {
        return std::find(candidates.begin(), candidates.end(), unit) == candidates.end();
    });
    if (candidates.empty()) {
        // Clearing the time makes the next press start a new round.
        round.picked_at.reset();
        return std::nullopt;
    }
    const auto fresh = std::find_if(candidates.begin(), candidates.end(),
                                    [&](std::uint16_t unit) { return !is_visited(unit); });
    std::uint16_t pick = 0;
    if (fresh != candidates.end()) {
        pick = *fresh;
    } else {
        // Every candidate has had its turn. With candidates A, B, C in a steady order and no
        // target at first, quick presses give A, B, C; the fourth restarts with only C visited and
        // gives A. A single candidate that is already the target is picked again.
        start_round();
        const auto other = std::find_if(candidates.begin(), candidates.end(),
                                        [&](std::uint16_t unit) { return unit != current; });
        pick = other != candidates.end() ? *other : candidates.front();
    }
    // `start_round` may have entered this very unit as the current target; the test keeps it from
    // being listed twice.
    if (!is_visited(pick)) {
        round.visited.push_back(pick);
    }
    round.last_pick = pick;
    round.picked_at = now;
    return pick;
}

std::optional<sim::Vec2> camera_ground_facing(const transform::Transform& camera) {
    const glm::vec3 forward = camera.rotation * glm::vec3(0.0f, 0.0f, -1.0f);
    // The camera looks along its own -z, and the ground plane's y is the negated z of the rendered
    // world: an unrotated camera gives (0, 1).
    const sim::Vec2 flat{forward.x, -forward.z};
    const float length = std::sqrt(flat.x * flat.x + flat.y * flat.y);
    // A camera looking straight down has no direction on the ground. The empty result makes
    // `tab_candidates` treat all units as in front.
    if (!(length > 1e-6f) || !std::isfinite(length)) {
        return std::nullopt;
    }
    return sim::Vec2{flat.x / length, flat.y / length};
}

bool are_enemies(const session::GameSession& session, std::uint16_t a, std::uint16_t b) {
    const protocol::RosterEntry* first = roster_entry(session, a);
    // The two arguments are not interchangeable: an unknown `a` is nobody's enemy, but an unknown
    // `b` is an enemy of a known `a`. The caller passes the attacked unit first, so a unit the
    // roster lacks is never attacked.
    if (first == nullptr) {
        return false;
    }
    const protocol::RosterEntry* second = roster_entry(session, b);
    return second == nullptr || first->team != second->team;
}

// --- Systems ---

void cycle_and_click_targets(TargetKeys keys, TargetClicks clicks, NonSend<online::NetState> net,
                             PickWorld world, OptRes<StandsLink> stands, ResMut<Target> target,
                             ResMut<TabRound> round, ResMut<online::PlayerIntent> intent) {
    // A nameplate press is taken once: the primary button selects its unit, the secondary one
    // also attacks it; either is dropped while the other button drags the camera.
    const bool is_left_dragging = clicks.orbit && clicks.orbit->left_drag.has_value();
    const bool is_right_dragging = clicks.orbit && clicks.orbit->right_drag.has_value();
    bool is_plate_select = false;
    bool is_plate_attack = false;
    std::uint16_t plate_unit = 0;
    if (clicks.plate && clicks.plate.get().button) {
        is_plate_select =
            *clicks.plate.get().button == ui::PointerButton::Primary && !is_right_dragging;
        is_plate_attack =
            *clicks.plate.get().button == ui::PointerButton::Secondary && !is_left_dragging;
        plate_unit = clicks.plate.get().unit;
        // The press is used up before the early returns below, so one made under an open menu or
        // without a session is dropped instead of taking effect later.
        clicks.plate->button.reset();
    }
    const bool is_wheel_busy = clicks.callouts && !clicks.callouts->is_idle();
    const session::GameSession* session = session_in(*net);
    if (is_menu_busy(keys.menu ? &keys.menu.get() : nullptr) || is_wheel_busy ||
        session == nullptr) {
        return;
    }
    const net::Clock::time_point now = clock_now(*net);
    const std::optional<std::pair<std::uint16_t, sim::Vec2>> local = local_of(*net);
    const protocol::Snapshot* latest = session::newest_snapshot(*session);
    // The unit the server has the player auto-attacking, read where the snapshot keeps it.
    const std::optional<std::uint16_t>* attacking =
        latest != nullptr && latest->own ? &latest->own->attacking : nullptr;
    // Kept from before any change in this call, so that the end can tell whether the target moved
    // in this frame.
    const std::optional<std::uint16_t> old_target = target.get().unit;
    const ui::UiSurface shown_surface = world.surface ? world.surface.get() : ui::UiSurface{};
    const PickScene scene{*keys.input,
                          shown_surface,
                          world.cameras,
                          world.units,
                          units_or_none(world.entities ? &world.entities.get() : nullptr),
                          world.models ? &world.models.get() : nullptr,
                          world.content->pack.get()};
    const std::optional<std::uint16_t> local_id =
        local ? std::optional(local->first) : std::nullopt;

    if (binding_is_active(keys.settings->keys, inputs_of(*keys.input, *keys.wheel),
                          BoundKind::NextTarget, 0)) {
        // With a local unit the key goes round the enemies; without one it steps through the
        // `watchable` units of the stands. A local unit without a pack does neither.
        if (local && world.content->pack) {
            std::optional<sim::Vec2> facing;
            if (auto camera = world.cameras.get_single()) {
                facing = camera_ground_facing(std::get<0>(*camera));
            }
            const std::vector<std::uint16_t> candidates = tab_candidates(
                *session, *world.content->pack, local->first, local->second, true, facing, now);
            TabRound next = round.get();
            const std::optional<std::uint16_t> pick =
                next_tab_target(next, candidates, target.get().unit, now);
            round.set_if_neq(std::move(next));
            // When there are no candidates the pick is empty, and the press clears the target.
            target.set_if_neq(Target{pick});
        } else if (!local) {
            std::vector<std::uint16_t> list =
                stands ? stands->watchable : std::vector<std::uint16_t>{};
            if (keys.input->keys.any_pressed(
                    {input::KeyCode::ShiftLeft, input::KeyCode::ShiftRight})) {
                std::reverse(list.begin(), list.end());
            }
            std::optional<std::uint16_t> pick;
            if (!list.empty()) {
                const auto at = target.get().unit
                                    ? std::find(list.begin(), list.end(), *target.get().unit)
                                    : list.end();
                // With the list 4, 7, 9, a target of 7 leads to 9 and 9 wraps to 4; with shift the
                // reversed list leads from 7 to 4. A target not in the list starts at the front.
                // The end test must come first, because `std::next` may not be applied to the end.
                pick = at == list.end() || std::next(at) == list.end() ? list.front()
                                                                        : *std::next(at);
            }
            target.set_if_neq(Target{pick});
        }
    }

    // NOTE: one click acts on one thing. A town NPC under the pointer shows it (its gold ring
    // and the hand cursor win over a unit's), and its own feature talks to it or walks there;
    // so the click picks no unit, however near the camera a unit standing in front of the NPC
    // is.
    const bool is_world_click =
        clicks.orbit && (clicks.orbit->left_click || clicks.orbit->right_click);
    const bool is_npc_click =
        is_world_click && pick_town_npc(*keys.input, world.surface ? &world.surface.get() : nullptr,
                                        world.cameras, clicks.npcs)
                              .has_value();
    // Both aiming flags are checked, so that a click belonging to ground aiming does not also
    // change the target.
    const bool is_world_click_allowed =
        !pointer_over_interface(clicks.hover ? &clicks.hover.get() : nullptr) &&
        !clicks.aiming.get().active && !clicks.aiming.get().ended && !is_npc_click;
    std::optional<std::uint16_t> attacked;
    if (clicks.orbit && clicks.orbit->left_click && is_world_click_allowed &&
        !(clicks.frame && clicks.frame->subject)) {
        const std::optional<std::uint16_t> picked = pick_unit_at_cursor(scene, session, local_id);
        if (picked) {
            target.set_if_neq(Target{picked});
        } else if (keys.settings->controls.deselect_on_click) {
            target.set_if_neq(Target{});
        }
    }
    // This comes after the world click, so the nameplate decides if both happen in one frame.
    if (is_plate_select) {
        target.set_if_neq(Target{plate_unit});
    }
    if (is_plate_attack) {
        target.set_if_neq(Target{plate_unit});
        attacked = plate_unit;
    } else if (clicks.orbit && clicks.orbit->right_click && is_world_click_allowed) {
        if (const std::optional<std::uint16_t> picked =
                pick_unit_at_cursor(scene, session, local_id)) {
            target.set_if_neq(Target{picked});
            attacked = picked;
        }
    }
    if (attacked) {
        // Without a local unit there is nobody to attack with: the selection made above stays, but
        // no action is written.
        if (!local) {
            return;
        }
        if (session->match.roster && are_enemies(*session, *attacked, local->first)) {
            // Returning here keeps the new attack order from reaching the check below. A right
            // click on a unit that is no enemy only selects it and does go on to that check.
            intent->action = protocol::action::SetTarget{*attacked};
            return;
        }
    }
    const std::optional<std::uint16_t> new_target = target.get().unit;
    // The server is told to stop when it still has the player attacking one unit and the target
    // has just moved to another or to none. If it attacks 5, going from 5 to 8 writes
    // `ClearTarget`, while going from 8 back to 5 does not. An action already waiting in the
    // intent is not overwritten.
    if (attacking != nullptr && *attacking && new_target != old_target &&
        new_target != *attacking && !intent.get().action) {
        intent->action = protocol::action::ClearTarget{};
    }
}

void target_from_keys(TargetKeys keys, NonSend<online::NetState> net, OptRes<Orbit> orbit,
                      OptRes<ui::HoverMap> hover, PickWorld world, TargetPickParts parts,
                      ResMut<Target> target, ResMut<Focus> focus) {
    if (is_menu_busy(keys.menu ? &keys.menu.get() : nullptr)) {
        return;
    }
    const std::vector<PressedAction> pressed =
        gather_action_bindings(keys.settings->keys, inputs_of(*keys.input, *keys.wheel));
    if (pressed.empty()) {
        return;
    }
    const auto is_pressed = [&](BoundKind kind) {
        return std::any_of(pressed.begin(), pressed.end(),
                           [&](const PressedAction& p) { return p.action.kind == kind; });
    };
    // The focus is set before it is read, so pressing both keys at once stores the target as focus
    // and leaves the target as it is. Setting the focus without a target clears it.
    if (is_pressed(BoundKind::SetFocus)) {
        focus.set_if_neq(Focus{target.get().unit});
    }
    if (is_pressed(BoundKind::TargetFocus) && focus.get().unit) {
        target.set_if_neq(Target{focus.get().unit});
    }
    const session::GameSession* session = session_in(*net);
    if (session != nullptr) {
        for (const PressedAction& p : pressed) {
            std::optional<FrameSubject> subject;
            switch (p.action.kind) {
                case BoundKind::TargetSelf:
                    subject = FrameSubject{FrameKind::Player, 0};
                    break;
                case BoundKind::TargetTeammate:
                    subject = FrameSubject{FrameKind::Party, p.action.index};
                    break;
                case BoundKind::TargetEnemy:
                    subject = FrameSubject{FrameKind::Zizor, p.action.index};
                    break;
                default:
                    break;
            }
            if (!subject) {
                // Actions of other kinds do not use up the turn; the search goes on to the next
                // pressed one.
                continue;
            }
            if (const auto unit =
                    resolve_frame_unit(*subject, session, target.get().unit, focus.get().unit)) {
                target.set_if_neq(Target{unit});
            }
            // Only the first of these actions counts in a frame, even if its subject resolves to
            // no unit; the target is then kept.
            break;
        }
    }
    if (is_pressed(BoundKind::FocusMouseover)) {
        const ui::UiSurface shown_surface = world.surface ? world.surface.get() : ui::UiSurface{};
        const PickScene scene{*keys.input,
                              shown_surface,
                              world.cameras,
                              world.units,
                              units_or_none(world.entities ? &world.entities.get() : nullptr),
                              world.models ? &world.models.get() : nullptr,
                              world.content->pack.get()};
        // The lookup sees the target and focus as the keys above have just left them. With no unit
        // under the pointer, or no session, the focus stays unchanged.
        if (const auto unit = unit_under_cursor(
                scene, session, orbit ? &orbit.get() : nullptr, hover ? &hover.get() : nullptr,
                target.get().unit, focus.get().unit, parts.parents, parts.plates, parts.frames)) {
            focus.set_if_neq(Focus{unit});
        }
    }
}

}  // namespace vornhall::play
