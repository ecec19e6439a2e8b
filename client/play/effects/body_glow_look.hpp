#pragma once
// The body glow a model shows for an aura's visuals: the visuals' settings in the model's own
// terms. Shared by the auras on the units and the model viewer's form looks.

#include "content/visuals/aura_visuals.hpp"
#include "client/wc3/body_glow.hpp"

namespace vornhall::play::fx {

/// The glow of `look` at a fade of 0.
[[nodiscard]] wc3::BodyGlow body_glow_of(const content::visuals::BodyGlow& look);

}  // namespace vornhall::play::fx
