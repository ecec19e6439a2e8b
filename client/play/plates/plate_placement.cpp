#include <algorithm>
#include <cmath>
#include <span>
#include <utility>
#include <vector>

#include "client/online/net_state.hpp"
#include "client/play/plates/plates_internal.hpp"
#include "client/play/shared/floating_labels.hpp"
#include "client/play/shared/keeps_columns_clear.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;
using transform::Visibility;

namespace {

namespace placing {
/// Where a plate goes when its unit cannot be projected.
constexpr glm::vec2 off_screen{-1000.0f, -1000.0f};
}  // namespace placing

/// Whether the plate of `unit` is hidden by the server's view: the roster lists the unit but
/// the newest snapshot does not.
bool is_out_of_view(const FrameView& view, std::uint16_t unit);
/// Whether `a` is stacked before `b`: the higher depth index, then the lower entity.
bool goes_before(const StackedPlate& a, const StackedPlate& b) noexcept;
/// Moves `box` up (`is_up`) or down until it meets none of `placed`, each time to stand
/// `plate_stacking::gap` clear of the box it met; how far it went.
float rise_clear(ui::Rect& box, std::span<const StackedPlate> placed, bool is_up) noexcept;
/// Where a plate standing on `anchor` is drawn (logical px): its laid-out box scaled by
/// `scale` about its middle, and under it a cast bar `cast_height` tall (0: none shows).
ui::Rect drawn_box(glm::vec2 anchor, const ui::ComputedNode& computed, float scale,
                   float cast_height) noexcept;
/// How tall the cast bar under `unit`'s plate is drawn before its scale (logical px), 0 while
/// it shows none.
float cast_bar_height(const Query<const PlateCastFill&, const ui::ComputedNode&>& casts,
                      std::uint16_t unit);
/// Whether `box` reaches above the screen's top edge or into one of `ceilings`.
bool is_under_ceiling(const ui::Rect& box, std::span<const ui::Rect> ceilings) noexcept;

}  // namespace

int plate_depth(float distance) noexcept { return label_rank(distance); }

// NOTE: each plate would stand at its unit's head alone; the plates of fighters standing
// together then covered one another's names, so plates whose boxes meet are stacked: the
// target's and the nearer keep their place, the farther rise clear, or sink where rising would
// take them over the top edge or under a `PlateCeiling` box. The labels' settling after the
// layout (`client/play/shared/floating_labels.hpp`) does the same among all floating labels.
void stack_plates(std::span<StackedPlate> plates, std::span<const ui::Rect> ceilings) noexcept {
    // NOTE: a handful of plates; an insertion sort keeps the frame free of allocations.
    for (std::size_t i = 1; i < plates.size(); ++i) {
        for (std::size_t j = i; j > 0 && goes_before(plates[j], plates[j - 1]); --j) {
            std::swap(plates[j], plates[j - 1]);
        }
    }
    for (std::size_t i = 0; i < plates.size(); ++i) {
        const std::span<const StackedPlate> placed = plates.first(i);
        StackedPlate& plate = plates[i];
        const ui::Rect at_home = plate.box;
        plate.lift = rise_clear(plate.box, placed, true);
        if (plate.lift > 0.0f && is_under_ceiling(plate.box, ceilings)) {
            plate.box = at_home;
            plate.lift = -rise_clear(plate.box, placed, false);
        }
    }
}

void place_plates(NonSend<online::NetState> net, OptRes<Settings> settings,
                  OptRes<UnitEntities> units, PlateScreen display, Res<Target> target,
                  Query<Entity, const Plate&, const ui::ComputedNode&, Visibility&,
                        ui::GlobalZIndex&, ui::UiTransform&, FloatingLabel&>
                      plates,
                  PlateStacking stacking) {
    auto world_camera = display.cameras.get_single();
    if (!world_camera || !units) {
        return;
    }
    auto [camera_entity, camera] = *world_camera;
    const std::optional<glm::mat4> placement =
        fresh_world_matrix(camera_entity, display.transforms);
    if (!placement) {
        return;
    }
    const std::optional<ScreenCamera> screen =
        screen_camera(camera, *placement, as_pointer(display.surface), as_pointer(display.stores));
    const glm::vec3 eye(placement->operator[](3));
    const FrameView view = frame_view(session_of(*net), target->unit, std::nullopt);
    const Interface shown = settings ? settings->interface : Interface{};

    std::vector<StackedPlate>& stacked = *stacking.plates;
    std::vector<ui::Rect>& above = *stacking.above;
    stacked.clear();
    collect_shown_boxes(stacking.ceilings, above);
    for (auto [entity, plate, computed, visibility, depth, moved, label] : plates) {
        const std::uint16_t unit = plate.unit;
        const bool is_target = target->unit && *target->unit == unit;
        const PlateSide side = plate_side(view, unit);
        const float wanted_scale =
            side == PlateSide::Hostile && !is_target ? plate_look::small_scale : 1.0f;
        if (moved.get().scale != glm::vec2(wanted_scale)) {
            moved->scale = glm::vec2(wanted_scale);
        }
        const bool is_allowed =
            side == PlateSide::Hostile ? shown.enemy_plates : shown.friendly_plates;
        const bool is_hidden = !is_allowed || is_out_of_view(view, unit);
        visibility.set_if_neq(label_visibility(label.get(), !is_hidden));

        glm::vec2 point = placing::off_screen;
        bool is_projected = false;
        const auto found = units->units.find(unit);
        const std::optional<glm::mat4> body =
            found != units->units.end() ? fresh_world_matrix(found->second, display.transforms)
                                        : std::nullopt;
        if (body) {
            const auto height = display.heights->heights.find(unit);
            const glm::vec3 head =
                glm::vec3((*body)[3]) + glm::vec3(0.0f,
                                                  height != display.heights->heights.end()
                                                      ? height->second
                                                      : plate_look::default_height,
                                                  0.0f);
            depth.set_if_neq(
                ui::GlobalZIndex{is_target ? -1 : plate_depth(glm::distance(eye, head))});
            const std::optional<glm::vec2> projected =
                screen ? screen->project(head) : std::nullopt;
            if (projected) {
                // NOTE: a plate lays out where its root does, in the window or in the image a
                // video is saved into (at that image's own scale), so the camera's physical
                // point becomes logical by the factor of the plate's own layout.
                point = *projected * screen->scale_factor * computed.inverse_scale_factor;
                is_projected = true;
            }
        }
        if (is_hidden || !is_projected) {
            stand_label(label, std::nullopt, point, computed, moved);
            continue;
        }
        const float cast_height = cast_bar_height(stacking.casts, unit);
        if (label.get().rank != depth.get().value || label.get().below != cast_height) {
            label->rank = depth.get().value;
            label->below = cast_height;
        }
        // NOTE: a plate not laid out yet, or giving way to a kept-clear box, moves no other
        // plate; the labels' settling after the layout places it.
        if ((computed.size.x == 0.0f && computed.size.y == 0.0f) || label.get().gives_way) {
            stand_label(label, point, point, computed, moved);
            continue;
        }
        stacked.push_back(StackedPlate{entity, point,
                                       drawn_box(point, computed, wanted_scale, cast_height),
                                       depth.get().value, 0.0f});
    }
    stack_plates(stacked, above);
    for (const StackedPlate& one : stacked) {
        if (auto found = plates.get(one.plate)) {
            auto& [entity, plate, computed, visibility, depth, moved, label] = *found;
            stand_label(label, one.anchor - glm::vec2(0.0f, one.lift), one.anchor, computed,
                        moved);
        }
    }
}

namespace {

bool is_out_of_view(const FrameView& view, std::uint16_t unit) {
    return view.session != nullptr && view.entry(unit) != nullptr && view.newest != nullptr &&
           view.unit(unit) == nullptr;
}

bool goes_before(const StackedPlate& a, const StackedPlate& b) noexcept {
    return a.depth != b.depth ? a.depth > b.depth : a.plate < b.plate;
}

ui::Rect drawn_box(glm::vec2 anchor, const ui::ComputedNode& computed, float scale,
                   float cast_height) noexcept {
    const glm::vec2 size = computed.size * computed.inverse_scale_factor;
    // NOTE: the plate's transform scales it about its middle; the cast bar hangs from its
    // bottom edge and is scaled with it.
    const glm::vec2 middle = anchor - glm::vec2(0.0f, size.y * 0.5f);
    const glm::vec2 half = size * (scale * 0.5f);
    return ui::Rect{middle - half, middle + half + glm::vec2(0.0f, cast_height * scale)};
}

float cast_bar_height(const Query<const PlateCastFill&, const ui::ComputedNode&>& casts,
                      std::uint16_t unit) {
    for (auto [bar, computed] : casts) {
        if (bar.unit == unit) {
            return computed.is_visible ? computed.size.y * computed.inverse_scale_factor : 0.0f;
        }
    }
    return 0.0f;
}

float rise_clear(ui::Rect& box, std::span<const StackedPlate> placed, bool is_up) noexcept {
    return slide_clear(
        box, placed, [](const StackedPlate& other) { return other.box; }, is_up,
        plate_stacking::gap);
}

bool is_under_ceiling(const ui::Rect& box, std::span<const ui::Rect> ceilings) noexcept {
    return box.min.y < 0.0f || std::ranges::any_of(ceilings, [&](const ui::Rect& ceiling) {
               return !box.intersect(ceiling).is_empty();
           });
}

}  // namespace
}  // namespace vornhall::play
