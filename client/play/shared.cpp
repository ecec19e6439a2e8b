#include "client/play/shared.hpp"

namespace vornhall::play {

void clear_target(ecs::ResMut<Target> target) { target.set_if_neq(Target{}); }

void clear_focus(ecs::ResMut<Focus> focus) { focus.set_if_neq(Focus{}); }

void clear_unit_entities(ecs::ResMut<UnitEntities> units) { *units = UnitEntities{}; }

void clear_match_map(ecs::ResMut<MatchMap> map) { map.set_if_neq(MatchMap{}); }

}  // namespace vornhall::play
