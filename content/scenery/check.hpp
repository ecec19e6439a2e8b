#pragma once
// The scenery check: holds a parsed `Scenery` against its arena map and resolves it into
// the `CheckedScenery` that the builder draws (checked.hpp). It runs once per arena, right
// after the text is read; what the caller does with a failure is the caller's.
//
// The steps, in order, the first failure ending the check ("invalid {what}: {needs}"):
//   lighting (check_lighting.hpp), ground (check_ground.hpp), obstacle looks, floor looks,
//   the edge (openings, wall, rings), wall runs, enclosures, gate looks, ready-button looks,
//   props, spikes, tubes, decals, railings, ledges, shafts (check_items.hpp), scatter
//   groups, the grade, the sky, the town's NPCs.
//
//   scenery for {obstacle}             "no such obstacle in the map", "height {}"
//   scenery for floor {floor}          "no such floor in the map"
//   scenery opening                    "{width}°": a finite angle, a width over 0 and under 360
//   scenery edge wall                  "radius, thickness, and height must be positive"
//   scenery wall run                   "at least two distinct points, and positive thickness
//                                      and height" (neighbours more than 0.01 m apart)
//   enclosure of room {room}           "no such room in the map", "a height up to 100 m and a
//                                      positive thickness"
//   scenery for gate {gate}            "no such gate in the map", "empty open sequence"
//   scenery for team {team}'s ready button
//                                      "the team has no ready button in the map", "empty press
//                                      sequence"
//   scenery sky                        "a texture and a tint of colors"
// Models, surfaces and lights of an item fail under the item's what text. Names are matched
// exactly; the first map item of a name wins.

#include <expected>
#include <string_view>

#include "content/error.hpp"
#include "content/scenery/checked.hpp"
#include "content/scenery/placement.hpp"
#include "content/scenery/scenery.hpp"
#include "content/zizor/geometry.hpp"
#include "content/zizor/vec2.hpp"

namespace vornhall::content::scenery {

/// Checks `scenery` against `map` and resolves it; the scenery is consumed either way.
[[nodiscard]] std::expected<CheckedScenery, ContentError> check_scenery(Scenery scenery,
                                                                        const ZizorGeometry& map);

/// Checks one placed model and moves it by `offset` into arena coordinates. `context` names
/// where it stands ("prop", "scenery for north pillar"); errors carry "{context} {model}":
/// "non-finite values or a non-positive scale" (a finite position, elevation and facing, a
/// scale over 0), then the light's message. An empty model fails as "invalid {context}:
/// empty model". A carried NPC is then checked (check_npcs.hpp).
[[nodiscard]] std::expected<Placement, ContentError> check_placement(Placement placement,
                                                                     Vec2 offset,
                                                                     std::string_view context);

}  // namespace vornhall::content::scenery
