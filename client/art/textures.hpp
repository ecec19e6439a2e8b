#pragma once
// Placeholder textures drawn in code: figure skins, glows and decals, the ground's tile
// atlases, wall, cliff, brick and ceiling surfaces, the sky, water frames, portraits, icons,
// plain material swatches, neutral lightmaps and the interface's frames, panels and buttons. Each
// is a single-level 8-bit RGBA image; the texture loader adds the mip chain when it loads the file.

#include <array>
#include <cstdint>
#include <vector>

#include "engine/asset/image.hpp"

namespace vornhall::art {

/// What a texture shows.
enum class TextureKind : std::uint8_t {
    FigureSkin,  ///< four regions: cloth, skin, boots, face (see figure.cpp)
    Glow,        ///< a soft white disc on transparent black
    Footprint,   ///< a dark sole print on transparent black
    Decal,       ///< a ring mark on transparent black
    TileAtlas,   ///< a terrain atlas of 4 rows: transitions in columns 0-3, variations after
    SmallAtlas,  ///< the same with 4 columns only (no variations)
    Wall,        ///< dressed stone courses
    Cliff,       ///< rough vertical rock
    Brick,       ///< running-bond bricks
    Ceiling,     ///< wooden planks
    Sky,         ///< a gradient from the horizon up with a few clouds
    Water,       ///< one frame of rippling water (`frame` 0 to 44)
    Portrait,    ///< a head and shoulders on a plain background
    Icon,        ///< a framed emblem
    Swatch,      ///< a plain material colour with grain
    Lightmap,    ///< neutral baked light
    Frame,       ///< an interface border sliced in thirds: a bronze band round a clear middle
    Panel,       ///< a dark interface surface with faint grain, in the main colour
    Parchment,   ///< aged paper, darker towards its edges
    Tick,        ///< a pale tick on transparent black
    Plate,       ///< a dialog's header plate where the dialog cuts it, clear elsewhere
    PanelButton, ///< a small framed button with a pale cross where the panel cuts it
    LitRim,      ///< a button's light: a bright white rim fading to a faint middle, for a label
};

/// What an icon shows on its framed background.
enum class IconGlyph : std::uint8_t {
    Emblem,  ///< a diamond in the second colour
    Book,    ///< a closed book with a gold mark
    Head,    ///< a head and shoulders
    Scroll,  ///< a written sheet between two rolls
    Chest,   ///< a banded chest with coins on its lid
    Gear,    ///< a toothed wheel
    Triangle, ///< a green triangle (a raid marker)
    Cross,    ///< a red cross (a raid marker)
    Skull,    ///< a pale skull (a raid marker)
};

/// How to draw one texture. The same recipe always gives the same pixels.
struct TextureRecipe {
    TextureKind kind = TextureKind::Swatch;
    std::array<std::uint8_t, 3> tint{160, 160, 160};   ///< main colour (sRGB)
    std::array<std::uint8_t, 3> second{90, 90, 90};    ///< second colour (sRGB)
    std::array<std::uint8_t, 3> third{200, 170, 140};  ///< third colour (sRGB)
    std::uint32_t seed = 1;                            ///< picks the noise pattern
    std::uint32_t frame = 0;                           ///< water frame number
    IconGlyph glyph = IconGlyph::Emblem;               ///< what an icon shows
    bool operator==(const TextureRecipe&) const = default;
};

/// Width and height of the texture a recipe draws.
[[nodiscard]] std::array<std::uint32_t, 2> texture_size(TextureKind kind);

/// Draws a recipe: an sRGB 8-bit RGBA image of one level.
[[nodiscard]] asset::Image draw_texture(const TextureRecipe& recipe);

/// The grey that a neutral lightmap holds, as a linear value: a baked surface that shows it
/// receives as much light from the lightmap as the ambient light would have given it under the
/// default lighting (sun 9000 lux, ambient 600 at full white), so baked and unbaked ground
/// look alike there.
[[nodiscard]] float neutral_lightmap_level();

/// Layout of a terrain atlas: 4 rows of square cells, each an inner tile with a pad of a
/// sixth of the cell's side around it.
struct AtlasLayout {
    std::uint32_t pad = 0;
    std::uint32_t inner = 0;
    std::uint32_t pitch = 1;
    std::uint32_t columns = 0;
};
/// The layout the ground code reads from a texture of `width` × `height` pixels.
[[nodiscard]] AtlasLayout atlas_layout(std::uint32_t width, std::uint32_t height);

}  // namespace vornhall::art
