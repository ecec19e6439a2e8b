/*
 * Folds the state a frame is drawn from into one 64-bit number, so an unchanged frame can be
 * recognised. `frame_signature` first looks for content that forces a redraw, then feeds settings,
 * cameras, items, lights and interface lists to a `Signature` in a fixed order.
 * `interface_signature` feeds just the window size and the interface lists, through the same
 * `add_ui`. A new field that changes the picture has to be added here too, or a changed frame
 * could pass for the previous one.
 */
#include "engine/render/frame_signature.hpp"

#include "engine/render/signature.hpp"

namespace vornhall::render::detail {
namespace {

void add_target(Signature& s, const RenderWorld& world, const RenderTarget& target) {
    if (const Handle<Image>* image = std::get_if<Handle<Image>>(&target)) {
        s.asset(world.images, *image);
    } else {
        // The window has no data of its own to hash, so a fixed word stands for it.
        s.word(0x7a11);
    }
}

// NOTE: cameras and lights are hashed field by field where they hold optionals and variants,
// whose unused bytes carry no value.
template <class T>
void add_optional(Signature& s, const std::optional<T>& v) {
    // The flag keeps an empty optional distinct from a filled one and marks where the next field's
    // data begins.
    s.word(v.has_value() ? 1 : 0);
    if (v) {
        s.value(*v);
    }
}

void add_camera(Signature& s, const RenderWorld& world, const Camera& camera) {
    s.word(static_cast<std::uint64_t>(camera.kind));
    // Both projections hold three floats, so without the index a perspective and an orthographic
    // one with equal numbers would hash alike.
    s.word(camera.projection.index());
    std::visit([&](const auto& projection) { s.value(projection); }, camera.projection);
    s.value(camera.transform);
    s.word(camera.is_active ? 1 : 0);
    // Widening through a signed type keeps the sign: order -1 becomes a word of all ones.
    s.word(static_cast<std::uint64_t>(static_cast<std::int64_t>(camera.order)));
    s.word(static_cast<std::uint64_t>(camera.clear));
    s.value(camera.clear_color);
    s.word(camera.viewport.has_value() ? 1 : 0);
    if (camera.viewport) {
        s.value(camera.viewport->position);
        s.value(camera.viewport->size);
    }
    add_target(s, world, camera.target);
    s.word(camera.layers.mask);
    add_optional(s, camera.fog);
    s.value(camera.exposure_ev100);
    s.word(static_cast<std::uint64_t>(camera.tonemapping));
    add_optional(s, camera.bloom);
    add_optional(s, camera.vignette);
    add_optional(s, camera.color_grading);
    add_optional(s, camera.fxaa);
    add_optional(s, camera.smaa);
    s.word(camera.msaa_samples);
    s.value(camera.resolution_scale);
}

/// Adds `item`; true when its material moves with the shaders' clock.
bool add_item(Signature& s, const RenderWorld& world, const MeshItem& item) {
    s.word(item.entity);
    s.asset(world.meshes, item.mesh);
    s.asset(world.materials, item.material);
    // The material may not resolve; its textures are then left out and the item counts as still.
    const StandardMaterial* material = world.materials.get(item.material);
    if (material) {
        // The material holds only handles, so an image edited in place has to be counted
        // separately from it.
        s.asset(world.images, material->base_color_texture);
        s.asset(world.images, material->occlusion_texture);
        s.asset(world.images, material->lightmap);
    }
    s.value(item.transform);
    s.word(item.layers.mask);
    // Each flag has its own bit: no culling plus casting shadows, without receiving them, gives 3.
    s.word((item.no_frustum_culling ? 1u : 0u) | (item.casts_shadows ? 2u : 0u) |
           (item.receives_shadows ? 4u : 0u));
    // Offset and count share a word: offset 3 and count 2 give 0x300000002. The cast comes before
    // the shift so the offset has room to move up.
    s.word((static_cast<std::uint64_t>(item.joint_offset) << 32) | item.joint_count);
    return material && material->moves_with_clock;
}

void add_ui(Signature& s, const RenderWorld& world, const UiDrawList& list) {
    s.word(list.quads.size());
    // Quads are hashed as raw memory, so every byte of `UiQuad` counts, including any padding;
    // equal lists need equal bytes.
    s.bytes(list.quads.data(), list.quads.size() * sizeof(UiQuad));
    s.word(list.batches.size());
    for (const UiBatch& batch : list.batches) {
        s.asset(world.images, batch.texture);
        s.word((static_cast<std::uint64_t>(batch.first) << 32) | batch.count);
    }
}

}  // namespace

std::uint64_t interface_signature(const RenderWorld& world, glm::ivec2 window_size) {
    Signature s;
    s.value(window_size);
    add_ui(s, world, world.ui);
    s.word(world.ui_targets.size());
    for (const UiTargetDrawList& part : world.ui_targets) {
        s.asset(world.images, part.target);
        add_ui(s, world, part.list);
    }
    return s.state;
}

std::optional<std::uint64_t> frame_signature(const RenderWorld& world, glm::ivec2 window_size) {
    if (!world.gizmos.lines.empty()) {
        return std::nullopt;
    }
    for (const GizmoGroup& group : world.gizmos.groups) {
        // A group that is disabled or empty draws nothing, so it does not force a redraw.
        if (group.enabled && !group.lines.empty()) {
            return std::nullopt;
        }
    }
    // NOTE: sort hooks order transparent items by state of their own; a frame that one
    // without a state number would sort is always drawn.
    Signature s;
    // Without items there is nothing to sort, so even a hook without a state does not matter.
    if (!world.items.empty()) {
        for (const TransparentSortHook& hook : world.transparent_sort_hooks) {
            if (!hook.state) {
                return std::nullopt;
            }
            s.word(hook.state());
        }
    }
    s.value(window_size);
    s.value(world.settings.clear_color);
    s.value(world.settings.default_sampler);
    s.word(world.cameras.size());
    for (const Camera& camera : world.cameras) {
        add_camera(s, world, camera);
    }
    s.word(world.items.size());
    bool moves_with_clock = false;
    for (const MeshItem& item : world.items) {
        // `add_item` must stay on the left of `||`. On the right it would be skipped once one
        // moving item was found, and later items would drop out of the signature.
        moves_with_clock = add_item(s, world, item) || moves_with_clock;
    }
    s.bytes(world.joint_matrices.data(), world.joint_matrices.size() * sizeof(glm::mat4));
    s.word(world.directional_lights.size());
    // Lights are fed in list order, so reordering them gives a new signature even if the picture
    // stays the same.
    for (const DirectionalLight& light : world.directional_lights) {
        s.value(light.direction);
        s.value(light.color);
        s.value(light.illuminance);
        s.word(light.shadows_enabled ? 1 : 0);
        s.value(light.shadow_depth_bias);
        s.value(light.shadow_normal_bias);
        s.value(light.shadow_distance);
        s.word(static_cast<std::uint64_t>(light.shadow_map_size));
        s.word(light.layers.mask);
    }
    s.word(world.point_lights.size());
    for (const PointLight& light : world.point_lights) {
        s.value(light.position);
        s.value(light.color);
        s.value(light.intensity);
        s.value(light.range);
        s.word(light.layers.mask);
    }
    s.value(world.ambient.color);
    s.value(world.ambient.brightness);
    s.word(world.ambient.lights_lightmapped ? 1 : 0);
    add_ui(s, world, world.ui);
    s.word(world.ui_targets.size());
    for (const UiTargetDrawList& part : world.ui_targets) {
        s.asset(world.images, part.target);
        add_ui(s, world, part.list);
    }
    // NOTE: only the materials that say so animate with the clock (grass, shimmer); still
    // ones and the interface do not.
    if (moves_with_clock) {
        // Adding the time unconditionally would make each tick of the clock look like a new frame,
        // even in a still scene.
        s.value(world.time);
    }
    return s.state;
}

}  // namespace vornhall::render::detail
