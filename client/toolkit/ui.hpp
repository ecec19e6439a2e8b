#pragma once
// Shared interface decoration: framed panels (`Backdrop` dressed with a dark fill, a tiled
// background and the escape-menu border), hover glows (`HoverGlow`) and smoothly easing bars
// (`Smooth` with an optional trail). Also the interface image cache `Icons`, the art lookups
// that panels and skins share, and the window scale factor they slice by.
//
// Art comes from streamed assets that may never arrive: while an image or its manifest entry
// is still on its way a panel stays undressed, and once it is known to be missing for good
// the panel is dressed with a plain fill and a plain border instead.

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <glm/vec2.hpp>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/asset/server.hpp"
#include "engine/render/asset_store.hpp"
#include "engine/render/image.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/wc3/format/assets_plugin.hpp"

namespace vornhall::toolkit {

/// The resource an optional parameter holds, or null.
template <class T>
[[nodiscard]] const T* as_pointer(const ecs::Ref<T>& resource) noexcept {
    return resource ? &resource.get() : nullptr;
}

// --- Art lookups ---

/// Whether a piece of art can be had: not yet, yes, or never.
enum class ArtState : std::uint8_t { Waiting, Ready, Missing };

/// The answer of the image cache for an asset path.
struct ImageAnswer {
    ArtState state = ArtState::Waiting;
    render::Handle<render::Image> image;
};

/// Turns an asset path into an image of the render world (the image cache's loader, filled in
/// by the icon cache of the unit frames). Answers `Waiting` while the file is on its way.
class IconLoader {
public:
    virtual ~IconLoader() = default;
    [[nodiscard]] virtual ImageAnswer load(std::string_view path) = 0;
};

/// The image cache's loader (resource). Without one no image can be had, so every widget
/// shows its plain fallback.
struct IconSource {
    std::shared_ptr<IconLoader> loader;
};

/// The interface image cache: asset path to image handle (resource, empty at start).
struct Icons {
    std::map<std::string, render::Handle<render::Image>, std::less<>> images;
};

/// The image of an asset path: from `Icons`, else from the loader (kept in `Icons` once
/// ready).
[[nodiscard]] ImageAnswer load_cached_image(Icons& icons, const IconSource* source,
                                            std::string_view path);

/// The size a texture's manifest entry records, or why there is none.
struct ManifestSize {
    ArtState state = ArtState::Waiting;
    glm::uvec2 size{0};
};

/// Looks a texture's pixel size up in the asset manifest: `Waiting` while the manifest is not
/// loaded, `Missing` when it failed to load, lacks the path or records no size.
[[nodiscard]] ManifestSize manifest_image_size(const wc3::ManifestHandle* handle,
                                               const asset::Assets<wc3::ManifestAsset>* manifests,
                                               const asset::AssetServer* server,
                                               std::string_view path);

/// The window scale factor the toolkit slices art by: the UI surface's (which follows the
/// primary window's, override included), 1.0 without one.
[[nodiscard]] float window_scale_factor(const ui::UiSurface* surface);

/// An absolutely placed node whose edges sit `inset` logical pixels inside its parent's
/// (outside for a negative inset): the box of overlays, highlights and frames.
[[nodiscard]] ui::Node covering(float inset);

/// An absolutely placed node at its parent's top-left corner, 100 % wide and high: the box of
/// bar fills and cell overlays.
[[nodiscard]] ui::Node full_size_node();

/// Marker: the node stays visible while a replay hides the interface (tooltips, floating
/// combat text).
struct ShownWithoutHud {
    bool operator==(const ShownWithoutHud&) const = default;
};

/// Marker: a saved video with the interface shown keeps the node besides the HUD's movable
/// parts: the in-world interface (nameplates) and the match's own readouts (the round panel
/// with its clock and result, the big countdown, the result banner).
struct ShownInVideo {
    bool operator==(const ShownInVideo&) const = default;
};

// --- Framed panels ---

/// A framed panel; the value is its border thickness in logical pixels.
struct Backdrop {
    float thickness = 0.0f;
    bool operator==(const Backdrop&) const = default;
};

/// Marker: the panel's decoration has been spawned.
struct Dressed {
    bool operator==(const Dressed&) const = default;
};

/// On a panel's border child: the thickness at dressing time and the art's cut in texels.
struct BackdropBorder {
    float thickness = 0.0f;
    float slice = 0.0f;
    bool operator==(const BackdropBorder&) const = default;
};

namespace panel_art {
inline constexpr std::string_view border =
    "war3.w3mod/ui/widgets/escmenu/human/human-options-menu-border.dds";
inline constexpr std::string_view background =
    "war3.w3mod/ui/widgets/escmenu/human/human-options-menu-background.dds";
inline constexpr ui::Color fill = ui::srgba(0.035f, 0.035f, 0.045f, 1.0f);
inline constexpr ui::Color background_tint = ui::srgba(0.8f, 0.8f, 0.8f, 0.94f);
/// How far the border reaches past each edge, per logical pixel of thickness.
inline constexpr float outset = 0.36f;
/// The plain border drawn when the border art is missing for good.
inline constexpr ui::Color fallback_border = ui::srgba(0.55f, 0.47f, 0.32f, 1.0f);
}  // namespace panel_art

/// How far a panel's framed art draws past each edge of its box (logical px before any scale
/// of its own); none without a `Backdrop`.
[[nodiscard]] inline float art_reach(const Backdrop* backdrop) noexcept {
    return backdrop != nullptr ? panel_art::outset * backdrop->thickness : 0.0f;
}

/// Where the backdrops' images come from: the icon store, the manifest and the interface's
/// surface.
struct BackdropArt : ecs::ParamGroup {
    ecs::ResMut<Icons> icons;
    ecs::OptRes<IconSource> source;
    ecs::OptRes<wc3::ManifestHandle> manifest_handle;
    ecs::OptRes<asset::Assets<wc3::ManifestAsset>> manifests;
    ecs::OptRes<asset::AssetServer> server;
    ecs::OptRes<ui::UiSurface> surface;
};

/// Spawns the decoration of every undressed `Backdrop` panel once its art is known, and
/// re-slices existing borders when the scale factor changes.
void dress_backdrops(ecs::Commands cmds,
                     ecs::Query<ecs::Entity, const Backdrop&, ecs::Without<Dressed>> panels,
                     ecs::Query<const BackdropBorder&, ui::ImageNode&> borders, BackdropArt art,
                     ecs::Local<float> remembered_scale);

// --- Hover glows ---

/// Marker: the node glows while hovered.
struct HoverGlow {
    using Requires = std::tuple<ui::Interaction>;
    bool operator==(const HoverGlow&) const = default;
};

/// On a glow overlay child: its current level, 0 to 1.
struct Glow {
    float level = 0.0f;
    bool operator==(const Glow&) const = default;
};

/// Marker of the shield overlay inside a health bar (sized by its owner).
struct Shielded {
    bool operator==(const Shielded&) const = default;
};

/// Marker of a second overlay inside health bars (sized by its owner).
struct Doomed {
    bool operator==(const Doomed&) const = default;
};

namespace glow {
inline constexpr float rise_secs = 0.08f;
inline constexpr float fall_secs = 0.15f;
inline constexpr ui::Color color = ui::srgba(1.0f, 0.9f, 0.6f, 0.0f);
inline constexpr float color_alpha = 0.12f;
inline constexpr float image_alpha = 0.35f;
}  // namespace glow

/// Spawns a glow overlay child under every node that just got `HoverGlow`.
void spawn_hover_glows(ecs::Query<ecs::Entity, ecs::Added<HoverGlow>> added, ecs::Commands cmds);

/// Moves each glow toward its parent's hover state and shows it through its alpha.
void update_glows(ecs::Res<ecs::Time> time,
                  ecs::Query<Glow&, const ecs::Parent&, ui::BackgroundColor&,
                             transform::Visibility&, ui::ImageNode*>
                      glows,
                  ecs::Query<const ui::Interaction&, ecs::With<HoverGlow>> hovered);

// --- Smoothed bars ---

/// Eases a percentage-width bar toward the width its owner writes, with an optional trail.
struct Smooth {
    /// A second node (without `Smooth`) whose width shows the lost part for a moment.
    std::optional<ecs::Entity> trail;
    /// Current trail width, percent.
    float trail_level = 0.0f;
    /// Seconds left before the trail drains.
    float hold = 0.0f;
    /// The width the bar heads for, percent.
    float target = 0.0f;
    /// The width shown now, percent.
    float current = 0.0f;
    /// The width last written into the node, percent.
    float written = 0.0f;
    /// Set by the owner: the next update jumps straight to the target.
    bool snap = false;
    bool operator==(const Smooth&) const = default;
};

namespace smoothing {
inline constexpr float time_constant = 0.04f;
inline constexpr float snap_distance = 0.05f;
inline constexpr float change_threshold = 0.001f;
inline constexpr float trail_hold = 0.25f;
inline constexpr float drain_per_sec = 140.0f;
}  // namespace smoothing

/// The set of `smooth_bars`: bar owners that write widths order before it, so a snap or a new
/// width shows in the same frame.
struct BarEasing {
    bool operator==(const BarEasing&) const = default;
};

/// Eases every `Smooth` bar and its trail (Present phase).
void smooth_bars(ecs::Res<ecs::Time> time, ecs::Query<Smooth&, ui::Node&> bars,
                 ecs::Query<ui::Node&, ecs::Without<Smooth>> trails);

/// Inserts `Icons` and adds the panel, glow and bar systems (called by the play plugin).
void add_interface_decoration(ecs::App& app);

}  // namespace vornhall::toolkit
