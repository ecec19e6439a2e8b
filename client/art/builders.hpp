#pragma once
// Small builders shared by the placeholder models: rotations, keyframe tracks, textured boxes,
// quads and cylinders skinned to one node each, and the records every model repeats (a
// single-layer material, a static node, a sequence). Everything is plain arithmetic on floats,
// so the same inputs always give the same model, byte for byte.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "client/wc3/format/model.hpp"

namespace vornhall::art {

using wc3::Extent;
using wc3::Quat;
using wc3::Vec2;
using wc3::Vec3;

// --- Rotations ---

/// The rotation of `degrees` about the unit axis `axis`.
[[nodiscard]] Quat axis_rotation(Vec3 axis, float degrees);
/// The product a·b (b turns first, then a).
[[nodiscard]] Quat multiply(const Quat& a, const Quat& b);
/// Turns about X (roll), then Y (pitch), then Z (yaw), in degrees; model axes: X forward,
/// Y left, Z up.
[[nodiscard]] Quat euler(float roll, float pitch, float yaw);

// --- Tracks ---

/// Keys gathered in any order, sorted by time when the track is finished.
template <class T>
class TrackBuilder {
public:
    void add(std::uint32_t time, T value) { keys_.push_back({time, value, std::nullopt}); }
    [[nodiscard]] bool empty() const { return keys_.empty(); }
    /// The track with its keys in ascending time (a stable sort keeps equal times in order).
    [[nodiscard]] wc3::Track<T> finish(
        wc3::Interpolation interpolation = wc3::Interpolation::Linear) const;

private:
    std::vector<wc3::Key<T>> keys_;
};

// --- Geometry ---

/// A part of a texture: (min u, min v, max u, max v); v grows downward in the image.
using UvRect = std::array<float, 4>;
/// The whole texture.
inline constexpr UvRect whole_texture{0.0F, 0.0F, 1.0F, 1.0F};

/// Builds one geoset; every shape is skinned wholly to one node.
class GeosetBuilder {
public:
    explicit GeosetBuilder(std::uint16_t material) : material_(material) {}

    /// An axis-aligned box from `min` to `max`; each face shows `uv`.
    void add_box(Vec3 min, Vec3 max, std::uint16_t node, UvRect uv = whole_texture);
    /// The same box with the texture laid on at a fixed size: it repeats once every
    /// `units_per_repeat` along each face, however large the face.
    void add_tiled_box(Vec3 min, Vec3 max, std::uint16_t node, float units_per_repeat);
    /// A flat quad; `corners` go counter-clockwise seen from the side it faces.
    void add_quad(const std::array<Vec3, 4>& corners, std::uint16_t node,
                  UvRect uv = whole_texture);
    /// The same quad facing both ways.
    void add_card(const std::array<Vec3, 4>& corners, std::uint16_t node,
                  UvRect uv = whole_texture);
    /// A closed tube of `sides` faces from `base` up along Z, narrowing from `radius` to
    /// `top_radius` (0 gives a cone); the texture wraps once around it.
    void add_cylinder(Vec3 base, float radius, float top_radius, float height, int sides,
                      std::uint16_t node, UvRect uv = whole_texture);
    /// A triangle list given as corners; normals are flat, texture coordinates planar.
    void add_triangle(const std::array<Vec3, 3>& corners, std::uint16_t node,
                      UvRect uv = whole_texture);

    [[nodiscard]] std::size_t vertex_count() const { return geoset_.positions.size(); }

    /// The geoset with its bounds; `sequences` copies of the bounds stand for its extents
    /// during each sequence.
    [[nodiscard]] wc3::Geoset finish(std::size_t sequences) &&;

private:
    std::uint16_t add_vertex(Vec3 position, Vec3 normal, Vec2 uv, std::uint16_t node);

    std::uint16_t material_;
    wc3::Geoset geoset_;
};

/// The bounds of a set of points (all zero for none).
[[nodiscard]] Extent bounds_of(const std::vector<Vec3>& points);
/// The bounds of every geoset of a model.
[[nodiscard]] Extent model_bounds(const std::vector<wc3::Geoset>& geosets);

// --- Records ---

/// A material of one layer showing texture `texture` with `filter`; `shading` as the model
/// format keeps it (0x1 unshaded, 0x10 two-sided).
[[nodiscard]] wc3::Material single_layer(std::uint16_t texture, wc3::FilterMode filter,
                                         std::uint32_t shading = 0);
/// A texture slot of an asset path, repeating both ways.
[[nodiscard]] wc3::Texture path_texture(std::string path);
/// A replaceable texture slot (1 team colour, 2 team glow).
[[nodiscard]] wc3::Texture replaceable_texture(std::uint32_t id);
/// A skeleton node without tracks.
[[nodiscard]] wc3::Node bone(std::string name, std::optional<std::uint16_t> parent, Vec3 pivot,
                             wc3::NodeKind kind = wc3::NodeKind::Bone);
/// Additive particles rising from `node` at `rate` a second, fading from the first to the last
/// of `colors` (three red, green, blue triples); `size` scales their speed, spread and size.
[[nodiscard]] wc3::ParticleEmitter rising_particles(std::uint16_t node, std::uint16_t texture,
                                                    float size, float rate,
                                                    const std::array<float, 9>& colors);
/// An animated float without a track.
[[nodiscard]] wc3::AnimatedFloat fixed(float value);

}  // namespace vornhall::art
