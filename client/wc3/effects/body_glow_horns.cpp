/*
 * Builds a pair of horns or antlers fitted to a model's head, along with the tiling image that
 * covers them. The head is measured first as a box; sweep_horns scales Bezier curves from that box
 * and hands each one to sweep_horn_tube, which appends rings of vertices to the horn's buffers.
 * Several tubes can share one set of buffers, because each tube offsets its indices by the
 * vertices already there. horn_mesh then joins those buffers with a separate list of positions.
 * The v coordinates written by the sweep and the bands painted into the image depend on each
 * other, so change them together.
 */
#include <algorithm>
#include <cmath>
#include <utility>

#include <glm/geometric.hpp>

#include "client/wc3/effects/body_glow.hpp"
#include "client/wc3/model/attach.hpp"

namespace vornhall::wc3 {

namespace {

constexpr float pi = 3.14159265f;
constexpr float tau = 6.2831855f;
/// Dot products beyond this carry a ring's frame on unturned (or turned half round).
constexpr float parallel_dot = 0.99999976f;

// A tip of 0 makes the tube narrow to a point with no cap. With v_mode 1 and a scale of 7, the
// image repeats seven times from root to point.
constexpr TubeStyle demon_horn{.v_mode = 1, .v_scale = 7.0f, .shade_base = 0.15f, .shade_tip = 1.0f,
                               .tip = 0.0f, .flare = 0.0f, .v_offset = 0.0f};
// A tip of 0.38 keeps that share of the radius at the end, which sweep_horn_tube then rounds off
// with cap rings.
constexpr TubeStyle antler_beam{.v_mode = 0, .v_scale = 1.0f, .shade_base = 0.0f, .shade_tip = 1.0f,
                                .tip = 0.38f, .flare = 0.0f, .v_offset = 0.0f};

/// One tine of an antler: where on the beam, how long (share of 2 H) and which way.
struct Tine {
    float t;
    float length;
    glm::vec3 direction;
};
// The directions need not be unit length, as sweep_horns normalizes them. Their y is given for one
// side only and takes its sign there.
constexpr std::array<Tine, 5> tines{{{0.08f, 0.30f, {0.85f, 0.25f, 0.45f}},
                                     {0.22f, 0.28f, {0.55f, 0.30f, 0.75f}},
                                     {0.50f, 0.36f, {0.25f, 0.35f, 0.95f}},
                                     {0.74f, 0.32f, {0.20f, 0.30f, 0.95f}},
                                     {0.88f, 0.26f, {0.30f, 0.05f, 0.95f}}}};

glm::vec3 bezier(const std::array<glm::vec3, 4>& p, float t) noexcept {
    const float u = 1.0f - t;
    return u * u * u * p[0] + 3.0f * u * u * t * p[1] + 3.0f * u * t * t * p[2] + t * t * t * p[3];
}

// This is the curve's derivative, not a unit vector. It is zero at t = 0 when the first two points
// coincide, so callers pass it through unit_or.
glm::vec3 bezier_tangent(const std::array<glm::vec3, 4>& p, float t) noexcept {
    const float u = 1.0f - t;
    return 3.0f * u * u * (p[1] - p[0]) + 6.0f * u * t * (p[2] - p[1]) +
           3.0f * t * t * (p[3] - p[2]);
}

// A zero, infinite or NaN length gives the fallback, which is returned as it is and so must
// already be a unit vector.
glm::vec3 unit_or(glm::vec3 v, glm::vec3 fallback) noexcept {
    const float length = glm::length(v);
    return length > 1e-12f && std::isfinite(length) ? v / length : fallback;
}

/// `v` turned by the shortest rotation that takes unit `from` to unit `to`.
glm::vec3 carry(glm::vec3 v, glm::vec3 from, glm::vec3 to) noexcept {
    const float d = glm::dot(from, to);
    if (d > parallel_dot) {
        return v;
    }
    // For opposite vectors the cross product of `from` and `to` nearly vanishes and gives no
    // usable axis, so one is made from a coordinate axis that is not close to `from`.
    if (d < -parallel_dot) {
        // NOTE: a half turn about an axis perpendicular to `from`.
        const glm::vec3 other = std::fabs(from.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 1, 0);
        const glm::vec3 axis = glm::normalize(glm::cross(from, other));
        return 2.0f * glm::dot(axis, v) * axis - v;
    }
    const glm::vec3 axis = glm::normalize(glm::cross(from, to));
    const float angle = std::acos(std::clamp(d, -1.0f, 1.0f));
    // Rodrigues' rotation.
    return v * std::cos(angle) + glm::cross(axis, v) * std::sin(angle) +
           axis * glm::dot(axis, v) * (1.0f - std::cos(angle));
}

// Mode 1 crowds the image towards the root: with a scale of 7, t = 0.5 gives 7 × (1 − 0.5^1.5) ≈
// 4.53, past half of the seven repeats. The other mode runs evenly from v_offset to 1, so an
// offset of 0.65 gives 0.825 at t = 0.5.
float texture_v(const TubeStyle& style, float t) noexcept {
    return style.v_mode == 1 ? style.v_scale * (1.0f - std::pow(1.0f - t, 1.5f))
                             : style.v_offset + (1.0f - style.v_offset) * t;
}

std::uint8_t texel_byte(float value) noexcept { return glow_noise_byte(value); }

}  // namespace

// Eases from 0 to 1 with a small overshoot. A fade of 0 gives 1 + 1.2 − 2.2 = 0 and a fade of 1
// gives 1, but near 0.64 the result peaks at about 1.05, so callers must accept values above 1.
float horn_growth(float fade) noexcept {
    const float x = std::clamp(fade, 0.0f, 1.0f) - 1.0f;
    return 1.0f + 1.2f * x * x + 2.2f * x * x * x;
}

// Appends one tube to the buffers. A frame of tangent, normal and binormal is carried from ring to
// ring by the smallest turn, so the tube does not twist as the curve bends. The root end stays
// open. Positions, normals, uvs and shades must grow in step, since one index addresses all of
// them.
void sweep_horn_tube(HornBuffers& buffers, const std::array<glm::vec3, 4>& points, float radius,
                     const TubeStyle& style) {
    const std::size_t first =
        std::min<std::size_t>(buffers.positions.size(), 65535);
    // A blunt tube gets three more rings to form its rounded cap.
    const std::size_t rings = style.tip > 0.0f ? tube_rings + 3 : tube_rings;
    glm::vec3 tangent = unit_or(bezier_tangent(points, 0.0f), glm::vec3(0, 0, 1));
    // Any axis not nearly parallel to the tangent will do for the first normal; a parallel one
    // would make the cross product vanish.
    const glm::vec3 axis = std::fabs(glm::dot(tangent, glm::vec3(1, 0, 0))) < 0.9f
                               ? glm::vec3(1, 0, 0)
                               : glm::vec3(0, 1, 0);
    glm::vec3 normal = glm::normalize(glm::cross(tangent, axis));
    glm::vec3 binormal = glm::cross(tangent, normal);
    for (std::size_t j = 0; j < rings; ++j) {
        glm::vec3 centre;
        float ring_radius;
        float t;
        if (j < tube_rings) {
            t = static_cast<float>(j) / static_cast<float>(tube_rings - 1);
            if (j > 0) {
                // Where the curve stalls, the previous tangent is kept, so the frame stays valid.
                const glm::vec3 next = unit_or(bezier_tangent(points, t), tangent);
                // Normal and binormal take the same turn and so stay perpendicular. The tangent
                // must be replaced last, because both turns start from the old one.
                normal = carry(normal, tangent, next);
                binormal = carry(binormal, tangent, next);
                tangent = next;
            }
            centre = bezier(points, t);
            const float taper = style.tip > 0.0f ? 1.0f - (1.0f - style.tip) * t
                                                 : std::pow(1.0f - t, 0.85f);
            // The flare acts on the first fifth of the tube only. With a flare of 0.35 the radius
            // is 1.35 times as wide at t = 0, about 1.09 times at t = 0.1 and unchanged from t =
            // 0.2.
            const float root = std::max(1.0f - t / 0.2f, 0.0f);
            ring_radius = radius * taper * (1.0f + style.flare * root * root);
        } else {
            t = 1.0f;
            // The cap rings stand at 30, 60 and 90 degrees of a quarter ellipse. At 0 degrees its
            // radius would be radius × tip, which is the last body ring's radius, so the two join
            // without a step.
            const float a = static_cast<float>(j - (tube_rings - 1)) / 3.0f * pi / 2.0f;
            centre = points[3] + tangent * std::sin(a) * 1.8f * radius * style.tip;
            ring_radius = std::cos(a) * radius * style.tip;
            // The cosine of a rounded quarter turn is not exactly 0, so the last ring is closed
            // explicitly.
            if (j + 1 == rings) {
                ring_radius = 0.0f;
            }
        }
        const float shade = style.shade_base + (style.shade_tip - style.shade_base) * t * t;
        const float v = texture_v(style, t);
        for (std::size_t k = 0; k < ring_vertices; ++k) {
            // Eight steps make a full turn. A vertex with k = 8 lies on the one with k = 0 but has
            // u = 1 instead of 0, which lets the image wrap without running backwards across the
            // last face.
            const float phi = static_cast<float>(k) / 8.0f * tau;
            const glm::vec3 radial = std::cos(phi) * normal + std::sin(phi) * binormal;
            buffers.positions.push_back(centre + ring_radius * radial);
            buffers.normals.push_back(unit_or(radial, normal));
            buffers.uvs.emplace_back(static_cast<float>(k) / 8.0f, v);
            buffers.shades.push_back(shade);
        }
    }
    for (std::size_t j = 0; j + 1 < rings; ++j) {
        for (std::size_t k = 0; k < ring_vertices - 1; ++k) {
            const std::size_t a = first + j * ring_vertices + k;
            // This order makes both triangles face outwards. It holds for either side of the head,
            // because the binormal is computed from the tangent and normal rather than mirrored.
            for (const std::size_t index :
                 {a, a + 1, a + ring_vertices, a + 1, a + ring_vertices + 1, a + ring_vertices}) {
                // An index too large for 16 bits is held at 65535 instead of wrapping round to an
                // early vertex.
                buffers.indices.push_back(
                    static_cast<std::uint16_t>(std::min<std::size_t>(index, 65535)));
            }
        }
    }
}

// The positions come separately so that a caller can pass moved ones. They must keep the count and
// order of the buffers' vertices, because normals, uvs and indices are copied unchanged. The
// shades are not carried into the mesh.
render::Mesh horn_mesh(const HornBuffers& buffers, std::vector<glm::vec3> positions) {
    render::Mesh mesh;
    mesh.positions = std::move(positions);
    mesh.normals = buffers.normals;
    mesh.uv0 = buffers.uvs;
    mesh.indices = buffers.indices;
    mesh.aabb = render::compute_aabb(mesh.positions);
    return mesh;
}

// Measures the vertices that mainly follow the head bone, taken as the parent of the "head"
// attachment's node, or any bone below it. Gives nothing when the attachment, its node or that
// parent is missing or out of range.
std::optional<HeadBox> head_box(const ModelAsset& model, std::span<const std::size_t> geosets,
                                std::size_t node_count) {
    const std::optional<std::size_t> point = find_attachment_point(model, "head");
    if (!point) {
        return std::nullopt;
    }
    const std::size_t node = model.attachments[*point].node;
    if (node >= model.nodes.size() || node >= node_count || !model.nodes[node].parent ||
        *model.nodes[node].parent >= model.nodes.size()) {
        return std::nullopt;
    }
    const std::size_t bone = *model.nodes[node].parent;
    std::vector<std::uint8_t> marked(model.nodes.size(), 0);
    marked[bone] = 1;
    // One forward pass marks the whole subtree, which relies on parents being listed before their
    // children: a node listed before its parent would read a mark not yet set.
    for (std::size_t i = bone + 1; i < marked.size(); ++i) {
        const std::optional<std::uint16_t> parent = model.nodes[i].parent;
        marked[i] = parent && *parent < marked.size() ? marked[*parent] : 0;
    }
    const float pivot_z = model.nodes[bone].pivot[2];
    HeadBox box{.head_node = node, .low = glm::vec3(0.0f), .high = glm::vec3(0.0f)};
    bool any = false;
    for (const std::size_t g : geosets) {
        if (g >= model.geosets.size()) {
            continue;
        }
        const Geoset& geoset = model.geosets[g];
        const std::size_t count =
            std::min({geoset.positions.size(), geoset.joints.size(), geoset.weights.size()});
        for (std::size_t v = 0; v < count; ++v) {
            unsigned sum = 0;
            for (std::size_t slot = 0; slot < 4; ++slot) {
                // NOTE: a bone index past the nodes counts as unmarked, never read.
                const std::uint16_t joint = geoset.joints[v][slot];
                if (joint < marked.size() && marked[joint] != 0) {
                    sum += geoset.weights[v][slot];
                }
            }
            const Vec3& p = geoset.positions[v];
            // The marked bones must hold a weight sum above 127: weights of 100 and 60 count, a
            // lone 127 does not. Vertices below the bone's pivot are dropped, which keeps the neck
            // from stretching the box.
            if (sum <= 127 || p[2] < pivot_z) {
                continue;
            }
            const glm::vec3 at{p[0], p[1], p[2]};
            // The first accepted vertex replaces the zero corners, which would otherwise pull the
            // box towards the origin.
            box.low = any ? glm::min(box.low, at) : at;
            box.high = any ? glm::max(box.high, at) : at;
            any = true;
        }
    }
    // With no vertex accepted, a cube of 24 units around the attachment's pivot stands in, so the
    // horns still get a size.
    if (!any) {
        const Vec3& p = model.nodes[node].pivot;
        const glm::vec3 at{p[0], p[1], p[2]};
        box.low = at - glm::vec3(12.0f);
        box.high = at + glm::vec3(12.0f);
    }
    return box;
}

// Index 0 is the horn on the +y side and index 1 the one on the −y side; z is up. Lengths follow
// the box's height and thickness follows its narrower horizontal side.
std::array<SweptHorn, 2> sweep_horns(HornKind kind, const HeadBox& box) {
    const float w = box.high.x - box.low.x;
    const float e = box.high.y - box.low.y;
    const float height = box.high.z - box.low.z;
    const float m = std::min(e, w);
    const float cx = (box.low.x + box.high.x) / 2.0f;
    const float cy = (box.low.y + box.high.y) / 2.0f;
    std::array<SweptHorn, 2> horns;
    for (std::size_t side_index = 0; side_index < 2; ++side_index) {
        const float s = side_index == 0 ? 1.0f : -1.0f;
        SweptHorn& horn = horns[side_index];
        if (kind == HornKind::Demon) {
            // For a box 20 high and 16 wide both ways, the length is 21, the radius 2.56, and the
            // tip ends about 18.1 above the root and 13 behind it along x.
            const float length = 1.05f * height;
            const glm::vec3 p0{cx + 0.12f * w, cy + s * 0.28f * e, box.high.z - 0.22f * height};
            const std::array<glm::vec3, 4> points{
                p0, p0 + glm::vec3(0.12f * length, s * 0.22f * length, 0.42f * length),
                p0 + glm::vec3(-0.2f * length, s * 0.48f * length, 0.78f * length),
                p0 + glm::vec3(-0.62f * length, s * 0.56f * length, 0.86f * length)};
            sweep_horn_tube(horn.buffers, points, 0.16f * m, demon_horn);
            horn.root = p0;
            continue;
        }
        const float h = height;
        const glm::vec3 p0{cx, cy + s * 0.2f * e, box.high.z - 0.4f * h};
        // The beam bows out to 1.7 h and comes back to 1.44 h, so its end curves inwards. Its tip
        // rises 2 h from a root set 0.4 h below the top of the head.
        const std::array<glm::vec3, 4> beam{p0, p0 + glm::vec3(-0.1f * h, s * 0.84f * h, 0.64f * h),
                                            p0 + glm::vec3(-0.3f * h, s * 1.7f * h, 1.3f * h),
                                            p0 + glm::vec3(-0.4f * h, s * 1.44f * h, 2.0f * h)};
        const float beam_radius = 0.17f * m;
        sweep_horn_tube(horn.buffers, beam, beam_radius, antler_beam);
        for (const Tine& tine : tines) {
            const glm::vec3 b = bezier(beam, tine.t);
            // NOTE: the sideways part is mirrored against the beam's, so the tines lean in.
            const glm::vec3 d = glm::normalize(
                glm::vec3(tine.direction.x, -s * tine.direction.y, tine.direction.z));
            const float lt = 2.0f * h * tine.length;
            // The added 0.1 and 0.22 in z bend the tine upwards towards its end.
            const std::array<glm::vec3, 4> points{
                b, b + 0.35f * lt * d,
                b + lt * glm::vec3(0.68f * d.x, 0.68f * d.y, 0.68f * d.z + 0.1f),
                b + lt * glm::vec3(0.85f * d.x, 0.85f * d.y, 0.85f * d.z + 0.22f)};
            // The smallest offset is 0.45 + 0.4 × 0.08 = 0.482, so tines start beyond the mottled
            // part of the antler image, which ends at v = 0.35.
            TubeStyle style{.v_mode = 0, .v_scale = 1.0f, .shade_base = 0.1f, .shade_tip = 1.0f,
                            .tip = 0.38f, .flare = 0.35f, .v_offset = 0.45f + 0.4f * tine.t};
            // The factor 1 − 0.62 t is the beam's own taper, as 0.62 is 1 − its tip of 0.38. A
            // tine is thus 0.58 of the beam's radius where it starts, or 0.78 with its flare, and
            // its open root stays hidden inside. Change the beam's tip and this factor together.
            sweep_horn_tube(horn.buffers, points, 0.58f * beam_radius * (1.0f - 0.62f * tine.t),
                            style);
        }
        horn.root = p0;
    }
    return horns;
}

// Paints the image with theta running round the tube and v along it. Each sine takes a whole
// multiple of theta, so the left and right edges meet without a seam.
render::Image make_horn_image(HornKind kind) {
    constexpr std::uint32_t columns = 32;
    constexpr std::uint32_t rows = 64;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(std::size_t{columns} * rows * 4);
    for (std::uint32_t row = 0; row < rows; ++row) {
        const float v = static_cast<float>(row) / static_cast<float>(rows);
        for (std::uint32_t column = 0; column < columns; ++column) {
            const float theta = static_cast<float>(column) / static_cast<float>(columns) * tau;
            glm::vec3 rgb;
            if (kind == HornKind::Demon) {
                const float p = std::pow(v, 0.55f);
                const float q = std::clamp((v - 0.82f) / 0.18f, 0.0f, 1.0f);
                // Brightness climbs from 0.42 and dims again over the last 18% of v. It is about
                // 0.70 in the last row and drops to 0.42 where the image repeats, which draws a
                // ring on the horn at each repeat.
                const float level = (1.0f - 0.3f * q * q * (3.0f - 2.0f * q)) * (0.58f * p + 0.42f);
                const float value =
                    (0.12f * std::sin(9.0f * theta + 1.8f * std::sin(tau * v)) + 0.88f) * level;
                rgb = glm::vec3(value, 0.95f * value, 0.9f * value);
            } else {
                const float a = std::sin(tau * 3.0f * v);
                const float b = std::sin(tau * 14.0f * v);
                // The mottling is strongest at v = 0 and gone from v = 0.35 on.
                const float c = 0.4f * std::max(1.0f - v / 0.35f, 0.0f);
                const float value = (1.0f - (0.5f * std::sin(11.0f * theta) * b + 0.5f) * c) *
                                    (0.2f * std::sin(6.0f * theta + 0.9f * a) + 0.8f) *
                                    (0.25f * v + 0.82f);
                rgb = glm::vec3(value, 0.93f * value, 0.82f * value);
            }
            bytes.insert(bytes.end(),
                         {texel_byte(rgb.r), texel_byte(rgb.g), texel_byte(rgb.b), 255});
        }
    }
    return repeating_image(columns, rows, std::move(bytes));
}

}  // namespace vornhall::wc3
