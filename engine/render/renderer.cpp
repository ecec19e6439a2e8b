#include "engine/render/renderer.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <numbers>
#include <optional>

#include <fmt/format.h>
#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "engine/core/log.hpp"
#include "engine/core/stable_sort.hpp"
#include "engine/platform/quit_signal.hpp"
#include "engine/render/driver.hpp"
#include "engine/render/renderer_state.hpp"

namespace vornhall::render {

using detail::GpuImage;
using detail::GpuMesh;
using detail::ProgramEntry;
using detail::ProgramSlot;
using detail::ShaderProgram;
using detail::ShadowSetup;
using detail::Uniform;

namespace {

/// The longest the renderer waits for the GPU to finish drawing before it reads pixels: a draw
/// that takes longer is treated as one that never ends, and the read fails.
constexpr std::chrono::seconds gpu_wait_limit{5};
// NOTE: on a software rasteriser the pre-pass pays at full size (a 1280 x 720 arena draws as
// fast, the town and the menu backdrop faster) but costs more than it saves at half of it,
// where there are a quarter of the pixels to shade and as many draws to send; so by default
// it runs for views of about two thirds of such a picture or more.
constexpr std::int64_t software_depth_prepass_min_pixels = 600'000;

void log_build_failure(const std::string& error) {
    log::warn("render", "the renderer keeps its last working shaders: {}", error);
}

}  // namespace

GlTexture detail::make_depth_texture(int size) {
    GlTexture texture = make_texture();
    glBindTexture(GL_TEXTURE_2D, texture.get());
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    return texture;
}

// --- Creation ---

std::expected<Renderer, std::string> Renderer::create(ShaderStore shaders) {
    if (epoxy_gl_version() < 33) {
        return std::unexpected(
            fmt::format("the renderer needs OpenGL 3.3, the context offers "
                        "{}.{}",
                        epoxy_gl_version() / 10, epoxy_gl_version() % 10));
    }
    auto state = std::make_unique<State>();
    state->shaders = std::move(shaders);
    if (!detail::upload_image(make_white_image(), state->white)) {
        return std::unexpected(std::string("couldn't create the renderer's white image"));
    }
    glBindTexture(GL_TEXTURE_2D, state->white.texture.get());
    detail::apply_sampler(Sampler{}, 1);
    state->dummy_shadow_map = detail::make_depth_texture(1);
    state->gizmo_vertex_array = make_vertex_array();
    state->gizmo_buffer = make_buffer();
    state->depth_prepass = is_software_renderer(current_render_driver().renderer);
    state->depth_prepass_min_pixels = software_depth_prepass_min_pixels;
    return Renderer(std::move(state));
}

Renderer::Renderer(std::unique_ptr<State> state) : state_(std::move(state)) {}
Renderer::Renderer(Renderer&&) noexcept = default;
Renderer& Renderer::operator=(Renderer&&) noexcept = default;
Renderer::~Renderer() = default;

ShaderStore& Renderer::shaders() { return state_->shaders; }

const RenderStats& Renderer::stats() const { return state_->stats; }

AssetGpuObjects Renderer::asset_gpu_objects() const {
    AssetGpuObjects held;
    const auto count = [](std::int64_t& objects, bool is_held) {
        objects += is_held ? 1 : 0;
        return is_held;
    };
    for (const GpuMesh& mesh : state_->meshes) {
        const bool has_array = count(held.vertex_arrays, static_cast<bool>(mesh.vertex_array));
        const bool has_vertices = count(held.buffers, static_cast<bool>(mesh.vertices));
        const bool has_indices = count(held.buffers, static_cast<bool>(mesh.indices));
        held.meshes += has_array || has_vertices || has_indices ? 1 : 0;
    }
    for (const GpuImage& image : state_->images) {
        const bool has_texture = count(held.textures, static_cast<bool>(image.texture));
        const bool has_framebuffer = count(held.framebuffers, static_cast<bool>(image.framebuffer));
        const bool has_depth = count(held.renderbuffers, static_cast<bool>(image.depth));
        held.images += has_texture || has_framebuffer || has_depth ? 1 : 0;
    }
    return held;
}

void Renderer::set_pass_timing(bool on, bool finishing) {
    state_->passes.set_enabled(on);
    state_->passes.set_finishing(on && finishing);
}

void Renderer::set_depth_prepass(bool on) {
    state_->depth_prepass = on;
    state_->depth_prepass_min_pixels = 0;
}

bool Renderer::depth_prepass() const { return state_->depth_prepass; }

void Renderer::keep_programs(ProgramCache cache) {
    state_->binaries = detail::ProgramBinaries(std::move(cache));
}

std::vector<ecs::PassSample> Renderer::take_pass_timings() { return state_->passes.take(); }

PipelineStats Renderer::pipelines() const {
    PipelineStats counts;
    const auto count = [&](const ProgramEntry& entry) {
        if (!entry.requested) {
            return;
        }
        ++counts.total;
        if (!entry.program && (!state_->shaders.get(entry.vertex_path) ||
                               !state_->shaders.get(entry.fragment_path))) {
            ++counts.pending;
        }
    };
    for (const ProgramEntry& entry : state_->programs) {
        count(entry);
    }
    for (const auto& [without, entry] : state_->pbr_programs) {
        count(entry);
    }
    for (const State::SlotVariant& variant : state_->slot_variants) {
        count(variant.entry);
    }
    return counts;
}

// --- Frame ---

namespace {

/// The active cameras, lowest order first (ties in the order they were added).
std::vector<std::uint32_t> active_cameras_in_order(const RenderWorld& world) {
    std::vector<std::uint32_t> order;
    for (std::uint32_t i = 0; i < world.cameras.size(); ++i) {
        if (world.cameras[i].is_active) {
            order.push_back(i);
        }
    }
    core::stable_sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
        return world.cameras[a].order < world.cameras[b].order;
    });
    return order;
}

/// Whether a camera's whole viewport is covered by what it draws first: a clear of its colour,
/// or the post-processing chain, which writes every pixel of the viewport.
bool covers_viewport(const Camera& camera) {
    return camera.clear != ClearKind::None || uses_post_processing(camera);
}

/// Whether `inner` lies within `outer`.
bool contains(const Viewport& outer, const Viewport& inner) {
    return glm::all(glm::greaterThanEqual(inner.position, outer.position)) &&
           glm::all(glm::lessThanEqual(inner.position + inner.size, outer.position + outer.size));
}

/// Whether two cameras draw into the same target.
bool same_target(const RenderTarget& a, const RenderTarget& b) {
    const Handle<Image>* image = std::get_if<Handle<Image>>(&a);
    const Handle<Image>* other = std::get_if<Handle<Image>>(&b);
    return image == nullptr ? other == nullptr : other != nullptr && *image == *other;
}

/// Whether the camera at `position` of `order` draws nothing that stays: it draws no 3D world
/// and a later camera on the same target covers its viewport whole.
bool is_overdrawn(const RenderWorld& world, std::span<const std::uint32_t> order,
                  std::size_t position, glm::ivec2 target_size) {
    const Camera& camera = world.cameras[order[position]];
    // NOTE: a camera without the 3D world only clears its viewport; the interface is drawn
    // after every camera.
    if (camera.kind == CameraKind::Camera3d || uses_post_processing(camera)) {
        return false;
    }
    const Viewport viewport = effective_viewport(camera, target_size);
    return std::any_of(order.begin() + static_cast<std::ptrdiff_t>(position) + 1, order.end(),
                       [&](std::uint32_t later) {
                           const Camera& other = world.cameras[later];
                           return same_target(other.target, camera.target) &&
                                  covers_viewport(other) &&
                                  contains(effective_viewport(other, target_size), viewport);
                       });
}

}  // namespace

void Renderer::render(RenderWorld& world, glm::ivec2 window_size) {
    State& s = *state_;
    s.stats = RenderStats{};
    // NOTE: a program asked to quit draws no more frames. A software driver builds a
    // program's code at its first draw, and the post-processing and interface passes of a
    // frame full of first draws would hold the quit up for seconds.
    s.passes.begin_frame();
    if (platform::is_quit_signalled()) {
        return;
    }
    s.passes.begin("prepare");
    s.apply_default_sampler(world.settings.default_sampler);
    s.release_removed(world);
    s.prepare_meshes(world);
    const std::vector<std::uint32_t> order = active_cameras_in_order(world);
    glEnable(GL_FRAMEBUFFER_SRGB);
    s.upload_joints(world);
    s.passes.begin("shadow map");
    s.render_shadows(world, order, window_size);
    const bool is_window_drawn = s.render_cameras(world, order, window_size);
    s.passes.begin("interface");
    s.draw_interfaces(world, window_size, is_window_drawn);
    s.passes.end();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindVertexArray(0);
    glDisable(GL_FRAMEBUFFER_SRGB);
}

void Renderer::State::apply_default_sampler(const Sampler& sampler) {
    if (sampler != default_sampler) {
        default_sampler = sampler;
        ++default_sampler_epoch;
        for (GpuImage& image : images) {
            image.sampler_applied = false;
        }
    }
}

void Renderer::State::release_removed(const RenderWorld& world) {
    for (std::uint32_t i = 0; i < meshes.size(); ++i) {
        GpuMesh& gpu = meshes[i];
        if ((gpu.vertex_array || gpu.vertices) &&
            world.meshes.get(Handle<Mesh>{i, gpu.generation}) == nullptr) {
            gpu = GpuMesh{};
        }
    }
    for (std::uint32_t i = 0; i < images.size(); ++i) {
        GpuImage& gpu = images[i];
        if ((gpu.texture || gpu.framebuffer) &&
            world.images.get(Handle<Image>{i, gpu.generation}) == nullptr) {
            gpu = GpuImage{};
        }
    }
}

void Renderer::State::prepare_meshes(RenderWorld& world) {
    prepare_items(world, prepared);
    world.item_visible.assign(world.items.size(), 0);
    for (const MeshItem& item : world.items) {
        if (mesh(world, item.mesh) == nullptr) {
            continue;
        }
        // NOTE: meshes that don't keep their CPU copy drop it once it is on the GPU; the
        // bounds stay for culling. An edit through `get_mut` must refill the attributes.
        Mesh* cpu = world.meshes.get_mut_untracked(item.mesh);
        if (!cpu->keep_cpu_copy && !cpu->positions.empty()) {
            cpu->positions = {};
            cpu->normals = {};
            cpu->uv0 = {};
            cpu->uv1 = {};
            cpu->colors = {};
            cpu->joint_indices = {};
            cpu->joint_weights = {};
            cpu->indices = std::monostate{};
        }
    }
}

void Renderer::State::render_shadows(const RenderWorld& world,
                                     const std::vector<std::uint32_t>& order,
                                     glm::ivec2 window_size) {
    shadow = ShadowSetup{};
    // NOTE: one shadow map per frame, fitted to the first 3D camera drawing to the window
    // (or the first 3D camera at all) for the sun that lights it; a camera lit by another
    // sun draws without shadows.
    std::optional<std::uint32_t> main_camera;
    for (std::uint32_t index : order) {
        const Camera& camera = world.cameras[index];
        if (camera.kind != CameraKind::Camera3d) {
            continue;
        }
        if (!main_camera ||
            (std::holds_alternative<WindowTarget>(camera.target) &&
             !std::holds_alternative<WindowTarget>(world.cameras[*main_camera].target))) {
            main_camera = index;
        }
    }
    if (!main_camera) {
        return;
    }
    const Camera& camera = world.cameras[*main_camera];
    const DirectionalLight* sun = detail::sun_for(world, camera);
    if (sun == nullptr || !sun->shadows_enabled) {
        return;
    }
    std::optional<std::pair<GLuint, glm::ivec2>> target =
        std::holds_alternative<WindowTarget>(camera.target)
            ? std::optional<std::pair<GLuint, glm::ivec2>>({0, window_size})
            : target_framebuffer(world, camera.target);
    if (target) {
        render_shadow_map(world, *sun, camera, target->second);
        shadow.sun = sun;
    }
}

bool Renderer::State::render_cameras(RenderWorld& world, const std::vector<std::uint32_t>& order,
                                     glm::ivec2 window_size) {
    std::vector<std::uint8_t> post_used(world.cameras.size(), 0);
    bool is_window_drawn = false;
    for (std::size_t position = 0; position < order.size(); ++position) {
        if (platform::is_quit_signalled()) {
            break;
        }
        const std::uint32_t index = order[position];
        const Camera& camera = world.cameras[index];
        GLuint framebuffer = 0;
        glm::ivec2 size = window_size;
        if (std::holds_alternative<WindowTarget>(camera.target)) {
            if (window_size.x <= 0 || window_size.y <= 0) {
                continue;
            }
            is_window_drawn = true;
            detail::ensure_surface(surface, window_size);
            framebuffer = surface.framebuffer.get();
        } else {
            std::optional<std::pair<GLuint, glm::ivec2>> target =
                target_framebuffer(world, camera.target);
            if (!target) {
                continue;
            }
            framebuffer = target->first;
            size = target->second;
        }
        // NOTE: a clear that a later camera's clear or picture covers whole is paid for
        // nothing (a screen's interface camera under a 3D backdrop).
        if (is_overdrawn(world, order, position, size)) {
            continue;
        }
        passes.begin("scene", static_cast<int>(index));
        if (uses_post_processing(camera)) {
            if (post.size() < world.cameras.size()) {
                post.resize(world.cameras.size());
            }
            render_post_view(world, index, size, framebuffer, world.item_visible);
            post_used[index] = 1;
        } else {
            render_view(world, index, size, framebuffer, world.item_visible);
        }
    }
    // NOTE: buffers of cameras that no longer post-process (or are gone) are freed at once,
    // so turning effects on and off never accumulates GL objects.
    for (std::size_t i = 0; i < post.size(); ++i) {
        if (i >= post_used.size() || post_used[i] == 0) {
            post[i] = detail::PostBuffers{};
        }
    }
    return is_window_drawn;
}

void Renderer::State::draw_interfaces(const RenderWorld& world, glm::ivec2 window_size,
                                      bool is_window_drawn) {
    if (platform::is_quit_signalled()) {
        return;
    }
    // NOTE: interfaces drawn into images come first, so that the window's interface shows
    // those images as they are in this frame.
    for (const UiTargetDrawList& part : world.ui_targets) {
        if (std::optional<std::pair<GLuint, glm::ivec2>> target =
                target_framebuffer(world, Handle<Image>(part.target))) {
            draw_ui(world, part.list, target->second, target->first);
        }
    }
    // NOTE: the interface draws over the window's cameras, or over the clear colour alone.
    if (!world.ui.quads.empty() && window_size.x > 0 && window_size.y > 0) {
        detail::ensure_surface(surface, window_size);
        if (!is_window_drawn) {
            glBindFramebuffer(GL_FRAMEBUFFER, surface.framebuffer.get());
            glViewport(0, 0, window_size.x, window_size.y);
            const glm::vec4& clear = world.settings.clear_color;
            glClearColor(clear.r, clear.g, clear.b, clear.a);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        }
        draw_ui(world, world.ui, window_size, surface.framebuffer.get());
    }
}

void Renderer::present_to_window(glm::ivec2 window_size) {
    State& s = *state_;
    s.passes.begin("present");
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glDisable(GL_FRAMEBUFFER_SRGB);
    s.passes.counts().state_changes += 2;
    if (!s.surface.framebuffer || s.surface.size != window_size) {
        glViewport(0, 0, window_size.x, window_size.y);
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        s.passes.end();
        return;
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, s.surface.framebuffer.get());
    glBlitFramebuffer(0, 0, window_size.x, window_size.y, 0, window_size.y, window_size.x, 0,
                      GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    s.passes.counts().state_changes += 2;
    s.passes.end();
}

// --- Read-back ---

std::expected<Image, std::string> Renderer::read_target(const RenderWorld& world,
                                                        const RenderTarget& target) {
    std::optional<std::pair<GLuint, glm::ivec2>> found = state_->readable_target(world, target);
    if (!found) {
        return std::unexpected(std::string("the target has not been drawn"));
    }
    const auto [framebuffer, size] = *found;
    // NOTE: the read itself would wait for the drawing with no limit.
    if (!GlFence::insert().wait(gpu_wait_limit)) {
        return std::unexpected(fmt::format("the target's drawing didn't finish within {} s",
                                           gpu_wait_limit.count()));
    }
    Image image;
    image.width = static_cast<std::uint32_t>(size.x);
    image.height = static_cast<std::uint32_t>(size.y);
    image.data.emplace(static_cast<std::size_t>(size.x) * size.y * 4);
    glDisable(GL_FRAMEBUFFER_SRGB);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, image.data->data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return image;
}

std::expected<std::uint64_t, std::string> Renderer::request_readback(const RenderWorld& world,
                                                                     const RenderTarget& target) {
    State& s = *state_;
    std::optional<std::pair<GLuint, glm::ivec2>> found = s.readable_target(world, target);
    if (!found) {
        return std::unexpected(std::string("the target has not been drawn"));
    }
    const auto [framebuffer, size] = *found;
    // NOTE: the context's first read into a pixel buffer waits for the drawing before it.
    // Mesa's threaded software rasteriser builds its copy program on that first read, and
    // under load the copy was seen to take the target before the frame's last draws (an
    // exported video's first picture without its interface, one run in twenty). Later reads
    // keep their order; the one wait costs a frame once.
    if (!s.readback_started) {
        if (!GlFence::insert().wait(gpu_wait_limit)) {
            return std::unexpected(fmt::format(
                "the drawing before the first read-back didn't finish within {} s",
                gpu_wait_limit.count()));
        }
        s.readback_started = true;
    }
    detail::PendingReadback pending;
    pending.id = s.next_readback_id++;
    pending.width = size.x;
    pending.height = size.y;
    const std::size_t bytes = static_cast<std::size_t>(size.x) * size.y * 4;
    // NOTE: a kept buffer of the same size is read into as it is: its last read-back was
    // collected after its fence, so nothing uses its store any more. Making and sizing a new
    // buffer for every frame of a video had the driver allocate and fault in a frame's worth of
    // memory each time.
    const auto kept = std::find_if(
        s.free_readback_buffers.begin(), s.free_readback_buffers.end(),
        [bytes](const detail::ReadbackBuffer& buffer) { return buffer.bytes == bytes; });
    if (kept != s.free_readback_buffers.end()) {
        pending.buffer = std::move(kept->buffer);
        s.free_readback_buffers.erase(kept);
        glBindBuffer(GL_PIXEL_PACK_BUFFER, pending.buffer.get());
    } else {
        pending.buffer = make_buffer();
        glBindBuffer(GL_PIXEL_PACK_BUFFER, pending.buffer.get());
        glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(bytes), nullptr,
                     GL_STREAM_READ);
    }
    glDisable(GL_FRAMEBUFFER_SRGB);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, size.x, size.y, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    pending.fence = GlFence::insert();
    glFlush();
    const std::uint64_t id = pending.id;
    s.readbacks.push_back(std::move(pending));
    return id;
}

std::vector<ReadbackDone> Renderer::poll_readbacks() {
    std::vector<ReadbackDone> done;
    std::vector<std::vector<std::uint8_t>> spare;
    poll_readbacks(done, spare);
    return done;
}

void Renderer::poll_readbacks(std::vector<ReadbackDone>& done,
                              std::vector<std::vector<std::uint8_t>>& spare) {
    State& s = *state_;
    if (s.readbacks.empty()) {
        s.idle_readback_polls += 1;
        if (s.idle_readback_polls >= detail::readback_idle_polls) {
            s.free_readback_buffers.clear();
        }
        return;
    }
    s.idle_readback_polls = 0;
    for (auto it = s.readbacks.begin(); it != s.readbacks.end();) {
        if (!it->fence.is_signalled()) {
            ++it;
            continue;
        }
        ReadbackDone result;
        result.id = it->id;
        result.image.width = static_cast<std::uint32_t>(it->width);
        result.image.height = static_cast<std::uint32_t>(it->height);
        const std::size_t bytes = static_cast<std::size_t>(it->width) * it->height * 4;
        // NOTE: a spare of the same size is overwritten as it is; a new buffer would be zeroed
        // and faulted in first, a frame's worth of memory each time.
        const auto reused = std::find_if(spare.rbegin(), spare.rend(), [bytes](const auto& buffer) {
            return buffer.capacity() >= bytes;
        });
        if (reused != spare.rend()) {
            result.image.data.emplace(std::move(*reused));
            spare.erase(std::next(reused).base());
            result.image.data->resize(bytes);
        } else {
            result.image.data.emplace(bytes);
        }
        glBindBuffer(GL_PIXEL_PACK_BUFFER, it->buffer.get());
        glGetBufferSubData(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(bytes),
                           result.image.data->data());
        glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        done.push_back(std::move(result));
        if (s.free_readback_buffers.size() >= detail::kept_readback_buffers) {
            s.free_readback_buffers.erase(s.free_readback_buffers.begin());
        }
        s.free_readback_buffers.push_back(detail::ReadbackBuffer{std::move(it->buffer), bytes});
        it = s.readbacks.erase(it);
    }
}

// --- Resources ---

ShaderProgram* Renderer::State::program(ProgramSlot slot) {
    return built(programs[static_cast<std::size_t>(slot)]);
}

std::string detail::pbr_variant_defines(std::uint16_t without) {
    static constexpr std::pair<std::uint16_t, std::string_view> names[] = {
        {pbr_without::skinning, "NO_SKINNING"},
        {pbr_without::vertex_color, "NO_VERTEX_COLOR"},
        {pbr_without::alpha_mask, "NO_ALPHA_MASK"},
        {pbr_without::lighting, "NO_LIGHTING"},
        {pbr_without::shadows, "NO_SHADOWS"},
        {pbr_without::occlusion_texture, "NO_OCCLUSION_TEXTURE"},
        {pbr_without::lightmap, "NO_LIGHTMAP"},
        {pbr_without::fog, "NO_FOG"},
        {pbr_without::low_ior, "NO_LOW_IOR"},
        {pbr_without::tonemapping, "NO_TONEMAPPING"},
    };
    std::string lines;
    for (const auto& [bit, name] : names) {
        if ((without & bit) != 0) {
            lines += fmt::format("#define {}\n", name);
        }
    }
    if (const int curve = without >> pbr_without::curve_shift; curve > 0) {
        lines += fmt::format("#define TONEMAPPING {}\n", curve - 1);
    }
    return lines;
}

std::string detail::shadow_variant_defines(std::uint16_t without) {
    std::string lines;
    if ((without & shadow_without::skinning) != 0) {
        lines += "#define NO_SKINNING\n";
    }
    if ((without & shadow_without::alpha_mask) != 0) {
        lines += "#define NO_ALPHA_MASK\n";
    }
    return lines;
}

std::string detail::composite_variant_defines(std::uint16_t key) {
    static constexpr std::pair<std::uint16_t, std::string_view> names[] = {
        {composite_without::bloom, "NO_BLOOM"},
        {composite_without::vignette, "NO_VIGNETTE"},
        {composite_without::sections, "NO_SECTIONS"},
        {composite_without::hue, "NO_HUE"},
        {composite_without::split_sections, "ONE_SECTION"},
        {composite_without::section_tone, "NO_SECTION_TONE"},
        {composite_without::srgb_bytes, "SRGB_BYTES"},
    };
    std::string lines;
    for (const auto& [bit, name] : names) {
        if ((key & bit) != 0) {
            lines += fmt::format("#define {}\n", name);
        }
    }
    if (const int curve = (key >> composite_without::curve_shift) & composite_without::curve_mask;
        curve > 0) {
        lines += fmt::format("#define TONEMAPPING {}\n", curve - 1);
    }
    return lines;
}

ShaderProgram* Renderer::State::program(ProgramSlot slot, std::uint16_t key,
                                        std::string (*defines)(std::uint16_t)) {
    if (key == 0) {
        return program(slot);
    }
    for (SlotVariant& variant : slot_variants) {
        if (variant.slot == slot && variant.key == key) {
            return built(variant.entry);
        }
    }
    const ProgramEntry& base = programs[static_cast<std::size_t>(slot)];
    ProgramEntry entry{base.vertex_path, base.fragment_path, std::nullopt, {}, false, {}};
    entry.defines = defines(key);
    slot_variants.push_back(SlotVariant{slot, key, std::move(entry)});
    return built(slot_variants.back().entry);
}

ShaderProgram* Renderer::State::pbr_program(std::uint16_t without) {
    for (auto& [key, entry] : pbr_programs) {
        if (key == without) {
            return built(entry);
        }
    }
    ProgramEntry entry{
        "render/mesh_vertex.glsl", "render/pbr_fragment.glsl", std::nullopt, {}, false, {}};
    entry.defines = detail::pbr_variant_defines(without);
    pbr_programs.emplace_back(without, std::move(entry));
    return built(pbr_programs.back().second);
}

bool Renderer::State::fragments_cut_only_masks() {
    constexpr std::string_view root = "render/pbr_fragment.glsl";
    const bool is_current =
        !discard_checked_modules.empty() &&
        std::ranges::all_of(discard_checked_modules, [&](const auto& module) {
            return shaders.revision(module.first) == module.second;
        });
    if (is_current) {
        return cuts_only_masks;
    }
    std::expected<ResolvedShader, std::string> resolved = shaders.resolve(root);
    if (!resolved) {
        discard_checked_modules.clear();
        return false;
    }
    // NOTE: the text holds one discard of its own, the alpha cut's; a patch that cuts more
    // holes makes every draw's depth the colour pass's own to write.
    std::size_t discards = 0;
    for (std::size_t at = resolved->text.find("discard"); at != std::string::npos;
         at = resolved->text.find("discard", at + 1)) {
        ++discards;
    }
    cuts_only_masks = discards <= 1;
    discard_checked_modules = std::move(resolved->modules);
    return cuts_only_masks;
}

ShaderProgram* Renderer::State::built(ProgramEntry& entry) {
    entry.requested = true;
    const bool needs_build = !entry.program || is_stale(*entry.program, shaders);
    if (!needs_build) {
        return &*entry.program;
    }
    bool failed_same = !entry.failed_modules.empty();
    for (const auto& [path, revision] : entry.failed_modules) {
        failed_same = failed_same && shaders.revision(path) == revision;
    }
    if (failed_same) {
        return entry.program ? &*entry.program : nullptr;
    }
    std::expected<ShaderProgram, std::string> built = detail::build_program(
        shaders, entry.vertex_path, entry.fragment_path, &binaries, entry.defines);
    if (!built) {
        log_build_failure(built.error());
        entry.failed_modules.clear();
        for (const std::string& path : shaders.paths()) {
            entry.failed_modules.emplace_back(path, shaders.revision(path));
        }
        return entry.program ? &*entry.program : nullptr;
    }
    entry.failed_modules.clear();
    entry.program = std::move(*built);
    ++stats.program_builds;
    return &*entry.program;
}

const GpuMesh* Renderer::State::mesh(const RenderWorld& world, Handle<Mesh> handle) {
    const Mesh* source = world.meshes.get(handle);
    if (source == nullptr) {
        return nullptr;
    }
    if (handle.index >= meshes.size()) {
        meshes.resize(handle.index + 1);
    }
    GpuMesh& gpu = meshes[handle.index];
    const std::uint64_t revision = world.meshes.revision(handle);
    if (gpu.generation != handle.generation || gpu.revision != revision) {
        if (gpu.generation != handle.generation) {
            gpu = GpuMesh{};
        }
        gpu.generation = handle.generation;
        gpu.revision = revision;
        const bool is_uploaded = detail::upload_mesh(*source, gpu);
        passes.counts().uploaded_bytes += gpu.vertex_bytes + gpu.index_bytes;
        if (!is_uploaded) {
            gpu.count = 0;
            const std::string_view why = check_mesh(*source);
            log::warn("render", "mesh {} is not drawn: {}", handle.index,
                      why.empty() ? std::string_view("it has no vertices") : why);
        }
        ++stats.mesh_uploads;
    }
    return gpu.count > 0 ? &gpu : nullptr;
}

GpuImage* Renderer::State::image(const RenderWorld& world, Handle<Image> handle) {
    const Image* source = world.images.get(handle);
    if (source == nullptr) {
        return nullptr;
    }
    if (handle.index >= images.size()) {
        images.resize(handle.index + 1);
    }
    GpuImage& gpu = images[handle.index];
    const std::uint64_t revision = world.images.revision(handle);
    glActiveTexture(GL_TEXTURE0 + detail::unit::scratch);
    if (gpu.generation != handle.generation || gpu.revision != revision) {
        if (gpu.generation != handle.generation) {
            gpu = GpuImage{};
        }
        gpu.generation = handle.generation;
        gpu.revision = revision;
        const bool is_uploaded = detail::upload_image(*source, gpu);
        passes.counts().uploaded_bytes += source->data ? source->data->size() : 0;
        if (!is_uploaded) {
            gpu.texture = GlTexture();
            log::warn("render",
                      "image {} is not used: its {}x{} size and {} mip levels don't "
                      "match its bytes",
                      handle.index, source->width, source->height, source->mip_level_count);
        }
        ++stats.image_uploads;
    }
    if (!gpu.texture) {
        return nullptr;
    }
    const Sampler& wanted = source->sampler ? *source->sampler : default_sampler;
    if (!gpu.sampler_applied || gpu.sampler != wanted) {
        glBindTexture(GL_TEXTURE_2D, gpu.texture.get());
        detail::apply_sampler(wanted, gpu.levels);
        gpu.sampler = wanted;
        gpu.sampler_applied = true;
    }
    return &gpu;
}

GLuint Renderer::State::texture_or_white(const RenderWorld& world, Handle<Image> handle) {
    if (handle.is_valid()) {
        if (GpuImage* gpu = image(world, handle)) {
            return gpu->texture.get();
        }
    }
    return white.texture.get();
}

std::optional<std::pair<GLuint, glm::ivec2>> Renderer::State::readable_target(
    const RenderWorld& world, const RenderTarget& target) {
    if (std::holds_alternative<WindowTarget>(target)) {
        if (!surface.framebuffer) {
            return std::nullopt;
        }
        return std::pair<GLuint, glm::ivec2>{surface.framebuffer.get(), surface.size};
    }
    return target_framebuffer(world, target);
}

std::optional<std::pair<GLuint, glm::ivec2>> Renderer::State::target_framebuffer(
    const RenderWorld& world, const RenderTarget& target) {
    const Handle<Image>* handle = std::get_if<Handle<Image>>(&target);
    if (handle == nullptr) {
        return std::nullopt;
    }
    GpuImage* gpu = image(world, *handle);
    if (gpu == nullptr || !gpu->framebuffer) {
        return std::nullopt;
    }
    return std::pair<GLuint, glm::ivec2>{gpu->framebuffer.get(), {gpu->width, gpu->height}};
}

}  // namespace vornhall::render
