/*
 * Finds the unit under the pointer, marks it with a ring on the floor and picks a mouse cursor to
 * match. `pick_world_cursor` runs in `Update` and writes `HoverRing` and `WorldCursor`; in
 * `PostUpdate` `show_hover_ring` turns the first into a fading decal and `update_cursor_icon`
 * turns the second into an arrow, a hand or a sword. Values are compared before they are written,
 * so a frame in which nothing moves leaves the shared state alone. Leaving `InWorld` puts the
 * three resources back to their defaults and despawns the ring.
 */
#include "client/play/hover/hover.hpp"

#include <algorithm>
#include <array>
#include <cmath>

#include <glm/geometric.hpp>

#include "engine/core/log.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/picking.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/input/input_plugin.hpp"
#include "client/play/orbit/orbit.hpp"
#include "client/play/shared/callout_wheel.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/snapshot_reading.hpp"
#include "client/toolkit/menu_state.hpp"
#include "content/pack/pack.hpp"
#include "content/zizor/geometry.hpp"
#include "session/session.hpp"
#include "sim/geometry.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

/// The ring's opacity when fully faded in.
constexpr float ring_opacity = 0.45f;
/// The ring's lift along the floor's normal, metres.
constexpr float ring_lift = 0.05f;
/// A unit's ring radius per metre of body radius; without a roster entry, and a point's.
constexpr float ring_per_body = 2.3f;
// Equals 2.3 * 0.5, the ring of a body with a radius of 0.5 m. It also serves when there is no
// session or no content pack to read a body from.
constexpr float ring_without_body = 1.15f;
constexpr float ring_at_point = 1.3f;
/// Share of the decal's half size at which the ring's outer edge lies.
constexpr float ring_edge_share = 0.88f;
/// Above this cosine between up and the floor's normal the ring lies flat.
constexpr float flat_cosine = 0.99999976f;

void reset_world_cursor(Commands cmds) { cmds.insert_resource(WorldCursor{}); }
void reset_hover_ring(Commands cmds) { cmds.insert_resource(HoverRing{}); }
void reset_shown_cursor(Commands cmds) { cmds.insert_resource(ShownCursor{}); }

/// Where and how a shown ring lies.
struct RingPlace {
    // In render space, where y is up, and still without `ring_lift`.
    glm::vec3 at{0.0f};
    // Metres to the ring's visible outer edge, not to the edge of the decal.
    float radius = 0.0f;
    glm::vec3 colour{0.0f};
};

/// One sample's colour of the sword (straight alpha), none outside it.
std::optional<glm::vec4> sword_sample(float sx, float sy) {
    // Turns the pixel axes by 45 degrees: `l` runs along the sword from the top left corner down
    // to the right, and `k` runs across it. The point (16, 16) has l = 22.6 and k = 0, on the
    // sword's middle line.
    const float l = (sx + sy) * 0.70710677f;
    const float k = (sx - sy) * 0.70710677f;
    const float m = std::fabs(k);
    // Half the blade's width: 0.6 at the tip (l = 1.5), growing evenly to 2.3 at l = 6.5 and
    // constant from there.
    const float w = std::clamp((l - 1.5f) / 5.0f, 0.0f, 1.0f) * 1.7f + 0.6f;
    const float pommel = std::hypot(l - 30.0f, k);
    const glm::vec4 gold{0.93f, 0.72f, 0.22f, 1.0f};
    // The tests run from the inside out and the first match wins. This bright core lies within the
    // blade below and would vanish if it were tested later.
    if (1.5f <= l && l <= 20.0f && m <= w && m <= 0.6f) {
        return glm::vec4{0.97f, 0.98f, 1.0f, 1.0f};
    }
    if (1.5f <= l && l <= 20.0f && m <= w) {
        return glm::vec4{0.78f, 0.81f, 0.86f, 1.0f};
    }
    if (20.0f <= l && l <= 22.5f && m <= 6.5f) {
        return gold;
    }
    if (22.5f <= l && l <= 28.5f && m <= 1.4f) {
        return glm::vec4{0.42f, 0.25f, 0.11f, 1.0f};
    }
    if (pommel <= 2.0f) {
        return gold;
    }
    // The same shapes grown by 1.1 on their open sides: the guard's 6.5 becomes 7.6 and the
    // pommel's 2.0 becomes 3.1. Tested last, so only the rim shows as a dark outline. A changed
    // shape above needs its counterpart here changed too.
    if ((0.4f <= l && l <= 20.0f && m <= w + 1.1f) || (18.9f <= l && l <= 23.6f && m <= 7.6f) ||
        (22.5f <= l && l <= 28.5f && m <= 2.5f) || pommel <= 3.1f) {
        return glm::vec4{0.0f, 0.0f, 0.0f, 0.9f};
    }
    return std::nullopt;
}

std::uint8_t channel(float value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

// The pick waits for `OrbitSteered` so that it sees this frame's drag state. The ring is laid
// before transforms propagate, so that its new place reaches the screen in the same frame.
void HoverPlugin::build(App& app) const {
    app.init_resource<HoverRing>()
        .init_resource<WorldCursor>()
        .init_resource<ShownCursor>()
        .add_systems(OnExit{InWorld{}}, systems(reset_world_cursor, reset_hover_ring,
                                                reset_shown_cursor))
        .add_systems(Update, system(pick_world_cursor)
                                 .in_set(PlaySet::Input)
                                 .after(OrbitSteered{}))
        .add_systems(PostUpdate, systems(show_hover_ring, update_cursor_icon)
                                     .before(transform::TransformSystems::Propagate)
                                     .run_if(state_exists<InWorld>()));
}

glm::quat floor_tilt(glm::vec2 slope) noexcept {
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    // The slope is the rise per metre along the map's x and y. Render z is the map's y negated,
    // which is why `slope.y` enters with a plus sign while `slope.x` is negated.
    const glm::vec3 n = glm::normalize(glm::vec3(-slope.x, 1.0f, slope.y));
    // Written as a negated comparison so that a NaN from a broken slope also ends in the flat
    // rotation.
    if (!(glm::dot(up, n) <= flat_cosine)) {
        return glm::quat(1.0f, 0.0f, 0.0f, 0.0f);
    }
    const glm::vec3 axis = glm::cross(up, n);
    // Builds the rotation from up to the normal without trigonometry, as 1 + cosine and the cross
    // product. It would fail only for opposite directions, and n.y is above 0 here. A slope of (1,
    // 0) gives n = (-0.71, 0.71, 0) and, normalised, (0.92, 0, 0, 0.38): 45 degrees about z.
    return glm::normalize(glm::quat(1.0f + n.y, axis.x, axis.y, axis.z));
}

platform::RgbaPixels attack_cursor_image() {
    constexpr int side = 32;
    // The centres of four equal strips of a pixel, used on both axes, which makes 16 samples per
    // pixel and smooths the slanted edges.
    constexpr std::array<float, 4> offsets{0.125f, 0.375f, 0.625f, 0.875f};
    platform::RgbaPixels image;
    image.width = side;
    image.height = side;
    image.rgba.resize(static_cast<std::size_t>(side * side * 4));
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            glm::vec4 sum(0.0f);
            for (float oy : offsets) {
                for (float ox : offsets) {
                    if (const auto colour = sword_sample(static_cast<float>(x) + ox,
                                                         static_cast<float>(y) + oy)) {
                        // Adding colours without weighting them by alpha works because each sword
                        // colour is either opaque or black. A translucent colour other than black
                        // would have to be multiplied by its alpha first.
                        sum += *colour;
                    }
                }
            }
            // Dividing by the summed alpha keeps the hue at the edges. A pixel with 4 gold samples
            // of 16 stays full gold in colour, with an alpha of 0.25, stored as 64. Pixels without
            // a sample would divide by zero and are set to black.
            const glm::vec3 rgb = sum.a > 0.0f ? glm::vec3(sum) / sum.a : glm::vec3(0.0f);
            const auto at = static_cast<std::size_t>((y * side + x) * 4);
            image.rgba[at] = channel(rgb.r);
            image.rgba[at + 1] = channel(rgb.g);
            image.rgba[at + 2] = channel(rgb.b);
            image.rgba[at + 3] = channel(sum.a / 16.0f);
        }
    }
    return image;
}

std::optional<std::uint16_t> hovered_plate_unit(const ui::HoverMap& hover,
                                                const Query<const Parent&>& parents,
                                                const Query<const PlateBody&>& plates) {
    // The hits are taken in the map's order, and the first one that leads to a plate wins.
    for (Entity hit : hover.hits) {
        // Starts at the hit itself and climbs through its parents, since the pointer may rest on a
        // child of the plate. An entity without a parent ends the climb, and the next hit is
        // tried.
        std::optional<Entity> at = hit;
        while (at) {
            if (auto plate = plates.get(*at)) {
                return plate->unit;
            }
            auto parent = parents.get(*at);
            at = parent ? std::optional(parent->entity) : std::nullopt;
        }
    }
    return std::nullopt;
}

void pick_world_cursor(NonSend<online::NetState> net, CursorKeys keys, OptRes<Orbit> orbit,
                       OptRes<Aiming> aiming, OptRes<CalloutWheel> callouts, CursorPick pick,
                       ResMut<HoverRing> ring, ResMut<WorldCursor> cursor) {
    // A busy menu, a key capture, aiming (also when just marked as ended), an open callout wheel
    // or a camera drag takes the pointer. The function still runs to its end then, so the ring and
    // the sword are cleared and don't stay on the last unit.
    const bool is_free = !(keys.menu && (keys.menu->menu_busy() || keys.menu->capturing)) &&
                         !(aiming && (aiming->active || aiming->ended)) &&
                         !(callouts && !callouts->is_idle()) &&
                         !(orbit && (orbit->left_dragged() || orbit->right_dragged()));
    const session::GameSession* session = net->session ? &*net->session : nullptr;
    std::optional<std::uint16_t> found;
    if (is_free && session != nullptr) {
        // Plates come first because they win over the world, and because the interface test below
        // would stop the search.
        if (keys.hover) {
            found = hovered_plate_unit(keys.hover.get(), pick.parents, pick.plates);
        }
        if (!found && !pointer_over_interface(keys.hover ? &keys.hover.get() : nullptr)) {
            const ui::UiSurface shown_surface = keys.surface ? keys.surface.get() : ui::UiSurface{};
            const PickScene scene{*keys.input,
                                  shown_surface,
                                  pick.cameras,
                                  pick.units,
                                  units_or_none(pick.entities ? &pick.entities.get() : nullptr),
                                  pick.models ? &pick.models.get() : nullptr,
                                  pick.content->pack.get()};
            found = pick_unit_at_cursor(scene, session, session::local_unit_id(*session));
        }
    }
    const std::optional<std::uint16_t> local =
        session != nullptr ? session::local_unit_id(*session) : std::nullopt;
    // The player's own hero gets neither ring nor sword.
    if (found && local && *found == *local) {
        found.reset();
    }
    bool hostile = false;
    bool alive = false;
    if (found) {
        // `session` can be dereferenced here because `found` is set only when there is one.
        hostile = detail::is_hostile_to_viewer(*session, *found);
        const protocol::Snapshot* latest = session::newest_snapshot(*session);
        alive = latest != nullptr && detail::is_alive_in(*latest, *found);
    }
    const HoverRing next = found ? HoverRing{HoverRing::Unit{hostile, *found}} : HoverRing{};
    ring.set_if_neq(next);
    // A dead enemy keeps its ring but not the sword. Without a snapshot a unit counts as not
    // alive.
    const bool attackable = local.has_value() && hostile && alive;
    if (cursor.get().attackable != attackable) {
        // Only this field is written; `clickable` is left as it stands, for `update_cursor_icon`
        // to read and clear.
        cursor->attackable = attackable;
    }
}

void show_hover_ring(Res<HoverRing> ring, Res<Target> target, HoverRingWorld ground,
                     NonSend<online::NetState> net, HoverRingMarks marks, Commands cmds,
                     Local<HoverRingState> state) {
    // NOTE: a headless app has no render world; the ring keeps its logic and draws nothing.
    render::RenderWorld* store = marks.stores ? &marks.stores.bypass_change_detection() : nullptr;
    // The image and mesh are made once and kept in the system's local state, which outlasts the
    // ring entity.
    if (!state->look && store != nullptr) {
        state->look = ring_assets(store->images, store->meshes, store->materials);
    }
    HoverRing::Mark shown_mark = ring->mark;
    if (const auto* unit = std::get_if<HoverRing::Unit>(&shown_mark);
        unit != nullptr && target->unit == unit->unit) {
        // The current target isn't marked a second time; a ring that was on it fades out as if
        // nothing were hovered.
        shown_mark = HoverRing::Nothing{};
    }
    const bool marks_something = !std::holds_alternative<HoverRing::Nothing>(shown_mark);
    // The remembered entity may be gone, since it despawns on leaving `InWorld` while this local
    // state lives on. The query tells, and a stale id is dropped.
    if (!state->ring || !marks.rings.get(*state->ring)) {
        state->ring.reset();
        if (marks_something) {
            if (store != nullptr && state->look) {
                // The ring has a material of its own because its colour and opacity are rewritten
                // as it fades. It starts fully transparent.
                state->material = textured_material(state->look->image, glm::vec4(0.0f),
                                                    store->materials);
            }
            const render::Handle<render::Mesh> mesh =
                state->look ? state->look->mesh : render::Handle<render::Mesh>{};
            state->ring = cmds.spawn(DespawnOnExit<InWorld>{InWorld{}}, Name{"hover ring"},
                                     HoverRingMark{}, render::Mesh3d{mesh},
                                     render::MeshMaterial3d{state->material},
                                     transform::Transform{},
                                     transform::Visibility{transform::Visibility::Mode::Hidden},
                                     render::NotShadowCaster{}, render::NotShadowReceiver{})
                               .id();
        }
        // The spawn is only queued, so the new entity can't be queried yet. It stays hidden, and a
        // later run lays and fades it.
        return;
    }
    auto [mark, at, visibility, material] = *marks.rings.get(*state->ring);
    const session::GameSession* session = net->session ? &*net->session : nullptr;
    // Stays empty when nothing is marked or the unit has no placed entity. The ring then fades out
    // where it last lay.
    std::optional<RingPlace> place;
    if (const auto* unit = std::get_if<HoverRing::Unit>(&shown_mark)) {
        const auto entity = ground.entities->units.find(unit->unit);
        if (entity != ground.entities->units.end()) {
            if (auto body = marks.placed.get(entity->second)) {
                const glm::vec3 p = body->translation;
                RingPlace made;
                made.at = p;
                made.radius = ring_without_body;
                if (session != nullptr) {
                    // Takes the floor's height in place of the unit's own, so the ring stays on
                    // the ground under a unit in the air. The simulation's y is render z negated.
                    made.at.y = sim::sim_floor_height(session->shapes, sim::Vec2{p.x, -p.z}, p.y);
                    const protocol::RosterEntry* entry = detail::roster_entry(*session, unit->unit);
                    if (entry != nullptr && ground.content->pack) {
                        made.radius =
                            ring_per_body * detail::body_radius(*ground.content->pack, *entry);
                    }
                }
                made.colour = unit->hostile ? hover_enemy_colour : hover_ally_colour;
                place = made;
            }
        }
    } else if (const auto* point = std::get_if<HoverRing::Point>(&shown_mark)) {
        place = RingPlace{point->at, ring_at_point, hover_point_colour};
    }

    // The share of a full fade this frame covers. A ring turned back at 0.5 needs only half of
    // `hover_fade_seconds` to vanish.
    const float step = ground.time->delta_secs() / hover_fade_seconds;
    HoverRingMark next = mark.get();
    if (place) {
        glm::vec2 slope(0.0f);
        // Without a pack, or with a map index beyond its maps, the slope stays zero and the ring
        // lies flat.
        if (ground.content->pack && ground.map->index < ground.content->pack->maps.size()) {
            const content::Vec2 rise =
                content::floor_slope_at(ground.content->pack->maps[ground.map->index],
                                        content::Vec2{place->at.x, -place->at.z}, place->at.y);
            slope = glm::vec2(rise.x, rise.y);
        }
        const glm::quat tilt = floor_tilt(slope);
        transform::Transform laid;
        laid.rotation = tilt;
        // The lift follows the tilted normal and not plain up, so the gap to a sloping floor is 5
        // cm all over the decal.
        laid.translation = place->at + ring_lift * (tilt * glm::vec3(0.0f, 1.0f, 0.0f));
        // Enlarged so that the drawn edge, not the decal's, meets the radius: 1.15 m gives 2 *
        // 1.15 / 0.88 = 2.61, and 0.88 of half of that is 1.15 again.
        laid.scale = glm::vec3(2.0f * place->radius / ring_edge_share);
        at.set_if_neq(laid);
        next.fade = std::min(next.fade + step, 1.0f);
        // Set only while there is a place, so a fading ring keeps its last colour.
        next.colour = glm::vec4(place->colour, 1.0f);
    } else {
        next.fade = std::max(next.fade - step, 0.0f);
    }
    mark.set_if_neq(next);
    if (store != nullptr && material != nullptr) {
        const glm::vec4 colour(glm::vec3(next.colour), ring_opacity * next.fade);
        const render::StandardMaterial* now = store->materials.get(material->material);
        // The material is fetched for writing only when its colour differs, so a steady ring
        // leaves it untouched.
        if (now != nullptr && now->base_color != colour) {
            store->materials.get_mut(material->material)->base_color = colour;
        }
    }
    // Hidden only once the fade has reached 0. The entity is kept for the next hover and isn't
    // despawned.
    const auto mode = next.fade > 0.0f ? transform::Visibility::Mode::Inherited
                                       : transform::Visibility::Mode::Hidden;
    if (visibility.get().mode != mode) {
        visibility->mode = mode;
    }
}

void reset_cursor_icon(OptResMut<ShownCursor> shown, OptResMut<platform::PrimaryWindow> window) {
    if (shown) {
        shown.set_if_neq(ShownCursor{CursorIcon::Arrow});
    }
    if (window && window.get().window) {
        // Set without asking what was shown before, so the window and the record both end at the
        // arrow. Each of the two resources may be missing on its own.
        window.bypass_change_detection().window->set_system_cursor(platform::SystemCursor::Arrow);
    }
}

void update_cursor_icon(ResMut<WorldCursor> cursor, OptRes<Orbit> orbit,
                        ResMut<ShownCursor> shown, OptResMut<platform::PrimaryWindow> window,
                        Local<std::optional<platform::RgbaPixels>> sword) {
    // The hand wins when something is both clickable and attackable.
    const CursorIcon wanted = cursor.get().clickable    ? CursorIcon::Hand
                              : cursor.get().attackable ? CursorIcon::Sword
                                                        : CursorIcon::Arrow;
    // `clickable` holds for one run only: it is read above and cleared here, so whoever wants the
    // hand must set it again each frame. It is cleared before the returns below, so a drag can't
    // carry it over.
    if (cursor.get().clickable) {
        cursor->clickable = false;
    }
    // The cursor keeps its shape while the camera is dragged; a change is caught up once the drag
    // ends.
    if (orbit && (orbit->left_dragged() || orbit->right_dragged())) {
        return;
    }
    if (shown.get().icon == wanted) {
        return;
    }
    // Recorded before the window is looked up, so an app without a window still tracks the icon.
    shown.set_if_neq(ShownCursor{wanted});
    platform::Window* primary =
        window && window.get().window ? &*window.bypass_change_detection().window : nullptr;
    if (primary == nullptr) {
        return;
    }
    switch (wanted) {
        case CursorIcon::Arrow:
            primary->set_system_cursor(platform::SystemCursor::Arrow);
            break;
        case CursorIcon::Hand:
            primary->set_system_cursor(platform::SystemCursor::Hand);
            break;
        case CursorIcon::Sword: {
            // Drawn on first use and kept, since one image takes 32 * 32 * 16 = 16384 samples.
            if (!*sword) {
                *sword = attack_cursor_image();
            }
            // The hot spot (1, 1) lies at the blade's tip, which starts at l = 1.5 on the diagonal
            // from the top left corner. Moving the tip in `sword_sample` means moving this point
            // too.
            if (auto made = primary->set_custom_cursor(**sword, glm::ivec2(1, 1)); !made) {
                log::warn("hover", "couldn't set the sword cursor: {}", made.error());
            }
            break;
        }
    }
}

}  // namespace vornhall::play
