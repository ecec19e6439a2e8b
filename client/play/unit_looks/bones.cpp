/*
 * Keeps a set of small mesh entities circling each unit whose newest snapshot carries an aura with
 * an orbit look. Start-up makes the shared mesh; after that one system per frame finds the
 * bearers, removes the bones of units that no longer qualify, matches the number of bones to the
 * stacks and places them from the clock. The list of bones per unit is the link between frames,
 * while materials are cached by look. Placement is computed afresh from elapsed time, so no motion
 * state is stored.
 */
#include "client/play/unit_looks/bones.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numbers>
#include <optional>

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/app/time.hpp"
#include "engine/render/loaded_images.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/ground/looks.hpp"
#include "client/play/scene/zizor_unit.hpp"
#include "client/play/shared/shared.hpp"
#include "content/visuals/lookups.hpp"
#include "content/visuals/visuals.hpp"
#include "protocol/snapshot.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;
using content::visuals::Orbit;

namespace {

using UnitPlaces = Query<const transform::Transform&, With<ZizorUnit>, Without<Bone>>;
using BonePlaces = Query<transform::Transform&, With<Bone>, Without<ZizorUnit>>;

/// The bones shown and what they are drawn with.
struct BoneState : ParamGroup {
    ResMut<Bones> shown;
    ResMut<BoneAssets> assets;
};

/// The units, where they stand and where their bones are.
struct BoneUnits : ParamGroup {
    // The two queries below exclude each other's marker, `ZizorUnit` against `Bone`, so unit
    // transforms can be read while bone transforms are written in the same system.
    Res<UnitEntities> units;
    UnitPlaces placed;
    BonePlaces bones;
};

/// What a bone's look is loaded into: the manifest, the images and the render stores.
struct BoneLoading : ParamGroup {
    // The members are optional because bones are still spawned and moved without them; what is
    // absent costs the picture or the material, not the system.
    OptResMut<render::RenderWorld> world;
    OptRes<wc3::ManifestHandle> manifest;
    OptRes<asset::Assets<wc3::ManifestAsset>> manifests;
    OptRes<asset::AssetServer> server;
    OptRes<asset::Assets<render::Image>> images;
    OptResMut<render::LoadedImages> loaded;
};

void make_bone_mesh(OptResMut<render::RenderWorld> world, Commands cmds);
void forget_bones(Commands cmds);
void show_bones(NonSend<online::NetState> net, Res<content::visuals::Visuals> visuals,
                BoneUnits bodies, Res<Time> time, BoneState drawn, BoneLoading loading,
                Commands cmds);

constexpr float pi = std::numbers::pi_v<float>;
// An odd count puts one ring exactly at the middle: ring 6 of 0 to 12 gives t = 0.
constexpr int rings = 13;
// Eight sides plus the repeated seam vertex. `bone_mesh` writes the eight out as `u % 8` and `/
// 8.0f`, so a change here has to be made there too.
constexpr int ring_size = 9;
/// The knob begins this far along the half bone (0 middle, 1 tip).
constexpr float knob_start = 0.66f;
/// How far bones bob up and down, metres, and rock, radians; the rocking runs this many
/// radians a second ahead of the circling.
constexpr float bob = 0.08f;
constexpr float rock = 0.6f;
constexpr float rock_lead = 3.0f;
constexpr float bone_roughness = 0.75f;

/// A unit that shows bones this frame.
struct Bearer {
    std::uint16_t unit = 0;
    // Borrowed from the visuals resource, so a bearer must not be kept beyond the run that found
    // it. `find_bearers` sets it for each bearer it returns.
    const Orbit* look = nullptr;
    glm::vec3 at{0.0f};
    // Above zero in what `find_bearers` returns; `bone_place` divides by it.
    std::uint8_t stacks = 0;
};

/// The bone's surface at `t` along it (−1 to 1, crowded toward the ends) and `phi` around it.
glm::vec3 bone_point(float t, float phi);
glm::vec3 bone_normal(float t, float phi);
std::vector<Bearer> find_bearers(const session::GameSession* session,
                                 const content::visuals::Visuals& visuals,
                                 const UnitEntities& units, const UnitPlaces& placed);
/// Where bone textures come from: the manifest's textures, loaded through the asset server and
/// drawn through their render images (none without the asset stores: plain bones).
struct BoneTextures {
    // These are references to values owned by `show_bones`, so this object must not outlive the
    // `source` built beside it.
    const ManifestsAndAssetServer& source;
    const asset::Assets<render::Image>& images;
    render::LoadedImages& loaded;
};

render::Handle<render::StandardMaterial> material_for(BoneAssets& assets, const Orbit& look,
                                                      render::RenderWorld* world,
                                                      BoneTextures* textures);
transform::Transform bone_place(const Bearer& bearer, std::size_t index, float seconds);
/// The shortest rotation taking the unit vector `from` onto the unit vector `to`.
glm::quat shortest_turn(glm::vec3 from, glm::vec3 to);

}  // namespace

void BonesPlugin::build(App& app) const {
    app.init_resource<Bones>()
        .add_systems(Startup, make_bone_mesh)
        // NOTE: the bones went with the world; lists naming them would hide the next world's.
        .add_systems(OnExit{InWorld{}}, forget_bones)
        .add_systems(Update, system(show_bones).in_set(PlaySet::Present));
}

render::Mesh bone_mesh() {
    render::Mesh mesh;
    for (int v = 0; v < rings; ++v) {
        // Ring number to -1..1, then a power below one pushes rings outward, where the knobs curve
        // most. Ring 7 has s = 0.167 and t = 0.31, ring 11 has s = 0.83 and t = 0.89, so the step
        // next to the middle is 0.31 and the last one 0.11.
        const float s = 2.0f * static_cast<float>(v) / static_cast<float>(rings - 1) - 1.0f;
        const float t = std::copysign(std::pow(std::abs(s), 0.65f), s);
        for (int u = 0; u < ring_size; ++u) {
            // NOTE: the ninth vertex repeats the first exactly, only its u differs (the seam).
            const float phi = 2.0f * pi * static_cast<float>(u % 8) / 8.0f;
            mesh.positions.push_back(bone_point(t, phi));
            mesh.normals.push_back(bone_normal(t, phi));
            mesh.uv0.emplace_back(static_cast<float>(u) / 8.0f, (t + 1.0f) / 2.0f);
        }
    }
    std::vector<std::uint16_t> indices;
    for (int v = 0; v < rings - 1; ++v) {
        for (int u = 0; u < ring_size - 1; ++u) {
            // The largest index is 13 * 9 - 1 = 116, well inside 16 bits. The order i, next ring,
            // next around runs counter-clockwise seen from outside; swapping two of them would
            // turn the faces inward.
            const auto i = static_cast<std::uint16_t>(ring_size * v + u);
            const auto next = static_cast<std::uint16_t>(i + ring_size);
            indices.insert(indices.end(), {i, next, static_cast<std::uint16_t>(i + 1),
                                           static_cast<std::uint16_t>(i + 1), next,
                                           static_cast<std::uint16_t>(next + 1)});
        }
    }
    mesh.indices = std::move(indices);
    mesh.aabb = render::compute_aabb(mesh.positions);
    return mesh;
}

namespace {

// The resource is inserted even without a render world, with a null mesh handle, because
// `show_bones` takes `BoneAssets` as a required parameter.
void make_bone_mesh(OptResMut<render::RenderWorld> world, Commands cmds) {
    BoneAssets assets;
    if (world) {
        assets.mesh = world.bypass_change_detection().meshes.add(bone_mesh());
    }
    cmds.insert_resource(std::move(assets));
}

// Drops just the lists; the entities themselves carry `DespawnOnExit` for the same state.
void forget_bones(Commands cmds) { cmds.insert_resource(Bones{}); }

void show_bones(NonSend<online::NetState> net, Res<content::visuals::Visuals> visuals,
                BoneUnits bodies, Res<Time> time, BoneState drawn, BoneLoading loading,
                Commands cmds) {
    // Without a session, or before its first snapshot, this comes back empty, and the step below
    // then clears whatever bones are still shown. That is why the system needs no run condition.
    const std::vector<Bearer> found = find_bearers(net->session ? &*net->session : nullptr,
                                                   *visuals, *bodies.units, bodies.placed);
    const auto bears = [&](std::uint16_t unit) {
        return std::ranges::any_of(found, [unit](const Bearer& b) { return b.unit == unit; });
    };
    // Looks through the reading access first, so the list is opened for writing here just when
    // some unit has to go.
    if (std::ranges::any_of(drawn.shown.get().units,
                            [&](const auto& u) { return !bears(u.first); })) {
        // The predicate also does the despawning: the entry holds the bone entities, so they must
        // be queued for removal before it is erased.
        std::erase_if(drawn.shown->units, [&](const auto& entry) {
            if (bears(entry.first)) {
                return false;
            }
            for (const Entity bone : entry.second) {
                cmds.despawn(bone);
            }
            return true;
        });
    }
    const float seconds = static_cast<float>(time->elapsed_secs());
    for (const Bearer& bearer : found) {
        std::vector<Entity>& list = drawn.shown->units[bearer.unit];
        // Surplus bones go from the back, so those left keep their index. Dropping from 3 stacks
        // to 2 keeps bones 0 and 1, and `bone_place` moves their spacing from 120 to 180 degrees.
        while (list.size() > bearer.stacks) {
            cmds.despawn(list.back());
            list.pop_back();
        }
        // Marks where the bones already in the world end and those spawned in this run begin; the
        // placing loop below treats the two differently.
        const std::size_t kept = list.size();
        if (kept < bearer.stacks) {
            // Declared outside the block that fills them because `textures` refers to `source`,
            // and both must live until `material_for` has returned.
            std::optional<ManifestsAndAssetServer> source;
            std::optional<BoneTextures> textures;
            if (loading.manifests && loading.server && loading.images && loading.loaded) {
                source.emplace(loading.manifest ? &loading.manifest.get() : nullptr,
                               loading.manifests.get(), loading.server.get());
                textures.emplace(*source, loading.images.get(),
                                 loading.loaded.bypass_change_detection());
            }
            // The look is resolved once for the whole batch, and not at all in frames where no
            // bone is added.
            const render::Handle<render::StandardMaterial> material =
                material_for(drawn.assets.bypass_change_detection(), *bearer.look,
                             loading.world ? &loading.world.bypass_change_detection() : nullptr,
                             textures ? &*textures : nullptr);
            while (list.size() < bearer.stacks) {
                list.push_back(
                    cmds.spawn(Bone{}, Name{"bone"}, render::Mesh3d{drawn.assets.get().mesh},
                               render::MeshMaterial3d{material}, transform::Transform{},
                               DespawnOnExit<InWorld>{InWorld{}}, render::NotShadowCaster{})
                        .id());
            }
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            const transform::Transform place = bone_place(bearer, i, seconds);
            // Spawning through commands is deferred, so a new bone cannot be found by the query
            // yet; its place is queued as an insert instead. Without this it would appear at the
            // origin for a frame.
            if (i >= kept) {
                cmds.entity(list[i]).insert(place);
            } else if (auto at = bodies.bones.get(list[i])) {
                **at = place;
            }
        }
    }
}

// Half the bone is 0.2 m long. Up to `knob_start` the shaft's radius grows with the cube from
// 0.024 to 0.048; beyond it a quarter ellipse closes the knob. The pieces meet at a = 0.66, where
// both give y = 0.132 and w = 0.048, so changing one constant means changing its partners. At the
// tip the radius is zero and the ring shrinks to a point.
glm::vec3 bone_point(float t, float phi) {
    const float a = std::min(std::abs(t), 1.0f);
    const float side = t > 0.0f ? 1.0f : (t < 0.0f ? -1.0f : 0.0f);
    float y = 0.0f;
    float w = 0.0f;
    if (a <= knob_start) {
        y = side * 0.2f * a;
        const float r = a / knob_start;
        w = 0.024f + 0.024f * r * r * r;
    } else {
        const float theta = (a - knob_start) / (1.0f - knob_start) * pi / 2.0f;
        y = side * (0.132f + 0.068f * std::sin(theta));
        w = 0.048f * std::cos(theta);
    }
    const float a4 = a * a * a * a;
    // The fourth power widens x near the ends alone, which flattens the knobs: 1.13 times at a =
    // 0.66, 1.7 times at the tip. The last x term bows the shaft by 0.012 m at the middle and
    // nothing at the tips.
    return {w * std::cos(phi) * (1.0f + 0.7f * a4) + 0.012f * (1.0f - t * t), y, w * std::sin(phi)};
}

// Takes the cross product of two numeric tangents, one around the ring and one along the bone.
// Their product points inward for this parametrisation, so the last line turns it away from the
// bowed centre line.
glm::vec3 bone_normal(float t, float phi) {
    constexpr float h = 0.001f;
    const float side = t >= 0.0f ? 1.0f : -1.0f;
    const glm::vec3 around = (bone_point(t, phi + h) - bone_point(t, phi - h)) / (2.0f * h);
    // Clamped at the tips, where the difference becomes one-sided; dividing by the real gap, 0.001
    // instead of 0.002, keeps the slope right.
    const float above = std::min(t + h, 1.0f);
    const float below = std::max(t - h, -1.0f);
    const glm::vec3 along = (bone_point(above, phi) - bone_point(below, phi)) / (above - below);
    const glm::vec3 n = glm::cross(around, along);
    // At the tips the ring has no radius and the tangent around it vanishes, so normalising would
    // divide by almost nothing. The normal there is straight along the bone.
    if (glm::dot(around, around) < 1e-8f || glm::dot(n, n) < 1e-10f) {
        return {0.0f, side, 0.0f};
    }
    const glm::vec3 p = bone_point(t, phi);
    const glm::vec3 axis(0.012f * (1.0f - t * t), p.y, 0.0f);
    const glm::vec3 unit = glm::normalize(n);
    return glm::dot(unit, p - axis) < 0.0f ? -unit : unit;
}

std::vector<Bearer> find_bearers(const session::GameSession* session,
                                 const content::visuals::Visuals& visuals,
                                 const UnitEntities& units, const UnitPlaces& placed) {
    std::vector<Bearer> found;
    const protocol::Snapshot* newest =
        session != nullptr ? session::newest_snapshot(*session) : nullptr;
    if (newest == nullptr || visuals.auras.empty()) {
        return found;
    }
    const protocol::Snapshot& latest = *newest;
    for (const auto& [unit, entity] : units.units) {
        // A unit needs both an entity with a transform and a record in the newest snapshot;
        // lacking either, it bears no bones this frame.
        const auto at = placed.get(entity);
        const protocol::UnitState* record = protocol::find_snapshot_unit(latest, unit);
        if (!at || record == nullptr) {
            continue;
        }
        for (const protocol::UnitAura& aura : record->auras) {
            const content::visuals::AuraVisuals* look =
                content::visuals::aura_visuals(visuals, aura.aura);
            // The first aura that qualifies wins and the search stops, so a unit appears at most
            // once. With auras of no orbit, orbit at 3 stacks and orbit at 5 stacks, it shows 3
            // bones.
            if (look != nullptr && look->orbit && aura.stacks > 0) {
                found.push_back(Bearer{unit, &*look->orbit, (*at).translation, aura.stacks});
                break;
            }
        }
    }
    return found;
}

render::Handle<render::StandardMaterial> material_for(BoneAssets& assets, const Orbit& look,
                                                      render::RenderWorld* world,
                                                      BoneTextures* textures) {
    const content::visuals::Region& r = look.region;
    // Comparing bits gives the map a strict order whatever the floats hold, NaN included; 0.0 and
    // -0.0 count as different regions.
    BoneLookKey key{look.texture,
                    {std::bit_cast<std::uint32_t>(r[0]), std::bit_cast<std::uint32_t>(r[1]),
                     std::bit_cast<std::uint32_t>(r[2]), std::bit_cast<std::uint32_t>(r[3])}};
    if (const auto made = assets.materials.find(key); made != assets.materials.end()) {
        return made->second;
    }
    render::StandardMaterial material;
    std::optional<ShownTexture> picture;
    if (world != nullptr && textures != nullptr) {
        picture = show_decal_texture(textures->source, look.texture, textures->images,
                                     textures->loaded, *world);
    }
    if (picture) {
        material.base_color_texture = picture->shown;
        assets.images.push_back(std::move(picture->image));
    } else {
        material.base_color = render::srgb_color(0.92f, 0.88f, 0.76f, 1.0f);
    }
    // NOTE: the axes are exchanged, so the bone's length runs across the region's width.
    const float left = r[0];
    const float top = r[1];
    // Columns of the matrix: u scales the vertical extent and v the horizontal one. For a region
    // 0.25, 0.5, 0.75, 1.0 the point u = 0, v = 1 lands on (0.75, 0.5), and u = 1, v = 0 on (0.25,
    // 1.0).
    material.uv_transform =
        glm::mat3(glm::vec3(0.0f, r[3] - top, 0.0f), glm::vec3(r[2] - left, 0.0f, 0.0f),
                  glm::vec3(left, top, 1.0f));
    material.perceptual_roughness = bone_roughness;
    const render::Handle<render::StandardMaterial> handle =
        world != nullptr ? world->materials.add(std::move(material))
                         : render::Handle<render::StandardMaterial>{};
    assets.materials.emplace(std::move(key), handle);
    return handle;
}

transform::Transform bone_place(const Bearer& bearer, std::size_t index, float seconds) {
    const Orbit& look = *bearer.look;
    // Time turns the whole ring and the index spreads the bones evenly. At second 0 with 4 stacks,
    // bone 1 has a = pi / 2 and stands at (0, height, radius) from the unit. The period and the
    // stacks must not be zero.
    const float a = 2.0f * pi * seconds / look.period +
                    static_cast<float>(index) * 2.0f * pi / static_cast<float>(bearer.stacks);
    transform::Transform place;
    // The bob uses twice the angle, so a bone rises and falls two times per circuit.
    place.translation =
        bearer.at + glm::vec3(look.radius * std::cos(a), look.height + bob * std::sin(2.0f * a),
                              look.radius * std::sin(a));
    const glm::quat rocked =
        glm::angleAxis(rock * std::sin(a + rock_lead * seconds), glm::vec3(0.0f, 0.0f, 1.0f));
    // The target is the direction of travel, the derivative of the circle by its angle. It is
    // horizontal, so the bone's upright long axis turns by 90 degrees to lie along its path.
    const glm::quat along =
        shortest_turn(glm::vec3(0.0f, 1.0f, 0.0f), glm::vec3(-std::sin(a), 0.0f, std::cos(a)));
    // The right-hand factor acts first: the bone rocks about its own z axis and is then laid along
    // the path. The other order would rock it about the world's z axis.
    place.rotation = along * rocked;
    return place;
}

glm::quat shortest_turn(glm::vec3 from, glm::vec3 to) {
    // 1 + cos and the cross product are the half-angle quaternion up to a common factor, which
    // normalising removes. From y to x: d = 0 and c = (0, 0, -1), giving a turn of -90 degrees
    // about z. Both inputs must have unit length.
    const float d = glm::dot(from, to);
    // Close to opposite, 1 + d and the cross product both approach zero and leave nothing to
    // normalise.
    if (d < -0.999999f) {
        // NOTE: opposite vectors: half a turn about any axis across `from`.
        glm::vec3 across = glm::cross(glm::vec3(1.0f, 0.0f, 0.0f), from);
        // The x axis fails as a helper when `from` lies along it, so the z axis takes over.
        if (glm::dot(across, across) < 1e-6f) {
            across = glm::cross(glm::vec3(0.0f, 0.0f, 1.0f), from);
        }
        return glm::angleAxis(pi, glm::normalize(across));
    }
    const glm::vec3 c = glm::cross(from, to);
    return glm::normalize(glm::quat(1.0f + d, c.x, c.y, c.z));
}

}  // namespace

}  // namespace vornhall::play
