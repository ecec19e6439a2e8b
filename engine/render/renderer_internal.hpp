#pragma once
// Renderer internals shared by its source files: GPU copies of assets, shader programs,
// targets and pending read-backs. Not for use outside engine/render.

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>
#include <vector>

#include <epoxy/gl.h>

#include "engine/render/gl_objects.hpp"
#include "engine/render/phase.hpp"
#include "engine/render/renderer.hpp"

namespace vornhall::render::detail {

/// Attribute locations shared by every mesh program.
namespace attribute {
inline constexpr GLuint position = 0;
inline constexpr GLuint normal = 1;
inline constexpr GLuint uv0 = 2;
inline constexpr GLuint uv1 = 3;
inline constexpr GLuint color = 4;
inline constexpr GLuint joint_indices = 5;
inline constexpr GLuint joint_weights = 6;
}  // namespace attribute

/// Texture units of the standard material.
namespace unit {
inline constexpr GLint base_color = 0;
inline constexpr GLint occlusion = 1;
inline constexpr GLint lightmap = 2;
inline constexpr GLint shadow_map = 3;
/// The frame's joint matrices (a buffer texture).
inline constexpr GLint joints = 4;
/// Inputs of the post-processing passes.
inline constexpr GLint post_source = 5;
inline constexpr GLint post_bloom = 6;
/// Where textures are bound for uploads, so uploads never disturb a draw's bindings.
inline constexpr GLint scratch = 7;
}  // namespace unit

/// Uniforms looked up once per program build.
enum class Uniform : std::uint8_t {
    View,
    Projection,
    ViewProjection,
    CameraPosition,
    Time,
    Exposure,
    Tonemapping,
    FogMode,
    FogColor,
    FogParams,
    FogDirectionalColor,
    Model,
    NormalMatrix,
    LightViewProjection,
    BaseColor,
    BaseColorTexture,
    Emissive,
    PerceptualRoughness,
    Metallic,
    Reflectance,
    Flags,
    AlphaMode,
    AlphaCutoff,
    UvTransform,
    OcclusionTexture,
    Lightmap,
    LightmapExposure,
    LightmapUvRect,
    Ior,
    Thickness,
    AttenuationDistance,
    DirectionalEnabled,
    DirectionalShadows,
    DirectionalDirection,
    DirectionalColor,
    ShadowMap,
    ShadowNormalBias,
    ShadowDepthBias,
    ShadowTexel,
    PointCount,
    PointPositionRange,
    PointColor,
    AmbientColor,
    AmbientLightmapped,
    JointOffset,
    Joints,
    PostSource,
    PostBloom,
    PostTexel,
    PostFilter,
    PostThreshold,
    PostScale,
    PostExposure,
    PostBalance,
    PostHue,
    PostSaturation,
    PostRange,
    PostShadows,
    PostMidtones,
    PostHighlights,
    PostSectionGamma,
    PostTonemapping,
    PostVignette,
    PostVignetteShape,
    PostVignetteColor,
    PostViewport,
    PostBloomBlend,
    SurfaceSize,
    Count,
};

/// A linked program with the module revisions it was built from.
struct ShaderProgram {
    GlProgram program;
    std::string vertex_path;
    std::string fragment_path;
    std::vector<std::pair<std::string, std::uint64_t>> modules;
    std::array<GLint, static_cast<std::size_t>(Uniform::Count)> locations{};
    /// Set when the current module texts failed to build (so they aren't retried each frame).
    std::vector<std::pair<std::string, std::uint64_t>> failed_modules;
    /// The view whose camera and light uniforms the program holds (see `render_view`).
    std::uint64_t view_serial = 0;
    /// The view's point lights (indices into its list) the program holds, for `view_serial`.
    std::vector<std::uint8_t> point_lights;

    [[nodiscard]] GLint at(Uniform uniform) const {
        return locations[static_cast<std::size_t>(uniform)];
    }
};

/// A run of a large mesh's triangles that lie together, drawn or left out on its own.
struct MeshCluster {
    /// Byte offset of its first index in the index buffer, and its number of indices.
    std::size_t offset = 0;
    GLsizei count = 0;
    /// Bounds of its vertices in model space.
    Aabb bounds;
};

/// A static mesh's triangles are also kept in clusters when it has at least this many.
inline constexpr std::size_t cluster_min_triangles = 16384;

/// The side of the grid of clusters for a static mesh of `triangles` triangles whose widest
/// extent is `widest` metres: from 2 to 16, or 0 when it is drawn whole (small and narrow).
[[nodiscard]] int cluster_grid_side(std::size_t triangles, float widest) noexcept;

/// A mesh on the GPU.
struct GpuMesh {
    std::uint32_t generation = 0;
    std::uint64_t revision = 0;
    GlVertexArray vertex_array;
    GlBuffer vertices;
    GlBuffer indices;
    GLenum index_type = 0;
    GLsizei count = 0;
    bool has_normals = false;
    bool has_uv1 = false;
    bool has_colors = false;
    bool has_joints = false;
    std::size_t vertex_bytes = 0;
    std::size_t index_bytes = 0;
    /// Of a large static indexed mesh: its triangles again after the whole list, grouped by
    /// where they lie (empty for other meshes). The whole list keeps the mesh's own order.
    std::vector<MeshCluster> clusters;
};

/// An image on the GPU, with a framebuffer when it is a render target.
struct GpuImage {
    std::uint32_t generation = 0;
    std::uint64_t revision = 0;
    GlTexture texture;
    int width = 0;
    int height = 0;
    int levels = 1;
    Sampler sampler;
    bool sampler_applied = false;
    GlFramebuffer framebuffer;
    GlRenderbuffer depth;
};

/// The off-screen surface cameras on the window draw into.
struct Surface {
    glm::ivec2 size{0};
    GlTexture color;
    GlRenderbuffer depth;
    GlFramebuffer framebuffer;
};

/// A read-back in flight.
struct PendingReadback {
    std::uint64_t id = 0;
    int width = 0;
    int height = 0;
    GlBuffer buffer;
    GlFence fence;
};

/// A pixel pack buffer whose read-back was collected, kept for the next one; `bytes` is the
/// size of its store.
struct ReadbackBuffer {
    GlBuffer buffer;
    std::size_t bytes = 0;
};

/// Pixel pack buffers kept for reuse at most: a video export has three read-backs in flight.
inline constexpr std::size_t kept_readback_buffers = 4;
/// Polls in a row with no read-back in flight after which the kept buffers are deleted, so
/// that a finished export or screenshot does not hold their memory.
inline constexpr std::uint32_t readback_idle_polls = 120;

class ProgramBinaries;

/// Builds (or rebuilds) a program from two store paths: from the binary `binaries` kept for
/// the same texts when there is one, else compiled and linked (and then kept there).
/// `defines` (whole `#define` lines) go before both texts.
[[nodiscard]] std::expected<ShaderProgram, std::string> build_program(
    const ShaderStore& store, const std::string& vertex_path, const std::string& fragment_path,
    ProgramBinaries* binaries = nullptr, std::string_view defines = {});

/// True when a module the program was built from has a different revision now.
[[nodiscard]] bool is_stale(const ShaderProgram& program, const ShaderStore& store);

/// Where each attribute's block of a mesh's vertex buffer starts: a multiple of this many bytes.
/// Mesa fetches attributes of one buffer whose offsets lie within 2047 bytes of each other as
/// one interleaved binding, and its software renderer builds its vertex code for their
/// offsets: packed tight, a small mesh's blocks would need code of their own for each vertex
/// count (a particle system's every frame), where blocks this far apart share one.
inline constexpr std::size_t attribute_block_alignment = 2048;

/// Uploads (or re-uploads) a mesh; false with no GPU copy when the mesh is unusable.
bool upload_mesh(const Mesh& mesh, GpuMesh& gpu);

/// Uploads (or re-uploads) an image's pixels; render targets get storage and a framebuffer.
bool upload_image(const Image& image, GpuImage& gpu);

/// Applies a sampler to the bound 2D texture with `levels` mip levels.
void apply_sampler(const Sampler& sampler, int levels);

/// The anisotropy a sampler asking for `wanted` gets from a driver whose `GL_RENDERER` is
/// `renderer` and whose largest anisotropy is `driver_most`: `wanted` within [1, driver_most],
/// and 1 (none) for a value that is not a number and on a software rasteriser. Mesa's software
/// rasterisers filter anisotropically by visiting every texel under a pixel's footprint, with
/// no limit: a sliver of a triangle (a rain streak seen edge-on) spans thousands of texture
/// widths in one pixel, and its draw then never ends.
[[nodiscard]] float sampler_anisotropy(float wanted, std::string_view renderer,
                                       float driver_most) noexcept;

/// The bytes of the joint matrices' buffer that holds `matrices` matrices: a power of two of at
/// least 64 KiB. A software rasteriser builds the skinned vertex stage's code for the shape of
/// the buffer it reads (whether its size is a power of two, and some bits of it), so a buffer
/// sized to the matrices would need new code each time the number of skinned models changed.
[[nodiscard]] std::size_t joint_buffer_bytes(std::size_t matrices) noexcept;

/// Makes `surface` `size` pixels (recreating it on change).
void ensure_surface(Surface& surface, glm::ivec2 size);

}  // namespace vornhall::render::detail
