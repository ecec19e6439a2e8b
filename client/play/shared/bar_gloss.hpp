#pragma once
// The two small node makers every bar of the frames, nameplates, cast bars and HUD panels
// share: the gloss laid over a fill or panel (a light sheen at the top, a dark foot and a
// dark top edge) and the pale trail behind a health fill that shows health just lost.
// Nothing here runs per frame: `Smooth` drives the trail's width.

#include "engine/app/app.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/shared/prelude.hpp"
#include "client/toolkit/skin.hpp"

namespace vornhall::play {

/// The components of one gloss node.
struct FullNode {
    ui::Node node;
    ui::BorderColor border;
    ui::BackgroundGradient gradient;
    ui::Pickable pickable = ui::Pickable::ignore();
};

/// The gloss: absolute at (0, 0), 100 % × 100 %, a 1 px dark top border, and a top-to-bottom
/// Oklab gradient from a white sheen to a dark foot. As the last child of a fill it covers
/// only the filled part; it takes no part in layout and is not pickable.
[[nodiscard]] FullNode new_full_node();

/// Spawns `new_full_node` as the next child of `parent`.
ecs::Entity spawn_full_node(ChildSpawner parent);

/// Queues the trail layer behind a health fill as the next child of `parent` and returns it
/// at once: absolute at (0, 0), 0 % wide, 100 % high, pale gold, not pickable. Spawn it before
/// the fill (so the fill draws over it) and name it as the fill's `Smooth::trail`.
ecs::Entity spawn_bar_trail(ChildSpawner parent);

namespace gloss {
inline constexpr ui::Color edge = ui::srgba(0.0f, 0.0f, 0.0f, 0.45f);
inline constexpr ui::Color trail = ui::srgba(1.0f, 0.88f, 0.62f, 0.6f);
}  // namespace gloss

}  // namespace vornhall::play
