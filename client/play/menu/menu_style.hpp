#pragma once
// The game menu's looks shared by its builders: text styles, colours, art paths and the row
// layouts of the settings pages.

#include <optional>
#include <string>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/shared/prelude.hpp"
#include "client/toolkit/skin.hpp"

namespace vornhall::play::menu {

/// A text's size and colour (default font, normal weight, the interface's shadow).
struct TextStyle {
    float size = 14.0f;
    ui::Color color = ui::white;
};

namespace style {
inline constexpr ui::Color gold = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
inline constexpr ui::Color grey = ui::srgba(0.66f, 0.66f, 0.62f, 1.0f);
inline constexpr TextStyle page_title{19.0f, gold};
inline constexpr TextStyle section_header{16.0f, gold};
inline constexpr TextStyle label{14.0f, ui::white};
inline constexpr TextStyle tip{11.0f, grey};
inline constexpr TextStyle page_note{12.0f, grey};
inline constexpr TextStyle action_label{14.0f, gold};
inline constexpr TextStyle choice_label{13.0f, ui::white};
inline constexpr ui::Color button_face = ui::srgba(0.12f, 0.10f, 0.08f, 0.95f);
inline constexpr ui::Color button_border = ui::srgba(0.62f, 0.50f, 0.25f, 1.0f);
inline constexpr ui::Color slider_fill = ui::srgba(0.78f, 0.6f, 0.16f, 0.55f);
}  // namespace style

namespace art {
inline constexpr std::string_view slider_track =
    "war3.w3mod/ui/widgets/escmenu/human/slider-border.dds";
inline constexpr std::string_view slider_knob =
    "war3.w3mod/ui/widgets/escmenu/human/slider-knob.dds";
inline constexpr std::string_view checkbox =
    "war3.w3mod/ui/widgets/escmenu/human/checkbox-background.dds";
inline constexpr std::string_view check_mark =
    "war3.w3mod/ui/widgets/escmenu/human/checkbox-check.dds";
inline constexpr std::string_view page_border =
    "war3.w3mod/ui/widgets/tooltips/human/human-tooltip-border.dds";
inline constexpr std::string_view page_background =
    "war3.w3mod/ui/widgets/tooltips/human/human-tooltip-background.dds";
inline constexpr std::string_view close_button =
    "wow/interface/buttons/ui-panel-minimizebutton-up.blp";
}  // namespace art

/// The look a skinned control takes when its art is missing for good (the skin's own plain look
/// would be a white square): a fill, an optional border colour, and children marked
/// `ShownWithoutArt` shown. The control is spawned with a clear background, which keeps the
/// skin's plain look off it.
struct PlainLook {
    ui::Color fill = ui::transparent;
    std::optional<ui::Color> border;
    bool operator==(const PlainLook&) const = default;
};

/// Marks a child shown only when its parent's art is missing (the close button's cross).
struct ShownWithoutArt {
    bool operator==(const ShownWithoutArt&) const = default;
};

/// Observer for a control with `PlainLook`: when its skin is worn without an image, takes the
/// plain look.
void show_plain_look(ecs::Trigger<ecs::OnAdd<Worn>> worn, ecs::Query<const ui::ImageNode&> images,
                     ecs::Query<const PlainLook&, ui::BackgroundColor&, ui::BorderColor*> looks,
                     ecs::Query<const ecs::Children&> children,
                     ecs::Query<transform::Visibility&, ecs::With<ShownWithoutArt>> marks);

/// Spawns a text of `style` under `parent` (not pickable); returns it for more components.
ecs::EntityCommands spawn_text(ecs::Commands& cmds, ecs::Entity parent, std::string text,
                               TextStyle style);

/// A settings row: label on the left, control on the right (min height 26, gap 12).
[[nodiscard]] ui::Node settings_row_node();

/// The right group of a settings row (gap 6, items centred, never shrinks).
[[nodiscard]] ui::Node right_group_node();

}  // namespace vornhall::play::menu
