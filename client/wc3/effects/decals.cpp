/*
 * Lays flat textured decals on the ground where a model's feet land, then animates and removes
 * them. place_footprints checks each print against its model and calls spawn_event_decal, which
 * gives every decal a material of its own. fade_decals ages the decals, writes the colour and
 * image cell for that age into the material, and despawns those that have run out. The despawn
 * removes the Decal component, and free_decal_material answers that by dropping the material, so
 * no other code here has to free it.
 */
#include "client/wc3/effects/decals.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <variant>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/matrix.hpp>

#include "engine/ecs/hierarchy.hpp"
#include "engine/render/material.hpp"
#include "engine/render/render_plugin.hpp"

namespace vornhall::wc3 {

using namespace vornhall::ecs;

namespace {

/// The splat's colour `which` (0 start, 1 middle, 2 end).
std::array<std::uint8_t, 4> splat_color(const Splat& splat, std::size_t which) noexcept;
std::array<std::uint8_t, 4> mix_colors(const std::array<std::uint8_t, 4>& from,
                                       const std::array<std::uint8_t, 4>& to, float u) noexcept;
/// Cell `first` + ⌊(`last` − `first`) × u⌋, or `first` when `last` lies before it.
std::uint32_t cell_along(std::uint32_t first, std::uint32_t last, float u) noexcept;
render::StandardMaterial decal_material(render::Handle<render::Image> image, std::uint8_t blend);

}  // namespace

// A file that matches the name but is not a texture counts as not found.
const ManifestFile* find_texture_file(const ManifestAsset& manifest, std::string_view path) {
    const ManifestFile* file = find_by_name_key(manifest.files, path);
    return file != nullptr && std::holds_alternative<file_kind::Texture>(file->kind) ? file
                                                                                    : nullptr;
}

// Mode 0 and any number above 4 fall back to plain blending, so an unexpected mode still gets a
// material.
render::AlphaModeKind decal_alpha_mode(std::uint8_t blend) noexcept {
    switch (blend) {
        case 1:
        case 4:
            return render::AlphaModeKind::Add;
        case 2:
        case 3:
            return render::AlphaModeKind::Multiply;
        default:
            return render::AlphaModeKind::Blend;
    }
}

// A decal passes through birth, hold and decay, each including its start but not its end. With a
// lifespan of 2, a pause of 1 and a decay of 4, age 1 is halfway from start to middle colour, age
// 2.5 shows the middle, age 5 is halfway to the end colour, and age 7 gives nothing. A phase of
// zero length is skipped by its comparison, so its division never runs.
std::optional<DecalFrame> decal_frame(const Splat& splat, float age) noexcept {
    const float birth = splat.lifespan;
    const float hold = splat.pause;
    if (age < birth) {
        const float u = age / birth;
        return DecalFrame{
            mix_colors(splat_color(splat, 0), splat_color(splat, 1), u),
            cell_along(splat.lifespan_frames[0], splat.lifespan_frames[1], u)};
    }
    if (age - birth < hold) {
        return DecalFrame{splat_color(splat, 1), splat.lifespan_frames[1]};
    }
    const float decaying = age - birth - hold;
    if (decaying < splat.decay) {
        const float u = decaying / splat.decay;
        return DecalFrame{mix_colors(splat_color(splat, 1), splat_color(splat, 2), u),
                          cell_along(splat.decay_frames[0], splat.decay_frames[1], u)};
    }
    return std::nullopt;
}

// Maps the unit square onto one cell of the sheet, counting cells along each row first. With 2
// rows and 4 columns, cell 6 is row 1, column 2: scale (0.25, 0.5) and offset (0.5, 0.5). Cells
// past the end wrap, so cell 9 becomes 1, and a count of 0 is taken as 1.
glm::mat3 cell_transform(std::uint32_t rows, std::uint32_t columns, std::uint32_t cell) noexcept {
    // NOTE: in 64 bits, so that no grid (up to 2³² × 2³² cells) overflows into a modulo by zero.
    const std::uint64_t r = std::max<std::uint64_t>(rows, 1);
    const std::uint64_t c = std::max<std::uint64_t>(columns, 1);
    const std::uint64_t n = std::uint64_t{cell} % (r * c);
    const auto cf = static_cast<float>(c);
    const auto rf = static_cast<float>(r);
    const auto row = static_cast<float>(n / c);
    const auto column = static_cast<float>(n % c);
    return glm::mat3(glm::vec3(1.0f / cf, 0.0f, 0.0f), glm::vec3(0.0f, 1.0f / rf, 0.0f),
                     glm::vec3(column / cf, row / rf, 1.0f));
}

// Lays the decal level whatever the model's tilt, taking only size, heading and mirroring from the
// root matrix. World y is up here, so the point's second component becomes z.
transform::Transform decal_transform(glm::vec2 point, float ground, const glm::mat4& root,
                                     float scale) noexcept {
    const glm::vec3 x(root[0]);
    const glm::vec3 y(root[1]);
    const glm::vec3 z(root[2]);
    // A negative triple product means that the root mirrors the model, so the print must be
    // mirrored as well. With a scale of 50, an x axis of length 2 and a mirrored root, h is −100
    // and the scale becomes (−100, 1, 100).
    const float handedness = glm::dot(x, glm::cross(y, z)) < 0.0f ? -1.0f : 1.0f;
    const float h = scale * glm::length(x) * handedness;
    transform::Transform placed;
    placed.translation = {point.x, ground + decal_lift, point.y};
    // An x axis that points straight up or down has no heading on the ground, so the rotation is
    // left alone. Otherwise the decal's local −z turns to follow that axis.
    if (x.x * x.x + x.z * x.z >= 1e-8f) {
        placed.rotation = glm::angleAxis(std::atan2(-x.x, -x.z), glm::vec3(0.0f, 1.0f, 0.0f));
    }
    // NOTE: only one axis takes the sign: flipping both would turn the square half round,
    // not mirror it.
    placed.scale = {h, 1.0f, std::abs(h)};
    return placed;
}

// The pose acts in model space, so it must be applied before the root matrix. `node` is not
// checked against the model's nodes here; place_footprints does that before calling.
glm::vec3 posed_pivot(const ModelAsset& model, const ModelInstance& instance, std::size_t node,
                      const glm::mat4& root) noexcept {
    const Vec3& p = model.nodes[node].pivot;
    const glm::vec4 pivot(p[0], p[1], p[2], 1.0f);
    // NOTE: before its first posing an instance stands in its rest pose.
    const glm::vec4 posed = node < instance.poses.size() ? instance.poses[node] * pivot : pivot;
    return glm::vec3(root * posed);
}

// Gives nothing when the texture index is out of range, the texture has no path, or the manifest
// lacks the file. These exits all come before the material is added, because a material without a
// Decal would never be removed by free_decal_material.
std::optional<Entity> spawn_event_decal(DecalKit& kit, const ManifestAsset& manifest,
                                        std::span<const Texture> textures,
                                        const EventObject& event, const Splat& splat,
                                        glm::vec2 point, float ground, const glm::mat4& root) {
    if (splat.texture >= textures.size() || manifest.files.empty()) {
        return std::nullopt;
    }
    const auto* path = std::get_if<texture_source::Path>(&textures[splat.texture].source);
    if (path == nullptr) {
        return std::nullopt;
    }
    const ManifestFile* file = find_texture_file(manifest, path->path);
    if (file == nullptr) {
        return std::nullopt;
    }
    asset::Handle<render::Image> image = kit.server.load<render::Image>(file->path);
    const render::Handle<render::Image> shown =
        kit.loaded.render_image(image, kit.images, kit.world);
    const render::Handle<render::StandardMaterial> material = kit.world.materials.add(
        decal_material(shown, static_cast<std::uint8_t>(splat.blend_mode)));
    // The image handle is moved into the Decal, so this must come after render_image has used it.
    return kit.cmds
        .spawn(Name{"decal " + event.name}, Decal{material, splat, 0.0f, std::move(image)},
               render::Mesh3d{kit.mesh.mesh}, render::MeshMaterial3d{material},
               decal_transform(point, ground, root, splat.scale), render::NotShadowCaster{},
               render::NotShadowReceiver{})
        .id();
}

void place_footprints(MessageReader<Footprint> prints,
                      Query<const ModelInstance&, const transform::GlobalTransform&> instances,
                      Query<const transform::GlobalTransform&> places, DecalFiles files,
                      Commands cmds) {
    const ManifestAsset* manifest = files.manifests->get(files.manifest_handle->handle);
    DecalKit kit{cmds,
                 files.world.bypass_change_detection(),
                 files.loaded.bypass_change_detection(),
                 *files.images,
                 *files.mesh,
                 *files.server};
    // A print that cannot be placed is skipped and not kept for a later run.
    for (const Footprint& print : prints.read()) {
        auto found = instances.get(print.model);
        if (!found || manifest == nullptr) {
            continue;
        }
        const auto [instance, placed] = *found;
        const ModelAsset* model = files.models->get(instance.model);
        const auto root = places.get(instance.model_space);
        // These checks protect the lookups by event and foot below. A differing node count means
        // that the instance does not match this model's data, so its poses could not be trusted to
        // fit.
        if (model == nullptr || !root || instance.nodes.size() != model->nodes.size() ||
            print.event >= model->events.size() || print.foot >= model->nodes.size()) {
            continue;
        }
        const EventObject& event = model->events[print.event];
        const auto* splat = std::get_if<Splat>(&event.effect);
        if (splat == nullptr) {
            continue;
        }
        const glm::vec3 at = posed_pivot(*model, instance, print.foot, (*root).matrix);
        // The spot comes from the foot but the height from the model's own placement, so a foot
        // still in the air leaves its print on the ground.
        spawn_event_decal(kit, *manifest, model->textures, event, *splat, {at.x, at.z},
                          placed.translation().y, (*root).matrix);
    }
}

void fade_decals(Res<Time> time, Query<Entity, Decal&> decals, ResMut<render::RenderWorld> world,
                 Commands cmds) {
    const float dt = time->delta_secs();
    render::AssetStore<render::StandardMaterial>& materials =
        world.bypass_change_detection().materials;
    for (auto [entity, decal] : decals) {
        // Age advances before anything else, so a decal whose material is missing still expires.
        decal->age += dt;
        const Decal& now = decal.get();
        const std::optional<DecalFrame> frame = decal_frame(now.splat, now.age);
        if (!frame) {
            cmds.entity(entity).despawn();
            continue;
        }
        const render::StandardMaterial* shown = materials.get(now.material);
        if (shown == nullptr) {
            continue;
        }
        const glm::vec4 color =
            render::srgb_color(frame->color[0] / 255.0f, frame->color[1] / 255.0f,
                               frame->color[2] / 255.0f, frame->color[3] / 255.0f);
        const glm::mat3 cell = cell_transform(now.splat.rows, now.splat.columns, frame->cell);
        // NOTE: a write marks the material for upload; a steady decal costs none.
        if (shown->base_color != color || shown->uv_transform != cell) {
            render::StandardMaterial* written = materials.get_mut(now.material);
            written->base_color = color;
            written->uv_transform = cell;
        }
    }
}

// Runs however the Decal goes away, not just when it fades out. It reads the material from the
// component, so it depends on the Decal still being readable when OnRemove fires.
void free_decal_material(Trigger<OnRemove<Decal>> trigger, Query<const Decal&> decals,
                         ResMut<render::RenderWorld> world) {
    if (const auto decal = decals.get(trigger.target())) {
        world->materials.remove(decal->material);
    }
}

namespace {

// `which` must be 0 to 2: the colours lie end to end, four bytes each, so 2 reads entries 8 to 11.
std::array<std::uint8_t, 4> splat_color(const Splat& splat, std::size_t which) noexcept {
    const std::size_t at = which * 4;
    return {splat.colors[at], splat.colors[at + 1], splat.colors[at + 2], splat.colors[at + 3]};
}

// Mixes all four channels alike, alpha included, and rounds to the nearest byte: 200 towards 100
// at u = 0.25 gives 175.
std::array<std::uint8_t, 4> mix_colors(const std::array<std::uint8_t, 4>& from,
                                       const std::array<std::uint8_t, 4>& to, float u) noexcept {
    std::array<std::uint8_t, 4> mixed{};
    for (std::size_t i = 0; i < mixed.size(); ++i) {
        const float a = from[i];
        const float value = std::round(a + (static_cast<float>(to[i]) - a) * u);
        // NOTE: written so that NaN gives 0.
        mixed[i] = static_cast<std::uint8_t>(value > 0.0f ? std::min(value, 255.0f) : 0.0f);
    }
    return mixed;
}

std::uint32_t cell_along(std::uint32_t first, std::uint32_t last, float u) noexcept {
    // Without this test the unsigned subtraction below would wrap to a huge step.
    if (last < first) {
        return first;
    }
    // From cell 4 to 8, u = 0.5 gives 6 and u = 0.99 gives 7. Cell 8 itself is not reached here;
    // at birth it appears once the hold begins. Doubles hold every 32-bit difference exactly,
    // which floats would not.
    const double step = std::floor(static_cast<double>(last - first) * static_cast<double>(u));
    // NOTE: u lies in [0, 1), so the step stays below last − first; NaN adds nothing.
    return step > 0.0 ? first + static_cast<std::uint32_t>(step) : first;
}

render::StandardMaterial decal_material(render::Handle<render::Image> image, std::uint8_t blend) {
    render::StandardMaterial material;
    // White and the identity transform below are only starting values; fade_decals replaces them
    // with the colour and cell of the decal's age.
    material.base_color = glm::vec4(1.0f);
    material.base_color_texture = image;
    material.emissive = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    material.unlit = true;
    material.double_sided = true;
    // Culling has to stay off: a mirrored root gives the decal a negative x scale, which reverses
    // its winding, and a culled back face would make the print vanish.
    material.cull_mode = render::CullMode::None;
    material.fog_enabled = false;
    material.alpha_mode = render::AlphaMode{decal_alpha_mode(blend)};
    material.depth_bias = decal_depth_bias;
    material.uv_transform = glm::mat3(1.0f);
    return material;
}

}  // namespace

}  // namespace vornhall::wc3
