#pragma once
// The game client's root plugin: registers the application states, the shared play
// resources and the three phases of the frame, then adds every feature plugin.
// Features order against `PlaySet` values, never against each other's functions.

#include <string_view>

#include <glm/vec4.hpp>

#include "engine/app/app.hpp"

#include "client/base/play_set.hpp"
#include "content/pack/pack.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::play {

/// Builds the game client on a bare application (after `LaunchOptions` is inserted).
struct PlayPlugin {
    void build(ecs::App& app) const;
};

/// The linear colour every window frame is cleared to (sRGB 0.05, 0.06, 0.08).
[[nodiscard]] glm::vec4 clear_color();

/// The looks of the visuals `text` resolved against `pack` (the play plugin inserts them as
/// the `Visuals` resource). A text that fails is logged once at ERROR, "the spell visuals are
/// invalid; spells will look plain: {}", and gives the empty visuals: looks never stop a game.
[[nodiscard]] content::visuals::Visuals load_visuals(std::string_view text,
                                                     const content::Pack& pack);

}  // namespace vornhall::play
