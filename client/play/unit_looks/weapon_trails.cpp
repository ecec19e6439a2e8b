#include "client/play/unit_looks/weapon_trails.hpp"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <unordered_set>
#include <utility>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/core/log_once.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/shared/shared.hpp"
#include "client/settings/settings.hpp"
#include "client/wc3/animation/clock.hpp"
#include "client/wc3/model/records.hpp"
#include "content/visuals/lookups.hpp"
#include "content/visuals/visuals.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace ecs;
using transform::GlobalTransform;
using transform::InheritedVisibility;
using transform::Visibility;

namespace {

/// The visuals, the models and the trail material.
struct WielderLooks : ParamGroup {
    Res<content::visuals::Visuals> visuals;
    Res<asset::Assets<wc3::ModelAsset>> assets;
    Res<WeaponTrailMaterial> material;
};

/// Wanted ribbons of this frame: the class trail of each unit entity.
struct WantedTrails {
    std::unordered_map<Entity, const content::visuals::WeaponTrail*> units;
};

/// The wielders' model and animation as the sampling reads them.
using WielderModels = Query<const wc3::ModelInstance&, const wc3::Wc3Animation&,
                            const InheritedVisibility&, const wc3::Opacity*>;

void make_trail_material(ResMut<render::RenderWorld> world, Commands cmds);
void reset_wielders(ResMut<Wielders> wielders);
void refresh_wielders(NonSend<online::NetState> net, WielderLooks looks, Res<UnitEntities> units,
                      Query<const wc3::ModelInstance&> models, ResMut<Wielders> wielders,
                      ResMut<render::RenderWorld> world, Local<WantedTrails> wanted, Commands cmds);
void sample_weapon_trails(Res<Time> time, Res<asset::Assets<wc3::ModelAsset>> assets,
                          Res<Settings> settings, Query<Ribbon&> ribbons, WielderModels wielders,
                          Query<const GlobalTransform&> places);
void mesh_weapon_trails(Res<Time> time, Query<Entity, const Ribbon&, Visibility&> ribbons,
                        Query<const wc3::Opacity*> opacities, ResMut<render::RenderWorld> world,
                        Local<log::Once<Entity>> warned);

/// The cross-fade weight above which an attack fading out still counts as a swing.
constexpr float swinging_weight = 0.5f;
/// The strip covers the weapon from this share of the way to the tip outward.
constexpr float inner_share = 0.45f;
constexpr float ribbon_opacity = 0.6f;

bool is_swinging(const wc3::ModelAsset& model, const wc3::Wc3Animation& animation) noexcept;
void add_ribbons(Commands& cmds, render::RenderWorld& world, Entity unit,
                 const content::visuals::WeaponTrail& trail,
                 const std::vector<wc3::TrailedWeapon>& weapons,
                 render::Handle<render::StandardMaterial> material, Wielder& wielder);

}  // namespace

void WeaponTrailsPlugin::build(App& app) const {
    app.init_resource<Wielders>()
        .add_systems(Startup, make_trail_material)
        .add_systems(OnExit{InWorld{}}, reset_wielders)
        .add_systems(PostUpdate,
                     chain(refresh_wielders, sample_weapon_trails, mesh_weapon_trails)
                         .after(transform::TransformSystems::Propagate));
}

bool is_attack_sequence(std::string_view name) noexcept {
    const auto blank = [](char c) { return c == ' ' || (c >= '\t' && c <= '\r'); };
    while (!name.empty() && blank(name.front())) {
        name.remove_prefix(1);
    }
    constexpr std::string_view word = "attack";
    if (name.size() < word.size()) {
        return false;
    }
    for (std::size_t i = 0; i < word.size(); ++i) {
        const char c = name[i] >= 'A' && name[i] <= 'Z' ? static_cast<char>(name[i] + 32) : name[i];
        if (c != word[i]) {
            return false;
        }
    }
    return true;
}

std::vector<std::uint8_t> trail_gradient() {
    std::vector<std::uint8_t> alpha(32);
    for (std::size_t i = 0; i < alpha.size(); ++i) {
        const float x = (static_cast<float>(i) + 0.5f) / 32.0f;
        const float a =
            x * x * (3.0f - 2.0f * x) * (0.6f + 0.4f * std::min((1.0f - x) / 0.12f, 1.0f));
        alpha[i] = static_cast<std::uint8_t>(std::clamp(std::round(255.0f * a), 0.0f, 255.0f));
    }
    return alpha;
}

render::Mesh ribbon_mesh(const std::vector<RibbonSample>& samples, glm::vec4 color, float alpha,
                         float now) {
    const std::size_t n = samples.size();
    std::vector<RibbonSample> points;
    points.reserve(4 * (n - 1) + 1);
    const auto spline = [](glm::vec3 p0, glm::vec3 p1, glm::vec3 p2, glm::vec3 p3, float s) {
        return 0.5f *
               (2.0f * p1 + (p2 - p0) * s + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * s * s +
                (3.0f * p1 - p0 - 3.0f * p2 + p3) * s * s * s);
    };
    for (std::size_t j = 0; j + 1 < n; ++j) {
        const RibbonSample& p0 = samples[j == 0 ? 0 : j - 1];
        const RibbonSample& p1 = samples[j];
        const RibbonSample& p2 = samples[j + 1];
        const RibbonSample& p3 = samples[std::min(j + 2, n - 1)];
        for (const float s : {0.0f, 0.25f, 0.5f, 0.75f}) {
            points.push_back(RibbonSample{spline(p0.inner, p1.inner, p2.inner, p3.inner, s),
                                          spline(p0.outer, p1.outer, p2.outer, p3.outer, s),
                                          p1.time + (p2.time - p1.time) * s});
        }
    }
    points.push_back(samples.back());

    render::Mesh mesh;
    const std::size_t count = points.size();
    const float last = static_cast<float>(std::max<std::size_t>(count - 1, 1));
    for (std::size_t k = 0; k < count; ++k) {
        const RibbonSample& point = points[k];
        const float f = std::clamp(1.0f - (now - point.time) / sample_life, 0.0f, 1.0f);
        const glm::vec4 shade{color.r, color.g, color.b, alpha * f * f};
        const float u = static_cast<float>(k) / last;
        mesh.positions.insert(mesh.positions.end(), {point.inner, point.outer});
        mesh.normals.insert(mesh.normals.end(), 2, glm::vec3(0.0f, 1.0f, 0.0f));
        mesh.uv0.insert(mesh.uv0.end(), {glm::vec2(u, 0.0f), glm::vec2(u, 1.0f)});
        mesh.colors.insert(mesh.colors.end(), 2, shade);
    }
    std::vector<std::uint16_t> indices;
    indices.reserve(6 * (count - 1));
    for (std::size_t q = 0; q + 1 < count; ++q) {
        const auto a = static_cast<std::uint16_t>(2 * q);
        indices.insert(indices.end(),
                       {a, static_cast<std::uint16_t>(a + 1), static_cast<std::uint16_t>(a + 3), a,
                        static_cast<std::uint16_t>(a + 3), static_cast<std::uint16_t>(a + 2)});
    }
    mesh.indices = std::move(indices);
    mesh.keep_cpu_copy = false;
    mesh.is_dynamic = true;
    mesh.aabb = render::compute_aabb(mesh.positions);
    return mesh;
}

namespace {

constexpr std::string_view log_module = "unit_looks";

void make_trail_material(ResMut<render::RenderWorld> world_param, Commands cmds) {
    render::RenderWorld& world = world_param.bypass_change_detection();
    std::vector<std::uint8_t> bytes;
    for (const std::uint8_t a : trail_gradient()) {
        bytes.insert(bytes.end(), {255, 255, 255, a});
    }
    render::Image image;
    image.width = 32;
    image.height = 1;
    image.format = render::PixelFormat::Rgba8UnormSrgb;
    image.data = std::move(bytes);
    render::Sampler sampler;
    sampler.mag_filter = render::FilterMode::Linear;
    sampler.min_filter = render::FilterMode::Linear;
    sampler.address_u = render::AddressMode::ClampToEdge;
    sampler.address_v = render::AddressMode::ClampToEdge;
    sampler.anisotropy = 1.0f;
    image.sampler = sampler;
    image.usage = render::AssetUsage::RenderWorld;

    render::StandardMaterial material;
    material.base_color = glm::vec4(1.0f);
    material.base_color_texture = world.images.add(std::move(image));
    material.alpha_mode = render::AlphaMode{render::AlphaModeKind::Add};
    material.unlit = true;
    material.double_sided = true;
    material.cull_mode = render::CullMode::None;
    material.fog_enabled = false;
    cmds.insert_resource(WeaponTrailMaterial{world.materials.add(material)});
}

void reset_wielders(ResMut<Wielders> wielders) { *wielders = Wielders{}; }

void refresh_wielders(NonSend<online::NetState> net, WielderLooks looks, Res<UnitEntities> units,
                      Query<const wc3::ModelInstance&> models, ResMut<Wielders> wielders,
                      ResMut<render::RenderWorld> world, Local<WantedTrails> wanted,
                      Commands cmds) {
    std::unordered_map<Entity, const content::visuals::WeaponTrail*>& want = wanted->units;
    want.clear();
    const session::GameSession* session = net->session ? &*net->session : nullptr;
    if (session != nullptr && session->match.roster) {
        for (const protocol::RosterEntry& entry : session->match.roster->units) {
            if (!entry.class_id) {
                continue;
            }
            const content::visuals::ClassVisuals* look =
                content::visuals::class_visuals(*looks.visuals, *entry.class_id);
            const auto unit = units->units.find(entry.unit);
            if (look != nullptr && look->trail && unit != units->units.end()) {
                want[unit->second] = &*look->trail;
            }
        }
    }
    // NOTE: read through `get` first, so a steady frame leaves the resource unchanged.
    const auto is_kept = [&](Entity unit, const Wielder& wielder) {
        auto instance = models.get(unit);
        return instance && want.contains(unit) && (*instance).model.id() == wielder.model;
    };
    std::vector<Entity> gone;
    for (const auto& [unit, wielder] : wielders.get().units) {
        if (!is_kept(unit, wielder)) {
            gone.push_back(unit);
        }
    }
    for (const Entity unit : gone) {
        for (const Entity ribbon : wielders->units.at(unit).ribbons) {
            cmds.despawn(ribbon);
        }
        wielders->units.erase(unit);
    }
    for (const auto& [unit, trail] : want) {
        if (wielders.get().units.contains(unit)) {
            continue;
        }
        auto instance = models.get(unit);
        const wc3::ModelAsset* model = instance ? looks.assets->get((*instance).model) : nullptr;
        if (model == nullptr) {
            continue;
        }
        const std::vector<wc3::TrailedWeapon> weapons =
            wc3::find_weapon_nodes(*model, trail->weapons);
        if (weapons.empty()) {
            std::vector<std::string> quoted;
            for (const std::string& name : trail->weapons) {
                quoted.push_back(fmt::format("\"{}\"", name));
            }
            log::warn(log_module, "no weapon to trail on {} (weapons {})",
                      fmt::format("\"{}\"", model->name),
                      fmt::format("[{}]", fmt::join(quoted, ", ")));
        }
        Wielder& wielder = wielders->units[unit];
        wielder.model = (*instance).model.id();
        add_ribbons(cmds, world.bypass_change_detection(), unit, *trail, weapons,
                    looks.material->material, wielder);
    }
}

void sample_weapon_trails(Res<Time> time, Res<asset::Assets<wc3::ModelAsset>> assets,
                          Res<Settings> settings, Query<Ribbon&> ribbons, WielderModels wielders,
                          Query<const GlobalTransform&> places) {
    const auto now = static_cast<float>(time->elapsed_secs());
    for (Mut<Ribbon> ribbon : ribbons) {
        const std::vector<RibbonSample>& samples = ribbon.get().samples;
        const auto fresh = std::ranges::find_if(
            samples, [now](const RibbonSample& s) { return now - s.time <= sample_life; });
        if (fresh != samples.begin()) {
            ribbon->samples.erase(ribbon->samples.begin(),
                                  ribbon->samples.begin() + (fresh - samples.begin()));
        }
        auto found = wielders.get(ribbon.get().wielder);
        if (!found) {
            if (!ribbon.get().samples.empty()) {
                ribbon->samples.clear();
            }
            continue;
        }
        auto [instance, animation, visible, opacity] = *found;
        const bool live = visible.visible && settings->graphics.weapon_trails &&
                          (opacity == nullptr || opacity->value > 0.0f);
        if (!live) {
            if (!ribbon.get().samples.empty()) {
                ribbon->samples.clear();
            }
            continue;
        }
        const wc3::ModelAsset* model = assets->get(instance.model);
        const wc3::TrailedWeapon& weapon = ribbon.get().weapon;
        auto root = places.get(instance.model_space);
        if (model == nullptr || !is_swinging(*model, animation) || !root ||
            weapon.node >= instance.poses.size() || weapon.tip_node >= instance.poses.size()) {
            continue;
        }
        const glm::mat4& placed = (*root).matrix;
        const glm::vec3 a = placed * instance.poses[weapon.node] * glm::vec4(weapon.base, 1.0f);
        const glm::vec3 b = placed * instance.poses[weapon.tip_node] * glm::vec4(weapon.tip, 1.0f);
        std::vector<RibbonSample>& kept = ribbon->samples;
        if (kept.size() >= ribbon_capacity) {
            kept.erase(kept.begin());
        }
        kept.push_back(RibbonSample{(1.0f - inner_share) * a + inner_share * b, b, now});
    }
}

void mesh_weapon_trails(Res<Time> time, Query<Entity, const Ribbon&, Visibility&> ribbons,
                        Query<const wc3::Opacity*> opacities,
                        ResMut<render::RenderWorld> world_param, Local<log::Once<Entity>> warned) {
    const auto now = static_cast<float>(time->elapsed_secs());
    for (auto [entity, ribbon, visibility] : ribbons) {
        if (ribbon.samples.size() < 2) {
            visibility.set_if_neq(Visibility{Visibility::Mode::Hidden});
            continue;
        }
        float alpha = ribbon_opacity;
        if (auto opacity = opacities.get(ribbon.wielder); opacity && *opacity != nullptr) {
            alpha = ribbon_opacity * std::clamp((*opacity)->value, 0.0f, 1.0f);
        }
        render::RenderWorld& world = world_param.bypass_change_detection();
        if (render::Mesh* mesh = world.meshes.get_mut(ribbon.mesh)) {
            *mesh = ribbon_mesh(ribbon.samples, ribbon.color, alpha, now);
        } else if (warned->first(entity)) {
            log::warn(log_module, "a weapon trail's mesh is gone: {}",
                      "the mesh asset no longer exists");
        }
        visibility.set_if_neq(Visibility{Visibility::Mode::Inherited});
    }
}

bool is_swinging(const wc3::ModelAsset& model, const wc3::Wc3Animation& animation) noexcept {
    const auto is_attack = [&](std::uint64_t index) {
        return index < model.sequences.size() && is_attack_sequence(model.sequences[index].name);
    };
    if (is_attack(animation.sequence)) {
        return true;
    }
    return animation.fade != wc3::Fade::None && wc3::fade_weight(animation) > swinging_weight &&
           is_attack(animation.fade_from.sequence);
}

void add_ribbons(Commands& cmds, render::RenderWorld& world, Entity unit,
                 const content::visuals::WeaponTrail& trail,
                 const std::vector<wc3::TrailedWeapon>& weapons,
                 render::Handle<render::StandardMaterial> material, Wielder& wielder) {
    const glm::vec4 color =
        render::srgb_color(trail.color[0], trail.color[1], trail.color[2], 1.0f);
    for (const wc3::TrailedWeapon& weapon : weapons) {
        render::Mesh empty;
        empty.keep_cpu_copy = false;
        empty.is_dynamic = true;
        const render::Handle<render::Mesh> mesh = world.meshes.add(std::move(empty));
        // NOTE: spawned after this frame's visibility is propagated, so it is hidden outright:
        // with the default it would be drawn once, before it has any vertices.
        const Entity ribbon =
            cmds.spawn(DespawnOnExit<InWorld>{InWorld{}}, Name{"weapon trail"},
                       Ribbon{.samples = {},
                              .mesh = mesh,
                              .wielder = unit,
                              .weapon = weapon,
                              .color = color},
                       render::Mesh3d{mesh}, render::MeshMaterial3d{material},
                       transform::Transform{}, Visibility{Visibility::Mode::Hidden},
                       InheritedVisibility{false}, render::NoFrustumCulling{},
                       render::NotShadowCaster{}, render::NotShadowReceiver{})
                .id();
        wielder.ribbons.push_back(ribbon);
    }
}

}  // namespace

}  // namespace vornhall::play
