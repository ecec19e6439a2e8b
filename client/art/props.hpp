#pragma once
// Placeholder props: simple shapes for the scenery's doodads, the flame emitter that burns at
// placed lights, texture-keeping wall pieces and a glowing spell-effect model. Props stand in
// a looping "Stand"; a gate's "Death" opens it, a lever's "Death" pulls it, and an effect plays
// "Birth", "Stand" and "Death". The menu scene is a whole small place with its own camera.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "client/wc3/format/model.hpp"

namespace vornhall::art {

/// What a prop looks like.
enum class PropKind : std::uint8_t {
    Block,
    Pillar,
    Tower,
    Tree,
    Rock,
    Banner,
    Torch,
    Brazier,
    Fence,
    LampPost,
    Crate,
    Statue,
    Arch,
    Plant,
    Gate,
    Lever,
    Flame,   ///< the burning-fire emitter placed at lights that ask for a flame
    Wall,    ///< a wall piece whose textures repeat every 2 m however it is scaled
    Effect,  ///< a glowing spell effect with sparks
    Bridge,  ///< a 9.5 m section of a bridge's two railings, along its length
    /// A courtyard of pillars, banners and braziers round a statue, with a camera that circles
    /// it once a minute in a looping "Stand" (the sign-in screen's scene)
    MenuScene,
};

/// Every prop kind but the menu scene (a whole place rather than a prop), in enum order.
[[nodiscard]] std::span<const PropKind> all_props();
/// The prop's word ("block", "pillar", ...), as path rules name it.
[[nodiscard]] std::string_view prop_word(PropKind kind);

/// Metres of wall a texture repeat covers on a wall piece (both ways).
inline constexpr float wall_metres_per_repeat = 2.0F;

/// Builds a prop named `name` (the model's first field).
[[nodiscard]] wc3::ModelAsset build_prop(std::string name, PropKind kind);

}  // namespace vornhall::art
