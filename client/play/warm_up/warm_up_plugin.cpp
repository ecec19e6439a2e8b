// The warm-up plugin: the settling counters, the warm-up's start and abandonment and the
// sound's loading fade.

#include <algorithm>
#include <chrono>
#include <limits>

#include "engine/core/clock.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/render/render_plugin.hpp"

#include "client/play/warm_up/warm_up_internal.hpp"
#include "client/play/warm_up/warm_up_scene.hpp"
#include "content/scenery/builtin_scenery.hpp"

namespace vornhall::play::warm_up {

using namespace vornhall::ecs;
using namespace vornhall::play::warm_up::detail;

void WarmUpPlugin::build(App& app) const {
    World& world = app.world();
    // NOTE: the audio layer preloads its sounds by default; here only once a curtain lifts.
    app.insert_resource(wc3::PreloadSounds{false});
    app.init_resource<WarmUp>().init_resource<Settling>();
    if (world.get_resource<TipTurn>() == nullptr) {
        const TimeSource* source = world.get_resource<TimeSource>();
        const WallTime now =
            source != nullptr && source->clock ? source->clock->wall() : WallClock::now();
        app.insert_resource(first_tip_turn(now));
    }
    app.init_resource<wc3::LoadingFade>();
    app.add_systems(First, system(track_settling).after(TimeSystems::Update))
        // NOTE: a frame that shows new pieces compiles their shaders while it draws, which
        // can take seconds; once the app is asked to end, no piece is shown any more, so the
        // quit waits for the frame in progress only.
        .add_systems(Update, chain(system(start_warm_up).run_if(can_start_warm_up),
                                   rehearse_spawned_models, warm_up_shaders)
                                 .run_if(in_state(AppState::Town) && !on_message<AppExit>()))
        .add_systems(OnExit{AppState::Town}, abandon_warm_up)
        // NOTE: effect entities are not children of their model, so the propagation of render
        // layers down the hierarchy never reaches them; extraction comes after PostUpdate.
        .add_systems(PostUpdate,
                     system(copy_effect_layers).after(render::RenderSystems::PropagateLayers))
        .add_systems(OnEnter{InWorld{}}, raise_curtain)
        // NOTE: before the interface, the window keys, the chat and the world's Escape (in
        // Update and the ones before it), so that Escape reaches nothing under the curtain.
        .add_systems(PreUpdate, system(take_escape_under_curtain)
                                    .after(input::InputSystems::Update)
                                    .before(ui::UiSystems::Input)
                                    .run_if(state_exists<InWorld>()))
        .add_systems(Update, chain(show_curtain_zizor, show_curtain_line, offer_curtain_leave,
                                   fill_curtain_teams, lift_when_ready, turn_curtain_tips,
                                   fill_curtain_bar, lift_curtain, rest_world_behind_curtain)
                                 .run_if(state_exists<InWorld>()))
        .add_systems(Update, mark_loading_fade);
}

// --- Settling ---

namespace {

[[nodiscard]] std::uint32_t saturating_next(std::uint32_t value) noexcept {
    return value == std::numeric_limits<std::uint32_t>::max() ? value : value + 1;
}

}  // namespace

Settling settle(Settling settling, render::PipelineStats counts, float dt) noexcept {
    if (counts.total == settling.pipelines && counts.pending == 0) {
        settling.quiet_frames = saturating_next(settling.quiet_frames);
        settling.smooth_frames = saturating_next(settling.smooth_frames);
    } else {
        settling.quiet_frames = 0;
        settling.smooth_frames =
            dt > smooth_frame_seconds ? 0 : saturating_next(settling.smooth_frames);
    }
    settling.pipelines = counts.total;
    return settling;
}

void track_settling(OptRes<render::RenderPipelines> pipelines, Res<RealTime> time,
                    ResMut<Settling> settling) {
    const render::PipelineStats counts =
        pipelines ? pipelines.get().counts : render::PipelineStats{};
    // NOTE: a frame counter like the clocks: written every frame without a change mark, so a
    // steady app still counts no writes.
    settling.bypass_change_detection() = settle(settling.get(), counts, time->delta_secs());
}

// --- Warm-up ---

std::uint32_t pieces_per_frame(std::uint32_t smooth_frames, bool is_curtained) noexcept {
    if (is_curtained) {
        return 96;
    }
    const std::uint32_t beyond = smooth_frames > 3 ? smooth_frames - 3 : 0;
    return std::min<std::uint32_t>(beyond, 15) + 1;
}

TipTurn first_tip_turn(WallTime now) noexcept {
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(now.time_since_epoch()).count();
    return TipTurn{seconds > 0 ? static_cast<std::size_t>(seconds) % tip_count : 0};
}

namespace detail {

bool can_start_warm_up(Res<WarmUp> warm_up, Res<Settling> settling,
                       OptRes<asset::Assets<render::Image>> images,
                       OptRes<asset::AssetServer> server, OptRes<render::RenderWorld> world,
                       OptRes<render::LoadedImages> loaded, ProbedEntities entities,
                       Query<Entity, With<Curtain>> curtains) {
    if (warm_up->warmed || warm_up->stage) {
        return false;
    }
    // NOTE: under a curtain nothing of the town is seen until the warm-up is done, so its
    // pieces load and compile beside the town's own loading; in view, the town comes first.
    if (!curtains.is_empty()) {
        return true;
    }
    if (settling->quiet_frames < quiet_frames_needed || has_pending_model(entities)) {
        return false;
    }
    const LoadProbe probe{as_pointer(images), as_pointer(server), as_pointer(world),
                          as_pointer(loaded), entities};
    for (auto [entity, has_request, has_instance, has_failed, material] : entities) {
        if (material != nullptr && !probe.material_loaded(material->material)) {
            return false;
        }
    }
    return true;
}

void start_warm_up(ResMut<WarmUp> warm_up, WarmUpLooks looks, WarmUpStartLoading loading,
                   Res<RealTime> time, Commands cmds) {
    const std::span<const EmbeddedFile> texts = content::scenery::builtin_scenery_texts();
    // NOTE: a headless app without assets or renderer has no stage to warm up.
    if (!looks.content || !looks.content->pack || !looks.visuals || !looks.settings ||
        !loading.manifest || !loading.manifests || !loading.server || !loading.world ||
        !loading.images || !loading.loaded || texts.empty()) {
        return;
    }
    scenery::spawn_warm_up_scene(cmds, *warm_up,
                                 {.pack = *looks.content->pack,
                                  .visuals = looks.visuals.get(),
                                  .graphics = looks.settings->graphics,
                                  .manifest = loading.manifests->get(loading.manifest->handle),
                                  .server = loading.server.get(),
                                  .world = *loading.world,
                                  .images = loading.images.get(),
                                  .loaded = *loading.loaded,
                                  .now = static_cast<float>(time->elapsed_secs()),
                                  .scenery_text = texts[0].bytes});
}

void abandon_warm_up(ResMut<WarmUp> warm_up) {
    if (warm_up.get().stage) {
        warm_up->stage.reset();
    }
}

void mark_loading_fade(Query<Entity, With<Curtain>> curtains, ResMut<wc3::LoadingFade> fade) {
    const bool loading = !curtains.is_empty();
    if (fade.get().fading_out != loading) {
        fade->fading_out = loading;
    }
}

}  // namespace detail

}  // namespace vornhall::play::warm_up
