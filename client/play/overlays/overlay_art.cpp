/*
 * Builds the textures, materials and shared meshes that flat glowing overlays draw with, and
 * filters server messages down to the events they react to. A pattern goes from an alpha function
 * or byte list through `alpha_byte` and `alpha_image` into a white texture, which
 * `additive_material` tints by its base colour. `each_went_off` runs on top of `each_tick_event`
 * and resolves a spell and its caster before calling the visitor. An observer, added once per app,
 * frees what an entity lists in `OwnedAssets`.
 */
#include "client/play/overlays/overlay_art.hpp"

#include <cmath>
#include <utility>
#include <variant>

#include "client/play/scene/zizor_unit.hpp"
#include "content/pack/lookups.hpp"
#include "content/visuals/lookups.hpp"

namespace vornhall::play::overlay {

using namespace ecs;

namespace {

/// Marks an app whose `release_owned_assets` is added (resource).
struct OwnedAssetsAdded {};

}  // namespace

std::uint8_t alpha_byte(float alpha) noexcept {
    const float scaled = std::round(alpha * 255.0f);
    // Written as a negated comparison so that not-a-number also ends here; converting it, or a
    // value out of range, to a byte would be undefined. For 0.35 the scaled value is 89.25 and the
    // byte 89.
    if (!(scaled > 0.0f)) {
        return 0;
    }
    return scaled >= 255.0f ? std::uint8_t{255} : static_cast<std::uint8_t>(scaled);
}

render::Image alpha_image(std::uint32_t width, std::uint32_t height,
                          const std::vector<std::uint8_t>& alpha) {
    render::Image image;
    image.width = width;
    image.height = height;
    image.format = render::PixelFormat::Rgba8UnormSrgb;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4,
                                    std::uint8_t{255});
    // Alpha is the fourth byte of each texel. The loop stops at the shorter of the two buffers:
    // surplus alpha bytes are ignored, and texels without one stay opaque white.
    for (std::size_t i = 0; i < alpha.size() && i * 4 + 3 < bytes.size(); ++i) {
        bytes[i * 4 + 3] = alpha[i];
    }
    image.data = std::move(bytes);
    // NOTE: a 2D image has no third axis to clamp; the sampler's filters are linear and its
    // anisotropy off by default.
    image.sampler = render::Sampler{.address_u = render::AddressMode::ClampToEdge,
                                    .address_v = render::AddressMode::ClampToEdge};
    image.usage = render::AssetUsage::RenderWorld;
    return image;
}

// Since the texture is white, `color` alone sets the tint, and its alpha scales the whole pattern.
// Overlays fade by rewriting that alpha in their own material, so a material must not be shared
// between overlays that fade separately.
render::StandardMaterial additive_material(render::Handle<render::Image> texture,
                                           glm::vec4 color) {
    render::StandardMaterial material;
    material.base_color = color;
    material.base_color_texture = texture;
    material.alpha_mode = render::AlphaMode{render::AlphaModeKind::Add};
    material.unlit = true;
    material.double_sided = true;
    material.cull_mode = render::CullMode::None;
    material.fog_enabled = false;
    return material;
}

render::Image radial_alpha_image(std::uint32_t side, const std::function<float(float)>& alpha) {
    const float centre = static_cast<float>(side) / 2.0f;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(side) * side);
    for (std::uint32_t y = 0; y < side; ++y) {
        for (std::uint32_t x = 0; x < side; ++x) {
            // The half texel moves the sample to the texel's centre. With side 256 the distances
            // run from about 0.71 to about 180.3 in the corners, so `alpha` must also handle
            // distances beyond half the side.
            const float dx = static_cast<float>(x) + 0.5f - centre;
            const float dy = static_cast<float>(y) + 0.5f - centre;
            bytes.push_back(alpha_byte(alpha(std::sqrt(dx * dx + dy * dy))));
        }
    }
    return alpha_image(side, side, bytes);
}

// Each call adds a new mesh and image, so callers do it once at start-up and keep the handles in a
// resource.
FlatArt add_flat_art(render::RenderWorld* stores, render::Image image) {
    if (stores == nullptr) {
        return {};
    }
    return FlatArt{.mesh = stores->meshes.add(render::make_plane(1.0f)),
                   .texture = stores->images.add(std::move(image))};
}

glm::vec4 linear_of(glm::vec4 srgb) noexcept {
    return render::srgb_color(srgb.r, srgb.g, srgb.b, srgb.a);
}

void each_tick_event(MessageReader<online::ServerEvent>& events,
                     const std::function<void(const protocol::SimEvent&)>& visit) {
    // Reading advances the reader, so a second pass with the same reader in the same frame finds
    // nothing; a system handles all its event kinds in one visit.
    for (const online::ServerEvent& message : events.read()) {
        const protocol::server::Events* tick = online::tick_events_of(message);
        if (tick == nullptr) {
            continue;
        }
        for (const protocol::SimEvent& event : tick->events) {
            visit(event);
        }
    }
}

void each_went_off(MessageReader<online::ServerEvent>& events, const content::Pack& pack,
                   const content::visuals::Visuals& visuals, const UnitEntities& units,
                   const Casters& casters, const std::function<void(const WentOff&)>& visit) {
    each_tick_event(events, [&](const protocol::SimEvent& event) {
        const auto* went_off = std::get_if<protocol::event::CasterEvent<2>>(&event);
        if (went_off == nullptr) {
            return;
        }
        const content::visuals::SpellLook* look =
            content::visuals::spell_visuals(visuals, went_off->second);
        const content::SpellEntry* spell = content::find_spell(pack, went_off->second);
        const auto entity = units.units.find(went_off->caster);
        if (look == nullptr || spell == nullptr || entity == units.units.end()) {
            return;
        }
        // A unit can have an entity that lacks one of the two queried components; its spell is
        // then skipped.
        auto caster = casters.get(entity->second);
        if (!caster) {
            return;
        }
        const auto& [placed, unit] = *caster;
        // `WentOff` holds references to the look, the spell and the caster's components, so a
        // visitor must copy what it wants to keep after the call.
        visit(WentOff{.look = *look, .spell = *spell, .placed = placed, .lift = unit.lift});
    });
}

void release_owned_assets(Trigger<OnRemove<OwnedAssets>> trigger, Query<const OwnedAssets&> owned,
                          OptResMut<render::RenderWorld> stores) {
    // Relies on the component still being readable while its removal is being observed, since the
    // handles are stored nowhere else here.
    const auto found = owned.get(trigger.target());
    if (!found || !stores) {
        return;
    }
    render::RenderWorld& store = stores.bypass_change_detection();
    store.materials.remove(found->material);
    if (found->mesh) {
        store.meshes.remove(*found->mesh);
    }
}

void add_owned_assets(App& app) {
    // Several overlay plugins call this on the same app; without the marker each would add another
    // observer, and every removal would be handled more than once.
    if (app.world().has_resource<OwnedAssetsAdded>()) {
        return;
    }
    app.world().insert_resource(OwnedAssetsAdded{});
    app.add_observer(release_owned_assets);
}

}  // namespace vornhall::play::overlay
