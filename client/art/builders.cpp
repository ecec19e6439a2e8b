/*
 * Computes the parts of placeholder models in memory: quaternions, keyframe tracks, flat-shaded
 * geosets and the records around them. Larger shapes break down into smaller ones: boxes and cards
 * go through add_quad, cylinders through add_quad and add_triangle, and those two alone append
 * vertices and indices. All shapes added to one GeosetBuilder collect in the same geoset until
 * finish computes its bounds and moves it out. model_bounds reads those stored bounds, so it needs
 * finished geosets.
 */
#include "client/art/builders.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <utility>

#include "engine/core/stable_sort.hpp"

namespace vornhall::art {

namespace {

Vec3 sub(Vec3 a, Vec3 b) { return {a[0] - b[0], a[1] - b[1], a[2] - b[2]}; }
// The order of the arguments sets the direction: X cross Y gives +Z, which is why
// counter-clockwise corners yield a normal towards the viewer.
Vec3 cross(Vec3 a, Vec3 b) {
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}
Vec3 normalised(Vec3 v) {
    const float length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // Written as a negated comparison so that NaN is caught along with zero. A degenerate face
    // thus gets an upward normal instead of a division by zero.
    if (!(length > 0.0F)) {
        return {0.0F, 0.0F, 1.0F};
    }
    return {v[0] / length, v[1] / length, v[2] / length};
}
// s runs from min u to max u and t from min v to max v, so t = 1 is the bottom edge of the image
// part.
Vec2 lerp_uv(UvRect uv, float s, float t) {
    return {uv[0] + (uv[2] - uv[0]) * s, uv[1] + (uv[3] - uv[1]) * t};
}

}  // namespace

// --- Rotations ---

Quat axis_rotation(Vec3 axis, float degrees) {
    // A quaternion holds half the angle, hence 360 and not 180: 90 degrees gives pi/4, so s and
    // the last component are both about 0.707. An axis that is not of unit length would give a
    // quaternion that also scales.
    const float half = degrees * std::numbers::pi_v<float> / 360.0F;
    const float s = std::sin(half);
    return {axis[0] * s, axis[1] * s, axis[2] * s, std::cos(half)};
}

// Components are stored x, y, z, w, so index 3 is the scalar part. The product is not commutative
// and is not renormalised here.
Quat multiply(const Quat& a, const Quat& b) {
    return {a[3] * b[0] + a[0] * b[3] + a[1] * b[2] - a[2] * b[1],
            a[3] * b[1] - a[0] * b[2] + a[1] * b[3] + a[2] * b[0],
            a[3] * b[2] + a[0] * b[1] - a[1] * b[0] + a[2] * b[3],
            a[3] * b[3] - a[0] * b[0] - a[1] * b[1] - a[2] * b[2]};
}

Quat euler(float roll, float pitch, float yaw) {
    // The innermost factor acts first, so nesting roll inside pitch inside yaw gives the promised
    // order.
    return multiply(axis_rotation({0.0F, 0.0F, 1.0F}, yaw),
                    multiply(axis_rotation({0.0F, 1.0F, 0.0F}, pitch),
                             axis_rotation({1.0F, 0.0F, 0.0F}, roll)));
}

// --- Tracks ---

template <class T>
wc3::Track<T> TrackBuilder<T>::finish(wc3::Interpolation interpolation) const {
    wc3::Track<T> track;
    track.interpolation = interpolation;
    // The keys are copied, so the builder keeps its own in the order they were added and can be
    // finished again.
    track.keys = keys_;
    core::stable_sort(track.keys.begin(), track.keys.end(),
                      [](const wc3::Key<T>& a, const wc3::Key<T>& b) { return a.time < b.time; });
    return track;
}

// The body of finish lives in this file, so a track of another value type links only if it is
// instantiated here as well.
template class TrackBuilder<float>;
template class TrackBuilder<Vec3>;
template class TrackBuilder<Quat>;
template class TrackBuilder<std::uint32_t>;

// --- Geometry ---

std::uint16_t GeosetBuilder::add_vertex(Vec3 position, Vec3 normal, Vec2 uv, std::uint16_t node) {
    // The single texture coordinate set appears with the first vertex; a geoset without vertices
    // has none.
    if (geoset_.uv_sets.empty()) {
        geoset_.uv_sets.emplace_back();
    }
    // Taken before the push, so it is the new vertex's own position in all the parallel arrays.
    // Indices have 16 bits, which limits one geoset to 65536 vertices.
    const auto index = static_cast<std::uint16_t>(geoset_.positions.size());
    geoset_.positions.push_back(position);
    geoset_.normals.push_back(normal);
    geoset_.uv_sets[0].push_back(uv);
    geoset_.joints.push_back({node, 0, 0, 0});
    // The first joint carries the full weight of 255; the other three slots are filler with no
    // influence.
    geoset_.weights.push_back({255, 0, 0, 0});
    return index;
}

void GeosetBuilder::add_quad(const std::array<Vec3, 4>& corners, std::uint16_t node, UvRect uv) {
    // Three corners define the normal, so the fourth must lie in their plane. For (0,0,0),
    // (1,0,0), (1,1,0) the edges are (1,0,0) and (1,1,0), and their cross product is (0,0,1).
    const Vec3 normal = normalised(cross(sub(corners[1], corners[0]), sub(corners[2], corners[0])));
    // NOTE: corner 0 is the quad's lower left seen from the front, so it takes the texture's
    // bottom left (v grows downward in the image).
    const std::array<Vec2, 4> uvs{lerp_uv(uv, 0.0F, 1.0F), lerp_uv(uv, 1.0F, 1.0F),
                                  lerp_uv(uv, 1.0F, 0.0F), lerp_uv(uv, 0.0F, 0.0F)};
    std::array<std::uint16_t, 4> at{};
    for (std::size_t i = 0; i < 4; ++i) {
        at[i] = add_vertex(corners[i], normal, uvs[i], node);
    }
    // Two triangles split along the diagonal from corner 0 to corner 2, both keeping the winding
    // of the quad. The four vertices are not shared with neighbouring faces, which keeps edges
    // hard.
    geoset_.indices.insert(geoset_.indices.end(), {at[0], at[1], at[2], at[0], at[2], at[3]});
}

void GeosetBuilder::add_card(const std::array<Vec3, 4>& corners, std::uint16_t node, UvRect uv) {
    add_quad(corners, node, uv);
    // Swapping the corners in pairs reverses the winding and so the normal. It also starts at the
    // corner that is lower left from behind, so the picture is not mirrored on the back.
    add_quad({corners[1], corners[0], corners[3], corners[2]}, node, uv);
}

namespace {

/// The six faces of a box, each counter-clockwise seen from outside from its lower corner, in
/// the order front (+X), back (-X), left (+Y), right (-Y), top (+Z), bottom (-Z).
std::array<std::array<Vec3, 4>, 6> box_faces(Vec3 min, Vec3 max) {
    // min must be below max on each axis; exchanging the two on a single axis would turn all faces
    // inwards.
    const float x0 = min[0], y0 = min[1], z0 = min[2];
    const float x1 = max[0], y1 = max[1], z1 = max[2];
    // On the four upright faces the first edge is horizontal and the second vertical, so textures
    // stand upright.
    return {{{Vec3{x1, y0, z0}, Vec3{x1, y1, z0}, Vec3{x1, y1, z1}, Vec3{x1, y0, z1}},
             {Vec3{x0, y1, z0}, Vec3{x0, y0, z0}, Vec3{x0, y0, z1}, Vec3{x0, y1, z1}},
             {Vec3{x1, y1, z0}, Vec3{x0, y1, z0}, Vec3{x0, y1, z1}, Vec3{x1, y1, z1}},
             {Vec3{x0, y0, z0}, Vec3{x1, y0, z0}, Vec3{x1, y0, z1}, Vec3{x0, y0, z1}},
             {Vec3{x0, y0, z1}, Vec3{x1, y0, z1}, Vec3{x1, y1, z1}, Vec3{x0, y1, z1}},
             {Vec3{x0, y1, z0}, Vec3{x1, y1, z0}, Vec3{x1, y0, z0}, Vec3{x0, y0, z0}}}};
}

float distance(Vec3 a, Vec3 b) {
    const Vec3 d = sub(b, a);
    return std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
}

}  // namespace

void GeosetBuilder::add_box(Vec3 min, Vec3 max, std::uint16_t node, UvRect uv) {
    for (const std::array<Vec3, 4>& face : box_faces(min, max)) {
        add_quad(face, node, uv);
    }
}

void GeosetBuilder::add_tiled_box(Vec3 min, Vec3 max, std::uint16_t node, float units_per_repeat) {
    for (const std::array<Vec3, 4>& face : box_faces(min, max)) {
        // The two edge lengths become the texture range: a face 64 wide and 128 high at 32 units
        // per repeat spans 0 to 2 in u and 0 to 4 in v. Values above 1 need a texture that
        // repeats, and units_per_repeat must not be zero.
        add_quad(face, node,
                 {0.0F, 0.0F, distance(face[0], face[1]) / units_per_repeat,
                  distance(face[1], face[2]) / units_per_repeat});
    }
}

void GeosetBuilder::add_cylinder(Vec3 base, float radius, float top_radius, float height, int sides,
                                 std::uint16_t node, UvRect uv) {
    const float step = 2.0F * std::numbers::pi_v<float> / static_cast<float>(sides);
    const Vec3 top{base[0], base[1], base[2] + height};
    for (int i = 0; i < sides; ++i) {
        // Both angles come from the index and are not summed up, so the end of one face equals the
        // start of the next exactly and no crack opens between them.
        const float a0 = step * static_cast<float>(i);
        const float a1 = step * static_cast<float>(i + 1);
        const Vec3 b0{base[0] + radius * std::cos(a0), base[1] + radius * std::sin(a0), base[2]};
        const Vec3 b1{base[0] + radius * std::cos(a1), base[1] + radius * std::sin(a1), base[2]};
        const Vec3 t0{top[0] + top_radius * std::cos(a0), top[1] + top_radius * std::sin(a0),
                      top[2]};
        const Vec3 t1{top[0] + top_radius * std::cos(a1), top[1] + top_radius * std::sin(a1),
                      top[2]};
        // Each face takes its share of the texture width: with 8 sides, face 2 covers 0.25 to
        // 0.375.
        const float s0 = static_cast<float>(i) / static_cast<float>(sides);
        const float s1 = static_cast<float>(i + 1) / static_cast<float>(sides);
        const UvRect side{lerp_uv(uv, s0, 0.0F)[0], uv[1], lerp_uv(uv, s1, 0.0F)[0], uv[3]};
        // At a zero top radius t0 and t1 coincide with the tip, so a quad would contain an empty
        // triangle and the cap would have no area; one side triangle replaces both.
        if (top_radius > 0.0F) {
            add_quad({b0, b1, t1, t0}, node, side);
            add_triangle({top, t0, t1}, node, uv);
        } else {
            add_triangle({b0, b1, top}, node, side);
        }
        // The rim corners run the other way round than in the top cap, so the bottom faces down.
        add_triangle({base, b1, b0}, node, uv);
    }
}

void GeosetBuilder::add_triangle(const std::array<Vec3, 3>& corners, std::uint16_t node,
                                 UvRect uv) {
    const Vec3 normal = normalised(cross(sub(corners[1], corners[0]), sub(corners[2], corners[0])));
    // The third corner takes the middle of the top edge, so a cone's side narrows towards the
    // centre of its texture slice.
    const std::array<Vec2, 3> uvs{lerp_uv(uv, 0.0F, 1.0F), lerp_uv(uv, 1.0F, 1.0F),
                                  lerp_uv(uv, 0.5F, 0.0F)};
    for (std::size_t i = 0; i < 3; ++i) {
        geoset_.indices.push_back(add_vertex(corners[i], normal, uvs[i], node));
    }
}

// Callable only on an expiring builder, because the geoset is moved out and the builder is used
// up. The bounds must be set before they are copied per sequence.
wc3::Geoset GeosetBuilder::finish(std::size_t sequences) && {
    geoset_.material = material_;
    geoset_.extent = bounds_of(geoset_.positions);
    geoset_.sequence_extents.assign(sequences, geoset_.extent);
    return std::move(geoset_);
}

Extent bounds_of(const std::vector<Vec3>& points) {
    if (points.empty()) {
        return {};
    }
    // Starting from the first point and not from zero keeps the origin out of the bounds of a
    // shape that lies away from it.
    Extent extent{0.0F, points[0], points[0]};
    for (const Vec3& p : points) {
        for (std::size_t axis = 0; axis < 3; ++axis) {
            extent.min[axis] = std::min(extent.min[axis], p[axis]);
            extent.max[axis] = std::max(extent.max[axis], p[axis]);
        }
    }
    // This is the full size of the box; the 0.5 below halves its diagonal. A size of 6 by 8 by 0
    // gives a radius of 5.
    const Vec3 half = sub(extent.max, extent.min);
    extent.radius = 0.5F * std::sqrt(half[0] * half[0] + half[1] * half[1] + half[2] * half[2]);
    return extent;
}

Extent model_bounds(const std::vector<wc3::Geoset>& geosets) {
    std::vector<Vec3> corners;
    for (const wc3::Geoset& geoset : geosets) {
        // The bounds of an empty geoset are all zero and would wrongly pull the model's box to the
        // origin.
        if (!geoset.positions.empty()) {
            corners.push_back(geoset.extent.min);
            corners.push_back(geoset.extent.max);
        }
    }
    return bounds_of(corners);
}

// --- Records ---

wc3::Material single_layer(std::uint16_t texture, wc3::FilterMode filter, std::uint32_t shading) {
    wc3::Layer layer;
    layer.filter_mode = filter;
    layer.shading = shading;
    layer.texture = texture;
    layer.alpha = fixed(1.0F);
    return wc3::Material{0, 0, {layer}};
}

wc3::Texture path_texture(std::string path) {
    return wc3::Texture{wc3::texture_source::Path{std::move(path)}, true, true};
}

wc3::Texture replaceable_texture(std::uint32_t id) {
    return wc3::Texture{wc3::texture_source::Replaceable{id}, false, false};
}

wc3::Node bone(std::string name, std::optional<std::uint16_t> parent, Vec3 pivot,
               wc3::NodeKind kind) {
    wc3::Node node;
    node.name = std::move(name);
    node.kind = kind;
    node.parent = parent;
    node.pivot = pivot;
    return node;
}

wc3::ParticleEmitter rising_particles(std::uint16_t node, std::uint16_t texture, float size,
                                      float rate, const std::array<float, 9>& colors) {
    wc3::ParticleEmitter p;
    p.node = node;
    // Speed, gravity, width, length and scaling grow with size, while spread angle, lifespan and
    // rate do not: size 2 gives a speed of 60 and still 0.8 of lifespan.
    p.speed = fixed(30.0F * size);
    p.variation = fixed(0.4F);
    p.latitude = fixed(12.0F);
    p.gravity = fixed(-15.0F * size);
    p.lifespan = 0.8F;
    p.emission_rate = fixed(rate);
    p.width = fixed(8.0F * size);
    p.length = fixed(8.0F * size);
    p.filter_mode = wc3::EmitterFilterMode::Additive;
    p.rows = 1;
    p.columns = 1;
    p.head_or_tail = wc3::HeadOrTail::Head;
    p.time = 0.3F;
    p.segment_colors = colors;
    // One entry for each of the three colour triples; the last alpha is 0, so particles vanish
    // smoothly as they shrink.
    p.segment_alphas = {220, 160, 0};
    p.segment_scaling = {14.0F * size, 10.0F * size, 3.0F * size};
    p.head_frames = {0, 0, 1};
    p.head_decay_frames = {0, 0, 1};
    p.texture = texture;
    return p;
}

// The empty track is what makes the value constant over time.
wc3::AnimatedFloat fixed(float value) { return wc3::AnimatedFloat{value, std::nullopt}; }

}  // namespace vornhall::art
