/*
 * Builds glowing shells and horns for model instances, animates them each frame and frees them
 * again, and also generates the smoke and stars textures the shells use. build_body_glows compares
 * the stored build key with the requested glow and, on a mismatch, collects the model's candidate
 * geosets, spawns the overlay entities and stores their handles in BodyGlowParts.
 * update_body_glows then works from that component alone, turning fade, opacity, pulses and
 * strength into material looks and horn transforms. Taking the component away triggers
 * free_body_glow_parts, which shares remove_parts with the rebuild path. Pattern and horn textures
 * are cached across glows, so the teardown leaves them alone.
 */
#include "client/wc3/effects/body_glow.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <string_view>
#include <utility>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "engine/ecs/hierarchy.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/ui/color.hpp"

#include "client/wc3/effects/glow_tint.hpp"
#include "client/wc3/model/attach.hpp"

namespace vornhall::wc3 {

using namespace vornhall::ecs;
using transform::Transform;
using transform::Visibility;

namespace {

// The breath pulse multiplies the brightness of body shells and horn glows alike; the twinkle
// pulse is multiplied on top of it just for shells whose twinkles flag is set.
constexpr float breath_hertz = 0.9f;
constexpr float breath_depth = 0.1f;
constexpr float twinkle_hertz = 2.3f;
constexpr float twinkle_depth = 0.225f;
// The inner shell uses this one brightness whatever the pattern is; pattern_looks applies to the
// outer shell.
constexpr float inner_brightness = 0.85f;
/// Brightness of the horn glows, by kind.
constexpr std::array<float, 2> horn_brightness{1.0f, 0.35f};

/// How an outer shell of each pattern looks, by pattern.
struct PatternLook {
    // Multiplies into the shell's final strength, next to the glow's own strength, so it sets the
    // patterns' balance against each other.
    float brightness;
    // Texture repeats per second in u and v; copied into the outer shell's scroll_speed.
    glm::vec2 scroll;
    bool twinkles;
};
// Rows are indexed by the numeric value of GlowPattern, so they must stay in the order wisps,
// smoke, stars, and a new enumerator needs its own row here.
constexpr std::array<PatternLook, 3> pattern_looks{{{0.9f, {0.0f, 0.55f}, false},
                                                    {0.75f, {0.02f, 0.14f}, false},
                                                    {1.0f, {0.12f, 0.28f}, true}}};

/// A soft dot of the stars pattern: centre, radius, intensity.
struct Dot {
    // Centre and radius are in texels of a 64 by 64 tile. The radius is a falloff width, not a
    // hard edge: light still reaches beyond it.
    float x, y, r, intensity;
};
// Some dots lie close to an edge, such as the one at y 0.1597; stars_value wraps its distances so
// that their light continues on the opposite side.
constexpr std::array<Dot, 22> dots{{
    {63.1035f, 23.9282f, 1.2618f, 0.8278f}, {44.4581f, 24.0135f, 1.14f, 0.6386f},
    {14.0067f, 1.4695f, 0.6f, 0.9536f},     {15.0293f, 21.285f, 0.6025f, 0.8158f},
    {32.38f, 9.1555f, 1.9416f, 0.5579f},    {2.0798f, 62.207f, 1.6827f, 0.8281f},
    {30.0277f, 57.9598f, 0.6989f, 0.7267f}, {7.4726f, 12.5308f, 1.1599f, 0.9863f},
    {28.6425f, 46.2164f, 0.8936f, 0.7503f}, {59.429f, 8.9268f, 1.4893f, 0.9489f},
    {43.8087f, 41.291f, 1.8604f, 0.8073f},  {50.0048f, 17.1111f, 0.6839f, 0.7717f},
    {27.4653f, 40.1031f, 0.8038f, 0.5274f}, {57.599f, 56.3804f, 0.6003f, 0.6921f},
    {10.9969f, 8.5065f, 1.7858f, 0.8623f},  {30.8024f, 0.1597f, 1.9735f, 0.961f},
    {21.2608f, 31.524f, 1.4836f, 0.604f},   {1.8923f, 19.6174f, 0.7511f, 0.7589f},
    {57.3843f, 25.3922f, 0.6285f, 0.77f},   {62.6063f, 36.0097f, 0.6002f, 0.9341f},
    {6.481f, 43.4623f, 0.7593f, 0.6658f},   {34.4467f, 6.2652f, 0.6081f, 0.5173f},
}};

/// Where a body glow is being built.
struct BuildSite {
    // All references here are borrowed for a single step of the loop in build_body_glows, so a
    // BuildSite must not be kept or captured by a queued command.
    Commands& cmds;
    render::RenderWorld& world;
    const ModelAsset& model;
    const ModelInstance& instance;
    const BodyGlow& glow;
    GlowTextures& textures;
    // The noise image that pattern_texture hands out for Wisps; Smoke and Stars use generated
    // images instead.
    render::Handle<render::Image> wisps;
};

std::optional<BodyGlowParts> build_parts(BuildSite& site, GeosetLayers& geosets);
void add_shells(BuildSite& site, const LayerPart& part, const render::Mesh& mesh,
                render::Handle<render::Image> own_texture, glm::vec3 centre, float height,
                BodyGlowParts& parts);
void add_horns(BuildSite& site, std::span<const std::size_t> geosets, BodyGlowParts& parts);
render::Handle<render::Image> pattern_texture(BuildSite& site);
bool is_same_build(const BodyGlowParts& parts, const BodyGlow& glow, Entity root) noexcept;
void remove_parts(Commands& cmds, render::RenderWorld& world, const BodyGlowParts& parts);
glm::vec3 brightened(glm::vec3 color, float k) noexcept;
std::uint32_t smoke_hash(std::uint32_t a, std::uint32_t b, std::uint32_t n) noexcept;

}  // namespace

// --- Systems ---

void build_body_glows(
    Query<Entity, const BodyGlow&, const ModelInstance&, const BodyGlowParts*> glows,
    GeosetLayers geosets, Res<asset::Assets<ModelAsset>> assets, Res<GlowNoise> noise,
    ResMut<render::RenderWorld> world, Local<GlowTextures> textures, Commands cmds) {
    // Three cases meet here: no parts yet, parts with another key or root, and parts that still
    // fit. The first two build, the last is skipped, so a settled glow costs one key comparison a
    // frame.
    for (auto [entity, glow, instance, built] : glows) {
        // NOTE: a glow at 0 would be taken down again in the same frame.
        if ((built != nullptr && is_same_build(*built, glow, instance.model_space)) ||
            glow.fade <= 0.0f) {
            continue;
        }
        if (built != nullptr) {
            // NOTE: the stale component stays until the new one replaces it.
            remove_parts(cmds, world.bypass_change_detection(), *built);
        }
        // When the model is not there yet nothing is inserted, so the mismatch remains and the
        // next run tries again.
        const ModelAsset* model = assets->get(instance.model);
        if (model == nullptr) {
            continue;
        }
        BuildSite site{cmds,  world.bypass_change_detection(), *model, instance, glow, *textures,
                       noise->image};
        if (std::optional<BodyGlowParts> parts = build_parts(site, geosets)) {
            cmds.entity(entity).insert(std::move(*parts));
        }
    }
}

// Drives everything that changes without a rebuild. Colour, strength and fade are read from the
// live BodyGlow, not from the parts, which is why a change to them shows at once and is left out
// of the build key.
void update_body_glows(Query<Entity, const BodyGlowParts&, const BodyGlow*, const Opacity*> glows,
                       Query<Visibility&> visibility, Query<Transform&> horns, Res<Time> time,
                       ResMut<render::RenderWorld> world, Commands cmds) {
    const float t = glow_seconds(*time);
    const float breath = glow_pulse(t, breath_hertz, breath_depth);
    const float twinkle = glow_pulse(t, twinkle_hertz, twinkle_depth);
    for (auto [entity, parts, glow, opacity] : glows) {
        if (glow == nullptr || glow->fade <= 0.0f) {
            // NOTE: `free_body_glow_parts` frees them as they go.
            cmds.entity(entity).remove<BodyGlowParts>();
            continue;
        }
        // An entity without an Opacity component counts as fully opaque.
        const float o = opacity != nullptr ? std::clamp(opacity->value, 0.0f, 1.0f) : 1.0f;
        for (const GlowShell& shell : parts.shells) {
            // Horn glows have no source, so they skip this test and are always re-tinted. A hidden
            // body shell skips the material write; its look is computed afresh from the clock when
            // it is shown again, so nothing has to catch up.
            if (shell.source) {
                const bool shown = is_geoset_shown(visibility, *shell.source);
                show_overlay(visibility, shell.entity, shown);
                if (!shown) {
                    continue;
                }
            }
            // All factors multiply, so any one of them at 0 puts the shell out, and the floor
            // keeps a negative strength from giving a negative alpha.
            const float k = std::max(glow->fade * o * breath * (shell.twinkles ? twinkle : 1.0f) *
                                         shell.brightness * glow->strength,
                                     0.0f);
            // Alpha can't go past 1, so strength above that moves into the colour. With fade 1,
            // full opacity, both pulses at 1, brightness 1 and strength 1.5, k is 1.5: alpha is 1
            // and the colour is brightened by 1.5. At fade 0.5, k is 0.75: the colour stays as
            // given and alpha is 0.75.
            GlowLook look{.color = k > 1.0f ? brightened(glow->color, k) : glow->color,
                          .alpha = std::min(k, 1.0f),
                          .offset = std::nullopt};
            // Without scrolling the offset stays empty rather than zero, which tells
            // write_glow_look that there is none to apply.
            if (shell.scrolls) {
                look.offset = glm::vec2(glow_scroll(t, shell.scroll_speed.x),
                                        glow_scroll(t, shell.scroll_speed.y));
            }
            write_glow_look(world.bypass_change_detection().materials, shell.material, look);
        }
        // By the formula in the header, growth is 0 at fade 0 and 1 at fade 1 but overshoots
        // between: at fade 0.5, x is -0.5 and the factor is 1 + 0.3 - 0.275 = 1.025.
        const float g = horn_growth(glow->fade);
        for (const HornPart& horn : parts.horn_parts) {
            auto placed = horns.get(horn.entity);
            if (!placed) {
                continue;
            }
            Transform wanted;
            // Scaling works about the origin, so this offset pins the root: a vertex p lands at
            // root * (1 - g) + p * g, which is the root itself when p is the root, for any g. At g
            // = 1 the offset is zero and the horn has its modelled shape.
            wanted.translation = horn.root * (1.0f - g);
            // The floor keeps the scale above zero, so the transform stays invertible when growth
            // is 0.
            wanted.scale = glm::vec3(std::max(g, 0.001f));
            (*placed).set_if_neq(wanted);
        }
    }
}

// Relies on the component still being readable while its removal is being reported, since the
// handles to free are stored nowhere else.
void free_body_glow_parts(Trigger<OnRemove<BodyGlowParts>> trigger,
                          Query<const BodyGlowParts&> parts, OptResMut<render::RenderWorld> world,
                          Commands cmds) {
    const auto found = parts.get(trigger.target());
    // Without a render world this returns before despawning anything, as the meshes and materials
    // live in that world.
    if (!found || !world) {
        return;
    }
    remove_parts(cmds, world.bypass_change_detection(), *found);
}

// --- Textures ---

float stars_value(std::uint32_t x, std::uint32_t y) noexcept {
    // Samples at the texel's centre. The wrapped distances below expect x and y under 64, the side
    // of the tile.
    const glm::vec2 p{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f};
    float value = 0.0f;
    // Keeps the strongest dot instead of a sum, so overlapping halos don't build up into bright
    // patches.
    for (const Dot& dot : dots) {
        const float ax = std::fabs(p.x - dot.x);
        const float ay = std::fabs(p.y - dot.y);
        // Takes the shorter way round the tile, which makes the texture repeat without a seam. For
        // texel x = 0 and the dot at 62.6063, ax is 62.1063 but dx is 1.8937.
        const float dx = std::min(ax, 64.0f - ax);
        const float dy = std::min(ay, 64.0f - ay);
        const float d = std::sqrt(dx * dx + dy * dy);
        const float near = d / dot.r;
        const float far = d / (3.0f * dot.r);
        // A narrow core plus a halo three times as wide at a quarter of the height. At the centre
        // this is 1.25 times the intensity, so a dot of 0.9863 reaches about 1.23 and needs the
        // clamp below; one radius out it is about 0.59 times the intensity.
        value = std::max(value,
                         dot.intensity * (std::exp(-near * near) + 0.25f * std::exp(-far * far)));
    }
    return std::clamp(value, 0.0f, 1.0f);
}

// Sums three octaves of value noise on grids of 2, 4 and 8 cells across the tile, each at half the
// amplitude of the one before. Whole numbers of cells are what let the pattern repeat.
float smoke_value(std::uint32_t x, std::uint32_t y) noexcept {
    const glm::vec2 q{static_cast<float>(x) / 64.0f, static_cast<float>(y) / 64.0f};
    float sum = 0.0f;
    float amplitude = 0.5f;
    for (const std::uint32_t n : {2U, 4U, 8U}) {
        const glm::vec2 g = q * static_cast<float>(n);
        const glm::vec2 cell = glm::floor(g);
        const glm::vec2 f = glm::clamp(g - cell, 0.0f, 1.0f);
        const auto ix = static_cast<std::uint32_t>(cell.x);
        const auto iy = static_cast<std::uint32_t>(cell.y);
        const auto h = [n](std::uint32_t a, std::uint32_t b) {
            // The remainder wraps the last cell's far corner onto the first column or row. At x =
            // 63 with n = 8, g is 7.875, so ix is 7 and ix + 1 = 8 becomes 0; without it the edges
            // would not match.
            const std::uint32_t k = smoke_hash(a % n, b % n, n);
            // The shifted part has at most 20 bits, so the result stays within 24 bits and the
            // division by 2^24 - 1 lands in 0 to 1.
            return static_cast<float>((k & 0xFFFFFFU) ^ (k >> 12U)) / 16777215.0f;
        };
        // Smoothstep weights flatten the blend at the cell borders, hiding the grid lines that a
        // linear blend would show. An f of 0.875 becomes about 0.957.
        const glm::vec2 s = f * f * (3.0f - 2.0f * f);
        const float top = h(ix, iy) + (h(ix + 1, iy) - h(ix, iy)) * s.x;
        const float bottom = h(ix, iy + 1) + (h(ix + 1, iy + 1) - h(ix, iy + 1)) * s.x;
        sum += amplitude * (top + (bottom - top) * s.y);
        amplitude *= 0.5f;
    }
    // 0.875 is the sum of the amplitudes 0.5, 0.25 and 0.125, so dividing by it restores the full
    // 0 to 1 range.
    return std::clamp(sum / 0.875f, 0.0f, 1.0f);
}

// Writes texels row by row, four equal bytes each, 16384 bytes in all. Wisps has no generator here
// and comes out as a uniform image; pattern_texture never requests it.
render::Image make_pattern_image(GlowPattern pattern) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(std::size_t{pattern_size} * pattern_size * 4);
    for (std::uint32_t y = 0; y < pattern_size; ++y) {
        for (std::uint32_t x = 0; x < pattern_size; ++x) {
            float v = 0.0f;
            if (pattern == GlowPattern::Stars) {
                v = stars_value(x, y);
            } else if (pattern == GlowPattern::Smoke) {
                const float s = smoke_value(x, y);
                // Squaring deepens the gaps between the smoke: 0.5 drops to 0.25 while 1 stays 1.
                v = s * s;
            }
            const std::uint8_t byte = glow_noise_byte(v);
            bytes.insert(bytes.end(), {byte, byte, byte, byte});
        }
    }
    return repeating_image(pattern_size, pattern_size, std::move(bytes));
}

namespace {

// Gathers candidates and measures them first, and spawns only after that, so both early returns
// leave no entities or assets behind. An empty result means the caller stores no parts and tries
// again.
std::optional<BodyGlowParts> build_parts(BuildSite& site, GeosetLayers& geosets) {
    std::vector<const LayerPart*> candidates;
    std::vector<std::size_t> candidate_geosets;
    for (const LayerPart& part : site.instance.parts) {
        // The range test must come first: is_glow_candidate and the later lookups by geoset depend
        // on a valid index.
        if (part.geoset < site.model.geosets.size() && is_glow_candidate(site.model, part)) {
            candidates.push_back(&part);
            candidate_geosets.push_back(part.geoset);
        }
    }
    if (candidates.empty()) {
        return std::nullopt;
    }
    // Starting from inverted infinities lets the first vertex set both corners. If no geoset has a
    // vertex, height becomes minus infinity and is rejected below.
    glm::vec3 low{std::numeric_limits<float>::infinity()};
    glm::vec3 high{-std::numeric_limits<float>::infinity()};
    for (const std::size_t g : candidate_geosets) {
        for (const Vec3& p : site.model.geosets[g].positions) {
            low = glm::min(low, glm::vec3(p[0], p[1], p[2]));
            high = glm::max(high, glm::vec3(p[0], p[1], p[2]));
        }
    }
    const float height = high.z - low.z;
    // add_shells divides by height, so a flat or empty model has to stop here.
    if (!std::isfinite(height) || height <= 0.0f) {
        return std::nullopt;
    }
    // Fallback for the centre of the dim zone: the middle of the box, 62 percent of the way up, so
    // z = 62 for a model reaching from 0 to 100. A "chest" attachment with a valid node replaces
    // it.
    glm::vec3 centre{(low.x + high.x) / 2.0f, (low.y + high.y) / 2.0f, low.z + 0.62f * height};
    if (const std::optional<std::size_t> chest = find_attachment_point(site.model, "chest")) {
        const std::size_t node = site.model.attachments[*chest].node;
        if (node < site.model.nodes.size()) {
            const Vec3& p = site.model.nodes[node].pivot;
            centre = glm::vec3(p[0], p[1], p[2]);
        }
    }
    // Records the key as requested, so the next is_same_build compares like with like, even when
    // no horns could be grown.
    BodyGlowParts parts{.shells = {},
                        .horn_parts = {},
                        .root = site.instance.model_space,
                        .trunk = site.glow.trunk,
                        .textured = site.glow.textured,
                        .horns = site.glow.horns,
                        .pattern = site.glow.pattern};
    for (const LayerPart* part : candidates) {
        auto source = geosets.get(part->entity);
        if (!source) {
            continue;
        }
        const auto [mesh, material] = *source;
        const render::Mesh* built = site.world.meshes.get(mesh.mesh);
        if (built == nullptr) {
            continue;
        }
        const render::StandardMaterial* own = site.world.materials.get(material.material);
        const render::Handle<render::Image> own_texture =
            own != nullptr ? own->base_color_texture : render::Handle<render::Image>{};
        // NOTE: the mesh is copied before the store grows, which may move it.
        const render::Mesh copy = *built;
        add_shells(site, *part, copy, own_texture, centre, height, parts);
    }
    if (site.glow.horns) {
        add_horns(site, candidate_geosets, parts);
    }
    return parts;
}

// Adds an inner and an outer shell for one geoset. Both share the filtered triangles and the
// vertex weights; they differ in push, texture, brightness and motion. The caller guarantees a
// valid geoset index and a height above 0.
void add_shells(BuildSite& site, const LayerPart& part, const render::Mesh& mesh,
                render::Handle<render::Image> own_texture, glm::vec3 centre, float height,
                BodyGlowParts& parts) {
    const Geoset& geoset = site.model.geosets[part.geoset];
    // The model's geoset and the render mesh may differ in vertex count, so indices and weights
    // are limited to vertices that both have.
    const std::size_t count = std::min(geoset.positions.size(), mesh.positions.size());
    std::vector<std::uint16_t> triangles;
    triangles.reserve(geoset.indices.size());
    // NOTE: streamed geometry is untrusted: a corner past the vertices drops its triangle.
    for (std::size_t i = 0; i + 2 < geoset.indices.size(); i += 3) {
        const std::uint16_t a = geoset.indices[i];
        const std::uint16_t b = geoset.indices[i + 1];
        const std::uint16_t c = geoset.indices[i + 2];
        if (a < count && b < count && c < count) {
            triangles.insert(triangles.end(), {a, b, c});
        }
    }
    // One weight for each mesh vertex, as the colour list must match the mesh; vertices beyond the
    // geoset's own keep full glow.
    std::vector<glm::vec4> weights(mesh.positions.size(), glm::vec4(1.0f));
    const float trunk = site.glow.trunk;
    for (std::size_t v = 0; v < count; ++v) {
        const Vec3& p = geoset.positions[v];
        const float d = glm::distance(glm::vec3(p[0], p[1], p[2]), centre) / height;
        // Distance from the chest is a share of the model's height, so the falloff suits any size:
        // trunk level up to 0.18, full glow from 0.5. At d = 0.34, s is 0.5 and, with trunk 0.08,
        // the weight is 0.08 + 0.92 * 0.5 = 0.54.
        const float s = std::clamp((d - 0.18f) / 0.32f, 0.0f, 1.0f);
        weights[v] = glm::vec4(trunk + (1.0f - trunk) * s * s * (3.0f - 2.0f * s));
    }
    const PatternLook& outer = pattern_looks[static_cast<std::size_t>(site.glow.pattern)];
    for (const bool is_outer : {false, true}) {
        render::Mesh shell = copy_geoset_mesh(mesh, triangles, is_outer ? body_shell_push : 0.0f,
                                              is_outer ? &geoset : nullptr);
        shell.colors = weights;
        const render::Handle<render::Image> texture =
            is_outer ? pattern_texture(site)
                     : (site.glow.textured ? own_texture : render::Handle<render::Image>{});
        const render::Handle<render::StandardMaterial> material =
            site.world.materials.add(glow_overlay_material(texture));
        const render::Handle<render::Mesh> shell_mesh = site.world.meshes.add(std::move(shell));
        const Entity source = part.entity;
        // Spawned hidden; update_body_glows reveals it once the source geoset is shown, so a shell
        // over a hidden geoset doesn't flash up.
        const Entity entity =
            site.cmds
                .spawn(Name{fmt::format("body glow geoset {}", part.geoset)},
                       render::Mesh3d{shell_mesh},
                       render::MeshMaterial3d{material}, Transform{},
                       Visibility{Visibility::Mode::Hidden}, render::NoFrustumCulling{},
                       render::NotShadowCaster{}, render::NotShadowReceiver{})
                .set_parent(site.instance.model_space)
                .id();
        // Queued after the spawn so that the new entity exists when the skin is copied. The
        // closure holds both entities by value because it may run after part and site are gone.
        site.cmds.queue([source, entity](World& w) { render::copy_skin(w, source, entity); });
        parts.shells.push_back(
            GlowShell{.source = source,
                      .entity = entity,
                      .material = material,
                      .mesh = shell_mesh,
                      .brightness = is_outer ? outer.brightness : inner_brightness,
                      .scrolls = is_outer,
                      .scroll_speed = is_outer ? outer.scroll : glm::vec2(0.0f),
                      .twinkles = is_outer && outer.twinkles});
    }
}

// Grows a solid horn and a glowing skin over it for each side. Requires glow.horns to be set, as
// it is dereferenced unchecked; the caller tests it. Without a usable head the body keeps its
// shells and simply has no horns.
void add_horns(BuildSite& site, std::span<const std::size_t> geosets, BodyGlowParts& parts) {
    // The instance's node count is passed in so that the returned head_node can index
    // instance.nodes below.
    const std::optional<HeadBox> box = head_box(site.model, geosets, site.instance.nodes.size());
    if (!box) {
        return;
    }
    const HornKind kind = *site.glow.horns;
    const auto kind_index = static_cast<std::size_t>(kind);
    // A reference into the cache, so the image made below is kept for later glows with the same
    // kind of horn.
    std::optional<render::Handle<render::Image>>& texture = site.textures.horns[kind_index];
    if (!texture) {
        texture = site.world.images.add(make_horn_image(kind));
    }
    const Entity head = site.instance.nodes[box->head_node];
    for (SweptHorn& horn : sweep_horns(kind, *box)) {
        render::StandardMaterial solid;
        solid.base_color = kind == HornKind::Demon ? render::srgb_color(0.34f, 0.28f, 0.37f)
                                                   : render::srgb_color(0.93f, 0.89f, 0.80f);
        solid.base_color_texture = *texture;
        solid.perceptual_roughness = 0.8f;
        solid.reflectance = 0.2f;
        std::vector<glm::vec3> pushed = horn.buffers.positions;
        for (std::size_t i = 0; i < pushed.size(); ++i) {
            // Lifts the glow 0.35 units off the solid horn along its normals, so the two surfaces
            // don't coincide; needs one normal for each position.
            pushed[i] += horn.buffers.normals[i] * 0.35f;
        }
        render::Mesh glow_mesh = horn_mesh(horn.buffers, std::move(pushed));
        glow_mesh.colors.reserve(horn.buffers.shades.size());
        // The shade fills all four channels, as the chest weights do on the body shells, and so
        // dims the glow along the horn.
        for (const float shade : horn.buffers.shades) {
            glow_mesh.colors.emplace_back(shade);
        }
        render::StandardMaterial glow = glow_overlay_material({});
        glow.double_sided = false;
        // With back faces culled, the far wall of the tube doesn't add its light on top of the
        // near one.
        glow.cull_mode = render::CullMode::Back;
        glow.depth_bias = 0.0f;
        const render::Handle<render::StandardMaterial> glow_material =
            site.world.materials.add(glow);
        const render::Handle<render::Mesh> horn_shape =
            site.world.meshes.add(horn_mesh(horn.buffers, horn.buffers.positions));
        const render::Handle<render::StandardMaterial> horn_material =
            site.world.materials.add(solid);
        const render::Handle<render::Mesh> glow_shape = site.world.meshes.add(std::move(glow_mesh));

        Transform placed = Transform::from_xyz(horn.root.x, horn.root.y, horn.root.z);
        // Starts almost invisibly small at its root; update_body_glows sets the real placement
        // from the fade.
        placed.scale = glm::vec3(0.001f);
        const Entity horn_entity = site.cmds
                                       .spawn(Name{"horn"}, render::Mesh3d{horn_shape},
                                              render::MeshMaterial3d{horn_material}, placed,
                                              Visibility{}, render::NotShadowCaster{})
                                       .set_parent(head)
                                       .id();
        // As a child of the horn with an identity transform, the glow takes on the horn's growth
        // and head movement without an update of its own.
        const Entity glow_entity = site.cmds
                                       .spawn(Name{"horn glow"}, render::Mesh3d{glow_shape},
                                              render::MeshMaterial3d{glow_material}, Transform{},
                                              Visibility{}, render::NotShadowCaster{},
                                              render::NotShadowReceiver{})
                                       .set_parent(horn_entity)
                                       .id();
        parts.horn_parts.push_back(HornPart{horn_entity, horn.root, horn_shape, horn_material});
        // Listed among the shells so that the same loops tint and free it. Having no source, it
        // follows no geoset's visibility.
        parts.shells.push_back(GlowShell{.source = std::nullopt,
                                         .entity = glow_entity,
                                         .material = glow_material,
                                         .mesh = glow_shape,
                                         .brightness = horn_brightness[kind_index],
                                         .scrolls = false,
                                         .scroll_speed = glm::vec2(0.0f),
                                         .twinkles = false});
    }
}

// Makes the smoke and stars images on first request and returns the cached handle afterwards. The
// images are shared between glows, so freeing one along with a single glow would break the others.
render::Handle<render::Image> pattern_texture(BuildSite& site) {
    switch (site.glow.pattern) {
        case GlowPattern::Smoke:
            if (!site.textures.smoke) {
                site.textures.smoke = site.world.images.add(make_pattern_image(GlowPattern::Smoke));
            }
            return *site.textures.smoke;
        case GlowPattern::Stars:
            if (!site.textures.stars) {
                site.textures.stars = site.world.images.add(make_pattern_image(GlowPattern::Stars));
            }
            return *site.textures.stars;
        case GlowPattern::Wisps:
            break;
    }
    return site.wisps;
}

// True when the existing parts can be kept. The root changes when the instance is rebuilt, and the
// trunk is compared by bits so that a NaN equals itself and doesn't force a rebuild each frame.
bool is_same_build(const BodyGlowParts& parts, const BodyGlow& glow, Entity root) noexcept {
    return parts.root == root &&
           std::bit_cast<std::uint32_t>(parts.trunk) == std::bit_cast<std::uint32_t>(glow.trunk) &&
           parts.textured == glow.textured && parts.horns == glow.horns &&
           parts.pattern == glow.pattern;
}

// Frees just what each build creates for itself, meshes and materials. Textures stay, because they
// belong to the cache, the noise resource or the model.
void remove_parts(Commands& cmds, render::RenderWorld& world, const BodyGlowParts& parts) {
    // NOTE: freed by their own handles: the shells and horns may have gone already, with the
    // old instance's model space or with the glowing entity itself.
    for (const GlowShell& shell : parts.shells) {
        cmds.despawn(shell.entity);
        world.meshes.remove(shell.mesh);
        world.materials.remove(shell.material);
    }
    for (const HornPart& horn : parts.horn_parts) {
        cmds.despawn(horn.entity);
        world.meshes.remove(horn.mesh);
        world.materials.remove(horn.material);
    }
}

// Scales in linear light, where multiplying matches brightness, then converts back and rounds to
// steps of 1/255. A channel of 0.5 with k = 1.8 goes from about 0.214 to 0.385 linear and ends at
// 167/255; a channel at 0 stays 0.
glm::vec3 brightened(glm::vec3 color, float k) noexcept {
    glm::vec3 out;
    for (int i = 0; i < 3; ++i) {
        const float srgb = ui::linear_to_srgb(ui::srgb_to_linear(color[i]) * k);
        out[i] = std::round(srgb * 255.0f) / 255.0f;
    }
    return out;
}

// Mixes a grid corner and the octave size into 32 bits, relying on unsigned wraparound. Including
// n gives the octaves different values at the same corner. The result depends on nothing else, so
// the smoke texture is the same on each run.
std::uint32_t smoke_hash(std::uint32_t a, std::uint32_t b, std::uint32_t n) noexcept {
    std::uint32_t k = (a * 131U + b * 977U + n * 7919U) * 0x9E3779B9U;
    k ^= 0x9D9AF417U;
    k ^= k >> 15U;
    k *= 739982445U;
    return k;
}

}  // namespace

}  // namespace vornhall::wc3
