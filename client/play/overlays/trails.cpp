/*
 * Leaves short-lived puffs behind entities that carry a `Trail`. `make_trail_art` fills the shared
 * `TrailArt` at start-up; `emit_puffs` then turns each trail's timer into puff entities, taking
 * meshes from that resource and a material from its map, which `puff_key` indexes and
 * `puff_material` fills. `fade_puffs` needs only the puff itself, which holds its own life, size
 * and rise and so finishes even after its trail is gone.
 */
#include "client/play/overlays/trails.hpp"

#include <algorithm>
#include <cmath>

#include "engine/render/render_plugin.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/play/overlays/overlay_art.hpp"

namespace vornhall::play::trails {

using namespace ecs;

namespace {

/// The dot texture's side in texels.
constexpr std::uint32_t dot_side = 64;

/// The byte of a channel in 0..1.
std::uint8_t channel_byte(float value) noexcept {
    return overlay::alpha_byte(std::clamp(value, 0.0f, 1.0f));
}

}  // namespace

void TrailsPlugin::build(App& app) const {
    app.add_systems(Startup, make_trail_art)
        .add_systems(Update, system(emit_puffs).in_set(PlaySet::Present))
        .add_systems(Update, system(fade_puffs).in_set(PlaySet::Present));
}

PuffKey puff_key(glm::vec3 color, const PuffKind& kind) noexcept {
    PuffKey key;
    // Red is the top byte and the lowest is always 255: pure red gives 0xFF0000FF. A style's size
    // and life stay out of the key, so puffs that differ only in them share a material.
    key.rgba = (std::uint32_t{channel_byte(color.r)} << 24U) |
               (std::uint32_t{channel_byte(color.g)} << 16U) |
               (std::uint32_t{channel_byte(color.b)} << 8U) | std::uint32_t{255};
    if (const auto* bubble = std::get_if<Bubble>(&kind)) {
        key.bubble = true;
        key.opacity = channel_byte(bubble->opacity);
    }
    return key;
}

render::StandardMaterial puff_material(glm::vec3 color, const PuffKind& kind,
                                       render::Handle<render::Image> dot) {
    const glm::vec4 linear = render::srgb_color(color.r, color.g, color.b, 1.0f);
    if (const auto* bubble = std::get_if<Bubble>(&kind)) {
        render::StandardMaterial material;
        material.base_color = glm::vec4(glm::vec3(linear), bubble->opacity);
        material.emissive = glm::vec4(glm::vec3(linear) * 0.2f, 1.0f);
        material.alpha_mode = render::AlphaMode{render::AlphaModeKind::Blend};
        material.perceptual_roughness = 0.08f;
        material.reflectance = 0.9f;
        return material;
    }
    // All four components are halved, so the alpha goes from 1 to 0.5 too.
    return overlay::additive_material(dot, linear * 0.5f);
}

float dot_alpha(float texels) noexcept {
    // 32 is half of `dot_side`; the two must change together for the dot to reach nothing at the
    // edges.
    const float t = std::clamp(1.0f - texels / 32.0f, 0.0f, 1.0f);
    return t * t;
}

float bubble_random(std::uint32_t n, std::uint32_t m) noexcept {
    std::uint32_t x = n * m;
    x ^= x >> 15U;
    const std::uint32_t y = x * 0x2C1B3C6DU;
    // `y >> 8` has 24 bits and `y >> 20` fewer, so their XOR stays below 2^24: a float holds it
    // exactly, and the result never rounds up to 1. A counter of 0 gives 0 with any multiplier.
    return static_cast<float>((y >> 8U) ^ (y >> 20U)) * 0x1p-24f;
}

void make_trail_art(OptResMut<render::RenderWorld> stores, Commands cmds) {
    TrailArt art;
    if (stores) {
        render::RenderWorld& store = stores.bypass_change_detection();
        art.quad = store.meshes.add(render::make_plane(1.0f));
        art.dot = store.images.add(overlay::radial_alpha_image(dot_side, dot_alpha));
        art.sphere = store.meshes.add(render::make_uv_sphere(0.5f, 12, 8));
    }
    // Inserted even without a `RenderWorld`; the handles are then default ones, and `emit_puffs`
    // still spawns puffs.
    cmds.insert_resource(std::move(art));
}

void emit_puffs(Res<Time> time, OptResMut<TrailArt> art,
                Query<Trail&, const transform::Transform&, const PuffStyle*> trails,
                OptResMut<render::RenderWorld> stores, Local<std::uint32_t> bubbles,
                Commands cmds) {
    if (!art) {
        return;
    }
    const float dt = time->delta_secs();
    for (auto [trail, placed, styled] : trails) {
        trail->timer -= dt;
        if (trail->timer > 0.0f) {
            continue;
        }
        // Adding the interval instead of setting it carries the remainder: at 1/60 s a frame, a
        // timer of 0.0067 drops to −0.01 and becomes 0.03. With one puff a pass, a long frame's
        // debt is worked off in later frames.
        trail->timer += puff_interval;
        const PuffStyle style = styled ? *styled : glow_puffs;
        const PuffKey key = puff_key(trail->color, style.kind);
        render::Handle<render::StandardMaterial> material;
        if (const auto kept = art->materials.find(key); kept != art->materials.end()) {
            material = kept->second;
        } else if (stores) {
            material = stores.bypass_change_detection().materials.add(
                puff_material(trail->color, style.kind, art->dot));
            art->materials.emplace(key, material);
        }
        glm::vec3 at = placed.translation;
        float size = style.size;
        float rise = 0.0f;
        render::Handle<render::Mesh> mesh = art->quad;
        if (std::holds_alternative<Bubble>(style.kind)) {
            // One counter serves all trails; the three multipliers turn the same count into
            // separate numbers for size, x and z.
            const std::uint32_t n = ++*bubbles;
            size = (bubble_random(n, 0xC2B2AE35U) * 0.5f + 0.5f) * style.size;
            const float spread = size * 1.2f;
            at += glm::vec3(spread * (bubble_random(n, 0x9E3779B9U) - 0.5f), 0.0f,
                            spread * (bubble_random(n, 0x85EBCA6BU) - 0.5f));
            rise = 0.6f;
            mesh = art->sphere;
        }
        transform::Transform puffed = transform::Transform::from_xyz(at.x, at.y, at.z);
        puffed.scale = glm::vec3(size);
        cmds.spawn(DespawnOnExit<InWorld>{InWorld{}}, Name{"trail puff"}, render::Mesh3d{mesh},
                   render::MeshMaterial3d{material}, puffed, render::NotShadowCaster{},
                   Puff{.age = 0.0f, .life = style.life, .size = size, .rise = rise});
    }
}

void fade_puffs(Res<Time> time, Query<Entity, Puff&, transform::Transform&> puffs, Commands cmds) {
    const float dt = time->delta_secs();
    for (auto [entity, puff, placed] : puffs) {
        puff->age += dt;
        const float u = 1.0f - puff->age / puff->life;
        if (u <= 0.0f) {
            cmds.despawn(entity);
            continue;
        }
        // Scaled from the starting size, not from the current scale, so the shrinking is linear: a
        // puff of 0.45 with a 0.25 s life is 0.225 at 0.125 s.
        placed->scale = glm::vec3(u * puff->size);
        placed->translation.y += dt * puff->rise;
    }
}

}  // namespace vornhall::play::trails
