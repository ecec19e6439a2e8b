#pragma once
// A placed Warcraft III model: a prop of the scenery, or one of the models dressing an
// obstacle or floor look. It may carry a point light and may be a town NPC.
//
// Text form:
//   Placement(model: "war3.w3mod/units/creeps/centaurkhan/centaurkhan.mdx",
//             position: (6.050249, 12.78877), facing_degrees: 270.0,
//             light: Some(Light(color: (1, 0.7, 0.4), intensity: 60000)), bakes: false)
// `model` and `position` are required. A prop's position is in the arena; a look's
// model's is an offset from its item's anchor (looks.hpp).

#include <optional>
#include <string>

#include "engine/ron/reader.hpp"

#include "content/scenery/lighting.hpp"
#include "content/scenery/npc.hpp"
#include "content/zizor/vec2.hpp"

namespace vornhall::content::scenery {

/// One placed model.
struct Placement {
    /// The model's asset path (required).
    std::string model;
    /// Where it stands, metres (required).
    Vec2 position;
    /// Height of its base above the ground, metres (default 0).
    float elevation = 0.0f;
    /// Turn about the vertical, degrees counter-clockwise from east (default 0).
    float facing_degrees = 0.0f;
    /// Uniform scale (default 1).
    float scale = 1.0f;
    /// A point light it carries (default none).
    std::optional<Light> light{};
    /// Makes the model a town NPC (default none).
    std::optional<Npc> npc{};
    /// Kept through the checks; nothing acts on it yet (default true).
    bool bakes = true;

    bool operator==(const Placement&) const = default;
};

/// Reads a `Placement` record (name `Placement` optional).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Placement& out);

}  // namespace vornhall::content::scenery
