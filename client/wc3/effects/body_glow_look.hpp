#pragma once
// The body glow a model shows for an aura's visuals: the visuals' settings in the model's own
// terms. Shared by the auras on the units and the model viewer's form looks.

#include "client/wc3/effects/body_glow.hpp"
#include "content/visuals/aura_visuals.hpp"

namespace vornhall::wc3 {

/// The glow of `look` at a fade of 0.
[[nodiscard]] BodyGlow body_glow_of(const content::visuals::BodyGlow& look);

}  // namespace vornhall::wc3
