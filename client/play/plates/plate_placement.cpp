#include <cmath>

#include "client/online/net_state.hpp"
#include "client/play/plates/plates_internal.hpp"
#include "client/play/shared/floating_labels.hpp"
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
/// How tall the cast bar under `unit`'s plate is drawn before its scale (logical px), 0 while
/// it shows none.
float cast_bar_height(const Query<const PlateCastFill&, const ui::ComputedNode&>& casts,
                      std::uint16_t unit);

}  // namespace

int plate_depth(float distance) noexcept { return label_rank(distance); }

void place_plates(NonSend<online::NetState> net, OptRes<Settings> settings,
                  OptRes<UnitEntities> units, PlateScreen display, Res<Target> target,
                  Query<const Plate&, const ui::ComputedNode&, Visibility&, ui::GlobalZIndex&,
                        ui::UiTransform&, FloatingLabel&>
                      plates,
                  Query<const PlateCastFill&, const ui::ComputedNode&> casts) {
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

    for (auto [plate, computed, visibility, depth, moved, label] : plates) {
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
        const float cast_height = cast_bar_height(casts, unit);
        if (label.get().rank != depth.get().value || label.get().below != cast_height) {
            label->rank = depth.get().value;
            label->below = cast_height;
        }
        // NOTE: each plate would stand at its unit's head alone; the plates of fighters
        // standing together then covered one another's names, so the labels' settling after
        // the layout (`client/play/shared/floating_labels.hpp`) stacks those that meet: the
        // target's and the nearer keep their place, the farther rise clear, or sink where
        // rising would take them over the top edge or under a `PlateCeiling` box.
        stand_label(label, point, point, computed, moved);
    }
}

namespace {

bool is_out_of_view(const FrameView& view, std::uint16_t unit) {
    return view.session != nullptr && view.entry(unit) != nullptr && view.newest != nullptr &&
           view.unit(unit) == nullptr;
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

}  // namespace
}  // namespace vornhall::play
