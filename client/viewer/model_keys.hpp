#pragma once
// The keys that act on the viewer's models: Space pauses and resumes every animation; on the
// Heroes page Tab selects the next hero, the arrows step its sequences and T its team colour.
// The showcase's replayed models restart at their intervals or on R. B bows every roster
// hero, S and H choose how, and Q and E turn them; the gesture stepper moves the bows.

#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/entity.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/input/input_state.hpp"
#include "engine/transform/transform.hpp"

#include "client/viewer/viewer_plugin.hpp"
#include "client/wc3/animation/gesture.hpp"
#include "client/wc3/format/model.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::viewer {

/// The viewer's bow from its stand: the game's bow, weighted toward the rest pose by `Stiff`.
[[nodiscard]] wc3::GesturePose viewer_bow(const Stiff& stiff) noexcept;

/// Update, viewer chain after `switch_page`: Space toggles every animation (each by its own
/// speed); on the Heroes page Tab, the arrows and T act on the selected hero.
void model_keys(ecs::Res<input::InputState> input,
                ecs::Res<asset::Assets<wc3::ModelAsset>> models, ecs::Res<Page> page,
                ecs::ResMut<Selection> selection,
                ecs::Query<const Displayed&, const wc3::ModelInstance*, wc3::Wc3Animation&,
                           wc3::TeamColor&>
                    heroes,
                ecs::Query<wc3::Wc3Animation&, ecs::Without<Displayed>> others);

/// Update, viewer chain after `model_keys`: counts each replayed model's time at its speed
/// and restarts its sequence at its interval, or every one at once on R.
void replay_effects(ecs::Res<ecs::Time> time, ecs::Res<input::InputState> input,
                    ecs::Query<Replay&, wc3::Wc3Animation&> replayed);

/// Update, before the gesture stepper: S and H switch `Stiff`, Q and E turn every roster
/// hero by 22.5°, B bows them all, and a set stay-down keeps a bow from ending or rising.
void gesture_keys(
    ecs::Res<input::InputState> input, ecs::ResMut<Stiff> stiff,
    ecs::Query<ecs::Entity, transform::Transform&, wc3::Gesture*, ecs::With<Displayed>> heroes,
    ecs::Commands cmds);

}  // namespace vornhall::viewer
