#pragma once
// Every unit entity stands where the session says the unit is: the local hero at its
// predicted position, every other unit at its interpolated one, on the floor under it, turned
// smoothly toward its facing, sized by its auras. The unit's motion state is kept in its
// `ZizorUnit` for the animation, the shadows and the target circle: smoothed speed and
// velocity, moving and backpedalling, height above the floor with the dip of take-off and
// landing, the pop-in after a model swap and the spin of a whole model.

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/scene/scene.hpp"
#include "client/play/scene/zizor_unit.hpp"
#include "client/play/shared/angles.hpp"
#include "client/play/shared/shared.hpp"

namespace vornhall::online {
struct NetState;
}  // namespace vornhall::online

namespace vornhall::play {

/// `SceneSet::Place`: places every unit entity from the session. Without a session nothing
/// changes; while the clock is not synchronised only the predicted local unit is placed; a
/// unit the session cannot place this frame keeps its transform and motion fields. Writes a
/// unit's components only when their values change (the instant of the last placement alone
/// is kept without marking a change).
void place_units(ecs::NonSend<online::NetState> net, ecs::Res<ecs::Time> time,
                 ecs::Res<Content> content,
                 ecs::Query<ZizorUnit&, transform::Transform&, ecs::Has<Outgoing>> units);

}  // namespace vornhall::play
