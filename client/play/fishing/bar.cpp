// The catch bar's tree and the system that derives its mode and moves its nodes each frame.

#include "client/play/fishing/bar.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "engine/transform/transform.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/fishing/fishing.hpp"
#include "client/play/fishing/toast.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/floating_labels.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/toolkit/skin.hpp"
#include "content/fishing/marker.hpp"

namespace vornhall::play::fishing {

using namespace vornhall::ecs;
using Mode = transform::Visibility::Mode;
namespace cf = content::fishing;

namespace {

// Builds the catch bar's nodes once on entering the world, then redraws them each frame from the
// angler's line and the last flash. update_catch_bar first clears an expired flash, then asks
// bar_frame what to show, and writes the answer to the root, frame, zone, marker and trailing
// copies. A hooked line takes precedence over a flash, and with neither the root is hidden. The
// flash is a resource that outlives the nodes, so it is reset on leaving the world and cannot show
// on the next visit.
void reset_flash(Commands cmds);
void spawn_catch_bar(Commands cmds);
void update_catch_bar(OptRes<MyLine> line, ResMut<cf::bar::Flash> flash,
                      NonSend<online::NetState> net,
                      Query<transform::Visibility&, With<FishBar>> roots,
                      Query<ui::Node&, With<bar::Frame>> frames,
                      Query<ui::Node&, ui::BackgroundColor&, With<Zone>> zones,
                      Query<ui::Node&, With<Marker>> markers,
                      Query<ui::Node&, transform::Visibility&, const Ghost&> ghosts);

/// What the bar shows in a frame.
struct BarFrame {
    cf::BarTuning tuning;
    /// Seconds since the bar started (running only).
    float elapsed = 0.0f;
    /// The marker's position, 0 to 1.
    float position = 0.0f;
    // The shake's offset of the frame in pixels; it stays 0 in a flash, which brings the frame
    // back to its centred place.
    float dx = 0.0f;
    float dy = 0.0f;
    ui::Color zone_color = running_zone;
    // Set while the marker sweeps; the trailing copies show only then, so a frozen bar has none.
    bool is_running = false;
};

// Chooses between running, flash and hidden without changing any state; an empty result means
// hidden.
std::optional<BarFrame> bar_frame(const MyLine& line, const cf::bar::Flash& flash,
                                  net::Clock::time_point now);
ui::Node ghost_node();

}  // namespace

void BarPlugin::build(App& app) const {
    app.insert_resource(cf::bar::Flash{})
        .add_systems(OnExit{InWorld{}}, reset_flash)
        .add_systems(OnEnter{InWorld{}}, spawn_catch_bar)
        .add_systems(Update,
                     system(update_catch_bar).in_set(PlaySet::Present).after(FishingSet::Line))
        // NOTE: the bar rises above a unit frame it would meet, as the catch card does: on a
        // window 1,080 px tall its place at 26 % of the height met the player frame's edge.
        .add_systems(PostUpdate, system(toast::keep_clear_of_frames<FishBar, bar::Frame>)
                                     .in_set(FishingSet::BarRise)
                                     .after(ui::UiSystems::Layout)
                                     .before(ui::UiSystems::Stack));
}

float shake_amplitude(float zone) noexcept {
    // The amplitude grows linearly as the zone narrows: a zone of 0.135 is 0.065 below 0.2, half
    // of 0.13, so it gives 2 px. The two clamps keep it from going negative for wide zones or
    // above 4 for very narrow ones.
    return 4.0f * std::min(1.0f, std::max(0.0f, (0.2f - zone) / 0.13f));
}

namespace {

void reset_flash(Commands cmds) { cmds.insert_resource(cf::bar::Flash{}); }

void spawn_catch_bar(Commands cmds) {
    // The root spans the full width only to centre the frame in it; the frame carries the visible
    // size.
    ui::Node root_node;
    root_node.position_type = ui::PositionType::Absolute;
    root_node.width = ui::percent(100);
    root_node.bottom = ui::percent(26);
    root_node.justify_content = ui::JustifyContent::Center;
    const Entity layer = spawn_screen_layer(cmds);
    const Entity root = cmds.spawn(root_node, FishBar{}, ui::UiTransform{},
                                   transform::Visibility{Mode::Hidden},
                                   ui::Pickable::ignore())
                            .set_parent(layer)
                            .id();

    ui::Node frame_node;
    frame_node.width = ui::px(320);
    frame_node.height = ui::px(18);
    frame_node.border = ui::UiRect::all(ui::px(2));
    // NOTE: the catch card shows while the bar freezes after an attempt, and rises above it;
    // a plate or bubble meeting the bar while it shows gives way, so the sweep stays in sight.
    const Entity frame = cmds.spawn(frame_node, bar::Frame{}, KeepsCardClear{}, KeepsPlatesClear{},
                                    ui::BackgroundColor{ui::srgba(0.05f, 0.05f, 0.07f, 0.85f)},
                                    ui::BorderColor::all(ui::srgba(0.55f, 0.45f, 0.25f, 1.0f)),
                                    ui::Pickable::ignore())
                             .set_parent(root)
                             .id();

    // No left or width is set here, since both depend on the bite's tuning and are written by
    // update_catch_bar before the bar is first shown.
    ui::Node zone_node;
    zone_node.position_type = ui::PositionType::Absolute;
    zone_node.height = ui::percent(100);
    cmds.spawn(zone_node, Zone{}, ui::BackgroundColor{running_zone}, ui::Pickable::ignore())
        .set_parent(frame);

    // The opacity is fixed at spawn, while `index` lets the update find the matching delay.
    for (std::size_t index = 0; index < ghost_trail.size(); ++index) {
        cmds.spawn(ghost_node(), Ghost{index}, transform::Visibility{Mode::Inherited},
                   ui::BackgroundColor{ui::srgba(1.0f, 1.0f, 1.0f, ghost_trail[index].opacity)},
                   ui::Pickable::ignore())
            .set_parent(frame);
    }
    cmds.spawn(ghost_node(), Marker{}, ui::BackgroundColor{ui::srgba(1.0f, 1.0f, 1.0f, 1.0f)},
               ui::Pickable::ignore())
        .set_parent(frame);
}

void update_catch_bar(OptRes<MyLine> line, ResMut<cf::bar::Flash> flash,
                      NonSend<online::NetState> net,
                      Query<transform::Visibility&, With<FishBar>> roots,
                      Query<ui::Node&, With<bar::Frame>> frames,
                      Query<ui::Node&, ui::BackgroundColor&, With<Zone>> zones,
                      Query<ui::Node&, With<Marker>> markers,
                      Query<ui::Node&, transform::Visibility&, const Ghost&> ghosts) {
    if (!line) {
        return;
    }
    const net::Clock::time_point now = clock_now(*net);
    // The flash is read through `get` and written only on expiry, so other frames do not mark it
    // as changed. This must come before bar_frame, which checks only that `until` is set and not
    // whether it has passed.
    if (flash.get().until && now >= *flash.get().until) {
        flash->until.reset();
    }
    const std::optional<BarFrame> shown = bar_frame(*line, flash.get(), now);
    for (auto visibility : roots) {
        visibility.set_if_neq(transform::Visibility{shown ? Mode::Inherited : Mode::Hidden});
    }
    // While hidden, the nodes keep their last values and cost no writes; the next shown frame sets
    // them again.
    if (!shown) {
        return;
    }
    for (auto node : frames) {
        node->left = ui::px(shown->dx);
        node->top = ui::px(shown->dy);
    }
    const float zone = shown->tuning.zone;
    for (auto [node, background] : zones) {
        // The zone is centred: a width of 0.2 gives left 40 % and width 20 %.
        node->left = ui::percent((0.5f - zone * 0.5f) * 100.0f);
        node->width = ui::percent(zone * 100.0f);
        if (background.get().color != shown->zone_color) {
            background->color = shown->zone_color;
        }
    }
    for (auto node : markers) {
        node->left = ui::percent(shown->position * 100.0f);
    }
    for (auto [node, visibility, ghost] : ghosts) {
        // The index test guards the array lookup. Requiring the elapsed time to exceed the delay
        // keeps a copy from being placed before the sweep began: at 0.05 s the nearest copy shows
        // the marker's place at 0.015 s, and the other two are still hidden.
        const bool is_shown = shown->is_running && ghost.index < ghost_trail.size() &&
                              shown->elapsed > ghost_trail[ghost.index].delay;
        if (is_shown) {
            const float lagging =
                cf::marker_position(shown->tuning, shown->elapsed - ghost_trail[ghost.index].delay);
            node->left = ui::percent(lagging * 100.0f);
        }
        visibility.set_if_neq(transform::Visibility{is_shown ? Mode::Inherited : Mode::Hidden});
    }
}

std::optional<BarFrame> bar_frame(const MyLine& line, const cf::bar::Flash& flash,
                                  net::Clock::time_point now) {
    if (const line::Out* out = line.out(); out != nullptr && out->bite_at) {
        // NOTE: before the hook the bar waits hidden, even over a flash still pending.
        if (!out->hooked_at) {
            return std::nullopt;
        }
        BarFrame running;
        running.is_running = true;
        running.tuning = out->tuning;
        // If the hook's time is not yet past on this clock, the elapsed time stays 0 and the
        // marker waits at its start instead of being evaluated at a negative time.
        if (now > *out->hooked_at) {
            running.elapsed = std::chrono::duration<float>(now - *out->hooked_at).count();
        }
        running.position = cf::marker_position(running.tuning, running.elapsed);
        const float amplitude = shake_amplitude(running.tuning.zone);
        // The different frequencies, 37 and 29 radians a second, keep the two directions from
        // moving in step. At the full amplitude of 4 the frame moves up to 4 px sideways and 2.4
        // px up or down.
        running.dx = std::sin(37.0f * running.elapsed) * amplitude;
        running.dy = std::cos(29.0f * running.elapsed) * (amplitude * 0.6f);
        return running;
    }
    if (!flash.until) {
        return std::nullopt;
    }
    // The marker's place comes from the flash and not from the clock, so it stands still until the
    // flash expires.
    BarFrame frozen;
    frozen.tuning = flash.tuning;
    frozen.position = flash.position;
    frozen.zone_color = flash.in_zone ? hit_zone : missed_zone;
    return frozen;
}

// Shared by the marker and its copies. The left margin of minus half the width puts the middle of
// the 4 px strip on its percentage, and the negative top and bottom let it stick out 4 px above
// and below.
ui::Node ghost_node() {
    ui::Node node;
    node.position_type = ui::PositionType::Absolute;
    node.width = ui::px(4);
    node.top = ui::px(-4);
    node.bottom = ui::px(-4);
    node.margin.left = ui::px(-2);
    return node;
}

}  // namespace

}  // namespace vornhall::play::fishing
