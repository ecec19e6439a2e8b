#include "client/play/scenery/ground_layers.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/core/hash.hpp"
#include "engine/core/log.hpp"
#include "engine/transform/transform.hpp"

#include "client/src/underlay/underlay.hpp"
#include "content/zizor/outskirts.hpp"

namespace vornhall::play::scenery {

using namespace vornhall::ecs;
using content::scenery::CheckedScenery;

namespace {

constexpr std::string_view log_module = "scenery";
/// Half the distance between the height samples a vertex's normal is taken from, metres.
constexpr float slope_step = 0.5f;

/// One layer of one tile before it is spawned.
struct GroundLayer {
    render::Mesh mesh;
    std::string name;
    std::optional<std::uint16_t> underlay;
    float lift = 0.0f;
    bool is_transparent = false;
    render::Handle<render::Image> texture;
};

/// The layers of one tile, in order: "full", then "transitions" (each only with a mesh).
void make_tile_layers(const CheckedScenery& scenery, std::uint8_t tile, const TileAtlas& atlas,
                      float chance, render::Handle<render::Image> texture,
                      std::vector<GroundLayer>& layers);
render::StandardMaterial layer_material(const CheckedScenery& scenery, const PieceContext& context,
                                        const GroundLayer& layer);
[[nodiscard]] bool ground_casts_shadows(const CheckedScenery& scenery) noexcept;

}  // namespace

TileAtlas tile_atlas(std::uint32_t width, std::uint32_t height) noexcept {
    TileAtlas atlas;
    atlas.width = width;
    atlas.height = height;
    const std::uint32_t cell = height / 4;
    atlas.pad = height / 24;
    atlas.inner = (2 * cell) / 3;
    atlas.pitch = atlas.inner + 2 * atlas.pad;
    if (atlas.pitch == 0) {
        atlas.pitch = 1;
    }
    atlas.columns = width / atlas.pitch;
    return atlas;
}

TileRect atlas_tile(const TileAtlas& atlas, std::uint32_t column, std::uint32_t row) noexcept {
    const auto w = static_cast<float>(atlas.width);
    const auto h = static_cast<float>(atlas.height);
    const auto u_lo = static_cast<float>(column * atlas.pitch + atlas.pad);
    const auto v_lo = static_cast<float>(row * atlas.pitch + atlas.pad);
    const auto inner = static_cast<float>(atlas.inner);
    return TileRect{u_lo / w, v_lo / h, (u_lo + inner) / w, (v_lo + inner) / h};
}

std::uint64_t ground_row_seed(std::uint64_t row, std::uint64_t tile) noexcept {
    return (row * 0xC2B2AE3D27D4EB4FULL) ^ (tile * 0x165667B19E3779F9ULL);
}

float cell_random(std::uint64_t column, std::uint64_t row_seed) noexcept {
    const std::uint64_t z = splitmix64_mix((column * SplitMix64::step) ^ row_seed);
    // NOTE: the mix's last shift leaves the top 24 bits alone, so they are the drawn number's.
    return static_cast<float>(z >> 40) * 0x1.0p-24f;
}

AtlasCell full_cell(float q, float chance) noexcept {
    if (!(q < chance)) {
        return {};
    }
    const auto v = static_cast<std::uint32_t>(std::min(q / chance * 16.0f, 15.0f));
    return {4 + v % 4, v / 4};
}

float ground_height(const CheckedScenery& scenery, float x, float y) noexcept {
    return content::outskirts_height_at(scenery.ground, {x, y});
}

void add_ground_cell(LitMesh& lit, const CheckedScenery& scenery, float x0, float y0, float x1,
                     float y1, const TileRect& tile, float lightmap_half) {
    const std::array<content::Vec2, 4> corners{{{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}};
    const std::array<glm::vec2, 4> uvs{{{tile.min_u, tile.max_v},
                                        {tile.max_u, tile.max_v},
                                        {tile.max_u, tile.min_v},
                                        {tile.min_u, tile.min_v}}};
    std::array<std::uint32_t, 4> at{};
    for (std::size_t i = 0; i < 4; ++i) {
        const auto [x, y] = corners[i];
        const float dx = ground_height(scenery, x + slope_step, y) -
                         ground_height(scenery, x - slope_step, y);
        const float dy = ground_height(scenery, x, y + slope_step) -
                         ground_height(scenery, x, y - slope_step);
        const glm::vec3 normal = glm::vec3(-dx, 1.0f, dy) / std::sqrt(dx * dx + dy * dy + 1.0f);
        const glm::vec2 lightmap((x + lightmap_half) / (2.0f * lightmap_half),
                                 (lightmap_half - y) / (2.0f * lightmap_half));
        at[i] = add_lit_vertex(
            lit, LitVertex{uvs[i], {x, ground_height(scenery, x, y), -y}, lightmap}, normal);
    }
    lit.indices.insert(lit.indices.end(), {at[0], at[1], at[2], at[0], at[2], at[3]});
}

void spawn_ground_layers(const CheckedScenery& scenery, PieceContext& context, Commands& cmds) {
    if (scenery.tile_textures.size() > decal_safe_tiles) {
        log::warn(log_module, "{} ground tiles: those past {} rise above spell decals",
                  scenery.tile_textures.size(), decal_safe_tiles);
    }
    std::vector<GroundLayer> layers;
    for (std::size_t t = 0; t < scenery.tile_textures.size() && t <= 254; ++t) {
        const std::string& path = scenery.tile_textures[t];
        const wc3::ManifestFile* file = find_texture(context, path);
        if (file == nullptr) {
            log::warn(log_module, "tile texture {} is not in the manifest", path);
            continue;
        }
        const auto& size = std::get<wc3::file_kind::Texture>(file->kind);
        const TileAtlas atlas = tile_atlas(size.width, size.height);
        const float chance = atlas.columns >= 8 ? scenery.variations : 0.0f;
        make_tile_layers(scenery, static_cast<std::uint8_t>(t), atlas, chance,
                         load_image(context, file->path), layers);
    }
    const bool casts_shadows = ground_casts_shadows(scenery);
    for (GroundLayer& layer : layers) {
        const render::Handle<render::Mesh> mesh = add_mesh(context, std::move(layer.mesh));
        const render::Handle<render::StandardMaterial> material =
            add_material(context, layer_material(scenery, context, layer));
        const Entity entity = spawn_lit_piece(context, cmds, std::move(layer.name), mesh, material,
                                              {content::scenery::LightmapPieceKind::Ground, 0});
        auto placed = cmds.entity(entity);
        placed.insert(transform::Transform::from_xyz(0.0f, layer.lift, 0.0f));
        if (layer.underlay) {
            placed.insert(client::Underlay{*layer.underlay});
        }
        if (!casts_shadows) {
            placed.insert(render::NotShadowCaster{});
        }
    }
}

namespace {

void make_tile_layers(const CheckedScenery& scenery, std::uint8_t tile, const TileAtlas& atlas,
                      float chance, render::Handle<render::Image> texture,
                      std::vector<GroundLayer>& layers) {
    const content::scenery::PaintedSquare square = content::scenery::painted_square(scenery);
    const std::uint32_t n = square.corners_per_side;
    const float c = square.cell_size;
    const float half = content::scenery::half_side(square);
    if (scenery.corners.size() != static_cast<std::size_t>(n) * n) {
        return;
    }
    LitMesh full;
    LitMesh transitions;
    const auto corner = [&](std::uint32_t line, std::uint32_t column) {
        return scenery.corners[static_cast<std::size_t>(line) * n + column];
    };
    for (std::uint32_t r = 0; r + 1 < n; ++r) {
        const std::uint64_t seed = ground_row_seed(r, tile);
        const float y0 = static_cast<float>(r) * c - half;
        for (std::uint32_t k = 0; k + 1 < n; ++k) {
            const std::uint8_t sw = corner(r, k);
            const std::uint8_t se = corner(r, k + 1);
            const std::uint8_t nw = corner(r + 1, k);
            const std::uint8_t ne = corner(r + 1, k + 1);
            const std::uint8_t lowest = std::min({sw, se, nw, ne});
            const bool covers = sw == tile || se == tile || nw == tile || ne == tile;
            if (lowest != tile && !covers) {
                continue;
            }
            const float q = cell_random(k, seed);
            const float x0 = static_cast<float>(k) * c - half;
            if (lowest == tile) {
                const AtlasCell cell = full_cell(q, chance);
                add_ground_cell(full, scenery, x0, y0, x0 + c, y0 + c,
                                atlas_tile(atlas, cell.column, cell.row), half);
            } else {
                const std::uint32_t column = 2 * (sw == tile ? 1 : 0) + (se == tile ? 1 : 0);
                const std::uint32_t row = 2 * (nw == tile ? 1 : 0) + (ne == tile ? 1 : 0);
                add_ground_cell(transitions, scenery, x0, y0, x0 + c, y0 + c,
                                atlas_tile(atlas, column, row), half);
            }
        }
    }
    if (std::optional<render::Mesh> mesh = finish_lit_mesh(std::move(full))) {
        layers.push_back(GroundLayer{std::move(*mesh), fmt::format("ground layer {} (full)", tile),
                                     std::nullopt, 0.0f, false, texture});
    }
    if (std::optional<render::Mesh> mesh = finish_lit_mesh(std::move(transitions))) {
        layers.push_back(GroundLayer{std::move(*mesh),
                                     fmt::format("ground layer {} (transitions)", tile),
                                     static_cast<std::uint16_t>(tile + 1),
                                     static_cast<float>(tile) * 0.001f, true, texture});
    }
}

render::StandardMaterial layer_material(const CheckedScenery& scenery, const PieceContext& context,
                                        const GroundLayer& layer) {
    render::StandardMaterial material;
    const content::Color& tint = scenery.ground_tint;
    material.base_color = render::srgb_color(tint.r, tint.g, tint.b);
    material.base_color_texture = layer.texture;
    if (context.assets->ground_occlusion) {
        material.occlusion_texture = *context.assets->ground_occlusion;
    }
    material.perceptual_roughness = 1.0f;
    material.reflectance = 0.05f;
    material.ior = wet_ior(scenery.wet);
    material.lightmap_exposure = context.lightmap_exposure;
    material.alpha_mode.kind =
        layer.is_transparent ? render::AlphaModeKind::Blend : render::AlphaModeKind::Opaque;
    return material;
}

bool ground_casts_shadows(const CheckedScenery& scenery) noexcept {
    return scenery.outskirts && scenery.outskirts->shape.crater.has_value();
}

}  // namespace

}  // namespace vornhall::play::scenery
