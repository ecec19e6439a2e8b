#pragma once
// The renderer's state, shared by its source files. Not for use outside engine/render.

#include <optional>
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

enum class ProgramSlot : std::uint8_t {
    Pbr,
    Shadow,
    Gizmo,
    BloomPrefilter,
    BloomDownsample,
    BloomUpsample,
    PostComposite,
    Fxaa,
    Ui,
    Count,
};

struct ProgramEntry {
    const char* vertex_path;
    const char* fragment_path;
    std::optional<ShaderProgram> program;
    std::vector<std::pair<std::string, std::uint64_t>> failed_modules;
    /// Asked for at least once (counts towards the pipeline total).
    bool requested = false;
};

/// The buffers of one post-processed camera, sized to its viewport.
struct PostBuffers {
    glm::ivec2 size{0};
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
    /// The graded picture before FXAA.
    GlTexture display;
    GlFramebuffer display_framebuffer;
};

struct ShadowSetup {
    bool is_enabled = false;
    /// The directional light the map was drawn for (in the frame's render world).
    const DirectionalLight* sun = nullptr;
    glm::mat4 light_view_projection{1.0f};
    float texel_world_size = 0.0f;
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
    ProgramEntry programs[static_cast<std::size_t>(ProgramSlot::Count)] = {
        {"render/mesh_vertex.glsl", "render/pbr_fragment.glsl", std::nullopt, {}},
        {"render/shadow_vertex.glsl", "render/shadow_fragment.glsl", std::nullopt, {}},
        {"render/gizmo_vertex.glsl", "render/gizmo_fragment.glsl", std::nullopt, {}},
        {"render/fullscreen_vertex.glsl", "render/bloom_prefilter.glsl", std::nullopt, {}},
        {"render/fullscreen_vertex.glsl", "render/bloom_downsample.glsl", std::nullopt, {}},
        {"render/fullscreen_vertex.glsl", "render/bloom_upsample.glsl", std::nullopt, {}},
        {"render/fullscreen_vertex.glsl", "render/post_composite.glsl", std::nullopt, {}},
        {"render/fullscreen_vertex.glsl", "render/fxaa_fragment.glsl", std::nullopt, {}},
        {"render/ui_vertex.glsl", "render/ui_fragment.glsl", std::nullopt, {}},
    };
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
    std::uint64_t next_readback_id = 1;
    /// Whether a read-back was started on this context yet (see `request_readback`).
    bool readback_started = false;
    RenderStats stats;
    detail::PassTimer passes;
    detail::ProgramBinaries binaries;

    ShaderProgram* program(ProgramSlot slot);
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

    void render_shadow_map(const RenderWorld& world, const DirectionalLight& light,
                           const Camera& camera, glm::ivec2 target_size);
    /// Draws one camera's scene into `framebuffer`; `offscreen` draws it at the origin of a
    /// viewport-sized high-dynamic-range buffer, without tonemapping; `multisampled` says the
    /// framebuffer has several samples per pixel.
    void render_view(const RenderWorld& world, std::uint32_t camera_index, glm::ivec2 size,
                     GLuint framebuffer, std::span<std::uint8_t> visible, bool offscreen = false,
                     bool multisampled = false);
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
    void draw_item(const ShaderProgram& program, const RenderWorld& world, const MeshItem& item,
                   bool is_opaque_pass);
    void draw_gizmos(const RenderWorld& world);
    /// Draws one list of gizmo lines with or without the depth test.
    void draw_gizmo_lines(std::span<const GizmoLine> lines, bool depth_test);
    void draw_ui(const RenderWorld& world, const UiDrawList& list, glm::ivec2 size,
                 GLuint framebuffer);
};

}  // namespace vornhall::render
