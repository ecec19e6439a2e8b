/*
 * Points from the screen's edge at living enemies outside the view. Images for the arrow and the
 * target's marker ring are drawn in code at startup; afterwards a first system keeps one arrow
 * entity for each known unit, and a second decides every frame which of them show, where and how
 * large. Arrows are never spawned or removed as units cross the edge, only shown and hidden.
 * Placing goes through the shared floating labels, so an arrow can give way to other parts of the
 * interface.
 */
#include "client/play/offscreen/offscreen.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/shared/frame_view.hpp"
#include "client/play/shared/ring_texel.hpp"
#include "client/toolkit/ui.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;
using transform::Visibility;

namespace {

// Sides in texels of the two square images; the size on screen is set by the nodes and does not
// depend on them.
constexpr std::uint32_t arrow_texels = 64;
constexpr std::uint32_t ring_texels = 128;

namespace arrow_label {
/// How far the arrow's corners reach out of its box as it turns (logical px): half its
/// diagonal past half its side.
constexpr float around = offscreen_look::arrow_side * (std::numbers::sqrt2_v<float> - 1.0f) / 2.0f;
}  // namespace arrow_label

/// The dart's corners in texture space (u right, v down).
constexpr std::array<glm::vec2, 4> dart{glm::vec2{0.12f, 0.10f}, glm::vec2{0.94f, 0.50f},
                                        glm::vec2{0.12f, 0.90f}, glm::vec2{0.34f, 0.50f}};

/// The distance from `p` to the dart's outline, negative inside.
float dart_distance(glm::vec2 p) noexcept;
/// round(255 × value), halves away from zero, clamped to 0..255.
std::uint8_t byte_of(float value) noexcept;
// `bytes` must hold side × side texels of four bytes each, row after row from the top.
render::Image square_image(std::uint32_t side, std::vector<std::uint8_t> bytes);
/// Whether an arrow is wanted for `unit` apart from where it lies: alive in the newest
/// snapshot, an enemy of the player's unit, not the target, arrows on.
bool wants_arrow(const FrameView& view, std::uint16_t unit, bool is_on);

}  // namespace

void OffscreenPlugin::build(App& app) const {
    // NOTE: each owner of a floating label brings their settling; the first one adds it.
    if (!app.is_plugin_added<FloatingLabelsPlugin>()) {
        app.add_plugins(FloatingLabelsPlugin{});
    }
    // The chain fixes the order within a frame: first which arrows there are, then where they
    // stand.
    app.add_systems(Startup, make_offscreen_art)
        .add_systems(OnEnter{InWorld{}}, spawn_target_marker)
        .add_systems(Update,
                     chain(sync_offscreen_arrows, update_offscreen_arrows, update_target_marker)
                         .in_set(PlaySet::Present));
}

// Left and top stay 0, so a pointer's place comes from its transform alone, counted from the top
// left corner.
ui::Node pointer_node(float side) {
    ui::Node style;
    style.position_type = ui::PositionType::Absolute;
    style.left = ui::px(0);
    style.top = ui::px(0);
    style.width = ui::px(side);
    style.height = ui::px(side);
    return style;
}

// Far beyond the top left corner, so a pointer that has not been placed yet can't appear in that
// corner.
ui::UiTransform parked_pointer() {
    return ui::UiTransform{ui::Val2{ui::px(-1000), ui::px(-1000)}, glm::vec2(1.0f), 0.0f};
}

// --- Art ---

std::array<std::uint8_t, 2> arrow_texel(std::uint32_t column, std::uint32_t row) {
    // Samples the middle of the texel: column 0 of 64 lies at 0.0078, not at 0.
    const glm::vec2 at{(static_cast<float>(column) + 0.5f) / static_cast<float>(arrow_texels),
                       (static_cast<float>(row) + 0.5f) / static_cast<float>(arrow_texels)};
    const float d = dart_distance(at);
    // The alpha climbs from 0 on the outline to 1 at a depth of 0.01875, about 1.2 texels, which
    // smooths the edge. The grey stays at 0.1 down to 0.039 and is full at 0.058, leaving a dark
    // rim around a white body that the tint can colour.
    const float alpha = std::clamp(-d / 0.01875f, 0.0f, 1.0f);
    const float grey = 0.1f + 0.9f * std::clamp((-d - 0.0390625f) / 0.01875f, 0.0f, 1.0f);
    return {byte_of(grey), byte_of(alpha)};
}

render::Image make_arrow_image() {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(std::size_t{arrow_texels} * arrow_texels * 4);
    for (std::uint32_t row = 0; row < arrow_texels; ++row) {
        for (std::uint32_t column = 0; column < arrow_texels; ++column) {
            const auto [grey, alpha] = arrow_texel(column, row);
            bytes.insert(bytes.end(), {grey, grey, grey, alpha});
        }
    }
    return square_image(arrow_texels, std::move(bytes));
}

render::Image make_marker_ring_image() {
    return square_image(ring_texels, ring_image_bytes(ring_texels));
}

// Without a render world no art resource is inserted, and the arrows are then never spawned, as
// their sync returns early.
void make_offscreen_art(OptResMut<render::RenderWorld> stores, Commands cmds) {
    if (!stores) {
        return;
    }
    // NOTE: adding images is no change anyone watches; the renderer picks them up by handle.
    render::RenderWorld& world = stores.bypass_change_detection();
    cmds.insert_resource(OffscreenArt{world.images.add(make_arrow_image()),
                                      world.images.add(make_marker_ring_image())});
}

// --- Geometry ---

std::optional<EdgePoint> offscreen_edge_point(const ScreenCamera& camera, glm::vec3 point,
                                              float ui_scale, float margin) {
    // From here on everything is in interface units: a viewport 1920 wide at a scale of 1.5 counts
    // as 1280.
    const glm::vec2 size = camera.viewport() / ui_scale;
    // A point inside the screen, its borders included, needs no arrow. A point that can't be
    // projected goes on to the direction below instead of being dropped.
    if (const std::optional<glm::vec2> projected = camera.project(point)) {
        const glm::vec2 p = *projected / ui_scale;
        if (p.x >= 0.0f && p.x <= size.x && p.y >= 0.0f && p.y <= size.y) {
            return std::nullopt;
        }
    }
    // Goes by the sideways offset in camera space and not by the projected point, so it also works
    // for points behind the camera. Y is flipped because the screen counts downwards.
    const glm::vec4 seen = glm::inverse(camera.placement) * glm::vec4(point, 1.0f);
    const glm::vec2 direction{seen.x, -seen.y};
    // A point straight on the camera's axis has length 0 and an infinite reciprocal; it has no
    // direction, so it gets no arrow.
    const float reciprocal = 1.0f / glm::length(direction);
    if (!std::isfinite(reciprocal) || !(reciprocal > 0.0f)) {
        return std::nullopt;
    }
    const glm::vec2 unit = direction * reciprocal;
    const glm::vec2 centre = size * 0.5f;
    constexpr float tiny = 1.1920929e-7f;
    constexpr float endless = std::numeric_limits<float>::infinity();
    // The steps along the direction to the left or right border and to the top or bottom one; the
    // shorter is met first. With 1280 × 720, a margin of 40 and direction (0.8, 0.6) they are 750
    // and 533, which gives (1067, 680). An axis with almost no movement never meets its border,
    // and the floor of 0 keeps a margin larger than half the screen from throwing the point across
    // the centre.
    const float tx = std::abs(unit.x) < tiny ? endless
                                             : std::max(centre.x - margin, 0.0f) / std::abs(unit.x);
    const float ty = std::abs(unit.y) < tiny ? endless
                                             : std::max(centre.y - margin, 0.0f) / std::abs(unit.y);
    float t = std::min(tx, ty);
    if (std::isnan(t)) {
        t = tx;
    }
    return EdgePoint{centre + unit * t, direction};
}

// Aims one unit above the body's origin. Empty when the unit has no entity or its entity no
// transform, and the arrow is then hidden.
std::optional<glm::vec3> unit_point(const UnitEntities& units,
                                    const Query<const transform::GlobalTransform&>& bodies,
                                    std::uint16_t unit) {
    const auto entity = units.units.find(unit);
    if (entity == units.units.end()) {
        return std::nullopt;
    }
    auto body = bodies.get(entity->second);
    if (!body) {
        return std::nullopt;
    }
    return (*body).translation() + glm::vec3(0.0f, 1.0f, 0.0f);
}

// Nearer units get larger arrows: 1.2 up to a distance of 9, 1.0 at 21, and 0.7 from 39 on.
float arrow_scale(float distance) noexcept {
    return std::clamp(1.35f - distance / 60.0f, 0.7f, 1.2f);
}

// --- Arrows ---

void sync_offscreen_arrows(Res<UnitEntities> units, OptRes<OffscreenArt> art,
                           Query<Entity, const OffscreenArrow&> arrows, Commands cmds) {
    // Does its work only when the table of units has changed; in other frames the arrows are
    // already right.
    if (!art || !units.is_changed()) {
        return;
    }
    // Units that already have an arrow; without this list each change of the table would spawn a
    // second one for them.
    std::vector<std::uint16_t> kept;
    for (auto [entity, arrow] : arrows) {
        if (units->units.contains(arrow.unit)) {
            kept.push_back(arrow.unit);
        } else {
            cmds.entity(entity).despawn();
        }
    }
    for (const auto& [unit, entity] : units->units) {
        if (std::find(kept.begin(), kept.end(), unit) != kept.end()) {
            continue;
        }
        ui::ImageNode image;
        image.image = art->arrow;
        // Every unit gets an arrow, friend or foe, because whether it is wanted can change from
        // frame to frame and is asked in the update. It starts hidden and parked until then.
        cmds.spawn(pointer_node(offscreen_look::arrow_side), image, parked_pointer(),
                   Visibility{Visibility::Mode::Hidden}, Appear::fade(0.15f, 0.15f),
                   ui::Pickable::ignore(), DespawnOnExit<InWorld>{InWorld{}}, OffscreenArrow{unit},
                   FloatingLabel{std::nullopt, 0, 0.0f, false, arrow_label::around, true});
    }
}

void update_offscreen_arrows(
    NonSend<online::NetState> net, Res<UnitEntities> units, Res<Target> target,
    OptRes<Settings> settings, WorldScreen display,
    Query<const OffscreenArrow&, const ui::ComputedNode&, ui::UiTransform&, ui::ImageNode&,
          Visibility&, const Appear*, Has<Faded>, FloatingLabel&>
        arrows) {
    const FrameView view = frame_view(session_of(*net), target->unit, std::nullopt);
    const bool is_on = settings ? settings->interface.offscreen_arrows : true;
    std::optional<ScreenCamera> screen;
    glm::vec3 eye{0.0f};
    // Without a single camera to be found `screen` stays empty, and every arrow is hidden below.
    if (auto found = display.cameras.get_single()) {
        auto [camera, global] = *found;
        screen = screen_camera(camera, global.matrix, as_pointer(display.surface),
                               as_pointer(display.stores));
        eye = global.translation();
    }
    const float ui_scale = display.scale ? display.scale->value : 1.0f;

    for (auto [arrow, computed, moved, image, visibility, appear, is_fading, label] : arrows) {
        std::optional<EdgePoint> edge;
        glm::vec3 point{0.0f};
        if (screen && wants_arrow(view, arrow.unit, is_on)) {
            if (const std::optional<glm::vec3> at =
                    unit_point(*units, display.bodies, arrow.unit)) {
                point = *at;
                edge = offscreen_edge_point(*screen, point, ui_scale, offscreen_look::arrow_margin);
            }
        }
        if (!edge) {
            // Whatever the reason for having no edge point, it ends here: the label gives up its
            // anchor and the arrow fades out.
            stand_label(label, std::nullopt, std::nullopt, computed, moved);
            show_appearing(visibility, appear, false);
            continue;
        }
        // NOTE: the arrow is a floating label standing on the middle of its bottom edge, its
        // middle on the edge point, apart from the other labels; it hides where it would meet a
        // kept-clear text or panel (the frames, the action bar, the readouts, the town's panels,
        // the game menu), which it covered otherwise, and fades in again once they part.
        const glm::vec2 anchor =
            edge->position + glm::vec2(0.0f, offscreen_look::arrow_side / 2.0f);
        stand_label(label, anchor, std::nullopt, computed, moved);
        // The dart's tip points right in its image, so the angle needs no offset; straight down,
        // (0, 1), gives a quarter turn clockwise, as y grows downwards.
        const float angle = std::atan2(edge->direction.y, edge->direction.x);
        const glm::vec2 size(arrow_scale(glm::distance(eye, point)));
        // Reads through get() and writes only on a difference, so an arrow at rest is not marked
        // as changed every frame.
        if (moved.get().rotation != angle || moved.get().scale != size) {
            moved->rotation = angle;
            moved->scale = size;
        }
        // NOTE: while the fade runs it owns the tint's alpha; it gives the tint back after.
        if (!is_fading && image.get().color != offscreen_look::arrow_tint) {
            image->color = offscreen_look::arrow_tint;
        }
        show_appearing(visibility, appear, !label.get().gives_way);
    }
}

namespace {

// Takes the shortest distance to the four edges and settles the sign by counting crossings to the
// right of `p`: an odd count is inside. At height 0.5 the point 0.5 crosses only at 0.94 and is
// inside, while 0.2 also crosses at 0.34 and lies in the notch, outside.
float dart_distance(glm::vec2 p) noexcept {
    float nearest = std::numeric_limits<float>::infinity();
    bool is_inside = false;
    for (std::size_t i = 0; i < dart.size(); ++i) {
        const glm::vec2 a = dart[i];
        const glm::vec2 b = dart[(i + 1) % dart.size()];
        const glm::vec2 edge = b - a;
        const float along = std::clamp(glm::dot(p - a, edge) / glm::dot(edge, edge), 0.0f, 1.0f);
        nearest = std::min(nearest, glm::distance(p, a + edge * along));
        // Only one end may lie below `p`, so a corner shared by two edges is not counted twice,
        // and a level edge never reaches the division by its height.
        if ((a.y > p.y) != (b.y > p.y)) {
            const float crossing = a.x + (p.y - a.y) / (b.y - a.y) * edge.x;
            if (p.x < crossing) {
                is_inside = !is_inside;
            }
        }
    }
    return is_inside ? -nearest : nearest;
}

std::uint8_t byte_of(float value) noexcept {
    // The clamp must come before the cast, as converting a float outside the byte's range is
    // undefined.
    return static_cast<std::uint8_t>(std::clamp(std::round(255.0f * value), 0.0f, 255.0f));
}

render::Image square_image(std::uint32_t side, std::vector<std::uint8_t> bytes) {
    render::Image image;
    image.width = side;
    image.height = side;
    // Colour bytes are read as sRGB while the alpha is linear, so a grey byte is a display value
    // and not an amount of light.
    image.format = render::PixelFormat::Rgba8UnormSrgb;
    image.data = std::move(bytes);
    image.usage = render::AssetUsage::RenderWorld;
    return image;
}

bool wants_arrow(const FrameView& view, std::uint16_t unit, bool is_on) {
    // No snapshot means no unit states to ask, so this has to come before the lookup.
    if (view.newest == nullptr) {
        return false;
    }
    const protocol::UnitState* state = view.unit(unit);
    if (state == nullptr || state->health == 0 || !is_on) {
        return false;
    }
    if (view.target && *view.target == unit) {
        return false;
    }
    // Without a unit of one's own or a roster there are no enemies to speak of, so someone who
    // only watches sees no arrows.
    if (!view.own || view.roster == nullptr) {
        return false;
    }
    const protocol::RosterEntry* mine = view.entry(*view.own);
    const protocol::RosterEntry* theirs = view.entry(unit);
    // Both units must be on the roster; one whose team is unknown is not taken for an enemy.
    return mine != nullptr && theirs != nullptr && mine->team != theirs->team;
}

}  // namespace
}  // namespace vornhall::play
