/*
 * Lays a square grid of ground cells round the painted area and spawns it as one lightmapped mesh.
 * The grid is sized from the extent, cells belonging to the painted ground are left out, and the
 * others take an atlas tile chosen from their row and column seeds. Material and entity are made
 * only if some triangle remains.
 */
#include "client/play/scenery/outskirts.hpp"

#include <cmath>
#include <utility>

#include "engine/render/render_plugin.hpp"

#include "client/play/scenery/ground_layers.hpp"

namespace vornhall::play::scenery {

using namespace vornhall::ecs;
using content::scenery::CheckedScenery;

namespace {

/// Added to the outskirts' tile index in their seed, so their variations differ from the
/// painted ground's.
constexpr std::uint64_t outskirts_seed_offset = 100;

}  // namespace

// Rounds up to whole cells and centres them on the origin, so the grid may reach past the extent:
// extent 5 with cells of 4 gives ceil(2.5) = 3 cells from -6 to 6.
OutskirtsGrid outskirts_grid(float extent, float cell_size) noexcept {
    OutskirtsGrid grid;
    grid.cell_size = cell_size;
    grid.cells = saturating_u32(std::ceil(2.0f * extent / cell_size));
    grid.start = -(static_cast<float>(grid.cells) * cell_size) / 2.0f;
    return grid;
}

// The cell's centre decides, so a cell is left out whole or kept whole. With a half side of 4 and
// cells of 2, x0 = 2 has its centre at 3 and is painted; x0 = 4 is not. A centre exactly on the
// border is not painted.
bool is_painted_cell(float x0, float y0, float cell_size, float painted_half) noexcept {
    return painted_half > std::fabs(x0 + cell_size / 2.0f) &&
           painted_half > std::fabs(y0 + cell_size / 2.0f);
}

void spawn_outskirts_ground(const CheckedScenery& scenery, PieceContext& context, Commands& cmds) {
    if (!scenery.outskirts || scenery.outskirts->tile >= scenery.tile_textures.size()) {
        return;
    }
    const std::uint8_t tile = scenery.outskirts->tile;
    const wc3::ManifestFile* file = find_texture(context, scenery.tile_textures[tile]);
    if (file == nullptr) {
        return;
    }
    const auto& size = std::get<wc3::file_kind::Texture>(file->kind);
    const TileAtlas atlas = tile_atlas(size.width, size.height);
    // An atlas with fewer than 8 columns gets chance 0, whatever the scenery asks for.
    const float chance = atlas.columns >= 8 ? scenery.variations : 0.0f;
    const float extent = scenery.outskirts->shape.extent;
    const float c = scenery.ground.cell_size;
    const float painted_half =
        content::scenery::half_side(content::scenery::painted_square(scenery));
    const OutskirtsGrid grid = outskirts_grid(extent, c);

    LitMesh lit;
    for (std::uint32_t r = 0; r < grid.cells; ++r) {
        // The sum is made in 64 bits, so a tile index of 255 gives 355 and does not wrap.
        const std::uint64_t seed = ground_row_seed(r, tile + outskirts_seed_offset);
        const float y0 = grid.start + static_cast<float>(r) * c;
        for (std::uint32_t k = 0; k < grid.cells; ++k) {
            const float x0 = grid.start + static_cast<float>(k) * c;
            if (is_painted_cell(x0, y0, c, painted_half)) {
                continue;
            }
            const AtlasCell cell = full_cell(cell_random(k, seed), chance);
            add_ground_cell(lit, scenery, x0, y0, x0 + c, y0 + c,
                            atlas_tile(atlas, cell.column, cell.row), extent);
        }
    }
    std::optional<render::Mesh> mesh = finish_lit_mesh(std::move(lit));
    // No mesh is left when the painted square covers the whole grid.
    if (!mesh) {
        return;
    }
    render::StandardMaterial material;
    const content::Color& tint = scenery.ground_tint;
    material.base_color = render::srgb_color(tint.r, tint.g, tint.b);
    material.base_color_texture = load_image(context, file->path);
    material.perceptual_roughness = 1.0f;
    material.reflectance = 0.05f;
    material.ior = wet_ior(false);
    material.lightmap_exposure = context.lightmap_exposure;
    const Entity entity = spawn_lit_piece(
        context, cmds, "outskirts", add_mesh(context, std::move(*mesh)),
        add_material(context, std::move(material)),
        {content::scenery::LightmapPieceKind::OutskirtsGround, 0});
    // Without a crater the outskirts are kept from casting shadows.
    if (!scenery.outskirts->shape.crater) {
        cmds.entity(entity).insert(render::NotShadowCaster{});
    }
}

}  // namespace vornhall::play::scenery
