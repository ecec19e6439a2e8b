#pragma once
// The renderer's state, shared by its source files. Not for use outside engine/render.

#include <deque>
#include <optional>
#include <unordered_map>
#include <span>
#include <string>
#include <vector>

#include "engine/render/pass_timer.hpp"
#include "engine/render/program_cache.hpp"
#include "engine/render/renderer_internal.hpp"

namespace vornhall::render {

namespace detail {

/// The point lights that light one view at most, the nearest to its camera first. Keep equal
/// to `MAX_POINT_LIGHTS` in pbr_fragment.glsl.
inline constexpr int max_point_lights = 64;

/// The directional light that lights `camera`: the first on a layer it sees, or none.
[[nodiscard]] const DirectionalLight* sun_for(const RenderWorld& world, const Camera& camera);

/// The programs other than the standard material's (`pbr_programs`).
enum class ProgramSlot : std::uint8_t {
    Shadow,
    Gizmo,
    BloomPrefilter,
    BloomDownsample,
    BloomUpsample,
    PostComposite,
    Fxaa,
    Ui,
    /// The depth pre-pass: the standard material's vertex stage with an empty fragment stage,
    /// built with the draw's `pbr_without::vertex_parts`.
    Depth,
    Count,
};

struct ProgramEntry {
    const char* vertex_path;
    const char* fragment_path;
    std::optional<ShaderProgram> program;
    std::vector<std::pair<std::string, std::uint64_t>> failed_modules;
    /// Asked for at least once (counts towards the pipeline total).
    bool requested = false;
    /// `#define` lines put before both texts.
    std::string defines;
};

/// What a draw of the standard material does without: its program is built with the code of
/// each such part left out. The software rasteriser runs both sides of every branch of a
/// shader, taken or not, so a part that no pixel of the draw takes still costs every pixel;
/// the uniforms that switch the parts stay, so a program without a part looks the same as
/// the whole one. Only what stays the same over a draw's life makes a variant (its mesh,
/// material, settings and world), so no program is built in the middle of a fight.
namespace pbr_without {
inline constexpr std::uint16_t skinning = 1 << 0;
inline constexpr std::uint16_t vertex_color = 1 << 1;
inline constexpr std::uint16_t alpha_mask = 1 << 2;
inline constexpr std::uint16_t lighting = 1 << 3;
inline constexpr std::uint16_t shadows = 1 << 4;
inline constexpr std::uint16_t occlusion_texture = 1 << 5;
inline constexpr std::uint16_t lightmap = 1 << 6;
inline constexpr std::uint16_t fog = 1 << 7;
/// The material's index of refraction is 1.5 or more.
inline constexpr std::uint16_t low_ior = 1 << 8;
/// The view draws into a high-dynamic-range buffer (or with no curve), so the picture is
/// not tonemapped here.
inline constexpr std::uint16_t tonemapping = 1 << 9;
/// A view tonemapped here: bits from this one up hold its one curve plus one (a `Tonemapping`
/// value; 0 leaves the curve to the uniform), so the program holds no other curve's code.
inline constexpr int curve_shift = 10;
/// The parts the vertex stage leaves out; the depth pre-pass's programs are built with these
/// alone, so draws that differ only in their fragment stage share one.
inline constexpr std::uint16_t vertex_parts = skinning | vertex_color;
}  // namespace pbr_without

/// The `#define NO_…` lines of the parts in `without` (the `pbr_without` bits).
[[nodiscard]] std::string pbr_variant_defines(std::uint16_t without);

/// What a shadow caster's program does without (as `pbr_without`): joints, and the alpha
/// mask with its texture lookup, so an opaque caster has no fragment work at all.
namespace shadow_without {
inline constexpr std::uint16_t skinning = 1 << 0;
inline constexpr std::uint16_t alpha_mask = 1 << 1;
}  // namespace shadow_without

/// What a camera's composite pass does without, and the one tonemapping curve it is built
/// for: the grading of the tonal sections when they are neutral, the hue rotation at 0, the
/// bloom and the vignette when the camera has none.
namespace composite_without {
inline constexpr std::uint16_t bloom = 1 << 0;
inline constexpr std::uint16_t vignette = 1 << 1;
inline constexpr std::uint16_t sections = 1 << 2;
inline constexpr std::uint16_t hue = 1 << 3;
/// The curve is ((key >> curve_shift) & curve_mask) - 1 (a `Tonemapping` value).
inline constexpr int curve_shift = 4;
inline constexpr std::uint16_t curve_mask = 3;
/// The three tonal sections are the same one, so it is graded once for every pixel.
inline constexpr std::uint16_t split_sections = 1 << 6;
/// Every section keeps the saturation and the contrast (1), so only gain, lift and gamma act.
inline constexpr std::uint16_t section_tone = 1 << 7;
/// The picture goes to FXAA as display-encoded bytes (an 8-bit target without the sRGB
/// conversion), which it reads as they are.
inline constexpr std::uint16_t srgb_bytes = 1 << 8;
}  // namespace composite_without

/// The `#define` lines of a shadow caster's program leaving out the parts in `without`.
[[nodiscard]] std::string shadow_variant_defines(std::uint16_t without);
/// The `#define` lines of a composite program for `key` (`composite_without`).
[[nodiscard]] std::string composite_variant_defines(std::uint16_t key);
/// The `#define` lines of the interface program for `key`: one more than twice the quad
/// kind it draws, plus one with borders (renderer_ui.cpp).
[[nodiscard]] std::string ui_variant_defines(std::uint16_t key);

/// The buffers of one post-processed camera, sized to its viewport (times its resolution
/// scale).
struct PostBuffers {
    glm::ivec2 size{0};
    /// The viewport the picture is scaled up to (equal to `size` when it is drawn at full size).
    glm::ivec2 viewport_size{0};
    int samples = 1;
    /// High-dynamic-range colour the scene resolves into, and its depth.
    GlTexture hdr;
    GlRenderbuffer depth;
    GlFramebuffer framebuffer;
    /// Multisampled scene buffers (with more than one sample).
    GlRenderbuffer multisample_color;
    GlRenderbuffer multisample_depth;
    GlFramebuffer multisample_framebuffer;
    /// Bloom levels, largest first.
    glm::ivec2 bloom_size{0};
    std::vector<GlTexture> bloom_levels;
    std::vector<GlFramebuffer> bloom_framebuffers;
    /// The graded picture before FXAA, or before the scaling step; before FXAA it holds the
    /// display-encoded bytes in a plain 8-bit target (`display_holds_bytes`), else it is an
    /// sRGB target.
    GlTexture display;
    GlFramebuffer display_framebuffer;
    bool display_holds_bytes = false;
    /// The anti-aliased picture before the scaling step (FXAA on a scaled camera).
    GlTexture smoothed;
    GlFramebuffer smoothed_framebuffer;

    [[nodiscard]] bool is_scaled() const noexcept { return size != viewport_size; }
};

struct ShadowSetup {
    bool is_enabled = false;
    /// The directional light the map was drawn for (in the frame's render world).
    const DirectionalLight* sun = nullptr;
    glm::mat4 light_view_projection{1.0f};
    float texel_world_size = 0.0f;
};

/// A point light of the view being drawn, as the standard material takes it.
struct ViewLight {
    /// Position and 1 / range².
    glm::vec4 position_range{0.0f};
    /// Colour × intensity (cd) × exposure.
    glm::vec3 color{0.0f};
    float range = 0.0f;
};

/// A cluster of a large mesh in the view: its distance along the view, its index and its
/// world bounds.
struct VisibleCluster {
    float distance = 0.0f;
    std::uint32_t index = 0;
    Aabb bounds;
};

struct GizmoVertex {
    glm::vec3 position;
    glm::vec4 color;
};

/// A square depth texture set up for hardware shadow comparison.
[[nodiscard]] GlTexture make_depth_texture(int size);

}  // namespace detail

struct Renderer::State {
    using ProgramSlot = detail::ProgramSlot;
    using GpuMesh = detail::GpuMesh;
    using GpuImage = detail::GpuImage;
    using ShaderProgram = detail::ShaderProgram;
    using ShadowSetup = detail::ShadowSetup;
    using ProgramEntry = detail::ProgramEntry;
    using GizmoVertex = detail::GizmoVertex;

    ShaderStore shaders;
    // clang-format off
    ProgramEntry programs[static_cast<std::size_t>(ProgramSlot::Count)] = {
        {"render/shadow_vertex.glsl", "render/shadow_fragment.glsl", std::nullopt, {}, false, {}},
        {"render/gizmo_vertex.glsl", "render/gizmo_fragment.glsl", std::nullopt, {}, false, {}},
        {"render/fullscreen_vertex.glsl", "render/bloom_prefilter.glsl",
         std::nullopt, {}, false, {}},
        {"render/fullscreen_vertex.glsl", "render/bloom_downsample.glsl",
         std::nullopt, {}, false, {}},
        {"render/fullscreen_vertex.glsl", "render/bloom_upsample.glsl",
         std::nullopt, {}, false, {}},
        {"render/fullscreen_vertex.glsl", "render/post_composite.glsl",
         std::nullopt, {}, false, {}},
        {"render/fullscreen_vertex.glsl", "render/fxaa_fragment.glsl", std::nullopt, {}, false, {}},
        {"render/ui_vertex.glsl", "render/ui_fragment.glsl", std::nullopt, {}, false, {}},
        {"render/mesh_vertex.glsl", "render/depth_fragment.glsl", std::nullopt, {}, false, {}},
    };
    // clang-format on
    /// The standard material's programs by the parts they leave out (`pbr_without`).
    std::vector<std::pair<std::uint16_t, ProgramEntry>> pbr_programs;
    /// Programs of the other slots built with `#define` lines, by slot and key (a deque, so
    /// a program found stays where it is while more are added).
    struct SlotVariant {
        ProgramSlot slot;
        std::uint16_t key;
        ProgramEntry entry;
    };
    std::deque<SlotVariant> slot_variants;
    /// Counts the views drawn, so each program gets a view's uniforms once.
    std::uint64_t view_serial = 0;
    /// Of the view being drawn: it has a sun, the sun's shadow map and fog.
    bool view_has_sun = false;
    bool view_is_shadowed = false;
    bool view_has_fog = false;
    /// The standard material's program in use in the view being drawn.
    const ShaderProgram* view_program = nullptr;
    /// The view's point lights that light anything, the nearest to its camera first.
    std::vector<detail::ViewLight> view_lights;
    /// The lights that reach the item being drawn (scratch of `set_point_lights`).
    std::vector<std::uint8_t> item_lights;
    /// The view's frustum, and the row of its view matrix that gives a point's depth.
    Frustum view_frustum{};
    glm::vec4 view_depth_row{0.0f};
    /// The clusters of the mesh being drawn that the view sees (scratch of `draw_clusters`).
    std::vector<detail::VisibleCluster> visible_clusters;
    /// Whether views draw a depth pre-pass, the fewest pixels a view's buffer has for it, and
    /// which items of the view being drawn had their depth drawn by it (by item index).
    bool depth_prepass = false;
    std::int64_t depth_prepass_min_pixels = 0;
    std::vector<std::uint8_t> depth_drawn;
    /// The modules (with revisions) the standard material's fragment stage was last checked
    /// with, and whether it discarded only in the alpha cut then.
    std::vector<std::pair<std::string, std::uint64_t>> discard_checked_modules;
    bool cuts_only_masks = false;
    /// The shadow casters in the light's box: the parts their program leaves out
    /// (`shadow_without`) and their item (scratch of `render_shadow_map`).
    std::vector<std::pair<std::uint16_t, std::uint32_t>> shadow_casters;
    /// Shadow casters that stay as they are: each caster's signature in the last frame by its
    /// entity (`caster_key`), and this frame's (scratch, swapped in).
    std::unordered_map<std::uint64_t, std::uint64_t> caster_signatures;
    std::unordered_map<std::uint64_t, std::uint64_t> next_caster_signatures;
    /// Which casters of this frame are unchanged since the last one (scratch).
    std::vector<std::uint8_t> caster_is_still;
    /// The depth of the casters that stayed as they were, kept across frames: the signature
    /// of those casters and the light's box it holds (none while it holds nothing usable),
    /// and the signature of last frame's still casters.
    GlTexture still_shadow_map;
    GlFramebuffer still_shadow_framebuffer;
    int still_shadow_map_size = 0;
    std::optional<std::uint64_t> still_shadow_signature;
    std::optional<std::uint64_t> last_still_signature;
    /// Where the shadow map may differ from the still casters' map: the texel rectangles
    /// (x0, y0, x1, y1) that the other casters were drawn into over a copy of it in the last
    /// frame; none when the map is not such a copy.
    std::optional<std::vector<glm::ivec4>> shadow_moved_rects;
    std::vector<GpuMesh> meshes;
    std::vector<GpuImage> images;
    GpuImage white;
    GlTexture shadow_map;
    GlFramebuffer shadow_framebuffer;
    int shadow_map_size = 0;
    GlTexture dummy_shadow_map;
    detail::Surface surface;
    Sampler default_sampler;
    std::uint64_t default_sampler_epoch = 1;
    PreparedItems prepared;
    PreparedView view;
    /// The view being drawn has several samples per pixel (alpha to coverage works).
    bool is_view_multisampled = false;
    ShadowSetup shadow;
    GlVertexArray gizmo_vertex_array;
    GlBuffer gizmo_buffer;
    std::size_t gizmo_capacity = 0;
    std::vector<GizmoVertex> gizmo_vertices;
    std::vector<detail::PostBuffers> post;
    GlVertexArray fullscreen_vertex_array;
    GlBuffer joint_buffer;
    GlTexture joint_texture;
    GlVertexArray ui_vertex_array;
    GlBuffer ui_buffer;
    std::size_t ui_capacity = 0;
    std::vector<detail::PendingReadback> readbacks;
    /// Buffers of collected read-backs, reused before new ones are made.
    std::vector<detail::ReadbackBuffer> free_readback_buffers;
    /// Polls in a row that found no read-back in flight.
    std::uint32_t idle_readback_polls = 0;
    std::uint64_t next_readback_id = 1;
    /// Whether a read-back was started on this context yet (see `request_readback`).
    bool readback_started = false;
    RenderStats stats;
    detail::PassTimer passes;
    detail::ProgramBinaries binaries;

    ShaderProgram* program(ProgramSlot slot);
    /// The slot's program built with `defines(key)` in front (the slot's own for key 0).
    ShaderProgram* program(ProgramSlot slot, std::uint16_t key,
                           std::string (*defines)(std::uint16_t));
    /// The standard material's program leaving out the parts in `without`.
    ShaderProgram* pbr_program(std::uint16_t without);
    /// The entry's program, built when missing or stale (or null when it can't be).
    ShaderProgram* built(ProgramEntry& entry);
    const GpuMesh* mesh(const RenderWorld& world, Handle<Mesh> handle);
    GpuImage* image(const RenderWorld& world, Handle<Image> handle);
    GLuint texture_or_white(const RenderWorld& world, Handle<Image> handle);
    std::optional<std::pair<GLuint, glm::ivec2>> readable_target(const RenderWorld& world,
                                                                 const RenderTarget& target);
    std::optional<std::pair<GLuint, glm::ivec2>> target_framebuffer(const RenderWorld& world,
                                                                    const RenderTarget& target);
    // The steps of a frame, in order (`Renderer::render`).
    void apply_default_sampler(const Sampler& sampler);
    /// Frees the GPU copies of meshes and images removed from the stores since the last
    /// frame, so a removed asset holds no GL objects until its slot is used again.
    void release_removed(const RenderWorld& world);
    /// Lays out this frame's items and uploads their meshes.
    void prepare_meshes(RenderWorld& world);
    void render_shadows(const RenderWorld& world, const std::vector<std::uint32_t>& order,
                        glm::ivec2 window_size);
    /// Draws every camera in `order`; gives whether one drew to the window.
    bool render_cameras(RenderWorld& world, const std::vector<std::uint32_t>& order,
                        glm::ivec2 window_size);
    void draw_interfaces(const RenderWorld& world, glm::ivec2 window_size, bool is_window_drawn);

    /// How many of this frame's casters stand still, and the signature of them and the
    /// light's box.
    struct StillCasters {
        std::size_t count = 0;
        std::uint64_t signature = 0;
    };
    void render_shadow_map(const RenderWorld& world, const DirectionalLight& light,
                           const Camera& camera, glm::ivec2 target_size);
    /// Makes the shadow map and its framebuffer `size` texels square, when they are not.
    void resize_shadow_map(int size);
    /// Lists in `shadow_casters` the opaque casters inside `frustum`, grouped by the parts
    /// their program leaves out.
    void gather_shadow_casters(const RenderWorld& world, const Frustum& frustum);
    /// Marks in `caster_is_still` the casters unchanged since the last frame and keeps their
    /// signatures for the next.
    StillCasters find_still_casters(const RenderWorld& world, int size);
    /// Draws the still casters into the still casters' map, made `size` texels square.
    void draw_still_shadow_map(const RenderWorld& world, const Frustum& frustum, int size);
    /// Copies the still casters' map into the shadow map where it may differ from it.
    void copy_still_shadow_map(int size);
    /// Keeps the texel rectangles the moving casters were drawn in, for the next frame's copy.
    void keep_moved_rects(const RenderWorld& world, int size);
    /// Draws the shadow casters `shadow_casters` lists into the bound framebuffer: those
    /// with `caster_is_still` equal to `still` (or all of them without `still`).
    void draw_shadow_casters(const RenderWorld& world, const Frustum& frustum,
                             std::optional<bool> still);
    /// Draws one camera's scene into `framebuffer`; `offscreen` draws it at the origin of a
    /// viewport-sized high-dynamic-range buffer, without tonemapping; `multisampled` says the
    /// framebuffer has several samples per pixel.
    /// `buffer_size` is the size of the high-dynamic-range buffer (the viewport's when zero).
    void render_view(const RenderWorld& world, std::uint32_t camera_index, glm::ivec2 size,
                     GLuint framebuffer, std::span<std::uint8_t> visible, bool offscreen = false,
                     bool multisampled = false, glm::ivec2 buffer_size = glm::ivec2(0));
    /// Draws one camera through its post-processing chain into `framebuffer`.
    void render_post_view(const RenderWorld& world, std::uint32_t camera_index, glm::ivec2 size,
                          GLuint framebuffer, std::span<std::uint8_t> visible);
    void upload_joints(const RenderWorld& world);
    /// The joint offset an item draws with (-1: unskinned).
    [[nodiscard]] GLint joint_offset(const RenderWorld& world, const MeshItem& item,
                                     const GpuMesh& gpu) const;
    void set_view_uniforms(const ShaderProgram& program, const RenderWorld& world,
                           const Camera& camera, const glm::mat4& projection);
    void set_light_uniforms(const ShaderProgram& program, const RenderWorld& world,
                            const Camera& camera);
    /// The view's point lights for `camera` (`view_lights`).
    void gather_view_lights(const RenderWorld& world, const Camera& camera);
    /// Gives `program` the view's point lights that reach `bounds` (all of them without
    /// bounds), in their order: a light adds nothing beyond its range, so the picture is
    /// the same, and no pixel pays for the lights that can't reach it.
    void set_point_lights(ShaderProgram& program, const Aabb* bounds);
    /// The `pbr_without` key of the standard material's program for drawing `item`.
    [[nodiscard]] std::uint16_t pbr_key(const RenderWorld& world, const Camera& camera,
                                        const MeshItem& item, const StandardMaterial& material,
                                        const GpuMesh& gpu, AlphaModeKind alpha,
                                        bool offscreen) const;
    /// Whether the standard material's fragment stage, as its modules are now, discards only
    /// in the alpha cut (kept by the modules' revisions).
    [[nodiscard]] bool fragments_cut_only_masks();
    /// Draws the depth of the view's opaque list that the colour pass then meets exactly:
    /// items that neither cut holes nor leave depth alone (`depth_drawn` marks them).
    void draw_depth_prepass(const RenderWorld& world, const Camera& camera,
                            const glm::mat4& projection, bool offscreen);
    /// Draws one item with the standard material's program for what it uses; the program
    /// gets the view's uniforms (`camera`, `projection`) at its first use in the view.
    void draw_item(const RenderWorld& world, const Camera& camera, const glm::mat4& projection,
                   bool offscreen, std::uint32_t index, bool is_opaque_pass);
    /// Draws the clusters of a large mesh that the view sees, nearest first, each with the
    /// point lights that reach it when `program` is given.
    void draw_clusters(ShaderProgram* program, const GpuMesh& gpu, const MeshItem& item,
                       detail::PassCounts& counts);
    void draw_gizmos(const RenderWorld& world);
    /// Draws one list of gizmo lines with or without the depth test.
    void draw_gizmo_lines(std::span<const GizmoLine> lines, bool depth_test);
    void draw_ui(const RenderWorld& world, const UiDrawList& list, glm::ivec2 size,
                 GLuint framebuffer);
};

}  // namespace vornhall::render
