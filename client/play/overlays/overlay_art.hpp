#pragma once
// What the spell overlays (beams, novas, cones, telegraphs, trails) share: the glowing
// additive material they draw with, white images whose pattern is all in the alpha, the
// tick events of the frame's server messages, and the release of the material and mesh an
// overlay owns when its entity goes, so that asset counts stay flat over a match.

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <glm/vec4.hpp>

#include "engine/app/app.hpp"
#include "engine/ecs/event.hpp"
#include "engine/ecs/message.hpp"
#include "engine/ecs/query.hpp"
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/render/render_world.hpp"

#include "engine/transform/transform.hpp"

#include "client/online/net_plugin.hpp"
#include "client/play/shared/shared.hpp"
#include "content/pack/pack.hpp"
#include "content/visuals/visuals.hpp"
#include "protocol/sim_types.hpp"

namespace vornhall::play {
struct ZizorUnit;
}  // namespace vornhall::play

namespace vornhall::play::overlay {

/// The byte of an alpha in 0..1: × 255 to the nearest integer (halves away from zero),
/// clamped to 0..255; not-a-number gives 0.
[[nodiscard]] std::uint8_t alpha_byte(float alpha) noexcept;

/// A white `width` × `height` sRGB RGBA image with one alpha byte per texel (row 0 first),
/// one level, sampled linearly and clamped to the edge.
[[nodiscard]] render::Image alpha_image(std::uint32_t width, std::uint32_t height,
                                        const std::vector<std::uint8_t>& alpha);

/// An unlit, additive, double-sided, unfogged material of linear `color` over `texture`,
/// every other setting at its default.
[[nodiscard]] render::StandardMaterial additive_material(render::Handle<render::Image> texture,
                                                         glm::vec4 color);

/// A white sRGB image `side` texels square whose alpha is `alpha` of each texel centre's
/// distance from the image's centre, in texels (row 0 first).
[[nodiscard]] render::Image radial_alpha_image(std::uint32_t side,
                                               const std::function<float(float)>& alpha);

/// The square and the image a flat overlay lies with: a 1 m square facing up and `image`,
/// added to the stores; empty handles without stores.
struct FlatArt {
    render::Handle<render::Mesh> mesh;
    render::Handle<render::Image> texture;
};
[[nodiscard]] FlatArt add_flat_art(render::RenderWorld* stores, render::Image image);

/// The linear colour of the sRGB `srgb` (alpha kept).
[[nodiscard]] glm::vec4 linear_of(glm::vec4 srgb) noexcept;

/// Calls `visit` for each simulation event of each tick in the unread `ServerEvent`s, in
/// order.
void each_tick_event(ecs::MessageReader<online::ServerEvent>& events,
                     const std::function<void(const protocol::SimEvent&)>& visit);

/// A spell of the tick events that went off, by a caster in the world.
struct WentOff {
    const content::visuals::SpellLook& look;
    const content::SpellEntry& spell;
    /// The caster's world placement.
    const transform::GlobalTransform& placed;
    /// The caster's model height above its floor.
    float lift = 0.0f;
};

/// The casters' world placement and height above the floor.
using Casters = ecs::Query<const transform::GlobalTransform&, const ZizorUnit&>;

/// Calls `visit` for each spell of the unread tick events that went off, in order, when the
/// spell is in the pack and has a look and its caster has an entity with a world transform
/// and `ZizorUnit`; the others are skipped silently.
void each_went_off(ecs::MessageReader<online::ServerEvent>& events, const content::Pack& pack,
                   const content::visuals::Visuals& visuals, const UnitEntities& units,
                   const Casters& casters, const std::function<void(const WentOff&)>& visit);

/// The material and, if the overlay has one of its own, the mesh that go when this entity
/// goes (component).
struct OwnedAssets {
    render::Handle<render::StandardMaterial> material;
    std::optional<render::Handle<render::Mesh>> mesh;
    bool operator==(const OwnedAssets&) const = default;
};

/// Removes a departing `OwnedAssets`' material and mesh from the render world (observer).
void release_owned_assets(ecs::Trigger<ecs::OnRemove<OwnedAssets>> trigger,
                          ecs::Query<const OwnedAssets&> owned,
                          ecs::OptResMut<render::RenderWorld> stores);

/// Adds `release_owned_assets` once per app (later calls do nothing).
void add_owned_assets(ecs::App& app);

}  // namespace vornhall::play::overlay
