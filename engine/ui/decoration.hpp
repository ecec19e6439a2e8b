#pragma once
// What a UI node draws besides text: background, per-side border colours, rounded
// corners, shadows, an outline, gradients and images. None of these affect layout except an
// image node's natural size. Colours are sRGB with straight alpha (`ui::Color`).

#include <cstdint>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/asset/handle.hpp"
#include "engine/asset/image.hpp"
#include "engine/render/asset_store.hpp"
#include "engine/render/image.hpp"
#include "engine/ui/color.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/style.hpp"

namespace vornhall::ui {

/// The node's fill inside its border (default transparent: nothing is drawn).
struct BackgroundColor {
    Color color = transparent;
    bool operator==(const BackgroundColor&) const = default;
};

/// Colours of the border's four sides (widths come from `Node::border`).
struct BorderColor {
    Color left = transparent;
    Color right = transparent;
    Color top = transparent;
    Color bottom = transparent;

    [[nodiscard]] static constexpr BorderColor all(Color c) noexcept { return {c, c, c, c}; }
    bool operator==(const BorderColor&) const = default;
};

/// Corner radii (percentages are of the node's smaller side; default square corners).
struct BorderRadius {
    Val top_left = px(0);
    Val top_right = px(0);
    Val bottom_right = px(0);
    Val bottom_left = px(0);

    [[nodiscard]] static constexpr BorderRadius all(Val v) noexcept { return {v, v, v, v}; }
    bool operator==(const BorderRadius&) const = default;
};

/// One box shadow (drawn under the node, following its corner radii).
struct ShadowStyle {
    Color color{0.0f, 0.0f, 0.0f, 0.5f};
    Val x_offset = px(4);
    Val y_offset = px(4);
    /// Grows (or with a negative value shrinks) the shadow's box.
    Val spread_radius = px(0);
    Val blur_radius = px(8);
    bool operator==(const ShadowStyle&) const = default;
};

/// Shadows under the node, drawn in order.
struct BoxShadow {
    std::vector<ShadowStyle> shadows;
    bool operator==(const BoxShadow&) const = default;
};

/// A line drawn outside the border box; it takes no room.
struct Outline {
    Val width = px(1);
    /// Gap between the border box and the outline.
    Val offset = px(0);
    Color color = white;
    bool operator==(const Outline&) const = default;
};

/// Space a gradient mixes its colours in.
enum class InterpolationColorSpace : std::uint8_t { Srgb, LinearRgb, Oklab };

/// One stop of a gradient.
struct ColorStop {
    Color color = white;
    /// 0..1 along the gradient; none spreads stops evenly between their neighbours.
    std::optional<float> position;
    /// Where between this stop and the next the colours are half mixed (0..1, default half way).
    float hint = 0.5f;
    bool operator==(const ColorStop&) const = default;
};

/// A gradient filling the node's background area (over `BackgroundColor`).
struct Gradient {
    /// Along a line, or swept around a centre.
    enum class Kind : std::uint8_t { Linear, Conic };
    Kind kind = Kind::Linear;
    /// Linear: direction in radians, 0 pointing up, clockwise (CSS angles). Conic: start
    /// angle of the sweep, 0 up, clockwise, about `center`.
    float angle = 0.0f;
    /// Conic centre as a fraction of the node's size (default the middle).
    glm::vec2 center{0.5f, 0.5f};
    std::vector<ColorStop> stops;
    InterpolationColorSpace color_space = InterpolationColorSpace::Oklab;
    bool operator==(const Gradient&) const = default;
};

/// Gradients drawn over the node's background, in order.
struct BackgroundGradient {
    std::vector<Gradient> gradients;
    bool operator==(const BackgroundGradient&) const = default;
};

/// How an image fills its node.
enum class ImageMode : std::uint8_t {
    /// The image's natural size sets the node's content size; drawn stretched over it.
    Auto,
    Stretch,
    /// Repeated at its natural size; `stretch_value` scales the tile first.
    Tiled,
    /// Nine-slice: the corners keep their size, edges and centre stretch (or tile).
    Sliced,
    /// Only the left and right ends keep their size; the middle stretches (bars).
    HorizontalBar,
};

/// A nine-slice cut: texels kept at each edge.
struct SliceBorder {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;
    bool operator==(const SliceBorder&) const = default;
};

/// A cell of an image cut into `columns`×`rows` equal cells, counted row by row.
struct AtlasCell {
    int columns = 1;
    int rows = 1;
    int index = 0;
    bool operator==(const AtlasCell&) const = default;
};

/// An image drawn over the node's padding box (inside its border).
struct ImageNode {
    /// The render world's image to draw.
    render::Handle<render::Image> image;
    /// A loaded image instead: with the asset plugin and the renderer, the UI copies it into
    /// the render world (again when it changes) and sets `image` (default none).
    asset::Handle<asset::Image> texture{};
    /// Multiplies the texels (default white).
    Color color = white;
    /// Part of the image in texels; none uses the whole image (or the atlas cell).
    std::optional<Rect> rect{};
    bool flip_x = false;
    bool flip_y = false;
    ImageMode mode = ImageMode::Auto;
    /// Tiled: the tile's scale. Sliced: the centre is tiled at this scale when above 0.
    float stretch_value = 1.0f;
    /// Sliced and HorizontalBar: where to cut.
    SliceBorder slice{};
    /// Sliced: corners are scaled down to fit but never up past this (default 1).
    float max_corner_scale = 1.0f;
    /// A texture atlas: the image is cut into equal cells and one is shown.
    std::optional<AtlasCell> atlas_cell{};
    /// Natural size in texels when the image is not in the render world (for headless layout).
    std::optional<glm::vec2> natural_size{};
    bool operator==(const ImageNode&) const = default;
};

}  // namespace vornhall::ui
