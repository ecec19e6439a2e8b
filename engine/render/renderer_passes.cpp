// The renderer's passes: the directional shadow map, each camera's opaque and transparent
// passes, and gizmo lines.

#include <cstdlib>
#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>
#include <span>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/platform/quit_signal.hpp"
#include "engine/render/renderer_state.hpp"
#include "engine/render/signature.hpp"

namespace vornhall::render {

using detail::GpuMesh;
using detail::ProgramSlot;
using detail::ShaderProgram;
using detail::Uniform;

namespace {

namespace flag {
// One bit per feature, joined with OR in draw_item and sent to the shader as one integer, so each
// value must stay a distinct power of two. A material with fog on a double-sided surface gives 2 +
// 8 = 10. The next free bit is 512.
constexpr int unlit = 1;
constexpr int fog = 2;
constexpr int vertex_color = 4;
constexpr int double_sided = 8;
constexpr int receives_shadows = 16;
constexpr int occlusion_texture = 32;
constexpr int occlusion_uv1 = 64;
constexpr int lightmap = 128;
constexpr int has_uv1 = 256;
}  // namespace flag

// Blending is context state that outlives the draw, so each kind sets all it depends on. The
// opaque kinds leave the blend function as it was, since it has no effect while blending is off.
void set_blend_state(AlphaModeKind kind) {
    switch (kind) {
        case AlphaModeKind::Opaque:
        case AlphaModeKind::Mask:
        case AlphaModeKind::AlphaToCoverage:
            glDisable(GL_BLEND);
            return;
        case AlphaModeKind::Blend:
            glEnable(GL_BLEND);
            // Colour and alpha use different source factors. Alpha 0.5 drawn over alpha 0.5 stores
            // 0.5 + 0.5 * 0.5 = 0.75, the joint coverage of both layers; a source factor of
            // GL_SRC_ALPHA would store 0.5 instead.
            glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                                GL_ONE_MINUS_SRC_ALPHA);
            return;
        case AlphaModeKind::Premultiplied:
            glEnable(GL_BLEND);
            // The source colour is taken as already scaled by its alpha, so it is added unscaled
            // and only the target is dimmed.
            glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
            return;
        case AlphaModeKind::Add:
            glEnable(GL_BLEND);
            // The colour is summed and the target's alpha kept, so an additive layer does not
            // change how opaque the target is.
            glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
            return;
        case AlphaModeKind::Multiply:
            glEnable(GL_BLEND);
            // The result is source times target colour, so a white fragment changes nothing and a
            // black one gives black. The target's alpha is kept.
            glBlendFuncSeparate(GL_DST_COLOR, GL_ZERO, GL_ZERO, GL_ONE);
            return;
    }
}

// The shader gets these numbers through Uniform::AlphaMode. Spelling them out keeps them
// independent of the order of the enumerators, so a change here must be matched in the shader but
// a reordered enum needs none.
int alpha_mode_code(AlphaModeKind kind) {
    switch (kind) {
        case AlphaModeKind::Opaque:
            return 0;
        case AlphaModeKind::Mask:
            return 1;
        case AlphaModeKind::Blend:
            return 2;
        case AlphaModeKind::Premultiplied:
            return 3;
        case AlphaModeKind::Add:
            return 4;
        case AlphaModeKind::Multiply:
            return 5;
        case AlphaModeKind::AlphaToCoverage:
            return 6;
    }
    // Reached only when `kind` holds a value outside the enumerators; it then counts as opaque.
    return 0;
}

/// Turns the fragment's alpha into sample coverage (then stores alpha 1) for alpha to
/// coverage on a multisampled target, and off for everything else.
void set_coverage_state(AlphaModeKind kind) {
    if (kind == AlphaModeKind::AlphaToCoverage) {
        glEnable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glEnable(GL_SAMPLE_ALPHA_TO_ONE);
    } else {
        // Both switches stay on until they are turned off, so an ordinary draw after an
        // alpha-to-coverage one has to reset both.
        glDisable(GL_SAMPLE_ALPHA_TO_COVERAGE);
        glDisable(GL_SAMPLE_ALPHA_TO_ONE);
    }
}

// NOTE: every target is drawn upside down (row 0 of memory is the top of the picture), so
// render-target images sample the same way as uploaded images and read-backs need no flip.
const glm::mat4 flip_y = glm::scale(glm::mat4(1.0f), glm::vec3(1.0f, -1.0f, 1.0f));

// Leaves `unit` as the active texture unit, so later texture calls that don't choose a unit act on
// this one. Each call counts as one state change, even when the same texture was bound before.
void bind_texture(GLint unit, GLuint texture, detail::PassCounts& counts) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, texture);
    ++counts.state_changes;
}

/// Binds the mesh's vertex array, with the fixed values of the attributes it lacks.
void bind_mesh(const GpuMesh& mesh, detail::PassCounts& counts) {
    ++counts.state_changes;
    glBindVertexArray(mesh.vertex_array.get());
    if (!mesh.has_normals) {
        // The fixed value of a disabled attribute belongs to the context and not to the vertex
        // array, so binding the array does not bring it back and it is set again on each bind. The
        // defaults are an upward normal, a zero second UV and white, which leaves a multiplied
        // colour unchanged.
        glVertexAttrib3f(detail::attribute::normal, 0.0f, 1.0f, 0.0f);
    }
    if (!mesh.has_uv1) {
        glVertexAttrib2f(detail::attribute::uv1, 0.0f, 0.0f);
    }
    if (!mesh.has_colors) {
        glVertexAttrib4f(detail::attribute::color, 1.0f, 1.0f, 1.0f, 1.0f);
    }
}

/// How far a mesh's vertices may stray outside its bounds when drawn.
// NOTE: vertices with colours may be grass, which the vertex stage sways a little.
[[nodiscard]] float sway_margin(const GpuMesh& mesh) noexcept {
    // The margin is added to the half extents, so a box grows by 0.5 world units on each side. The
    // cluster culling and the shadow map's changed rectangles both use it; a vertex stage that
    // moves vertices further needs a larger value here.
    return mesh.has_colors ? 0.5f : 0.0f;
}

// `count` is the number of indices, or of vertices for a mesh without an index buffer, which is
// marked by an `index_type` of 0. Both are triangle lists, so a count of 36 adds 12 triangles to
// the statistics.
void draw_mesh(const GpuMesh& mesh, detail::PassCounts& counts) {
    ++counts.draws;
    counts.triangles += static_cast<std::uint64_t>(mesh.count) / 3;
    bind_mesh(mesh, counts);
    if (mesh.index_type != 0) {
        glDrawElements(GL_TRIANGLES, mesh.count, mesh.index_type, nullptr);
    } else {
        glDrawArrays(GL_TRIANGLES, 0, mesh.count);
    }
}

/// Whether the frame has any gizmo line to draw: in the default list or an enabled group.
[[nodiscard]] bool has_gizmo_lines(const Gizmos& gizmos) noexcept {
    // The default list has no switch of its own, so a single line in it is enough. A disabled
    // group counts as empty, in line with draw_gizmos, which skips it.
    if (!gizmos.lines.empty()) {
        return true;
    }
    return std::ranges::any_of(gizmos.groups, [](const GizmoGroup& group) {
        return group.enabled && !group.lines.empty();
    });
}

/// The texels of a `size`² map that the box covers through `light_view_projection`, with a
/// margin of two texels for rounding, as (x0, y0, x1, y1) with the ends excluded.
glm::ivec4 shadow_texel_rect(const Aabb& box, const glm::mat4& light_view_projection, int size) {
    // The bounds start inside out, so the first corner replaces both ends.
    glm::vec2 low(std::numeric_limits<float>::infinity());
    glm::vec2 high(-std::numeric_limits<float>::infinity());
    for (int i = 0; i < 8; ++i) {
        // Each of the three low bits of `i` picks the side on one axis, which visits all eight
        // corners. For i = 5 (binary 101) the sign is (1, -1, 1).
        const glm::vec3 sign((i & 1) != 0 ? 1.0f : -1.0f, (i & 2) != 0 ? 1.0f : -1.0f,
                             (i & 4) != 0 ? 1.0f : -1.0f);
        const glm::vec4 clip =
            light_view_projection * glm::vec4(box.center + sign * box.half_extents, 1.0f);
        // Maps the clip range -1 to 1 onto 0 to `size`: with a size of 1024, -1 gives 0, 0 gives
        // 512 and 1 gives 1024.
        const glm::vec2 texel = (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * static_cast<float>(size);
        low = glm::min(low, texel);
        high = glm::max(high, texel);
    }
    constexpr float margin = 2.0f;
    const glm::vec2 limit(static_cast<float>(size));
    // Low 10.3 and high 20.2 give 10 - 2 = 8 and 21 + 2 = 23. A box wholly beside the map has both
    // ends clamped to the same edge, which makes an empty rectangle that merge_texel_rects drops.
    const glm::vec2 from = glm::clamp(glm::floor(low) - margin, glm::vec2(0.0f), limit);
    const glm::vec2 to = glm::clamp(glm::ceil(high) + margin, glm::vec2(0.0f), limit);
    return glm::ivec4(static_cast<int>(from.x), static_cast<int>(from.y), static_cast<int>(to.x),
                      static_cast<int>(to.y));
}

/// Joins overlapping rectangles into their bounds until none overlap, and drops empty ones.
void merge_texel_rects(std::vector<glm::ivec4>& rects) {
    std::erase_if(rects, [](const glm::ivec4& r) { return r.x >= r.z || r.y >= r.w; });
    // Joins at most one pair and reports whether it did. The scan starts over after each join,
    // because the grown rectangle may now overlap ones already passed and the erase has shifted
    // those behind `j`. Each success shortens the list by one, so the loop below ends.
    const auto merge_one = [&rects] {
        for (std::size_t i = 0; i < rects.size(); ++i) {
            for (std::size_t j = i + 1; j < rects.size(); ++j) {
                const glm::ivec4& a = rects[i];
                const glm::ivec4& b = rects[j];
                // The ends are excluded, so the comparisons are strict and rectangles that only
                // share an edge stay apart: (0,0,4,4) and (4,0,8,4) have no texel in common.
                if (a.x < b.z && b.x < a.z && a.y < b.w && b.y < a.w) {
                    // `a` refers to the element being assigned; the new value is built in full
                    // first, so this is sound. (0,0,4,4) and (2,2,6,6) become (0,0,6,6), which may
                    // take in texels that neither covered.
                    rects[i] = glm::ivec4(glm::min(a.x, b.x), glm::min(a.y, b.y),
                                          glm::max(a.z, b.z), glm::max(a.w, b.w));
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    return true;
                }
            }
        }
        return false;
    };
    while (merge_one()) {
    }
}

/// Sets the face culling and the depth offset a material asks for.
void apply_faces_and_bias(const StandardMaterial& material) {
    // Which winding counts as the front is decided elsewhere: render_view sets it to clockwise for
    // its mirrored projection. The depth pre-pass and the colour pass both call this function, so
    // they rasterise the same faces at the same offset depths.
    switch (material.cull_mode) {
        case CullMode::None:
            glDisable(GL_CULL_FACE);
            break;
        case CullMode::Front:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_FRONT);
            break;
        case CullMode::Back:
            glEnable(GL_CULL_FACE);
            glCullFace(GL_BACK);
            break;
    }
    if (material.depth_bias != 0.0f) {
        glEnable(GL_POLYGON_OFFSET_FILL);
        // The slope factor is zero, so the offset is the same at any angle to the camera. A
        // positive bias becomes a negative offset, which pulls the surface nearer and lets it win
        // over a coplanar one.
        glPolygonOffset(0.0f, -material.depth_bias);
    } else {
        glDisable(GL_POLYGON_OFFSET_FILL);
    }
}

/// The light's view and projection for a shadow map of `size` texels, and one texel's size
/// in the world.
struct ShadowBox {
    glm::mat4 light_view_projection{1.0f};
    float texel = 0.0f;
};

// Unprojects the eight corners of the shortened view volume into the world, takes their mean as
// centre and the farthest corner as radius, then builds an orthographic box around that sphere
// along the light's direction. The light's direction must not be zero, as it is normalised.
ShadowBox fit_shadow_box(const DirectionalLight& light, const Camera& camera,
                         glm::ivec2 target_size, int size) {
    // NOTE: the map covers the bounding sphere of the camera's view out to the shadow
    // distance, so it does not change shape as the camera turns; its centre is snapped to
    // whole texels so shadow edges don't crawl as the camera moves.
    const Viewport viewport = effective_viewport(camera, target_size);
    // A viewport without height would divide by zero, so it falls back to a square aspect.
    const float aspect =
        viewport.size.y > 0 ? static_cast<float>(viewport.size.x) / viewport.size.y : 1.0f;
    Projection slice = camera.projection;
    // `slice` is a copy, so the camera keeps its own far plane. Only a perspective view is
    // shortened; another kind of projection is covered over its full depth.
    if (auto* perspective = std::get_if<PerspectiveProjection>(&slice)) {
        perspective->far = std::min(perspective->far, light.shadow_distance);
    }
    // The camera's transform takes camera space to the world, so its inverse is the view matrix.
    // Inverting the whole product leads from clip space straight back to the world.
    const glm::mat4 inverse_view_projection =
        glm::inverse(projection_matrix(slice, aspect) * glm::inverse(camera.transform));
    glm::vec3 corners[8];
    glm::vec3 center(0.0f);
    for (int i = 0; i < 8; ++i) {
        const glm::vec4 ndc((i & 1) != 0 ? 1.0f : -1.0f, (i & 2) != 0 ? 1.0f : -1.0f,
                            (i & 4) != 0 ? 1.0f : -1.0f, 1.0f);
        const glm::vec4 world_corner = inverse_view_projection * ndc;
        // A perspective inverse leaves a w other than 1, so the corner is a world position only
        // after this division.
        corners[i] = glm::vec3(world_corner) / world_corner.w;
        center += corners[i] / 8.0f;
    }
    float radius = 0.0f;
    for (const glm::vec3& corner : corners) {
        radius = std::max(radius, glm::length(corner - center));
    }
    // Rounding up to a whole unit absorbs small floating-point differences as the camera turns.
    // They would otherwise change the texel size from frame to frame and undo the snapping below.
    // A radius of 23.4 becomes 24.
    radius = std::ceil(radius);
    const glm::vec3 direction = glm::normalize(light.direction);
    // lookAt takes the cross product of the direction and the up vector, which vanishes when they
    // are parallel. A light shining almost straight up or down therefore uses the z axis as up.
    const glm::vec3 up =
        std::abs(direction.y) > 0.99f ? glm::vec3(0.0f, 0.0f, 1.0f) : glm::vec3(0.0f, 1.0f, 0.0f);
    const glm::mat4 rotation = glm::lookAt(glm::vec3(0.0f), direction, up);
    // The box is two radii wide, so a radius of 50 on a 2048 map makes each texel about 0.049
    // world units.
    const float texel = 2.0f * radius / static_cast<float>(size);
    glm::vec3 light_center = glm::vec3(rotation * glm::vec4(center, 1.0f));
    // Snapping happens in light space, where the texel grid is aligned with the axes. With a texel
    // of 0.05, an x of 1.23 is 24.6 texels and becomes 24 * 0.05 = 1.20.
    light_center.x = std::floor(light_center.x / texel) * texel;
    light_center.y = std::floor(light_center.y / texel) * texel;
    // NOTE: casters up to one more radius towards the light still throw shadows in.
    const float reach = radius * 2.0f;
    // The light looks down its negative z axis, so the centre lies at distance -z. The near plane
    // is two radii before it and the far plane one behind it: for -z = 10 and a radius of 50 they
    // are -90 and 60. A negative near plane is valid in an orthographic projection.
    const glm::mat4 light_projection = glm::ortho(
        -radius, radius, -radius, radius, -light_center.z - reach, -light_center.z + radius);
    // The rotation comes first, so the shift is in the snapped light-space units. Depth is not
    // shifted, because the near and far planes already hold the centre's distance.
    const glm::mat4 light_view =
        glm::translate(glm::mat4(1.0f), glm::vec3(-light_center.x, -light_center.y, 0.0f)) *
        rotation;
    return ShadowBox{light_projection * light_view, texel};
}

}  // namespace

// --- Shadow map ---

void Renderer::State::render_shadow_map(const RenderWorld& world, const DirectionalLight& light,
                                        const Camera& camera, glm::ivec2 target_size) {
    // A light without a map size returns before any shadow state is touched, so
    // `shadow.is_enabled` is not set here.
    if (light.shadow_map_size <= 0) {
        return;
    }
    // A request of 20000 is cut to 8192 and one of 4 is raised to 16. All that follows, the still
    // map included, uses this clamped size.
    const int size = std::clamp(light.shadow_map_size, 16, 8192);
    resize_shadow_map(size);
    const ShadowBox box = fit_shadow_box(light, camera, target_size, size);
    // The matrix has to be stored before the casters are gathered: the culling frustum, the still
    // casters' signature and the shadow program's uniform are all taken from it.
    shadow.is_enabled = true;
    shadow.light_view_projection = box.light_view_projection;
    shadow.texel_world_size = box.texel;

    glBindFramebuffer(GL_FRAMEBUFFER, shadow_framebuffer.get());
    glViewport(0, 0, size, size);
    // The scissor test and the depth mask also limit glClear, and the scissor test limits the blit
    // into this map as well. Leftovers from an earlier view would leave parts of the map stale.
    glDisable(GL_SCISSOR_TEST);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    // With culling off, both sides of a surface cast a shadow, whatever cull mode its material
    // has.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    const Frustum frustum = frustum_from_matrix(shadow.light_view_projection);
    gather_shadow_casters(world, frustum);

    // The order is fixed: gathering fills `shadow_casters`, and this call fills `caster_is_still`
    // with one entry for each of them. The drawing and rectangle steps below index both lists by
    // the same position.
    const StillCasters still = find_still_casters(world, size);
    // For a scene that stands still, the first frame has no earlier signatures, so no caster
    // counts as still. The second finds them still but with a new signature, and also draws
    // everything. The third sees that signature again and draws the still map (`keeps`). From the
    // fourth on the map is reused (`is_kept`), and only the copy and the other casters cost
    // anything.
    const bool is_kept = still.count > 0 && still_shadow_map_size == size &&
                         still_shadow_signature == still.signature;
    const bool keeps = !is_kept && still.count > 0 && last_still_signature == still.signature;
    last_still_signature = still.signature;
    // The still set is empty or has just changed, so the map is drawn directly and the still map
    // is left alone.
    if (!is_kept && !keeps) {
        glClear(GL_DEPTH_BUFFER_BIT);
        draw_shadow_casters(world, frustum, std::nullopt);
        // The map is no longer a copy of the still map with a few changes, so the next copy has to
        // cover all of it.
        shadow_moved_rects.reset();
        return;
    }
    if (keeps) {
        draw_still_shadow_map(world, frustum, size);
        still_shadow_signature = still.signature;
        // The still map now has new contents, so rectangles that describe differences from the old
        // one are of no use.
        shadow_moved_rects.reset();
    }
    copy_still_shadow_map(size);
    // The copy bound different framebuffers for reading and drawing; this sets both back to the
    // shadow map.
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_framebuffer.get());
    // There is no clear here: the moving casters are depth-tested against the copied depths, and
    // the nearest of the two stays.
    draw_shadow_casters(world, frustum, false);
    // Has to follow the copy, which still needs the rectangles of the last frame that this call
    // replaces.
    keep_moved_rects(world, size);
}

// Does nothing while the size stays the same, so it can be called each frame. A new size replaces
// both the texture and its framebuffer.
void Renderer::State::resize_shadow_map(int size) {
    if (shadow_map_size == size) {
        return;
    }
    shadow_map = detail::make_depth_texture(size);
    shadow_framebuffer = make_framebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, shadow_framebuffer.get());
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadow_map.get(), 0);
    // The framebuffer has no colour attachment, so colour writes and reads are turned off. This
    // setting is stored in the framebuffer object and needs to be made once only.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
    shadow_map_size = size;
    // The new texture has undefined contents, so a copy of just some rectangles would leave the
    // rest of it undefined.
    shadow_moved_rects.reset();
}

// Lists the items that can throw a shadow into the light's box, each as a pair of program key and
// item index. Transparent materials throw none. The other shadow methods work from this list and
// do not repeat its tests.
void Renderer::State::gather_shadow_casters(const RenderWorld& world, const Frustum& frustum) {
    // NOTE: the casters are drawn grouped by the parts their program leaves out (most need
    // neither joints nor a mask); the map keeps the nearest depth whatever the order.
    shadow_casters.clear();
    for (std::size_t i = 0; i < world.items.size(); ++i) {
        const MeshItem& item = world.items[i];
        if (prepared.drawable[i] == 0 || !item.casts_shadows) {
            continue;
        }
        // The result is dereferenced without a test, so `prepared.drawable` may be nonzero only
        // for items whose material exists.
        const StandardMaterial& material = *world.materials.get(item.material);
        if (is_transparent(material.alpha_mode.kind)) {
            continue;
        }
        // An item without bounds cannot be culled, so it is kept wherever it is.
        if (prepared.has_bounds[i] != 0 && !intersects(frustum, prepared.world_bounds[i])) {
            continue;
        }
        const GpuMesh* gpu = mesh(world, item.mesh);
        // draw_shadow_casters dereferences the mesh without a test of its own, so an item whose
        // mesh is not available must not enter the list.
        if (gpu == nullptr) {
            continue;
        }
        // The shadow map has one sample per texel, hence the `false` for multisampling. The still
        // signature and the shadow draw ask with the same argument, so all three agree on what is
        // masked.
        const bool is_masked =
            effective_alpha_mode(material.alpha_mode, false).kind == AlphaModeKind::Mask;
        // A set bit means that the program leaves that part out, so an unskinned caster without a
        // mask has both bits set.
        std::uint16_t without = 0;
        without |= joint_offset(world, item, *gpu) < 0 ? detail::shadow_without::skinning : 0;
        without |= is_masked ? 0 : detail::shadow_without::alpha_mask;
        shadow_casters.emplace_back(without, static_cast<std::uint32_t>(i));
    }
    // NOTE: the second of each pair is the item's index, so ties kept in index order make this
    // the stable order without a stable sort's scratch space every frame.
    std::sort(shadow_casters.begin(), shadow_casters.end(), [](const auto& a, const auto& b) {
        return a.first != b.first ? a.first > b.first : a.second < b.second;
    });
}

Renderer::State::StillCasters Renderer::State::find_still_casters(const RenderWorld& world,
                                                                  int size) {
    // NOTE: the casters without joints that are as they were in the last frame stand still;
    // once the same ones stood still over two frames in the same light's box, their depth is
    // drawn once into a map of their own and copied in each frame after, and only the others
    // are drawn over it. The map keeps the nearest depth whatever the order, so the copy and
    // the rest give the same map as drawing them all, and the still casters count in the
    // signature as a sum of one word each: the world may list them in another order from one
    // frame to the next.
    next_caster_signatures.clear();
    // Starts with every caster marked as moving; one is marked still only when its signature
    // matches the last frame's.
    caster_is_still.assign(shadow_casters.size(), 0);
    detail::Signature still;
    // These values affect the depth of all casters at once. A change to the light's box, the map
    // size, the sampler state or a shader source gives a new signature, and a still map drawn
    // before no longer matches.
    still.value(shadow.light_view_projection);
    still.word(static_cast<std::uint64_t>(size));
    still.word(default_sampler_epoch);
    for (const char* path :
         {"render/shadow_vertex.glsl", "render/shadow_fragment.glsl", "render/skinning.glsl"}) {
        still.word(shaders.revision(path));
    }
    std::size_t still_count = 0;
    std::uint64_t still_casters = 0;
    for (std::size_t k = 0; k < shadow_casters.size(); ++k) {
        const auto [without, index] = shadow_casters[k];
        // A clear skinning bit means the caster has joints, whose pose is not part of the
        // signature, so it counts as moving even when its transform stays the same.
        if ((without & detail::shadow_without::skinning) == 0) {
            continue;
        }
        const MeshItem& item = world.items[index];
        const StandardMaterial& material = *world.materials.get(item.material);
        detail::Signature caster;
        caster.word(without);
        caster.asset(world.meshes, item.mesh);
        caster.value(item.transform);
        // Only a masked caster reads its texture, colour, UV transform and cutoff in the shadow
        // pass. For the rest a change to them leaves the depth as it was, so it does not cost a
        // redraw.
        if ((without & detail::shadow_without::alpha_mask) == 0) {
            caster.asset(world.images, material.base_color_texture);
            caster.value(material.base_color);
            caster.value(material.uv_transform);
            caster.value(effective_alpha_mode(material.alpha_mode, false).cutoff);
        }
        // Follows an item by its entity, whatever its place in the list. An item without one uses
        // its index with the top bit set, so index 5 does not meet entity 5; this needs entity
        // numbers below 2^63.
        const std::uint64_t key = item.entity != 0 ? item.entity : (1ull << 63) | index;
        // Stored for moving casters too, since the next frame compares with this value to see
        // whether they have stopped.
        next_caster_signatures[key] = caster.state;
        const auto found = caster_signatures.find(key);
        if (found != caster_signatures.end() && found->second == caster.state) {
            caster_is_still[k] = 1;
            ++still_count;
            detail::Signature one;
            one.word(key);
            one.word(caster.state);
            // Unsigned addition wraps and does not depend on order. Hashing the key together with
            // the state first ties each state to its caster, so two casters that trade places
            // change the sum.
            still_casters += one.state;
        }
    }
    still.word(still_count);
    still.word(still_casters);
    // This frame's signatures become the ones to compare with next time. A caster that was absent
    // for a frame has dropped out, so it counts as moving in the frame in which it returns.
    std::swap(caster_signatures, next_caster_signatures);
    return StillCasters{still_count, still.state};
}

// Relies on the viewport and depth state that render_shadow_map has set, and leaves the still
// map's framebuffer bound. The caller records the signature of what was drawn.
void Renderer::State::draw_still_shadow_map(const RenderWorld& world, const Frustum& frustum,
                                            int size) {
    if (still_shadow_map_size != size) {
        still_shadow_map = detail::make_depth_texture(size);
        still_shadow_framebuffer = make_framebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, still_shadow_framebuffer.get());
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D,
                               still_shadow_map.get(), 0);
        glDrawBuffer(GL_NONE);
        glReadBuffer(GL_NONE);
        still_shadow_map_size = size;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, still_shadow_framebuffer.get());
    glClear(GL_DEPTH_BUFFER_BIT);
    draw_shadow_casters(world, frustum, true);
}

void Renderer::State::copy_still_shadow_map(int size) {
    // NOTE: a map that was this copy in the last frame differs from it only where the other
    // casters were drawn then, so only those places are copied again: the whole copy of the
    // largest map is 64 MiB a frame. The places drawn now are kept for the next frame; a
    // caster without bounds makes it the whole map.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, still_shadow_framebuffer.get());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadow_framebuffer.get());
    const glm::ivec4 whole(0, 0, size, size);
    // No value and an empty list differ: without a value the whole map is copied, while an empty
    // list means no caster moved in the last frame, so nothing needs copying.
    for (const glm::ivec4& r :
         shadow_moved_rects ? std::span<const glm::ivec4>(*shadow_moved_rects)
                            : std::span<const glm::ivec4>(&whole, 1)) {
        // Source and destination rectangles are the same, so nothing is scaled. OpenGL accepts no
        // filter but GL_NEAREST for depth.
        glBlitFramebuffer(r.x, r.y, r.z, r.w, r.x, r.y, r.z, r.w, GL_DEPTH_BUFFER_BIT,
                          GL_NEAREST);
        ++passes.counts().state_changes;
    }
}

// Records where this frame's moving casters were drawn, which is where the next copy has to bring
// the still depths back.
void Renderer::State::keep_moved_rects(const RenderWorld& world, int size) {
    const glm::ivec4 whole(0, 0, size, size);
    // NOTE: last frame's rectangles are copied back by now; their room is reused.
    std::vector<glm::ivec4> moved =
        shadow_moved_rects ? std::move(*shadow_moved_rects) : std::vector<glm::ivec4>();
    moved.clear();
    for (std::size_t k = 0; k < shadow_casters.size(); ++k) {
        if (caster_is_still[k] != 0) {
            continue;
        }
        const std::uint32_t index = shadow_casters[k].second;
        if (prepared.has_bounds[index] == 0) {
            // The whole map already covers any other rectangle, so the rest of the casters need
            // not be looked at.
            moved.assign(1, whole);
            break;
        }
        Aabb box = prepared.world_bounds[index];
        if (const GpuMesh* gpu = mesh(world, world.items[index].mesh)) {
            // Depth may be written outside the plain bounds by swaying vertices, and a rectangle
            // that missed it would leave a trace of the old shadow behind.
            box.half_extents += glm::vec3(sway_margin(*gpu));
        }
        moved.push_back(shadow_texel_rect(box, shadow.light_view_projection, size));
    }
    // Joining the overlaps keeps the copy from moving the same texels more than once.
    merge_texel_rects(moved);
    shadow_moved_rects = std::move(moved);
}

// `still` selects the casters: no value draws all, true only the still ones and false only the
// others. The caller binds and prepares the target, so the same code fills either map.
void Renderer::State::draw_shadow_casters(const RenderWorld& world, const Frustum& frustum,
                                          std::optional<bool> still) {
    ShaderProgram* shadow_program = nullptr;
    std::optional<std::uint16_t> program_key;
    for (std::size_t k = 0; k < shadow_casters.size(); ++k) {
        const auto [without, index] = shadow_casters[k];
        if (platform::is_quit_signalled()) {
            return;
        }
        if (still && (caster_is_still[k] != 0) != *still) {
            continue;
        }
        // An empty optional equals no key, so the first caster drawn picks its program. The key is
        // stored even when the program is missing, so the rest of that group is skipped without
        // asking for it again.
        if (program_key != without) {
            program_key = without;
            shadow_program =
                program(ProgramSlot::Shadow, without, detail::shadow_variant_defines);
            if (shadow_program != nullptr) {
                glUseProgram(shadow_program->program.get());
                ++passes.counts().state_changes;
                // Uniform values belong to a program object, so the light's matrix is sent again
                // after each change of program.
                glUniformMatrix4fv(shadow_program->at(Uniform::LightViewProjection), 1, GL_FALSE,
                                   glm::value_ptr(shadow.light_view_projection));
            }
        }
        if (shadow_program == nullptr) {
            continue;
        }
        const MeshItem& item = world.items[index];
        const StandardMaterial& material = *world.materials.get(item.material);
        const GpuMesh* gpu = mesh(world, item.mesh);
        const AlphaMode alpha = effective_alpha_mode(material.alpha_mode, false);
        const bool is_masked = alpha.kind == AlphaModeKind::Mask;
        if (is_masked) {
            bind_texture(detail::unit::base_color,
                         texture_or_white(world, material.base_color_texture), passes.counts());
            glUniformMatrix3fv(shadow_program->at(Uniform::UvTransform), 1, GL_FALSE,
                               glm::value_ptr(material.uv_transform));
            glUniform4fv(shadow_program->at(Uniform::BaseColor), 1,
                         glm::value_ptr(material.base_color));
        }
        // Alpha is not negative, so a cutoff of -1 lets every fragment of an unmasked caster
        // through.
        glUniform1f(shadow_program->at(Uniform::AlphaCutoff), is_masked ? alpha.cutoff : -1.0f);
        glUniformMatrix4fv(shadow_program->at(Uniform::Model), 1, GL_FALSE,
                           glm::value_ptr(item.transform));
        glUniform1i(shadow_program->at(Uniform::JointOffset), joint_offset(world, item, *gpu));
        if (gpu->clusters.empty()) {
            draw_mesh(*gpu, passes.counts());
        } else {
            // NOTE: the map keeps the nearest depth whatever the order, so only the clusters
            // the light's box holds are drawn.
            bind_mesh(*gpu, passes.counts());
            const float margin = sway_margin(*gpu);
            for (const detail::MeshCluster& cluster : gpu->clusters) {
                Aabb box = transform_aabb(cluster.bounds, item.transform);
                box.half_extents += glm::vec3(margin);
                if (!intersects(frustum, box)) {
                    continue;
                }
                ++passes.counts().draws;
                passes.counts().triangles += static_cast<std::uint64_t>(cluster.count) / 3;
                // With an index buffer bound, the pointer argument is read as a byte offset into
                // that buffer.
                glDrawElements(GL_TRIANGLES, cluster.count, gpu->index_type,
                               reinterpret_cast<const void*>(cluster.offset));
            }
        }
        // Counts casters and not draw calls: one with ten clusters adds 1 here and up to 10 to the
        // pass's draws.
        ++stats.shadow_draws;
    }
}

// --- Views ---

void Renderer::State::render_view(const RenderWorld& world, std::uint32_t camera_index,
                                  glm::ivec2 size, GLuint framebuffer,
                                  std::span<std::uint8_t> visible, bool offscreen,
                                  bool multisampled, glm::ivec2 buffer_size) {
    // Draws one camera in a fixed order: clear, lights, optional depth pre-pass, opaque items,
    // transparent items, gizmo lines. The multisampling flag is stored first, because both the
    // pre-pass and draw_item resolve alpha modes with it.
    const Camera& camera = world.cameras[camera_index];
    is_view_multisampled = multisampled;
    prepare_view(world, prepared, camera_index, size, view, visible);
    ++stats.views;
    glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    Viewport viewport = view.viewport;
    // The view has been prepared and counted by now, but an empty viewport leaves nothing to clear
    // or draw.
    if (viewport.size.x <= 0 || viewport.size.y <= 0) {
        return;
    }
    if (offscreen) {
        // NOTE: the projection stays the viewport's, so a scaled buffer shows the same view
        // and picking by viewport pixels stays as it is.
        viewport.position = glm::ivec2(0);
        if (buffer_size.x > 0 && buffer_size.y > 0) {
            viewport.size = buffer_size;
        }
    }
    glViewport(viewport.position.x, viewport.position.y, viewport.size.x, viewport.size.y);
    // glClear ignores the viewport, so the scissor rectangle is what keeps this camera from wiping
    // its neighbours on a shared target.
    glScissor(viewport.position.x, viewport.position.y, viewport.size.x, viewport.size.y);
    glEnable(GL_SCISSOR_TEST);
    // A depth mask left off would make the depth clear below do nothing. Depth is cleared even for
    // a camera that keeps the colour, so it draws over what earlier cameras left.
    glDepthMask(GL_TRUE);
    GLbitfield clear_bits = GL_DEPTH_BUFFER_BIT;
    if (camera.clear != ClearKind::None) {
        const glm::vec4 color =
            camera.clear == ClearKind::Custom ? camera.clear_color : world.settings.clear_color;
        glClearColor(color.r, color.g, color.b, color.a);
        clear_bits |= GL_COLOR_BUFFER_BIT;
    } else if (offscreen) {
        // NOTE: the high-dynamic-range buffer holds nothing of earlier cameras.
        glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
        clear_bits |= GL_COLOR_BUFFER_BIT;
    }
    glClear(clear_bits);
    glDisable(GL_SCISSOR_TEST);
    // Cameras of another kind get their viewport cleared here and nothing else.
    if (camera.kind != CameraKind::Camera3d) {
        return;
    }
    // The flip goes into the projection for drawing alone. The culling frustum and the prepared
    // view keep the unflipped one, so nothing outside the shaders has to know of it.
    const glm::mat4 projection = flip_y * view.projection;
    // NOTE: the flip turns counter-clockwise front faces clockwise on screen.
    glFrontFace(GL_CW);
    glEnable(GL_DEPTH_TEST);
    // GL_LEQUAL lets the colour pass draw at exactly the depth the pre-pass stored; GL_LESS would
    // reject those fragments.
    glDepthFunc(GL_LEQUAL);

    const DirectionalLight* sun = detail::sun_for(world, camera);
    view_has_sun = sun != nullptr;
    // The sun is compared by address: the map helps this view only if it was drawn for the very
    // light that the view uses.
    view_is_shadowed = view_has_sun && shadow.is_enabled && shadow.sun == sun;
    view_has_fog = static_cast<bool>(camera.fog);
    view_program = nullptr;
    // A new serial marks the uniforms of every program as out of date, and the null `view_program`
    // makes the first draw bind its own. Programs keep their uniforms between views, so without
    // this a second camera would draw with the first one's matrices.
    ++view_serial;
    view_frustum = frustum_from_matrix(view.view_projection);
    // GLM indexes by column first, so this picks the third row of the view matrix. Its dot product
    // with a world point is that point's view-space z, which is negative in front of the camera.
    view_depth_row = glm::vec4(view.view[0][2], view.view[1][2], view.view[2][2], view.view[3][2]);
    gather_view_lights(world, camera);
    // The pixel count is taken in 64 bits, since two large sides can overflow an int: 65536 *
    // 65536 is 2^32.
    if (depth_prepass &&
        std::int64_t{viewport.size.x} * viewport.size.y >= depth_prepass_min_pixels) {
        draw_depth_prepass(world, camera, projection, offscreen);
    } else {
        // An empty list tells draw_item that no depth was laid down; marks left by an earlier view
        // would stop items from writing theirs.
        depth_drawn.clear();
    }
    glDisable(GL_BLEND);
    for (std::uint32_t index : view.opaque) {
        draw_item(world, camera, projection, offscreen, index, true);
    }
    for (const TransparentItem& item : view.transparent) {
        draw_item(world, camera, projection, offscreen, item.item, false);
    }
    // The item draws leave behind whatever state the last material asked for, so the gizmos and
    // the next view start again from known values.
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glDisable(GL_BLEND);
    glDisable(GL_POLYGON_OFFSET_FILL);
    set_coverage_state(AlphaModeKind::Opaque);
    if (has_gizmo_lines(world.gizmos) && camera.layers.intersects(world.gizmo_layers)) {
        // The gizmo program is asked for only when there are lines to draw on a layer the camera
        // sees.
        if (ShaderProgram* gizmo = program(ProgramSlot::Gizmo)) {
            glUseProgram(gizmo->program.get());
            set_view_uniforms(*gizmo, world, camera, projection);
            draw_gizmos(world);
        }
    }
    // Restores OpenGL's default winding. The early returns above come before the change, so they
    // need no reset.
    glFrontFace(GL_CCW);
}

// Writes to the program in use, so the caller binds `program` first. `projection` is the flipped
// one that render_view builds.
void Renderer::State::set_view_uniforms(const ShaderProgram& program, const RenderWorld& world,
                                        const Camera& camera, const glm::mat4& projection) {
    const glm::mat4 view_projection = projection * view.view;
    glUniformMatrix4fv(program.at(Uniform::View), 1, GL_FALSE, glm::value_ptr(view.view));
    glUniformMatrix4fv(program.at(Uniform::Projection), 1, GL_FALSE, glm::value_ptr(projection));
    glUniformMatrix4fv(program.at(Uniform::ViewProjection), 1, GL_FALSE,
                       glm::value_ptr(view_projection));
    glUniform3fv(program.at(Uniform::CameraPosition), 1, glm::value_ptr(view.position));
    glUniform1f(program.at(Uniform::Time), world.time);
    glUniform1f(program.at(Uniform::Exposure), exposure_from_ev100(camera.exposure_ev100));
    glUniform1i(program.at(Uniform::Tonemapping), static_cast<GLint>(camera.tonemapping));
    if (camera.fog) {
        const DistanceFog& fog = *camera.fog;
        const bool linear = fog.falloff == FogFalloffKind::Linear;
        // The two parameters depend on the mode. Linear fog from 10 to 100 sends mode 1 with (10,
        // 100); another falloff with density 0.02 sends mode 2 with (0.02, 0).
        glUniform1i(program.at(Uniform::FogMode), linear ? 1 : 2);
        glUniform4fv(program.at(Uniform::FogColor), 1, glm::value_ptr(fog.color));
        glUniform2f(program.at(Uniform::FogParams), linear ? fog.start : fog.density,
                    linear ? fog.end : 0.0f);
        // The fourth component carries the exponent and is zero when the light colour's alpha is
        // zero.
        const glm::vec4 directional(
            glm::vec3(fog.directional_light_color),
            fog.directional_light_color.a > 0.0f ? fog.directional_light_exponent : 0.0f);
        glUniform4fv(program.at(Uniform::FogDirectionalColor), 1, glm::value_ptr(directional));
    } else {
        glUniform1i(program.at(Uniform::FogMode), 0);
    }
}

// The first light in the world's order that shares a layer with the camera wins; later ones are
// ignored. The pointer leads into the world's own list, so it holds only while that list is
// unchanged. Null means the camera has no sun.
const DirectionalLight* detail::sun_for(const RenderWorld& world, const Camera& camera) {
    for (const DirectionalLight& light : world.directional_lights) {
        if (light.layers.intersects(camera.layers)) {
            return &light;
        }
    }
    return nullptr;
}

void Renderer::State::set_light_uniforms(const ShaderProgram& program, const RenderWorld& world,
                                         const Camera& camera) {
    const float exposure = exposure_from_ev100(camera.exposure_ev100);
    // Exposure is multiplied in here, as it is for the sun and the point lights, so the light
    // colours reach the shader already exposed.
    const glm::vec3 ambient = world.ambient.color * world.ambient.brightness * exposure;
    glUniform3fv(program.at(Uniform::AmbientColor), 1, glm::value_ptr(ambient));
    glUniform1i(program.at(Uniform::AmbientLightmapped),
                world.ambient.lights_lightmapped ? 1 : 0);
    const DirectionalLight* sun = detail::sun_for(world, camera);
    const bool is_shadowed = shadow.is_enabled && shadow.sun == sun;
    if (sun != nullptr) {
        const DirectionalLight& light = *sun;
        // The stored direction is the way the light travels; the shader gets the way back towards
        // it.
        const glm::vec3 towards_light = -glm::normalize(light.direction);
        const glm::vec3 color = light.color * light.illuminance * exposure;
        glUniform1i(program.at(Uniform::DirectionalEnabled), 1);
        glUniform3fv(program.at(Uniform::DirectionalDirection), 1, glm::value_ptr(towards_light));
        glUniform3fv(program.at(Uniform::DirectionalColor), 1, glm::value_ptr(color));
        glUniform1i(program.at(Uniform::DirectionalShadows), is_shadowed ? 1 : 0);
        glUniformMatrix4fv(program.at(Uniform::LightViewProjection), 1, GL_FALSE,
                           glm::value_ptr(shadow.light_view_projection));
        // The bias is given in texels and sent in world units: a bias of 2 with texels of 0.05
        // offsets by 0.1. Coarser maps get a larger offset in proportion.
        glUniform1f(program.at(Uniform::ShadowNormalBias),
                    light.shadow_normal_bias * shadow.texel_world_size);
        glUniform1f(program.at(Uniform::ShadowDepthBias), light.shadow_depth_bias);
        // One texel as a fraction of the map, about 0.0005 for 2048. Zero stands in before any map
        // exists, where the division would fail.
        const float texel = shadow_map_size > 0 ? 1.0f / static_cast<float>(shadow_map_size) : 0.0f;
        glUniform2f(program.at(Uniform::ShadowTexel), texel, texel);
    } else {
        glUniform1i(program.at(Uniform::DirectionalEnabled), 0);
        glUniform1i(program.at(Uniform::DirectionalShadows), 0);
        glUniform3f(program.at(Uniform::DirectionalDirection), 0.0f, 1.0f, 0.0f);
    }
    // The unit gets a texture in either case, so a view without shadows does not sample a map left
    // from another one.
    bind_texture(detail::unit::shadow_map,
                 is_shadowed ? shadow_map.get() : dummy_shadow_map.get(), passes.counts());
}

void Renderer::State::gather_view_lights(const RenderWorld& world, const Camera& camera) {
    const float exposure = exposure_from_ev100(camera.exposure_ev100);
    // NOTE: only the lights nearest the camera are shaded; the rest are dropped.
    std::vector<const PointLight*> lights;
    lights.reserve(world.point_lights.size());
    for (const PointLight& light : world.point_lights) {
        if (light.layers.intersects(camera.layers)) {
            lights.push_back(&light);
        }
    }
    // The cap matches the fixed arrays in set_point_lights. It must also stay below 255, because
    // light indices are stored in bytes and draw_item uses 0xff as an index that no light has.
    const auto count =
        static_cast<std::ptrdiff_t>(std::min<std::size_t>(lights.size(), detail::max_point_lights));
    // Only the first `count` places need to be in order, which is cheaper than sorting all the
    // lights.
    std::partial_sort(lights.begin(), lights.begin() + count, lights.end(),
                      [&](const PointLight* a, const PointLight* b) {
                          return glm::length(a->position - view.position) <
                                 glm::length(b->position - view.position);
                      });
    view_lights.clear();
    for (std::ptrdiff_t i = 0; i < count; ++i) {
        const PointLight& light = *lights[static_cast<std::size_t>(i)];
        // A range of zero would make the inverse square below infinite; the floor limits it to
        // about a million.
        const float range = std::max(light.range, 1e-3f);
        // Spreads the light's whole output over the 4π steradians of a sphere: an intensity of
        // 1000 gives about 79.6.
        const float candela = light.intensity / (4.0f * std::numbers::pi_v<float>);
        // The fourth component is one over the squared range, 0.01 for a range of 10, so the
        // shader needs no division for it.
        view_lights.push_back(detail::ViewLight{
            glm::vec4(light.position, 1.0f / (range * range)), light.color * candela * exposure,
            range});
    }
}

// Sends the lights that can reach `bounds`, or all of the view's lights when it is null. The
// program must be in use.
void Renderer::State::set_point_lights(ShaderProgram& program, const Aabb* bounds) {
    // NOTE: a light's falloff is zero from its range on; the margin keeps a light for surfaces
    // the vertex stage moves a little past their bounds (grass in the wind) and for rounding.
    constexpr float margin = 0.5f;
    item_lights.clear();
    for (std::size_t i = 0; i < view_lights.size(); ++i) {
        const detail::ViewLight& light = view_lights[i];
        if (bounds != nullptr) {
            // The gap between the light and the box on each axis, zero where the light lies within
            // the box's span. A unit half-extent box at the origin and a light at x = 4 give (3,
            // 0, 0), squared 9. With a range of 2 the reach is 2.52, squared about 6.35, so the
            // light is skipped.
            const glm::vec3 outside = glm::max(
                glm::abs(glm::vec3(light.position_range) - bounds->center) - bounds->half_extents,
                glm::vec3(0.0f));
            const float reach = light.range * 1.01f + margin;
            if (glm::dot(outside, outside) > reach * reach) {
                continue;
            }
        }
        item_lights.push_back(static_cast<std::uint8_t>(i));
    }
    // Neighbouring draws often share their lights, so an equal list saves the uploads. The list
    // holds indices into `view_lights`, which mean other lights in another view; draw_item
    // therefore resets it when a program is first used in a view.
    if (program.point_lights == item_lights) {
        return;
    }
    program.point_lights = item_lights;
    glm::vec4 position_range[detail::max_point_lights];
    glm::vec3 colors[detail::max_point_lights];
    for (std::size_t i = 0; i < item_lights.size(); ++i) {
        position_range[i] = view_lights[item_lights[i]].position_range;
        colors[i] = view_lights[item_lights[i]].color;
    }
    const auto count = static_cast<GLsizei>(item_lights.size());
    glUniform1i(program.at(Uniform::PointCount), count);
    if (count > 0) {
        glUniform4fv(program.at(Uniform::PointPositionRange), count,
                     glm::value_ptr(position_range[0]));
        glUniform3fv(program.at(Uniform::PointColor), count, glm::value_ptr(colors[0]));
    }
}

// Builds the key of the smallest program that still draws this item: each set bit leaves a part
// out. The pre-pass and draw_item have to pass the same arguments, or the pre-pass would check for
// a different program from the one that draws the colour.
std::uint16_t Renderer::State::pbr_key(const RenderWorld& world, const Camera& camera,
                                      const MeshItem& item, const StandardMaterial& material,
                                      const GpuMesh& gpu, AlphaModeKind alpha,
                                      bool offscreen) const {
    std::uint16_t without = 0;
    without |= joint_offset(world, item, gpu) < 0 ? detail::pbr_without::skinning : 0;
    without |= gpu.has_colors ? 0 : detail::pbr_without::vertex_color;
    without |= alpha == AlphaModeKind::Mask ? 0 : detail::pbr_without::alpha_mask;
    without |= material.fog_enabled && view_has_fog ? 0 : detail::pbr_without::fog;
    // An offscreen view writes high-dynamic-range colour, so no curve is applied in its fragments.
    if (offscreen || camera.tonemapping == Tonemapping::None) {
        without |= detail::pbr_without::tonemapping;
    } else {
        // NOTE: the software rasteriser would run every curve's code for each pixel.
        without |= static_cast<std::uint16_t>((static_cast<int>(camera.tonemapping) + 1)
                                              << detail::pbr_without::curve_shift);
    }
    // An unlit surface reads none of the lighting inputs, so all of these parts go at once,
    // whatever the material has set.
    if (material.unlit) {
        without |= detail::pbr_without::lighting | detail::pbr_without::shadows |
                   detail::pbr_without::occlusion_texture | detail::pbr_without::lightmap |
                   detail::pbr_without::low_ior;
    } else {
        without |= view_is_shadowed && item.receives_shadows ? 0 : detail::pbr_without::shadows;
        without |= material.occlusion_texture.is_valid() ? 0
                                                         : detail::pbr_without::occlusion_texture;
        without |= material.lightmap.is_valid() && gpu.has_uv1 ? 0 : detail::pbr_without::lightmap;
        // An index of 1.33 keeps the extra code, while 1.5 and above leave it out.
        without |= material.ior < 1.5f ? 0 : detail::pbr_without::low_ior;
    }
    return without;
}

void Renderer::State::draw_item(const RenderWorld& world, const Camera& camera,
                                const glm::mat4& projection, bool offscreen,
                                std::uint32_t index, bool is_opaque_pass) {
    // NOTE: a program asked to quit draws nothing more: a frame that builds many programs
    // for the first time would otherwise hold the quit up until it is done.
    if (platform::is_quit_signalled()) {
        return;
    }
    const MeshItem& item = world.items[index];
    const GpuMesh* gpu = mesh(world, item.mesh);
    const StandardMaterial* material = world.materials.get(item.material);
    // The item is skipped without touching any state, so a mesh or material that is not available
    // costs only its own draw.
    if (gpu == nullptr || material == nullptr) {
        return;
    }
    const AlphaMode alpha = effective_alpha_mode(material->alpha_mode, is_view_multisampled);
    set_blend_state(alpha.kind);
    set_coverage_state(alpha.kind);
    apply_faces_and_bias(*material);
    // GL_GREATER draws only where something nearer is already in the depth buffer, as for an
    // outline seen through walls.
    glDepthFunc(material->depth_test == DepthTest::Greater ? GL_GREATER : GL_LEQUAL);
    // NOTE: an item whose depth the pre-pass drew meets it exactly, so it only tests.
    const bool is_depth_drawn =
        is_opaque_pass && index < depth_drawn.size() && depth_drawn[index] != 0;
    // Items of the transparent pass do not write depth, so they cannot hide each other.
    glDepthMask(is_opaque_pass && material->depth_write && !is_depth_drawn ? GL_TRUE : GL_FALSE);

    int flags = 0;
    flags |= material->unlit ? flag::unlit : 0;
    flags |= material->fog_enabled ? flag::fog : 0;
    flags |= gpu->has_colors ? flag::vertex_color : 0;
    flags |= material->double_sided ? flag::double_sided : 0;
    flags |= item.receives_shadows ? flag::receives_shadows : 0;
    flags |= material->occlusion_texture.is_valid() ? flag::occlusion_texture : 0;
    flags |= material->occlusion_uses_uv1 ? flag::occlusion_uv1 : 0;
    // A lightmap is sampled with the second UV set, so a mesh without one is drawn as if it had no
    // lightmap. pbr_key makes the same test.
    flags |= material->lightmap.is_valid() && gpu->has_uv1 ? flag::lightmap : 0;
    flags |= gpu->has_uv1 ? flag::has_uv1 : 0;

    const GLint joints = joint_offset(world, item, *gpu);
    const std::uint16_t without =
        pbr_key(world, camera, item, *material, *gpu, alpha.kind, offscreen);
    ShaderProgram* found = pbr_program(without);
    // Without a program the item is left out. The pre-pass checks the same program beforehand, so
    // no depth is left standing for an item that gets no colour.
    if (found == nullptr) {
        return;
    }
    const ShaderProgram& program = *found;
    if (view_program != &program) {
        view_program = &program;
        glUseProgram(program.program.get());
        ++passes.counts().state_changes;
        // The view's uniforms are sent once for each program and view. Coming back to a program
        // later in the same view costs only the bind, as its values are still there.
        if (program.view_serial != view_serial) {
            found->view_serial = view_serial;
            // NOTE: no list of lights is one index past the last light, so they are set anew.
            found->point_lights.assign(1, 0xff);
            set_view_uniforms(program, world, camera, projection);
            if (offscreen) {
                // Overrides the curve that set_view_uniforms has just written, so it has to come
                // after that call.
                glUniform1i(program.at(Uniform::Tonemapping), 0);
            }
            set_light_uniforms(program, world, camera);
        }
    }
    // Keeps normals at right angles to a surface under uneven scale: scaling x by 2 scales the
    // normal's x by 0.5. A transform with a zero scale has no inverse.
    const glm::mat3 normal_matrix = glm::inverseTranspose(glm::mat3(item.transform));
    glUniformMatrix4fv(program.at(Uniform::Model), 1, GL_FALSE, glm::value_ptr(item.transform));
    glUniform1i(program.at(Uniform::JointOffset), joints);
    glUniformMatrix3fv(program.at(Uniform::NormalMatrix), 1, GL_FALSE,
                       glm::value_ptr(normal_matrix));
    glUniform4fv(program.at(Uniform::BaseColor), 1, glm::value_ptr(material->base_color));
    glUniform4fv(program.at(Uniform::Emissive), 1, glm::value_ptr(material->emissive));
    glUniform1f(program.at(Uniform::PerceptualRoughness), material->perceptual_roughness);
    glUniform1f(program.at(Uniform::Metallic), material->metallic);
    glUniform1f(program.at(Uniform::Reflectance), material->reflectance);
    glUniform1i(program.at(Uniform::Flags), flags);
    glUniform1i(program.at(Uniform::AlphaMode), alpha_mode_code(alpha.kind));
    glUniform1f(program.at(Uniform::AlphaCutoff), alpha.cutoff);
    glUniformMatrix3fv(program.at(Uniform::UvTransform), 1, GL_FALSE,
                       glm::value_ptr(material->uv_transform));
    glUniform1f(program.at(Uniform::LightmapExposure), material->lightmap_exposure);
    glUniform4fv(program.at(Uniform::LightmapUvRect), 1,
                 glm::value_ptr(material->lightmap_uv_rect));
    glUniform1f(program.at(Uniform::Ior), material->ior);
    glUniform1f(program.at(Uniform::Thickness), material->thickness);
    // The shader gets a large finite distance in place of infinity. The value lies just below the
    // largest float, about 3.4e38.
    glUniform1f(program.at(Uniform::AttenuationDistance), std::isinf(material->attenuation_distance)
                                                              ? 3.0e38f
                                                              : material->attenuation_distance);
    // NOTE: textures are looked up (and uploaded, on a scratch unit) before any unit is
    // bound for this draw.
    const GLuint base_color = texture_or_white(world, material->base_color_texture);
    const GLuint occlusion = texture_or_white(world, material->occlusion_texture);
    const GLuint lightmap = texture_or_white(world, material->lightmap);
    detail::PassCounts& counts = passes.counts();
    bind_texture(detail::unit::base_color, base_color, counts);
    bind_texture(detail::unit::occlusion, occlusion, counts);
    bind_texture(detail::unit::lightmap, lightmap, counts);
    // NOTE: blending, coverage, culling, depth function and mask and polygon offset are set
    // for every draw.
    counts.state_changes += 6;
    // NOTE: a large mesh's clusters go front to back, each with the lights that reach it; the
    // whole list keeps the mesh's own order where it matters (blending, no depth writes).
    if (!gpu->clusters.empty() && is_opaque_pass && material->depth_write) {
        draw_clusters(found, *gpu, item, counts);
    } else {
        // A mesh drawn whole uses one light list for all its surface. Without bounds it gets every
        // light of the view, since none can be ruled out.
        set_point_lights(*found, prepared.has_bounds[index] != 0 ? &prepared.world_bounds[index]
                                                                 : nullptr);
        draw_mesh(*gpu, counts);
    }
    ++stats.draws;
}

// Draws the clusters in view, nearest first, so that the depth test can reject hidden fragments
// early. The pre-pass gives a null `program`, which leaves out the lights; the culling and order
// are the same for both callers.
void Renderer::State::draw_clusters(ShaderProgram* program, const GpuMesh& gpu,
                                    const MeshItem& item, detail::PassCounts& counts) {
    const float margin = sway_margin(gpu);
    visible_clusters.clear();
    for (std::size_t i = 0; i < gpu.clusters.size(); ++i) {
        Aabb box = transform_aabb(gpu.clusters[i].bounds, item.transform);
        box.half_extents += glm::vec3(margin);
        if (!intersects(view_frustum, box)) {
            continue;
        }
        // The view-space z is negative in front of the camera, so the sign is turned to make
        // larger mean farther.
        const float distance = -glm::dot(view_depth_row, glm::vec4(box.center, 1.0f));
        visible_clusters.push_back(
            detail::VisibleCluster{distance, static_cast<std::uint32_t>(i), box});
    }
    std::sort(visible_clusters.begin(), visible_clusters.end(),
              [](const detail::VisibleCluster& a, const detail::VisibleCluster& b) {
                  // Equal distances fall back to the cluster's index, which keeps the order the
                  // same from frame to frame.
                  return a.distance < b.distance || (a.distance == b.distance && a.index < b.index);
              });
    bind_mesh(gpu, counts);
    for (const detail::VisibleCluster& visible : visible_clusters) {
        const detail::MeshCluster& cluster = gpu.clusters[visible.index];
        if (program != nullptr) {
            // The box is already widened by the sway margin, so lights are chosen for the same
            // volume that was culled.
            set_point_lights(*program, &visible.bounds);
        }
        ++counts.draws;
        counts.triangles += static_cast<std::uint64_t>(cluster.count) / 3;
        glDrawElements(GL_TRIANGLES, cluster.count, gpu.index_type,
                       reinterpret_cast<const void*>(cluster.offset));
    }
}

void Renderer::State::draw_depth_prepass(const RenderWorld& world, const Camera& camera,
                                         const glm::mat4& projection, bool offscreen) {
    // Done before the early return, so the colour pass finds a zero for each item and writes the
    // depth itself.
    depth_drawn.assign(world.items.size(), 0);
    if (!fragments_cut_only_masks()) {
        return;
    }
    detail::PassCounts& counts = passes.counts();
    // Kept apart from `view_program`, which this function leaves null, so the first colour draw
    // binds its own program over the last depth one.
    const ShaderProgram* current = nullptr;
    glDisable(GL_BLEND);
    set_coverage_state(AlphaModeKind::Opaque);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    counts.state_changes += 5;
    for (std::uint32_t index : view.opaque) {
        if (platform::is_quit_signalled()) {
            // Leaves the loop and not the function, because the colour mask below must be switched
            // back on.
            break;
        }
        const MeshItem& item = world.items[index];
        const GpuMesh* gpu = mesh(world, item.mesh);
        const StandardMaterial* material = world.materials.get(item.material);
        if (gpu == nullptr || material == nullptr) {
            continue;
        }
        // NOTE: a cut hole or a depth left alone is the colour pass's own to draw.
        const AlphaMode alpha = effective_alpha_mode(material->alpha_mode, is_view_multisampled);
        if (alpha.kind != AlphaModeKind::Opaque || !material->depth_write ||
            material->depth_test == DepthTest::Greater) {
            continue;
        }
        const std::uint16_t without =
            pbr_key(world, camera, item, *material, *gpu, alpha.kind, offscreen);
        // NOTE: a depth without the colour draw to meet it would hide what lies behind. A
        // program built here is left in use, so the depth program is put back after one.
        const std::uint32_t builds = stats.program_builds;
        const bool has_colour = pbr_program(without) != nullptr;
        // Only the parts that affect the vertex stage stay in the key, so materials that differ
        // just in their shading share one depth program.
        ShaderProgram* depth =
            program(ProgramSlot::Depth, without & detail::pbr_without::vertex_parts,
                    detail::pbr_variant_defines);
        if (stats.program_builds != builds) {
            current = nullptr;
        }
        if (depth == nullptr || !has_colour) {
            continue;
        }
        if (current != depth) {
            current = depth;
            glUseProgram(depth->program.get());
            ++counts.state_changes;
            if (depth->view_serial != view_serial) {
                depth->view_serial = view_serial;
                set_view_uniforms(*depth, world, camera, projection);
            }
        }
        // The faces and the offset must match the colour pass; a different offset would make its
        // depths miss the ones stored here.
        apply_faces_and_bias(*material);
        counts.state_changes += 2;
        glUniformMatrix4fv(depth->at(Uniform::Model), 1, GL_FALSE, glm::value_ptr(item.transform));
        glUniform1i(depth->at(Uniform::JointOffset), joint_offset(world, item, *gpu));
        // NOTE: the colour pass draws a large mesh's clusters in view, so the same ones here.
        if (!gpu->clusters.empty()) {
            draw_clusters(nullptr, *gpu, item, counts);
        } else {
            draw_mesh(*gpu, counts);
        }
        // Set only after the draw. draw_item reads it to leave the depth mask off for this item.
        depth_drawn[index] = 1;
        ++stats.depth_draws;
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    ++counts.state_changes;
}

// --- Skinning ---

void Renderer::State::upload_joints(const RenderWorld& world) {
    if (!joint_buffer) {
        joint_buffer = make_buffer();
        joint_texture = make_texture();
    }
    // NOTE: the buffer is never empty, so the texture always has storage to sample.
    static const glm::mat4 identity(1.0f);
    // Without joints a single identity matrix is uploaded in their place.
    const glm::mat4* data = world.joint_matrices.empty() ? &identity : world.joint_matrices.data();
    const std::size_t count = std::max<std::size_t>(1, world.joint_matrices.size());
    const std::size_t bytes = count * sizeof(glm::mat4);
    glBindBuffer(GL_TEXTURE_BUFFER, joint_buffer.get());
    // NOTE: fresh storage every frame, so the frame before's draws keep theirs.
    glBufferData(GL_TEXTURE_BUFFER, static_cast<GLsizeiptr>(detail::joint_buffer_bytes(count)),
                 nullptr, GL_STREAM_DRAW);
    // Fills only the start of the storage; what lies between the matrices and the rounded-up size
    // stays undefined and must not be sampled.
    glBufferSubData(GL_TEXTURE_BUFFER, 0, static_cast<GLsizeiptr>(bytes), data);
    passes.counts().uploaded_bytes += bytes;
    glBindBuffer(GL_TEXTURE_BUFFER, 0);
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(detail::unit::joints));
    glBindTexture(GL_TEXTURE_BUFFER, joint_texture.get());
    // Each texel holds four floats, so a matrix takes four texels and matrix n starts at texel 4n.
    glTexBuffer(GL_TEXTURE_BUFFER, GL_RGBA32F, joint_buffer.get());
    glActiveTexture(GL_TEXTURE0);
}

std::size_t detail::joint_buffer_bytes(std::size_t matrices) noexcept {
    // Sizes are powers of two of at least 64 KiB, room for 1024 matrices of 64 bytes, so a small
    // change in the joint count asks for the same size again. 1500 matrices need 96000 bytes and
    // get 131072.
    constexpr std::size_t least = std::size_t{64} * 1024;
    return std::bit_ceil(std::max(least, matrices * sizeof(glm::mat4)));
}

GLint Renderer::State::joint_offset(const RenderWorld& world, const MeshItem& item,
                                    const GpuMesh& gpu) const {
    // A negative offset tells both the shaders and the program keys that there is no skinning. The
    // mesh needs joint attributes and the item needs matrices; either one alone draws the mesh
    // unskinned.
    if (!gpu.has_joints || item_joint_matrices(world, item).empty()) {
        return -1;
    }
    return static_cast<GLint>(item.joint_offset);
}

// --- Gizmos ---

void Renderer::State::draw_gizmos(const RenderWorld& world) {
    // All lists share one vertex buffer, so each is uploaded and drawn before the next one
    // overwrites it.
    draw_gizmo_lines(world.gizmos.lines, world.gizmos.depth_test);
    for (const GizmoGroup& group : world.gizmos.groups) {
        if (group.enabled) {
            draw_gizmo_lines(group.lines, group.depth_test);
        }
    }
}

void Renderer::State::draw_gizmo_lines(std::span<const GizmoLine> lines, bool depth_test) {
    if (lines.empty()) {
        return;
    }
    gizmo_vertices.clear();
    gizmo_vertices.reserve(lines.size() * 2);
    for (const GizmoLine& line : lines) {
        // Lines are drawn as separate pairs, so each gives two vertices with the same colour: 10
        // lines make 20 vertices.
        gizmo_vertices.push_back(GizmoVertex{line.start, line.color});
        gizmo_vertices.push_back(GizmoVertex{line.end, line.color});
    }
    glBindVertexArray(gizmo_vertex_array.get());
    glBindBuffer(GL_ARRAY_BUFFER, gizmo_buffer.get());
    const std::size_t bytes = gizmo_vertices.size() * sizeof(GizmoVertex);
    // The storage grows but does not shrink, so once it fits the largest list, later ones only
    // replace its contents.
    if (bytes > gizmo_capacity) {
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr, GL_STREAM_DRAW);
        gizmo_capacity = bytes;
    }
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(bytes), gizmo_vertices.data());
    passes.counts().uploaded_bytes += bytes;
    ++passes.counts().draws;
    glEnableVertexAttribArray(detail::attribute::position);
    // The pointer is an offset into the buffer bound just above, which the vertex array records
    // along with the layout.
    glVertexAttribPointer(detail::attribute::position, 3, GL_FLOAT, GL_FALSE, sizeof(GizmoVertex),
                          reinterpret_cast<const void*>(offsetof(GizmoVertex, position)));
    glEnableVertexAttribArray(detail::attribute::color);
    glVertexAttribPointer(detail::attribute::color, 4, GL_FLOAT, GL_FALSE, sizeof(GizmoVertex),
                          reinterpret_cast<const void*>(offsetof(GizmoVertex, color)));
    glDisable(GL_CULL_FACE);
    glDisable(GL_POLYGON_OFFSET_FILL);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Lines test depth without writing it, so those of one list do not hide those of a later one.
    glDepthMask(GL_FALSE);
    if (!depth_test) {
        glDisable(GL_DEPTH_TEST);
    }
    glDrawArrays(GL_LINES, 0, static_cast<GLsizei>(gizmo_vertices.size()));
    // Turned on again whether or not this list switched it off, since the next group and the next
    // view count on it.
    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBindVertexArray(0);
}

}  // namespace vornhall::render
