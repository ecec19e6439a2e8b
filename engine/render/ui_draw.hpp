#pragma once
// The interface's draw list: instanced quads the UI layer builds each frame and the renderer
// draws over the window's cameras, in order. Each quad is a rounded box (fill, border,
// optional texture), a glyph, a blurred shadow or a gradient, placed by a 2×3 transform and
// cut by a clip rectangle. All lengths are physical pixels, colours linear with straight
// alpha.

#include <cstdint>
#include <vector>

#include <glm/vec2.hpp>
#include <glm/vec4.hpp>

#include "engine/render/asset_store.hpp"
#include "engine/render/image.hpp"

namespace vornhall::render {

/// What a UI quad draws.
enum class UiQuadKind : std::uint8_t {
    /// A rounded box: fill (times the texture), border in `border_color`.
    Box = 0,
    /// Coverage from the texture's alpha, in `color`.
    Glyph = 1,
    /// A rounded box blurred by `params.y`.
    Shadow = 2,
    /// A rounded box filled from a 1-pixel-high colour ramp along `params.z` (radians).
    LinearGradient = 3,
    /// A rounded box filled from a ramp swept clockwise from the angle in `params.z` about
    /// the centre in `uv.xy` (fractions of the box).
    ConicGradient = 4,
};

/// One quad. `rect` is in the quad's local space (x, y of the top-left, width, height),
/// which `axes` and `translation` map to the surface.
struct UiQuad {
    glm::vec4 rect{0.0f};
    /// Local x axis (xy) and y axis (zw) on the surface.
    glm::vec4 axes{1.0f, 0.0f, 0.0f, 1.0f};
    glm::vec2 translation{0.0f};
    /// Texture coordinates of the rect's corners (u0, v0, u1, v1).
    glm::vec4 uv{0.0f, 0.0f, 1.0f, 1.0f};
    glm::vec4 color{1.0f};
    glm::vec4 border_color{0.0f};
    /// Corner radii: top-left, top-right, bottom-right, bottom-left.
    glm::vec4 radii{0.0f};
    /// Border widths: left, top, right, bottom.
    glm::vec4 border{0.0f};
    /// Surface clip rectangle (min x, min y, max x, max y).
    glm::vec4 clip{-1e9f, -1e9f, 1e9f, 1e9f};
    /// x: `UiQuadKind`, y: blur, z: angle, w: border side (0 all, 1 left, 2 top, 3 right,
    /// 4 bottom).
    glm::vec4 params{0.0f};
};

/// A run of quads sharing one texture.
struct UiBatch {
    /// None: the white texture.
    Handle<Image> texture;
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

/// The frame's UI.
struct UiDrawList {
    std::vector<UiQuad> quads;
    std::vector<UiBatch> batches;

    /// Appends a quad, starting a new batch when the texture differs from the last one.
    void push(const UiQuad& quad, Handle<Image> texture = {});
    void clear() {
        quads.clear();
        batches.clear();
    }
};

/// The UI drawn into one render-target image (after the cameras that draw into it).
struct UiTargetDrawList {
    Handle<Image> target;
    UiDrawList list;
    /// Physical pixels of the image per logical pixel of the interface laid out in it, the UI
    /// scale left out (its `ui::UiTargetImage`'s factor, as last drawn; default 1).
    float scale_factor = 1.0f;
};

}  // namespace vornhall::render
