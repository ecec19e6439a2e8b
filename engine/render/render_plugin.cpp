#include "engine/render/render_plugin.hpp"

#include <algorithm>
#include <chrono>
#include <optional>

#include "engine/app/profile.hpp"
#include "engine/app/time.hpp"
#include "engine/core/clock.hpp"
#include "engine/core/log.hpp"
#include "engine/core/log_once.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/driver.hpp"
#include "engine/render/frame_signature.hpp"
#include "engine/render/program_cache.hpp"
#include "engine/render/window_redraw.hpp"
#include "engine/render/world_frame_interval.hpp"

namespace vornhall::render {

using namespace vornhall::ecs;
using transform::GlobalTransform;
using transform::InheritedVisibility;

namespace {

void propagate_render_layers(Query<Entity, InheritedRenderLayers&> inherited,
                             Query<const RenderLayers&> own, Hierarchy tree);
using CameraQuery = Query<const Camera&, const GlobalTransform*, const DistanceFog*, const Bloom*,
                          const Vignette*, const ColorGrading*, const Fxaa*, const Smaa*,
                          const Msaa*, const ResolutionScale*>;
using MeshQuery =
    Query<Entity, const Mesh3d&, const MeshMaterial3d&, const GlobalTransform&,
          const InheritedVisibility*, const InheritedRenderLayers*, Has<NoFrustumCulling>,
          Has<NotShadowCaster>, Has<NotShadowReceiver>, const SkinnedMesh*>;
using SunQuery = Query<const DirectionalLight&, const GlobalTransform*, const InheritedVisibility*,
                       const RenderLayers*, const InheritedRenderLayers*>;
using LampQuery = Query<const PointLight&, const GlobalTransform*, const InheritedVisibility*,
                        const RenderLayers*, const InheritedRenderLayers*>;

/// The last frame drawn into the window: what it showed and when.
struct LastDrawn {
    std::optional<std::uint64_t> signature;
    /// The interface's part of it (`interface_signature`).
    std::optional<std::uint64_t> interface;
    MonotonicClock::time_point at;
    /// When the window was last presented.
    std::optional<MonotonicClock::time_point> presented_at;
};

/// One read-back the renderer is doing: its id, the request's tag and where it goes.
struct ReadbackTag {
    std::uint64_t id = 0;
    std::uint64_t tag = 0;
    bool into_inbox = false;
};

/// The read-backs started and not yet handed out, and the buffers reused between polls.
struct ReadbacksInFlight {
    std::vector<ReadbackTag> tags;
    std::vector<ReadbackDone> done;
    /// Spare buffers while no `ReadbackInbox` exists (always empty).
    std::vector<std::vector<std::uint8_t>> no_spare;
};

/// A window showing the same frame is drawn again after this long all the same, so that
/// nothing the signature leaves out (a window uncovered) stays wrong for longer.
constexpr std::chrono::milliseconds redraw_unchanged_after{500};

/// A light entity's layers: inherited, else its own, else layer 0.
[[nodiscard]] RenderLayers light_layers(const RenderLayers* own,
                                        const InheritedRenderLayers* inherited) noexcept {
    return inherited != nullptr ? inherited->layers : own != nullptr ? *own : RenderLayers{};
}

void extract_render_world(CameraQuery cameras, MeshQuery meshes,
                          Query<const GlobalTransform&> joints, SunQuery suns, LampQuery lamps,
                          OptRes<AmbientLight> ambient, ResMut<Gizmos> gizmos, OptRes<Time> time,
                          ResMut<RenderWorld> world, ResMut<ExtractedEntities> entities,
                          Local<log::Once<>> warned);
void draw_frame(ResMut<RenderWorld> world, ResMut<RenderDevice> device, Res<ShaderStore> shaders,
                OptResMut<platform::PrimaryWindow> primary, MessageReader<RequestReadback> requests,
                MessageWriter<ReadbackFinished> finished, ResMut<RenderPipelines> pipelines,
                OptRes<ProgramCache> program_cache, OptResMut<FrameProfiler> profiler,
                OptRes<WindowRedrawInterval> redraw, OptRes<WorldFrameInterval> world_interval,
                ResMut<RenderDriver> driver,
                OptResMut<ReadbackInbox> inbox, Local<LastDrawn> last,
                Local<ReadbacksInFlight> in_flight);
/// Whether this frame may leave the window as it is (see `WindowRedrawInterval`).
[[nodiscard]] bool may_skip_window(const RenderWorld& world, const WindowRedrawInterval* redraw,
                                   const LastDrawn& last, MonotonicClock::time_point now);
void write_view_visibility(Query<Entity, ViewVisibility&> visibility, Res<RenderWorld> world,
                           Res<ExtractedEntities> entities, Local<std::vector<Entity>> seen);
/// Hands out the read-backs that finished, by their requests' tags.
void finish_readbacks(Renderer& renderer, MessageWriter<ReadbackFinished>& finished,
                      ReadbackInbox* inbox, ReadbacksInFlight& in_flight);
/// Hands the passes whose timings are in and the pacing's sleep to the frame profile.
void report_passes(Renderer& renderer, FrameProfiler& profiler, std::chrono::nanoseconds slept);

}  // namespace

void RenderPlugin::build(App& app) const {
    app.init_resource<RenderWorld>()
        .init_resource<ExtractedEntities>()
        .init_resource<Gizmos>()
        .init_resource<RenderPipelines>()
        .init_resource<RenderDriver>()
        .insert_resource(ShaderStore::with_builtin_shaders())
        .insert_non_send_resource(RenderDevice{})
        .add_message<RequestReadback>()
        .add_message<ReadbackFinished>()
        .configure_sets(
            PostUpdate,
            sets(RenderSystems::PropagateLayers).after(transform::TransformSystems::Propagate))
        .configure_sets(Extract, chain_sets(RenderSystems::Extract, RenderSystems::Draw))
        .add_systems(PostUpdate,
                     system(propagate_render_layers).in_set(RenderSystems::PropagateLayers))
        .add_systems(Extract, system(extract_render_world).in_set(RenderSystems::Extract))
        .add_systems(Extract, chain(draw_frame, write_view_visibility).in_set(RenderSystems::Draw));
}

namespace {

void propagate_render_layers(Query<Entity, InheritedRenderLayers&> inherited,
                             Query<const RenderLayers&> own, Hierarchy tree) {
    for (auto [entity, layers] : inherited) {
        RenderLayers found;
        for (Entity at = entity; at != Entity::null(); at = tree.parent(at)) {
            if (auto layer = own.get(at)) {
                found = *layer;
                break;
            }
        }
        layers.set_if_neq(InheritedRenderLayers{found});
    }
}

void extract_render_world(CameraQuery cameras, MeshQuery meshes,
                          Query<const GlobalTransform&> joints, SunQuery suns, LampQuery lamps,
                          OptRes<AmbientLight> ambient, ResMut<Gizmos> gizmos, OptRes<Time> time,
                          ResMut<RenderWorld> world_param, ResMut<ExtractedEntities> entities_param,
                          Local<log::Once<>> warned) {
    RenderWorld& world = *world_param;
    ExtractedEntities& entities = *entities_param;
    begin_render_frame(world);
    entities.items.clear();
    for (auto [camera, global, fog, bloom, vignette, grading, fxaa, smaa, msaa, scale] : cameras) {
        Camera extracted = camera;
        // NOTE: a camera entity without a transform keeps the placement in its component.
        if (global != nullptr) {
            extracted.transform = global->matrix;
        }
        if (fog != nullptr) {
            extracted.fog = *fog;
        }
        if (bloom != nullptr) {
            extracted.bloom = *bloom;
        }
        if (vignette != nullptr) {
            extracted.vignette = *vignette;
        }
        if (grading != nullptr) {
            extracted.color_grading = *grading;
        }
        if (fxaa != nullptr) {
            extracted.fxaa = *fxaa;
        }
        if (smaa != nullptr) {
            extracted.smaa = *smaa;
        }
        if (msaa != nullptr) {
            extracted.msaa_samples = msaa->samples;
        }
        if (scale != nullptr) {
            extracted.resolution_scale = scale->scale;
        }
        world.cameras.push_back(extracted);
    }
    for (auto [entity, mesh, material, global, visibility, layers, no_culling, no_caster,
               no_receiver, skin] : meshes) {
        if (visibility != nullptr && !visibility->visible) {
            continue;
        }
        MeshItem item;
        item.entity = entity.to_bits();
        item.mesh = mesh.mesh;
        item.material = material.material;
        item.transform = global.matrix;
        item.layers = layers != nullptr ? layers->layers : RenderLayers{};
        item.no_frustum_culling = no_culling;
        item.casts_shadows = !no_caster;
        item.receives_shadows = !no_receiver;
        if (skin != nullptr && !skin->joints.empty()) {
            if (skin->joints.size() > max_joints) {
                if (warned->first()) {
                    log::warn("render", "a skin of {} joints is drawn unskinned: the limit is {}",
                              skin->joints.size(), max_joints);
                }
            } else {
                const SkinnedMeshInverseBindposes* bindposes =
                    world.inverse_bindposes.get(skin->inverse_bindposes);
                item.joint_offset = static_cast<std::uint32_t>(world.joint_matrices.size());
                item.joint_count = static_cast<std::uint32_t>(skin->joints.size());
                for (std::size_t i = 0; i < skin->joints.size(); ++i) {
                    // NOTE: a joint entity that is gone (or has no transform) holds still at
                    // the origin rather than dropping the whole mesh.
                    auto joint = joints.get(skin->joints[i]);
                    glm::mat4 matrix = joint ? joint->matrix : glm::mat4(1.0f);
                    if (bindposes != nullptr && i < bindposes->matrices.size()) {
                        matrix = matrix * bindposes->matrices[i];
                    }
                    world.joint_matrices.push_back(matrix);
                }
            }
        }
        world.items.push_back(item);
        entities.items.push_back(entity);
    }
    // NOTE: a directional light's direction is its entity's forward (−Z) when it has a
    // transform; hidden lights light nothing.
    for (auto [sun, global, visibility, own, inherited] : suns) {
        if (visibility != nullptr && !visibility->visible) {
            continue;
        }
        DirectionalLight extracted = sun;
        if (global != nullptr) {
            extracted.direction = -glm::vec3(global->matrix[2]);
        }
        extracted.layers = light_layers(own, inherited);
        world.directional_lights.push_back(extracted);
    }
    for (auto [lamp, global, visibility, own, inherited] : lamps) {
        if (visibility != nullptr && !visibility->visible) {
            continue;
        }
        PointLight extracted = lamp;
        if (global != nullptr) {
            extracted.position = global->translation();
        }
        extracted.layers = light_layers(own, inherited);
        world.point_lights.push_back(extracted);
    }
    if (ambient) {
        world.ambient = *ambient;
    }
    // NOTE: the frame's gizmo lines move to the render world; systems draw new ones next
    // frame.
    world.gizmos.depth_test = gizmos.get().depth_test;
    if (!gizmos.get().lines.empty()) {
        world.gizmos.lines.swap(gizmos->lines);
        gizmos->lines.clear();
    }
    if (!gizmos.get().groups.empty()) {
        for (GizmoGroup& group : gizmos->groups) {
            GizmoGroup& drawn = world.gizmos.group(group.name);
            drawn.enabled = group.enabled;
            drawn.depth_test = group.depth_test;
            // NOTE: a disabled group's lines are dropped here, so it never draws them later.
            if (group.enabled) {
                drawn.lines.swap(group.lines);
            }
            group.lines.clear();
        }
    }
    // NOTE: a paused clock holds the shaders' clock.
    if (time) {
        world.time = shader_clock(time->elapsed_secs());
    }
}

void sync_shaders(const ShaderStore& source, ShaderStore& target) {
    for (const std::string& path : source.paths()) {
        std::optional<std::string_view> text = source.get(path);
        if (target.get(path) != text) {
            target.set(path, std::string(*text));
        }
    }
}

void draw_frame(ResMut<RenderWorld> world, ResMut<RenderDevice> device, Res<ShaderStore> shaders,
                OptResMut<platform::PrimaryWindow> primary, MessageReader<RequestReadback> requests,
                MessageWriter<ReadbackFinished> finished, ResMut<RenderPipelines> pipelines,
                OptRes<ProgramCache> program_cache, OptResMut<FrameProfiler> profiler,
                OptRes<WindowRedrawInterval> redraw, OptRes<WorldFrameInterval> world_interval,
                ResMut<RenderDriver> driver,
                OptResMut<ReadbackInbox> inbox, Local<LastDrawn> last,
                Local<ReadbacksInFlight> in_flight) {
    if (!primary || !primary.get().window) {
        requests.clear();
        // NOTE: the renderer's objects died with the window's context.
        if (device.get().renderer) {
            device->renderer.reset();
        }
        return;
    }
    platform::Window& window = *primary->window;
    RenderDevice& gpu = *device;
    if (!gpu.renderer && !gpu.has_failed) {
        std::expected<Renderer, std::string> created = Renderer::create(shaders.get());
        if (!created) {
            log::error("render", "nothing will be drawn: {}", created.error());
            gpu.has_failed = true;
            return;
        }
        gpu.renderer.emplace(std::move(*created));
        driver.set_if_neq(current_render_driver());
        log::info("render", "drawing with {}, from {}", driver.get().renderer,
                  driver.get().vendor);
        // NOTE: a new renderer (a new window) has drawn nothing yet.
        last->signature.reset();
        if (program_cache) {
            gpu.renderer->keep_programs(program_cache.get());
        }
    } else if (gpu.renderer && shaders.is_changed()) {
        sync_shaders(shaders.get(), gpu.renderer->shaders());
    }
    if (!gpu.renderer) {
        // NOTE: without a renderer frames are still paced, never run back to back.
        const std::chrono::nanoseconds waited = window.wait_for_next_frame();
        if (profiler) {
            profiler->add_wait(waited.count());
        }
        return;
    }
    Renderer& renderer = *gpu.renderer;
    const glm::ivec2 size = window.physical_size();
    renderer.set_pass_timing(static_cast<bool>(profiler),
                             profiler && profiler->options().finish_passes);
    // NOTE: a frame that would show what the window already shows is not drawn; the frame
    // waits for the display's next refresh (or an event) instead.
    const std::optional<std::uint64_t> signature = detail::frame_signature(world.get(), size);
    const auto now = MonotonicClock::now();
    const bool is_unchanged = signature && last->signature == signature && requests.is_empty() &&
                              !shaders.is_changed() && now - last->at < redraw_unchanged_after;
    // NOTE: a frame that moves only the world waits while the world is held to its interval.
    const std::uint64_t interface = detail::interface_signature(world.get(), size);
    const bool is_held = world_interval && signature && last->signature &&
                         last->interface == interface && requests.is_empty() &&
                         !shaders.is_changed() && now - last->at < world_interval->interval;
    if (is_unchanged || is_held) {
        finish_readbacks(renderer, finished, inbox ? &*inbox : nullptr, *in_flight);
        const std::chrono::nanoseconds waited = window.wait_for_next_frame();
        if (profiler) {
            report_passes(renderer, *profiler, waited);
        }
        return;
    }
    // NOTE: a zero window size has the renderer leave the window's cameras and interface out.
    const bool is_window_skipped =
        !requests.is_empty() &&
        may_skip_window(world.get(), redraw ? &redraw.get() : nullptr, *last, now);
    last->signature = is_window_skipped ? std::nullopt : signature;
    last->interface = interface;
    last->at = now;
    renderer.render(*world, is_window_skipped ? glm::ivec2(0) : size);
    pipelines.set_if_neq(RenderPipelines{renderer.pipelines()});
    for (const RequestReadback& request : requests.read()) {
        std::expected<std::uint64_t, std::string> id =
            renderer.request_readback(world.get(), request.target);
        if (!id) {
            log::warn("render", "read-back {} not started: {}", request.tag, id.error());
            continue;
        }
        in_flight->tags.push_back(ReadbackTag{*id, request.tag, request.into_inbox});
    }
    finish_readbacks(renderer, finished, inbox ? &*inbox : nullptr, *in_flight);
    if (is_window_skipped) {
        if (profiler) {
            report_passes(renderer, *profiler, std::chrono::nanoseconds{0});
        }
        return;
    }
    renderer.present_to_window(size);
    const std::chrono::nanoseconds slept = window.present();
    last->presented_at = MonotonicClock::now();
    if (profiler) {
        report_passes(renderer, *profiler, slept);
    }
}

bool may_skip_window(const RenderWorld& world, const WindowRedrawInterval* redraw,
                     const LastDrawn& last, MonotonicClock::time_point now) {
    if (redraw == nullptr || !last.presented_at || now - *last.presented_at >= redraw->interval) {
        return false;
    }
    return std::none_of(world.cameras.begin(), world.cameras.end(), [](const Camera& camera) {
        return camera.is_active && camera.kind == CameraKind::Camera3d &&
               std::holds_alternative<WindowTarget>(camera.target);
    });
}

void finish_readbacks(Renderer& renderer, MessageWriter<ReadbackFinished>& finished,
                      ReadbackInbox* inbox, ReadbacksInFlight& in_flight) {
    in_flight.done.clear();
    renderer.poll_readbacks(in_flight.done, inbox != nullptr ? inbox->spare : in_flight.no_spare);
    for (ReadbackDone& done : in_flight.done) {
        const auto it = std::find_if(in_flight.tags.begin(), in_flight.tags.end(),
                                     [&done](const ReadbackTag& tag) { return tag.id == done.id; });
        if (it == in_flight.tags.end()) {
            continue;
        }
        ReadbackFinished result{it->tag, std::move(done.image)};
        if (it->into_inbox && inbox != nullptr) {
            inbox->finished.push_back(std::move(result));
        } else {
            finished.write(std::move(result));
        }
        in_flight.tags.erase(it);
    }
    in_flight.done.clear();
}

void report_passes(Renderer& renderer, FrameProfiler& profiler, std::chrono::nanoseconds slept) {
    profiler.add_wait(slept.count());
    for (const PassSample& pass : renderer.take_pass_timings()) {
        profiler.add_pass(pass);
    }
}

void write_view_visibility(Query<Entity, ViewVisibility&> visibility, Res<RenderWorld> world,
                           Res<ExtractedEntities> entities, Local<std::vector<Entity>> seen) {
    const std::vector<std::uint8_t>& drawn = world->item_visible;
    const std::vector<Entity>& items = entities->items;
    seen->clear();
    // NOTE: without a drawn frame (no window) nothing counts as seen.
    if (drawn.size() == items.size()) {
        for (std::size_t i = 0; i < items.size(); ++i) {
            if (drawn[i] != 0) {
                seen->push_back(items[i]);
            }
        }
    }
    std::sort(seen->begin(), seen->end());
    for (auto [entity, view] : visibility) {
        view.set_if_neq(ViewVisibility{std::binary_search(seen->begin(), seen->end(), entity)});
    }
}

}  // namespace

void copy_skin(World& world, Entity source, Entity target) {
    if (!world.is_alive(source) || !world.is_alive(target)) {
        return;
    }
    const SkinnedMesh* skin = world.get<SkinnedMesh>(source);
    if (skin == nullptr) {
        return;
    }
    SkinnedMesh copy = *skin;
    world.insert(target, std::move(copy));
}

}  // namespace vornhall::render
