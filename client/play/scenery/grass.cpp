/*
 * Scatters grass from one random stream per cell, merges the blades into patches and shows or
 * hides those patches by camera distance. spawn_grass walks the cells, scatter_cell decides where
 * tufts stand, and add_tuft appends their blades to the chunk that holds the root; each chunk then
 * becomes one entity. The number and order of draws within a cell shape everything drawn after
 * them, so adding or moving a draw changes the grass. The vertex colour's alpha carries a blade
 * mark from add_tuft, which lean_grass decodes.
 */
#include "client/play/scenery/grass.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <map>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "engine/render/render_plugin.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/scenery/ground_layers.hpp"
#include "content/zizor/shape.hpp"

namespace vornhall::play::scenery {

using namespace vornhall::ecs;
using content::scenery::CheckedScenery;
using content::scenery::Grass;

namespace {

/// Tufts keep this far from a pool's shape, metres.
constexpr float pool_margin = 1.0f;

/// The blades of one 8 m square.
struct GrassChunk {
    // The three lists run in parallel, and every three entries make one blade's triangle.
    std::vector<glm::vec3> positions;
    std::vector<glm::vec4> colors;
    std::vector<glm::vec2> lightmap;
};

/// Chunks by (kx, kz), in ascending order of kx, then kz.
using GrassChunks = std::map<std::pair<std::int32_t, std::int32_t>, GrassChunk>;

void scatter_cell(const CheckedScenery& scenery, std::uint32_t row, std::uint32_t column,
                  GrassChunks& chunks);
void add_tuft(SplitMix64& generator, glm::vec3 root, glm::vec3 color, float height,
              glm::vec2 lightmap, GrassChunk& chunk);
[[nodiscard]] std::int32_t chunk_key(float coordinate) noexcept;

}  // namespace

// Column and row fill separate halves of the seed, so cells (1, 2) and (2, 1) differ; the xor is
// reversible and keeps all seeds distinct.
SplitMix64 grass_generator(std::uint32_t column, std::uint32_t row) noexcept {
    return SplitMix64{((std::uint64_t{column} << 32) | row) ^ SplitMix64::step};
}

float splitmix_draw(SplitMix64& generator) noexcept { return generator.next_f32(); }

std::uint32_t grass_attempts(float cell_size, float density, SplitMix64& generator) noexcept {
    return saturating_u32(std::trunc(cell_size * (density * cell_size) + splitmix_draw(generator)));
}

void spawn_grass(const CheckedScenery& scenery, PieceContext& context, Commands& cmds) {
    const std::uint32_t n = scenery.ground.corners_per_side;
    const bool any_grass = std::ranges::any_of(
        scenery.tile_grass, [](const std::optional<Grass>& grass) { return grass.has_value(); });
    // Fewer than two corners a side make no cell, and the size check keeps scatter_cell's corner
    // lookups within the array.
    if (!any_grass || n < 2 || scenery.corners.size() != static_cast<std::size_t>(n) * n) {
        return;
    }
    GrassChunks chunks;
    for (std::uint32_t r = 0; r + 1 < n; ++r) {
        for (std::uint32_t k = 0; k + 1 < n; ++k) {
            scatter_cell(scenery, r, k, chunks);
        }
    }
    if (chunks.empty()) {
        return;
    }
    render::StandardMaterial grass;
    grass.base_color = glm::vec4(1.0f);
    grass.perceptual_roughness = 1.0f;
    grass.reflectance = 0.1f;
    // A blade is a single triangle, so it must be drawn from both sides.
    grass.cull_mode = render::CullMode::None;
    grass.lightmap_exposure = context.lightmap_exposure;
    // NOTE: the blades sway with the shaders' clock.
    grass.moves_with_clock = true;
    const render::Handle<render::StandardMaterial> material = add_material(context, grass);
    // Blades reuse the ground's lightmap, since their second coordinates are places on the ground.
    // All patches share this one material, so setting it once is enough.
    if (const std::optional<render::Handle<render::Image>> lightmap =
            piece_lightmap(context, {content::scenery::LightmapPieceKind::Ground, 0})) {
        context.baked_surfaces.push_back(material);
        render::StandardMaterial* lit = context.assets->world.materials.get_mut(material);
        lit->lightmap = *lightmap;
    }
    for (auto& [key, chunk] : chunks) {
        render::Mesh mesh;
        // The count is read before the positions are moved out, because the normals and
        // coordinates below need it.
        const std::size_t count = chunk.positions.size();
        mesh.positions = std::move(chunk.positions);
        // Upward normals light the blades like level ground, whichever way each one faces.
        mesh.normals.assign(count, glm::vec3(0.0f, 1.0f, 0.0f));
        mesh.uv0.assign(count, glm::vec2(0.0f));
        mesh.colors = std::move(chunk.colors);
        mesh.uv1 = std::move(chunk.lightmap);
        mesh.aabb = render::compute_aabb(mesh.positions);
        // The key counts whole patches: (-1, 2) covers x from -8 to 0 and z from 16 to 24.
        const glm::vec2 min(static_cast<float>(key.first) * grass_patch_size,
                            static_cast<float>(key.second) * grass_patch_size);
        const Entity patch =
            cmds.spawn(Name{"grass"}, render::Mesh3d{add_mesh(context, std::move(mesh))},
                       render::MeshMaterial3d{material}, transform::Transform{},
                       render::NotShadowCaster{},
                       GrassPatch{min, min + glm::vec2(grass_patch_size),
                                  context.purpose == PiecePurpose::Match})
                .id();
        // Match patches start hidden until show_near_grass reveals them; the others are unmanaged
        // and would never be revealed.
        if (context.purpose == PiecePurpose::Match) {
            // NOTE: the grass system shows the patches near the camera.
            cmds.entity(patch).insert(transform::Visibility{transform::Visibility::Mode::Hidden});
        }
        mark_piece(context.purpose, patch, cmds);
    }
}

float grass_distance(const GrassPatch& patch, float x, float z) noexcept {
    // Clamping gives the nearest point of the square. For a square from (0, 0) to (8, 8), the
    // point (11, 12) is 3 and 4 away along the axes, so 5 in all.
    return std::hypot(std::clamp(x, patch.min.x, patch.max.x) - x,
                      std::clamp(z, patch.min.y, patch.max.y) - z);
}

glm::vec3 lean_grass(glm::vec3 world, float mark, float time, glm::vec3 camera) noexcept {
    if (mark < 1.5f) {
        return world;
    }
    // A foot has mark 2 and so h = 0, which makes both the bend and the sinking zero and keeps the
    // blade rooted.
    const float h = mark - 2.0f;
    // The unbent position is kept because world.x and world.z change before the camera distance is
    // taken.
    const float px = world.x;
    const float pz = world.z;
    // The gust stays between 0.1 and 1, and its phase depends on position, so it travels over the
    // ground.
    const float gust = 0.55f + 0.45f * std::sin(0.7f * time - (0.23f * px + 0.11f * pz));
    const float flutter = std::sin(2.3f * time + 3.1f * px + 2.3f * pz);
    const float bend = (0.6f + 0.4f * flutter) * gust * h * 0.22f;
    world.x += bend;
    world.z += 0.45f * bend;
    const float away = std::hypot(px - camera.x, pz - camera.z);
    // Eases from 0 at 18 m to 1 at `grass_reach`. At 21 m s is 0.5 and a tip sinks by 0.6 h; at 24
    // m it sinks by 1.2 h, below its own root, so hiding the patch there causes no visible jump.
    const float s = std::clamp((away - 18.0f) / (grass_reach - 18.0f), 0.0f, 1.0f);
    world.y -= h * 1.2f * (s * s * (3.0f - 2.0f * s));
    return world;
}

void show_near_grass(Res<Settings> settings,
                     Query<const transform::GlobalTransform&, With<WorldCamera>> cameras,
                     Query<const GrassPatch&, transform::Visibility&> patches) {
    std::optional<glm::vec3> camera;
    int count = 0;
    for (const transform::GlobalTransform& placed : cameras) {
        camera = placed.translation();
        ++count;
    }
    const bool is_shown_at_all = count == 1 && settings->graphics.grass;
    for (auto [patch, visibility] : patches) {
        if (!patch.managed) {
            continue;
        }
        // The camera is read only after `is_shown_at_all` holds, which guarantees that exactly one
        // was found.
        const bool is_shown =
            is_shown_at_all && grass_distance(patch, camera->x, camera->z) < grass_reach;
        visibility.set_if_neq(transform::Visibility{is_shown
                                                        ? transform::Visibility::Mode::Inherited
                                                        : transform::Visibility::Mode::Hidden});
    }
}

namespace {

void scatter_cell(const CheckedScenery& scenery, std::uint32_t row, std::uint32_t column,
                  GrassChunks& chunks) {
    const std::uint32_t n = scenery.ground.corners_per_side;
    const float c = scenery.ground.cell_size;
    const float half = content::scenery::half_side(content::scenery::painted_square(scenery));
    const auto grass_at = [&](std::uint32_t line, std::uint32_t col) -> const Grass* {
        const std::uint8_t tile = scenery.corners[static_cast<std::size_t>(line) * n + col];
        if (tile >= scenery.tile_grass.size() || !scenery.tile_grass[tile]) {
            return nullptr;
        }
        return &*scenery.tile_grass[tile];
    };
    // SW, SE, NW, NE.
    const std::array<const Grass*, 4> corners{grass_at(row, column), grass_at(row, column + 1),
                                              grass_at(row + 1, column),
                                              grass_at(row + 1, column + 1)};
    float most = 0.0f;
    for (const Grass* grass : corners) {
        if (grass != nullptr) {
            // Attempts are counted for the densest corner and thinned afterwards for the others.
            most = std::max(most, grass->density);
        }
    }
    // Stopping here also keeps zero out of the division by `most` below.
    if (!(most > 0.0f)) {
        return;
    }
    SplitMix64 generator = grass_generator(column, row);
    const std::uint32_t attempts = grass_attempts(c, most, generator);
    const float x0 = static_cast<float>(column) * c - half;
    const float y0 = static_cast<float>(row) * c - half;
    for (std::uint32_t attempt = 0; attempt < attempts; ++attempt) {
        // All four draws come before any rejection: two for the place, one for the corner and one
        // for keeping the tuft.
        const float u = splitmix_draw(generator);
        const float w = splitmix_draw(generator);
        const float p = splitmix_draw(generator);
        const float q = splitmix_draw(generator);
        // Running sums of the four corners' bilinear weights. With u = 0.25 and w = 0.5 they are
        // 0.375, 0.5 and 0.875, so p = 0.6 picks NW; the remaining 0.125 belongs to NE.
        const float sw = (1.0f - u) * (1.0f - w);
        const float se = sw + u * (1.0f - w);
        const float nw = se + (1.0f - u) * w;
        const std::size_t pick = sw > p ? 0 : se > p ? 1 : nw > p ? 2 : 3;
        const Grass* grass = corners[pick];
        // A corner with a quarter of the greatest density keeps a quarter of the tufts that pick
        // it, and the densest keeps all of its own.
        if (grass == nullptr || q >= grass->density / most) {
            continue;
        }
        const float px = x0 + u * c;
        const float py = y0 + w * c;
        const bool near_pool = std::ranges::any_of(scenery.pools, [&](const auto& pool) {
            return content::shape_distance(pool.basin.shape, {px, py}) < pool_margin;
        });
        if (near_pool) {
            continue;
        }
        const glm::vec3 color(render::srgb_color(grass->color.r, grass->color.g, grass->color.b));
        const glm::vec3 root(px, ground_height(scenery, px, py), -py);
        const glm::vec2 lightmap((px + half) / (2.0f * half), (half - py) / (2.0f * half));
        // The root alone chooses the chunk, so a tuft is never split. The chunk is created only
        // once a tuft is certain, so none stays empty.
        GrassChunk& chunk = chunks[{chunk_key(px), chunk_key(-py)}];
        add_tuft(generator, root, color, grass->height, lightmap, chunk);
    }
}

void add_tuft(SplitMix64& generator, glm::vec3 root, glm::vec3 color, float height,
              glm::vec2 lightmap, GrassChunk& chunk) {
    const float brightness = 0.85f + 0.3f * splitmix_draw(generator);
    // Between 4 and 7 blades, as the draw stays below 1: 0.6 gives 4 + 2 = 6.
    const auto blades = 4 + static_cast<std::uint32_t>(4.0f * splitmix_draw(generator));
    for (std::uint32_t blade = 0; blade < blades; ++blade) {
        // Six draws per blade, each in its own statement so that their order is fixed.
        const float lean_direction = splitmix_draw(generator) * 2.0f * std::numbers::pi_v<float>;
        const float offset = splitmix_draw(generator);
        const float h = (0.5f + 0.5f * splitmix_draw(generator)) * height;
        const float lean = 0.2f + 0.4f * splitmix_draw(generator);
        const float facing = splitmix_draw(generator) * std::numbers::pi_v<float>;
        const float shade = (0.92f + 0.16f * splitmix_draw(generator)) * brightness;
        const glm::vec3 lean_axis(std::cos(lean_direction), 0.0f, std::sin(lean_direction));
        // Foot and tip move along the same axis, so the blades fan outwards from the root.
        const glm::vec3 base = root + 0.06f * offset * lean_axis;
        const float width = 0.1f * h + 0.012f;
        const glm::vec3 half_width =
            (width / 2.0f) * glm::vec3(std::cos(facing), 0.0f, std::sin(facing));
        const glm::vec3 tip = base + glm::vec3(h * lean * lean_axis.x, h, h * lean * lean_axis.z);
        const glm::vec3 foot_color = glm::min(0.55f * shade * color, glm::vec3(1.0f));
        const glm::vec3 tip_color = glm::min(1.2f * shade * color, glm::vec3(1.0f));
        chunk.positions.insert(chunk.positions.end(), {base - half_width, base + half_width, tip});
        // Alpha is 2 plus the height above the foot, so a 0.4 m tip stores 2.4; lean_grass leaves
        // values below 1.5 unmoved.
        chunk.colors.insert(chunk.colors.end(), {glm::vec4(foot_color, 2.0f),
                                                 glm::vec4(foot_color, 2.0f),
                                                 glm::vec4(tip_color, 2.0f + h)});
        // One lightmap point for the whole blade lights it evenly, as the ground at its root.
        chunk.lightmap.insert(chunk.lightmap.end(), {lightmap, lightmap, lightmap});
    }
}

std::int32_t chunk_key(float coordinate) noexcept {
    // Rounding down keeps squares equal across zero: -0.5 falls in -1 and 0.5 in 0, where
    // truncation would merge both.
    const float cell = std::floor(coordinate / grass_patch_size);
    if (std::isnan(cell)) {
        return 0;
    }
    // The float literal rounds up to 2147483648, so this catches every value too large for the
    // cast, whose result would be undefined.
    if (cell >= 2147483647.0f) {
        return std::numeric_limits<std::int32_t>::max();
    }
    if (cell <= -2147483648.0f) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(cell);
}

}  // namespace

}  // namespace vornhall::play::scenery
