#pragma once
// Whose frame it is: the portrait (class icon or portrait, a pet's or the training dummy's,
// greyed for the dead), the banner's colour by class or side, the name's colour chosen to
// stay readable on that banner, a long name cut to its room with an ellipsis, and the link
// from the portrait to its loss-of-control overlay.

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/control/control.hpp"
#include "client/play/frames/frame_parts.hpp"
#include "client/play/shared/frame_view.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/settings/settings.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::online {
struct NetState;
}  // namespace vornhall::online
namespace vornhall::play::scoreboard {
struct ClassColors;
}  // namespace vornhall::play::scoreboard

namespace vornhall::play {

namespace look_colors {
inline constexpr ui::Color dead_tint = ui::srgba(0.35f, 0.35f, 0.35f, 1.0f);
inline constexpr ui::Color own_banner = ui::srgba(0.12f, 0.17f, 0.32f, 0.9f);
inline constexpr ui::Color friendly_banner = ui::srgba(0.08f, 0.42f, 0.1f, 0.9f);
inline constexpr ui::Color hostile_banner = ui::srgba(0.55f, 0.06f, 0.04f, 0.9f);
inline constexpr ui::Color light_banner_text = ui::srgba(0.06f, 0.05f, 0.04f, 1.0f);
inline constexpr ui::Color dark_banner_shadow = ui::srgba(0.0f, 0.0f, 0.0f, 0.9f);
}  // namespace look_colors

/// How a name is cut to fit: the shown text and the characters kept before the ellipsis.
struct FittedName {
    std::string text;
    std::size_t kept = 0;
};

/// Cuts `wanted` to fit `room` when `width` (the laid-out width of the text now shown,
/// `kept` characters plus the ellipsis when `kept` is set) overflows it, estimating from the
/// average character width; none when it fits or there is no room.
[[nodiscard]] std::optional<FittedName> fit_name(std::string_view wanted,
                                                 std::optional<std::size_t> kept, float room,
                                                 float width);

/// Whether names on a class colour's banner are drawn dark (its luma is above 0.6).
[[nodiscard]] bool is_light_banner(ui::Color color) noexcept;

/// Cuts names that overflow their banner or `NameRoom`.
void fit_frame_names(
    ecs::Query<ui::Text&, WantedName&, const ui::ComputedNode&, const ui::TextLayoutInfo&,
               const ecs::Parent&, const NameRoom*>
        names,
    ecs::Query<const ui::ComputedNode&, ecs::With<FrameBanner>> banners);

/// Where the frames' looks come from: the content, the visuals, the icon store and the class
/// colours.
struct FrameArt : ecs::ParamGroup {
    ecs::OptRes<Content> content;
    ecs::OptRes<content::visuals::Visuals> visuals;
    ecs::OptRes<Settings> settings;
    ecs::ResMut<Icons> icons;
    ecs::OptRes<IconSource> source;
    ecs::OptResMut<SharpImages> sharp;
    ecs::OptRes<scoreboard::ClassColors> colors;
};

/// The frames' portraits, banners and names.
struct FrameLookWidgets : ecs::ParamGroup {
    ecs::Query<const FramePortrait&, ui::ImageNode&> portraits;
    ecs::Query<const FrameBanner&, ui::BackgroundColor&> banners;
    ecs::Query<const FrameName&, ui::TextColor&, ui::TextShadow&> names;
};

/// Portraits, banner colours and name colours.
void update_frame_looks(ecs::NonSend<online::NetState> net, ecs::Res<Target> target,
                        ecs::Res<Focus> focus, FrameArt art, FrameLookWidgets widgets);

/// Points each portrait's loss-of-control overlay at the frame's unit.
void link_control_overlays(ecs::NonSend<online::NetState> net, ecs::Res<Target> target,
                           ecs::Res<Focus> focus,
                           ecs::Query<const FramePortrait&, const ecs::Children&> portraits,
                           ecs::Query<ControlOverlay&> overlays);

}  // namespace vornhall::play
