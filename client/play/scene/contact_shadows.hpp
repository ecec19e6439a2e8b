#pragma once
// Every unit stands on a soft dark disc, a child of its entity drawn with `ShadowLook`: kept
// 3 cm above the floor under the unit however high the unit is lifted, and shrunk with the
// height, to half its size from 1.1 m up.

#include "engine/app/app.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/scene/spawning.hpp"
#include "client/play/scene/zizor_unit.hpp"

namespace vornhall::play {

/// `SceneSet::Shadows`: puts each unit's disc at local height 0.03 − `lift` and scales it by
/// 1 − 0.5 × clamp(`lift` / 1.1, 0, 1) of its base size; writes a disc only when it moves.
void follow_contact_shadows(ecs::Query<const ZizorUnit&, const ecs::Children&> units,
                            ecs::Query<const ContactShadowOf&, transform::Transform&> discs);

}  // namespace vornhall::play
