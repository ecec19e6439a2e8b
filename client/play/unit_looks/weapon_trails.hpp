#pragma once
// Weapon trails: while a hero of a class with a weapon trail swings in an attack sequence, a
// short ribbon of light streaks behind the outer part of each of its weapons and fades out
// within 0.15 s. The class visuals say which units get them and which nodes are weapons; the
// weapon search runs once per unit and model, the tips are sampled every frame and each
// ribbon's mesh is rebuilt every frame as a smoothed, fading strip.

#include <cstdint>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include "engine/app/app.hpp"
#include "engine/asset/handle.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/render/asset_store.hpp"
#include "engine/render/image.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"

#include "client/wc3/format/model.hpp"
#include "client/wc3/model/weapon_nodes.hpp"

namespace vornhall::play {

/// Adds `Wielders`, the trail material at start-up and the three trail systems in PostUpdate
/// after transform propagation, chained, without run conditions. Needs the network module,
/// `Visuals`, `UnitEntities`, `Settings`, the model assets and the render world.
struct WeaponTrailsPlugin {
    void build(ecs::App& app) const;
};

/// One sample of a weapon's sweep, world space.
struct RibbonSample {
    /// The strip's inner edge, on the weapon.
    glm::vec3 inner{0.0f};
    /// The weapon's tip.
    glm::vec3 outer{0.0f};
    /// The frame clock's elapsed seconds when taken.
    float time = 0.0f;
    bool operator==(const RibbonSample&) const = default;
};

/// Most samples one ribbon holds.
inline constexpr std::size_t ribbon_capacity = 48;
/// Seconds a sample lives.
inline constexpr float sample_life = 0.15f;

/// A weapon trail (component of its "weapon trail" entity).
struct Ribbon {
    /// Oldest first.
    std::vector<RibbonSample> samples;
    /// The ribbon's own mesh, rewritten every frame it shows.
    render::Handle<render::Mesh> mesh;
    /// The unit entity whose model carries the weapon.
    ecs::Entity wielder;
    wc3::TrailedWeapon weapon;
    /// Linear RGBA; its alpha is not used.
    glm::vec4 color{1.0f};
    bool operator==(const Ribbon&) const = default;
};

/// A unit that was given its ribbons.
struct Wielder {
    /// One per trailed weapon; may be empty.
    std::vector<ecs::Entity> ribbons;
    /// The model the ribbons were made for.
    asset::AssetId<wc3::ModelAsset> model;
};

/// The units that have their ribbons, by unit entity (resource; emptied on leaving
/// `InWorld`).
struct Wielders {
    std::unordered_map<ecs::Entity, Wielder> units;
};

/// The one material every ribbon shares (resource, from start-up on).
struct WeaponTrailMaterial {
    render::Handle<render::StandardMaterial> material;
};

/// Whether a sequence name names an attack: trimmed and lower-cased, it starts with "attack".
[[nodiscard]] bool is_attack_sequence(std::string_view name) noexcept;

/// The alpha bytes of the 32 × 1 trail gradient, oldest end first.
[[nodiscard]] std::vector<std::uint8_t> trail_gradient();

/// The ribbon's strip for `samples` (at least two) at `now`: a uniform Catmull-Rom spline of
/// four points a segment plus the last sample, two vertices a point, alpha `alpha` × the
/// square of the point's remaining life. Render-side only.
[[nodiscard]] render::Mesh ribbon_mesh(const std::vector<RibbonSample>& samples, glm::vec4 color,
                                       float alpha, float now);

}  // namespace vornhall::play
