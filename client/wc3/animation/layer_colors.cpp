/*
 * Turns a model's animated layer values and an instance's look into material and visibility
 * changes. For each part `color_layers` takes the numbers from `layer_values`, hides or shows the
 * layer, settles whether the part uses the shared material or its own, and last writes the
 * material if something differs. `shows_values` and `write_values` belong together: what one
 * compares the other must set. The part itself carries the state between frames, in `material`,
 * `override` and `texture`.
 */
#include "client/wc3/animation/layer_colors.hpp"

#include <algorithm>
#include <cmath>
#include <utility>
#include <variant>

#include "client/wc3/model/materials.hpp"

namespace vornhall::wc3 {

using namespace vornhall::ecs;
using render::Handle;
using render::StandardMaterial;
using transform::Visibility;

namespace {

struct GeosetLook {
    float alpha = 1.0f;
    Vec3 color{1.0f, 1.0f, 1.0f};
};

GeosetLook sample_geoset(const GeosetAnimation& animation, const SampleTime& time) noexcept;
float layer_alpha(const ModelAsset& model, const Layer& layer, const LayerLook& look) noexcept;
std::uint32_t blend_of(std::uint32_t code, const LayerLook& look, float geoset_alpha) noexcept;
/// The image a pending texture change shows; none when the index is the shown one or is not
/// among the part's flips.
std::optional<Handle<render::Image>> pending_image(const LayerPart& part,
                                                   std::uint32_t texture) noexcept;
void write_values(StandardMaterial& material, const LayerValues& values, float cloak);
void show_material(LayerPart& part, Handle<StandardMaterial> material,
                   Query<render::MeshMaterial3d&, Without<ModelInstance>>& shown);
void set_visibility(Entity layer, Visibility::Mode mode,
                    Query<Visibility&, Without<ModelInstance>>& visibility);

}  // namespace

// Alpha and colour have two sources: the layer's own alpha, sampled only at `look.main`, and the
// geoset's look, which is also mixed with the sequence fading out. The part's indices are used
// unchecked; `color_layers` checks them first.
LayerValues layer_values(const ModelAsset& model, const LayerPart& part,
                         const LayerLook& look) noexcept {
    const Geoset& geoset = model.geosets[part.geoset];
    const Layer& layer = model.materials[part.material_index].layers[part.layer];
    LayerValues values;

    GeosetLook seen;
    if (geoset.animation) {
        const GeosetAnimation& animation = *geoset.animation;
        seen = sample_geoset(animation, look.main);
        // Without a track both moments would give the same constants, so the second sampling is
        // left out. The weight is the old sequence's share: alpha 1 now, 0 before and a weight of
        // 0.25 give 1 + (0 - 1) * 0.25 = 0.75.
        if (look.fade && (animation.alpha_track || geoset_color_track(animation) != nullptr)) {
            const GeosetLook from = sample_geoset(animation, look.fade->time);
            const float w = look.fade->weight;
            seen.alpha = seen.alpha + (from.alpha - seen.alpha) * w;
            for (int i = 0; i < 3; ++i) {
                seen.color[i] = seen.color[i] * (1.0f - w) + from.color[i] * w;
            }
        }
    }
    const glm::vec3 color =
        glm::vec3(seen.color[0], seen.color[1], seen.color[2]) * look.multiplier;

    values.alpha = layer_alpha(model, layer, look) * seen.alpha;
    values.is_shown = values.alpha > hidden_alpha;
    values.blend = blend_of(part.alpha_mode, look, seen.alpha);

    const TextureAnimation* animation =
        layer.texture_animation && *layer.texture_animation < model.texture_animations.size()
            ? &model.texture_animations[*layer.texture_animation]
            : nullptr;
    values.uv_transform = layer_uv_transform(animation, look.main, part.texture_scale);
    values.texture = layer.texture_track
                         ? sample_index_track(*layer.texture_track, look.main, layer.texture)
                         : layer.texture;

    const float alpha = std::clamp(values.alpha * look.opacity, 0.0f, 1.0f);
    values.color = render::srgb_color(color.r, color.g, color.b, alpha);
    const bool additive =
        layer.filter_mode == FilterMode::Additive || layer.filter_mode == FilterMode::AddAlpha;
    // The doubling comes after the conversion to linear colour and leaves alpha alone, so a linear
    // 0.6 becomes 1.2, with no clamp to 1.
    if (additive && part.texture_kind != TextureKind::GlowTexture) {
        values.color.r *= 2.0f;
        values.color.g *= 2.0f;
        values.color.b *= 2.0f;
    }
    return values;
}

glm::mat3 layer_uv_transform(const TextureAnimation* animation, const SampleTime& time,
                             float texture_scale) noexcept {
    glm::mat3 transform(1.0f);
    if (animation != nullptr) {
        const Vec3 moved = animation->translation ? sample_vec3_track(*animation->translation, time,
                                                                      {0.0f, 0.0f, 0.0f})
                                                  : Vec3{0.0f, 0.0f, 0.0f};
        const Quat turned =
            animation->rotation ? sample_quat_track(*animation->rotation, time) : identity_quat;
        const Vec3 scaled = animation->scaling
                                ? sample_vec3_track(*animation->scaling, time, {1.0f, 1.0f, 1.0f})
                                : Vec3{1.0f, 1.0f, 1.0f};
        // `turned` is stored x, y, z, w, and only its turn about Z is taken: z and w both 0.7071
        // give 2 * 45 = 90 degrees.
        const float theta = 2.0f * std::atan2(turned[2], turned[3]);
        const float c = std::cos(theta);
        const float s = std::sin(theta);
        // The columns scale first and turn second: a point is stretched along the texture's axes
        // before it is rotated, and `moved` is added last.
        transform[0] = glm::vec3(c * scaled[0], s * scaled[0], 0.0f);
        transform[1] = glm::vec3(-s * scaled[1], c * scaled[1], 0.0f);
        transform[2] = glm::vec3(moved[0], moved[1], 1.0f);
    }
    if (std::abs(texture_scale - 1.0f) >= 0.0001f) {
        transform[0] *= texture_scale;
        transform[1] *= texture_scale;
    }
    return transform;
}

// Colour and transform are compared exactly, while the cloak, kept in `thickness`, has a
// tolerance. The texture is not compared, so callers must also look for a pending image.
bool shows_values(const StandardMaterial& material, const LayerValues& values,
                  float cloak) noexcept {
    return material.base_color == values.color && material.uv_transform == values.uv_transform &&
           material.alpha_mode.kind == alpha_mode_kind(values.blend) &&
           std::abs(material.thickness - cloak) <= cloak_tolerance;
}

void color_layers(ModelInstance& instance, const ModelAsset& model, const LayerLook& look,
                  LayerTargets targets) {
    for (LayerPart& part : instance.parts) {
        // `layer_values` indexes with these three unchecked, so a part that does not fit the model
        // is passed over and keeps what it last showed.
        if (part.geoset >= model.geosets.size() ||
            part.material_index >= model.materials.size() ||
            part.layer >= model.materials[part.material_index].layers.size()) {
            continue;
        }
        const LayerValues values = layer_values(model, part, look);
        // A hidden layer skips all material work; its material may fall behind and is brought up
        // to date on the first frame it shows again.
        if (!values.is_shown) {
            set_visibility(part.entity, Visibility::Mode::Hidden, targets.visibility);
            continue;
        }
        set_visibility(part.entity, Visibility::Mode::Inherited, targets.visibility);
        const std::optional<Handle<render::Image>> image = pending_image(part, values.texture);

        if (part.shared) {
            const StandardMaterial* shared = targets.materials.get(*part.shared);
            if (shared == nullptr) {
                if (part.material == *part.shared) {
                    continue;
                }
            } else if (!image && shows_values(*shared, values, look.cloak)) {
                // The shared material already looks right, so nothing is written: a part on its
                // own material swaps back, and one already on the shared material is done.
                if (part.material != *part.shared) {
                    // NOTE: the own material is kept in `override` for the next departure;
                    // the instance's removal frees it.
                    if (part.override && *part.override != part.material) {
                        // Overwriting `override` would drop the handle of an older kept material,
                        // so that one is removed from the store first.
                        targets.materials.remove(*part.override);
                    }
                    part.override = part.material;
                    show_material(part, *part.shared, targets.shown);
                }
                continue;
            } else if (part.material == *part.shared) {
                // The shared material must keep the common look, so a departing part starts from a
                // copy of it. The copy is taken by value before the store is changed, as `shared`
                // points into that store.
                StandardMaterial copy = *shared;
                // Emptying `override` hands the kept handle over to `part.material`, so the two do
                // not name the same material. If the store no longer has it, the copy is added as
                // a new one.
                std::optional<Handle<StandardMaterial>> own = std::exchange(part.override, {});
                if (own && targets.materials.get(*own) != nullptr) {
                    *targets.materials.get_mut(*own) = std::move(copy);
                } else {
                    own = targets.materials.add(std::move(copy));
                }
                show_material(part, *own, targets.shown);
            }
        }

        const StandardMaterial* current = targets.materials.get(part.material);
        if (current == nullptr || (!image && shows_values(*current, values, look.cloak))) {
            continue;
        }
        StandardMaterial& written = *targets.materials.get_mut(part.material);
        write_values(written, values, look.cloak);
        if (image) {
            written.base_color_texture = *image;
            // Recording the index makes `pending_image` find no change next frame; otherwise the
            // image would be set again each time.
            part.texture = values.texture;
        }
    }
}

namespace {

GeosetLook sample_geoset(const GeosetAnimation& animation, const SampleTime& time) noexcept {
    GeosetLook seen;
    seen.alpha = animation.alpha_track
                     ? sample_scalar_track(*animation.alpha_track, time, animation.alpha)
                     : animation.alpha;
    if (animation.uses_color) {
        seen.color = animation.color_track
                         ? sample_vec3_track(*animation.color_track, time, animation.color)
                         : animation.color;
    }
    return seen;
}

float layer_alpha(const ModelAsset& model, const Layer& layer, const LayerLook& look) noexcept {
    float alpha = layer.alpha.track
                      ? sample_scalar_track(*layer.alpha.track, look.main, layer.alpha.value)
                      : layer.alpha.value;
    // The skin blend acts only on layers whose texture path equals its own, and it can only raise
    // alpha: a weight of 0.4 lifts 0 to 0.4 but leaves 0.7 as it is. The layer's fixed texture
    // index decides, not the one its track asks for.
    if (look.skin_blend != nullptr && !std::isnan(look.skin_blend->weight)) {
        const Texture* texture = texture_at(model, layer.texture);
        const auto* path =
            texture != nullptr ? std::get_if<texture_source::Path>(&texture->source) : nullptr;
        if (path != nullptr && path->path == look.skin_blend->texture) {
            alpha = std::max(alpha, look.skin_blend->weight);
        }
    }
    return alpha;
}

// Only solid codes are swapped, and only when the look is partly transparent or the geoset is
// partly faded during a fade. Opacity 0.5 turns opaque into blend; a geoset alpha of 0.5 with no
// fade running leaves it opaque.
std::uint32_t blend_of(std::uint32_t code, const LayerLook& look, float geoset_alpha) noexcept {
    const bool solid = code == blend_code::opaque || code == blend_code::mask ||
                       code == blend_code::alpha_to_coverage;
    const bool fading =
        look.fade && geoset_alpha > hidden_alpha && geoset_alpha < opaque_opacity;
    return solid && (look.opacity < opaque_opacity || fading) ? blend_code::blend : code;
}

std::optional<Handle<render::Image>> pending_image(const LayerPart& part,
                                                   std::uint32_t texture) noexcept {
    if (texture == part.texture) {
        return std::nullopt;
    }
    // The binary search needs `flips` in ascending order of index. It stops at the first index not
    // below `texture`, so the equality test after it tells a hit from a gap.
    const auto found = std::ranges::lower_bound(
        part.flips, texture, {}, [](const auto& flip) { return flip.first; });
    if (found == part.flips.end() || found->first != texture) {
        return std::nullopt;
    }
    return found->second;
}

// Sets each field that `shows_values` tests; one left out would make the layer look changed on
// every frame.
void write_values(StandardMaterial& material, const LayerValues& values, float cloak) {
    material.base_color = values.color;
    material.uv_transform = values.uv_transform;
    material.alpha_mode.kind = alpha_mode_kind(values.blend);
    material.thickness = cloak;
    // NOTE: the cloak's shimmer moves with the shaders' clock.
    material.moves_with_clock = cloak > 0.0f;
}

void show_material(LayerPart& part, Handle<StandardMaterial> material,
                   Query<render::MeshMaterial3d&, Without<ModelInstance>>& shown) {
    // The part's record changes even if its entity is not in the query; the component is written
    // only when it differs.
    part.material = material;
    if (auto entity = shown.get(part.entity)) {
        if (entity->get().material != material) {
            (*entity)->material = material;
        }
    }
}

void set_visibility(Entity layer, Visibility::Mode mode,
                    Query<Visibility&, Without<ModelInstance>>& visibility) {
    if (auto setting = visibility.get(layer)) {
        if (setting->get().mode != mode) {
            (*setting)->mode = mode;
        }
    }
}

}  // namespace

}  // namespace vornhall::wc3
