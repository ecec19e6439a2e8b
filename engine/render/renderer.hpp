#pragma once
// The OpenGL 3.3 core renderer: draws a `RenderWorld` through each active camera, in
// camera order, into the window's surface or image targets, and reads targets back.
// Implements: standard-material shading with a directional light and its shadow map,
// point lights, ambient light, fog, alpha modes, per-material depth test and depth writes,
// transparent sorting, gizmo lines,
// GPU caches of meshes and images keyed by asset revision, shader rebuilds on store changes,
// synchronous and asynchronous read-back, skinning (joint matrices in a buffer texture),
// per-camera post-processing (HDR, MSAA, bloom, colour grading, tonemapping, vignette, FXAA).
// Does not implement: custom materials, SMAA (FXAA stands in).
// Every call needs the GL context the renderer was created with to be current.

#include <cstddef>
#include <cstdint>
#include <expected>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/render/image.hpp"
#include "engine/render/program_cache.hpp"
#include "engine/render/render_world.hpp"
#include "engine/render/shader_store.hpp"

namespace vornhall::ecs {
struct PassSample;
}  // namespace vornhall::ecs

namespace vornhall::render {

/// Counts from the last `render` call.
struct RenderStats {
    std::uint32_t views = 0;
    std::uint32_t draws = 0;
    std::uint32_t shadow_draws = 0;
    /// Draws of the depth pre-pass (`Renderer::set_depth_prepass`).
    std::uint32_t depth_draws = 0;
    std::uint32_t mesh_uploads = 0;
    std::uint32_t image_uploads = 0;
    std::uint32_t program_builds = 0;
    /// Cameras drawn through the post-processing chain.
    std::uint32_t post_views = 0;
};

/// The GL objects the renderer holds for the render world's meshes and images. Each mesh or
/// image gets its own when it is first drawn (or drawn into) and loses them in the first frame
/// after it has left its store: a cache no larger than the stores, whose size follows what
/// has been drawn so far.
struct AssetGpuObjects {
    /// The meshes and the images with GL objects of their own.
    std::size_t meshes = 0;
    std::size_t images = 0;
    /// Their GL objects: the meshes' buffers and vertex arrays, the images' textures, and the
    /// framebuffers and depth renderbuffers of the images drawn into.
    std::int64_t buffers = 0;
    std::int64_t vertex_arrays = 0;
    std::int64_t textures = 0;
    std::int64_t framebuffers = 0;
    std::int64_t renderbuffers = 0;
};

/// The renderer's shader programs (its pipelines): how many have been asked for, and how
/// many of those cannot be built yet because a shader module they need is not in the store.
/// Programs are compiled and linked on the main thread when first asked for, so nothing
/// else is ever pending.
struct PipelineStats {
    std::uint64_t total = 0;
    std::uint64_t pending = 0;

    friend bool operator==(const PipelineStats&, const PipelineStats&) = default;
};

/// A finished asynchronous read-back.
struct ReadbackDone {
    std::uint64_t id = 0;
    /// RGBA8 sRGB pixels, rows top to bottom.
    Image image;
};

/// The renderer. Move-only; owns every GL object it creates and the shader store.
class Renderer {
public:
    /// Creates the renderer on the current GL context (3.3 core or newer). Programs are
    /// built on first use, so modules patched in `shaders()` before the first frame are
    /// compiled patched.
    [[nodiscard]] static std::expected<Renderer, std::string> create(ShaderStore shaders);

    Renderer(Renderer&&) noexcept;
    Renderer& operator=(Renderer&&) noexcept;
    ~Renderer();

    /// The shader modules. Replacing a module's text rebuilds the programs using it at the
    /// next `render`; a module that fails to compile is logged and the last good program
    /// stays in use.
    [[nodiscard]] ShaderStore& shaders();

    /// Draws one frame. `window_size` is the window's drawable size in physical pixels
    /// (cameras targeting the window draw into an off-screen surface of that size).
    /// Writes `world.item_visible`.
    void render(RenderWorld& world, glm::ivec2 window_size);

    /// Copies the window surface to the default framebuffer (call before swapping).
    void present_to_window(glm::ivec2 window_size);

    /// The target's pixels now (waits for the GPU). Rows top to bottom.
    [[nodiscard]] std::expected<Image, std::string> read_target(const RenderWorld& world,
                                                                const RenderTarget& target);

    /// Starts copying the target's current pixels without waiting; returns the id the
    /// completion will carry, or an error text when the target has no pixels yet.
    [[nodiscard]] std::expected<std::uint64_t, std::string> request_readback(
        const RenderWorld& world, const RenderTarget& target);

    /// Read-backs finished since the last poll, each reported once.
    [[nodiscard]] std::vector<ReadbackDone> poll_readbacks();

    /// `poll_readbacks` appending to `done`; each picture's bytes go into a buffer taken from
    /// `spare` when one holds enough, so that reused buffers spare an allocation a picture.
    void poll_readbacks(std::vector<ReadbackDone>& done,
                        std::vector<std::vector<std::uint8_t>>& spare);

    [[nodiscard]] const RenderStats& stats() const;

    /// The GL objects held for the render world's meshes and images now.
    [[nodiscard]] AssetGpuObjects asset_gpu_objects() const;

    /// Keeps the programs built from now on in `cache` between runs, and loads them from
    /// there instead of compiling when their texts come again.
    void keep_programs(ProgramCache cache);

    /// Times every pass from the next frame on, or stops (default off: no timer queries);
    /// `finishing` makes each pass wait for its work before it ends (see `PassTimer`).
    void set_pass_timing(bool on, bool finishing = false);

    /// Draws the depth of a view's opaque surfaces first, so that the colour pass shades each
    /// pixel once (default on with a software rasteriser, where every shaded fragment is CPU
    /// time, for views of 600,000 pixels or more, and off elsewhere; set, it holds for views of
    /// any size). The picture is the same either way.
    void set_depth_prepass(bool on);
    [[nodiscard]] bool depth_prepass() const;
    /// The timed passes whose figures are in, oldest first; each is handed out once. Their
    /// names stay valid while the renderer lives.
    [[nodiscard]] std::vector<ecs::PassSample> take_pass_timings();

    /// Programs asked for so far and those waiting for their shader modules.
    [[nodiscard]] PipelineStats pipelines() const;

    struct State;

private:
    explicit Renderer(std::unique_ptr<State> state);
    std::unique_ptr<State> state_;
};

}  // namespace vornhall::render
