/*
 * Converts a visuals' glow settings field by field into a BodyGlow.
 */
#include "client/wc3/effects/body_glow_look.hpp"

namespace vornhall::wc3 {

BodyGlow body_glow_of(const content::visuals::BodyGlow& look) {
    BodyGlow glow;
    glow.color = {look.color[0], look.color[1], look.color[2]};
    glow.strength = look.strength;
    glow.trunk = look.trunk;
    if (look.horns) {
        glow.horns =
            *look.horns == content::visuals::Horns::Demon ? HornKind::Demon : HornKind::Antlers;
    }
    // The cast copies the number, so both pattern enums must keep equal values for equal patterns.
    glow.pattern = static_cast<GlowPattern>(look.pattern);
    glow.textured = look.textured;
    return glow;
}

}  // namespace vornhall::wc3
