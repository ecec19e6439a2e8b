#pragma once
// How a built piece of scenery looks: the `Surface` of a block, wall or ledge (side and
// top textures, how the side texture repeats, a tint) and the `Rim`, the collar round
// the mouth of a tube.
//
// Text forms: `Surface(side_texture: Some("walls/stone.dds"), side_repeat: (12.0, 1.0))`
// (every field may be left out, so `()` is the plain surface) and
// `Rim(width: 0.5, depth: 6.6, texture: "walls/brick.dds")` (every field required).

#include <optional>
#include <string>

#include "engine/ron/reader.hpp"

#include "content/zizor/vec2.hpp"

namespace vornhall::content::scenery {

/// The look of a built block's faces.
struct Surface {
    /// Asset path of the side faces' texture (default none: untextured in the tint).
    std::optional<std::string> side_texture;
    /// Asset path of the top face's texture (default none).
    std::optional<std::string> top_texture;
    /// Repeats of the side texture: x along the whole outline, y bottom to top (default (1, 1)).
    Vec2 side_repeat{1.0f, 1.0f};
    /// Multiplies the faces' colour, sRGB (default (1, 1, 1)).
    Color tint{1.0f, 1.0f, 1.0f};

    bool operator==(const Surface&) const = default;
};

/// A collar round the `to` end of a tube, metres.
struct Rim {
    /// How far it stands out beyond the tube's radius (required).
    float width = 0.0f;
    /// How far it reaches back along the tube (required).
    float depth = 0.0f;
    /// Asset path of its texture (required).
    std::string texture;

    bool operator==(const Rim&) const = default;
};

/// Reads a `Surface` record (name `Surface` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Surface& out);
/// Reads a `Rim` record (name `Rim` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Rim& out);

}  // namespace vornhall::content::scenery
