// The export's plugin and the rules that keep the video's picture clean while it runs.

#include <cmath>
#include <filesystem>
#include <optional>

#include "engine/audio/audio_plugin.hpp"
#include "engine/core/log.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/play/orbit/orbit.hpp"
#include "client/play/replay/export.hpp"
#include "video/video.hpp"

namespace vornhall::play::replay {

using namespace ecs;

// Works on roots only and skips the progress panel, which also carries ReplayUi but must stay
// visible. It runs on each update of an export, so a root spawned midway is hidden too; end_export
// shows them again.
void hide_replay_ui(
    Query<transform::Visibility&, With<ReplayUi>, Without<Parent>, Without<ProgressRoot>> roots) {
    for (Mut<transform::Visibility> visibility : roots) {
        if (visibility.get().mode != transform::Visibility::Mode::Hidden) {
            visibility->mode = transform::Visibility::Mode::Hidden;
        }
    }
}

// A root that already has a target image isn't matched, so each is redirected once and a root with
// its own target is left alone. AimedAtExport tells end_export which ones to undo. The progress
// panel is left out because it belongs in the window, not in the video.
void aim_ui_at_export(Res<Exporting> exporting,
                      Query<Entity, With<ui::Node>, Without<Parent>, Without<ui::UiTargetImage>,
                            Without<ProgressRoot>>
                          roots,
                      Commands cmds) {
    const ui::UiTargetImage target{
        exporting->image,
        glm::vec2(static_cast<float>(exporting->width), static_cast<float>(exporting->height)),
        exporting->ui_scale};
    for (const Entity root : roots) {
        cmds.entity(root).insert(target, AimedAtExport{});
    }
}

// Turns a horizontal angle in degrees, as seen at 16:9, into a vertical one in radians. For 90:
// half is 45 degrees, its tangent 1, divided by 1.7777778 gives 0.5625, whose arctangent doubled
// is about 1.025, or 58.7 degrees. A NaN or infinite setting counts as 90.
float export_vertical_fov(float field_of_view) {
    constexpr float landscape = 1.7777778f;
    float half = 0.78539816f;
    if (std::isfinite(field_of_view)) {
        half = std::clamp(field_of_view, 70.0f, 110.0f) * 0.017453292f / 2.0f;
    }
    return 2.0f * std::atan(std::tan(half) / landscape);
}

void export_field_of_view(Res<Exporting> exporting, Res<Settings> settings,
                          Query<render::Camera&, With<WorldCamera>> cameras) {
    if (!exporting->vertical) {
        return;
    }
    const float wanted = export_vertical_fov(settings->controls.field_of_view);
    for (Mut<render::Camera> camera : cameras) {
        const auto* perspective =
            std::get_if<render::PerspectiveProjection>(&camera.get().projection);
        // Cameras without a perspective projection have no angle to set, and the tolerance avoids
        // rewriting one that is already right on each update.
        if (perspective == nullptr || !(std::abs(perspective->fov_y - wanted) > 0.00001f)) {
            continue;
        }
        std::get<render::PerspectiveProjection>(camera->projection).fov_y = wanted;
    }
}

void remove_stale_exports() {
    std::optional<std::filesystem::path> folder = videos_folder();
    if (!folder) {
        return;
    }
    // The subfolder must stay the one videos_path uses, or leftovers would be looked for in the
    // wrong place.
    for (const std::filesystem::path& removed :
         video::remove_stale_partial_videos(*folder / "Vornhall", stale_export_age)) {
        log::info("replay", "removed {}, left by an export that didn't finish", removed.string());
    }
}

void ExportPlugin::build(App& app) const {
    // store_readback has no run condition, so answers arriving after an export has ended are still
    // taken out of the inbox. drive_export comes after it and so sees the pictures that arrived in
    // the same update. The field of view is set after CameraPlaced so that it has the later say
    // over the camera.
    app.add_systems(Startup, remove_stale_exports)
        .init_resource<ExportChoice>()
        .init_resource<Taken>()
        .init_resource<render::ReadbackInbox>()
        .add_message<Toast>()
        .add_message<render::RequestReadback>()
        .add_message<render::ReadbackFinished>()
        .add_systems(Update, chain(show_export_window, keep_export_window_below_bar)
                                 .in_set(PlaySet::Present)
                                 .run_if(resource_exists<Watching>()))
        .add_systems(Update, systems(hide_replay_ui, aim_ui_at_export)
                                 .in_set(PlaySet::Present)
                                 .run_if(resource_exists<Exporting>()))
        .add_systems(Update, system(export_field_of_view)
                                 .in_set(PlaySet::Present)
                                 .after(CameraPlaced{})
                                 .run_if(resource_exists<Exporting>()))
        .add_systems(PostUpdate, system(store_readback))
        .add_systems(PostUpdate, system(drive_export)
                                     .after(store_readback)
                                     .after(audio::AudioSystems::Play)
                                     .run_if(resource_exists<Exporting>()))
        .add_systems(OnExit{InWorld{}}, end_export_on_leave);
}

}  // namespace vornhall::play::replay
