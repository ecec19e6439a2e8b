#pragma once
// Skins: a texture drawn into a node (`Skin`: stretched, tiled, nine-sliced or as an
// end-capped bar), turned into the node's image once the texture and its size are known and
// re-sliced when the window's scale factor changes. On top of it the carved button
// (`Carved`: the escape-menu options-button look with background, lit highlight and border)
// and three decoration builders: the dialog header, the tooltip-style panel and the divider.
//
// Art that is missing for good (no image source, or the manifest does not list it) gets a
// plain look instead: colour fills for stretched, tiled and bar art, a thin line for frames;
// a carved button's light a faint fill with a bright rim, so its label stays readable on it.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/toolkit/ui.hpp"
#include "client/wc3/image/sharp.hpp"

namespace vornhall::toolkit {

/// Adds the carved-button observer and the skin chain (post-update, before visibility
/// propagation and the UI layout).
struct SkinPlugin {
    void build(ecs::App& app) const;
};

/// How a skin's texture fills its node.
enum class SkinMode : std::uint32_t { Stretch = 0, Tile = 1, Frame = 2, Bar = 3 };

/// A texture drawn into a node.
struct Skin {
    /// The texture's asset path.
    std::string_view art;
    /// The part of the texture to draw, in texels; none for the whole texture.
    std::optional<ui::Rect> rect;
    SkinMode mode = SkinMode::Stretch;
    /// Tile: the tile's width in logical px. Frame: the corner width. Bar: the cap cut in texels.
    float size = 0.0f;
    /// Bar only: the drawn height in logical px.
    float height = 0.0f;
    ui::Color tint = ui::white;
    /// The texture also gets a sharpened interface copy.
    bool sharp = false;
    bool operator==(const Skin&) const = default;
};

/// Marker: the node's image has been built from its `Skin`.
struct Worn {
    bool operator==(const Worn&) const = default;
};

/// A carved button; `lit` shows its highlight (a selected tab, a chosen card).
struct Carved {
    bool lit = false;
    bool operator==(const Carved&) const = default;
};

/// Marker of a carved button's highlight child.
struct LitGlow {
    bool operator==(const LitGlow&) const = default;
};

/// Marker of a window's corner close button (read by nothing here).
struct CloseArt {
    bool operator==(const CloseArt&) const = default;
};

/// Images whose textures also get a sharpened interface copy, and the copies made (resource;
/// the model plugin's sharpening keeps it).
using SharpImages = wc3::SharpImages;

/// Art paths decided at run time (a portrait that content names), kept for the rest of the run
/// so a `Skin` can point at them (resource; the skin plugin inserts it). A set's element never
/// moves, so the text a `Skin` holds stays valid while the world lives.
struct SkinArts {
    std::set<std::string, std::less<>> paths;
};

/// `path` kept in `arts`: the lasting text for a `Skin` whose art is decided at run time; the
/// same path always gives the same text.
[[nodiscard]] std::string_view keep_art(SkinArts& arts, std::string_view path);

/// The image a skin gets for a texture of `texture_size` texels at scale factor `scale`.
[[nodiscard]] ui::ImageNode skin_image(const Skin& skin, render::Handle<render::Image> image,
                                       glm::uvec2 texture_size, float scale);

namespace carved_art {
inline constexpr std::string_view background =
    "war3.w3mod/ui/widgets/escmenu/orc/orc-options-button-background.dds";
inline constexpr std::string_view highlight =
    "war3.w3mod/ui/widgets/escmenu/human/human-options-button-highlight.dds";
inline constexpr std::string_view border =
    "war3.w3mod/ui/widgets/escmenu/human/human-options-button-border-up.dds";
/// The plate across the top of a dialog.
inline constexpr std::string_view dialog_header =
    "wow/interface/dialogframe/ui-dialogbox-header.blp";
}  // namespace carved_art

/// The tiled background of the tooltip and of tooltip-looking panels.
[[nodiscard]] Skin tooltip_background_skin();

/// The border of the tooltip and of tooltip-looking panels, drawn on a child two pixels
/// outside the panel's edges.
[[nodiscard]] Skin tooltip_border_skin();

/// The drop shadow of interface text.
[[nodiscard]] ui::TextShadow interface_shadow();

// --- Decoration builders ---

/// Where a builder spawns: the parent entity and the caller's command queue.
struct ChildSpawner {
    ecs::Entity entity;
    ecs::Commands cmds;
};

/// Hangs the dialog header (a title plate) over the top edge of a dialog window.
void spawn_dialog_frame(ChildSpawner parent, std::string_view title);

/// Spawns a tooltip-looking panel with a title, a subtitle and a divider; content spawned
/// through the returned spawner goes below the divider.
[[nodiscard]] ChildSpawner spawn_tooltip_panel(ChildSpawner parent, std::string_view title,
                                               std::string_view subtitle);

/// Adds a thin gold divider with a diamond in the middle.
void spawn_divider(ChildSpawner parent);

/// Spawns a clear full-screen interface root, not pickable and despawned when the world is
/// left, for floating parts that must not be stretched over the surface as roots are (the
/// fishing displays, the ready notices and plates); its entity.
ecs::Entity spawn_screen_layer(ecs::Commands& cmds);

}  // namespace vornhall::toolkit
