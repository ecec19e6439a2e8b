#pragma once
// The visible panel of a unit frame: a framed backdrop holding the portrait and, beside it,
// the name banner, the health bar and the resource bar, with a shade and a target ring laid
// over it. Teammate and enemy frames use a denser layout (name and health text inside the
// health bar, spec and resource text inside the resource bar, every text ringed by a one-pixel
// outline) and get a row of two utility cells beside the frame. The builders only spawn
// nodes, hidden or empty where the frame systems fill them in later.

#include <cstddef>

#include "engine/app/app.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/shared/control_overlay_link.hpp"
#include "client/play/shared/frame_subject.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/toolkit/skin.hpp"

namespace vornhall::play {

/// Where the frame builders spawn: the parent node with the command queue, and the
/// loss-of-control overlay's builder (none: portraits get no overlay).
struct FrameContext {
    ChildSpawner at;
    ControlOverlayLink::Spawn overlay = nullptr;

    /// The same context with another parent.
    [[nodiscard]] FrameContext under(ecs::Entity parent) const {
        return FrameContext{ChildSpawner{parent, at.cmds}, overlay};
    }
};

/// Spawns the body of a frame of `kind` as a child of the context's parent (the frame root).
void spawn_frame_body(FrameContext context, FrameKind kind, std::size_t index);

/// Spawns the utility row of a teammate or enemy frame as a child of the frame root: two
/// hidden cells, beside the frame on the side away from its portrait.
void spawn_frame_utilities(FrameContext context, FrameKind kind, std::size_t index);

/// Spawns the overlays of a health bar: the doomed share as the next child of `fill` (from its
/// right edge) and the absorb shield as the next child of `track` (from its left edge), both
/// 0 % wide, full height and not pickable; their owners set their widths.
void spawn_health_overlays(ecs::Commands& cmds, ecs::Entity track, ecs::Entity fill);

/// Sizes of a frame body by size class.
struct BodySizes {
    /// The `Backdrop` edge; the body's padding is a fifth of it.
    float edge = 30.0f;
    /// Width of the banner and the bars.
    float column = 150.0f;
    float name_font = 14.0f;
    float health_height = 18.0f;
    float health_font = 13.0f;
    float resource_height = 14.0f;
    float resource_font = 11.0f;
    float shade_font = 15.0f;
};

/// The body sizes of a kind: large for the player, the target, teammates and enemies, small
/// for the others.
[[nodiscard]] BodySizes body_sizes(FrameKind kind) noexcept;

/// The square portrait's side in px.
[[nodiscard]] float portrait_size(FrameKind kind) noexcept;

namespace body_colors {
inline constexpr ui::Color bronze = ui::srgba(0.62f, 0.5f, 0.25f, 1.0f);
inline constexpr ui::Color banner = ui::srgba(0.55f, 0.06f, 0.04f, 0.9f);
inline constexpr ui::Color track = ui::srgba(0.05f, 0.05f, 0.05f, 0.85f);
inline constexpr ui::Color health = ui::srgba(0.15f, 0.75f, 0.2f, 1.0f);
inline constexpr ui::Color resource = ui::srgba(0.2f, 0.4f, 0.95f, 1.0f);
inline constexpr ui::Color doomed = ui::srgba(1.0f, 0.62f, 0.12f, 0.9f);
inline constexpr ui::Color shield = ui::srgba(0.85f, 0.93f, 1.0f, 0.75f);
inline constexpr ui::Color ring = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
inline constexpr ui::Color label = ui::srgba(0.66f, 0.66f, 0.62f, 1.0f);
}  // namespace body_colors

}  // namespace vornhall::play
