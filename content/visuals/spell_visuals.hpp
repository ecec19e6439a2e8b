#pragma once
// How a spell looks when it is cast: its icon, the caster's gesture, the effects while it
// casts, as it goes off and where it lands, and its larger looks (a missile, a channel's
// beam or bolts, a strike's flash, a ring or a cone over the ground).
//
//     "mage.ray_of_frost": (
//         icon: Some("wow/interface/icons/spell_frost_frostbolt.blp"),
//         channel: Some(Beam((texture: "war3.w3mod/.../drainmanalightning.dds", width: 0.55))),
//         casting: [(model: "war3.w3mod/.../frostbolt.mdx", attach: Some("hand left"))],
//     ),
//
// Every field may be left out. Reading never weighs one field against another (`still`
// with an `animation` reads); what a look needs of its spell is tested after reading.

#include <optional>
#include <string>
#include <vector>

#include "engine/ron/reader.hpp"
#include "engine/ron/writer.hpp"

#include "content/visuals/looks.hpp"
#include "content/visuals/name_map.hpp"

namespace vornhall::content::visuals {

/// How one spell looks; fields in declared order.
struct SpellVisuals {
    /// Asset path of the spell's icon (default none).
    std::optional<std::string> icon;
    /// Sequence of the caster's model played for the spell (default none).
    std::optional<std::string> animation{};
    /// Effects on the caster while it casts (default empty).
    std::vector<Effect> casting{};
    /// Effects at the caster as the spell goes off (default empty).
    std::vector<Effect> launch{};
    /// The missile flying from caster to target (default none).
    std::optional<Missile> missile{};
    /// Effects on the target as the spell lands (default empty).
    std::vector<Effect> impact{};
    /// A faint ring sweeps out to the spell's reach as it goes off (default false).
    bool nova = false;
    /// Seconds of one spin of the caster about itself (default none).
    std::optional<float> spin{};
    /// The caster plays no gesture (default false).
    bool still = false;
    /// The gesture takes the caster's whole body even while it moves (default false).
    bool whole_body = false;
    /// What joins caster and target while the spell channels (default none).
    std::optional<ChannelLook> channel{};
    /// A beam that flashes out to the target as the spell strikes (default none).
    std::optional<Beam> strike{};
    /// The spell's cone sweeps over the ground ahead of the caster (default false).
    bool cone = false;
    /// A model riding out across the cone to its edge (default none).
    std::optional<GroundLook> rider{};

    bool operator==(const SpellVisuals&) const = default;
};

/// Reads a `SpellVisuals` record (its name may stand before it).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, SpellVisuals& out);
/// Writes a `SpellVisuals`.
void write_value(ron::Writer& writer, const SpellVisuals& value);

/// Reads the `spells` map: a spell's full name to its look, a later key replacing an
/// earlier one.
[[nodiscard]] ron::Status read_spell_visuals_map(ron::Reader& reader, NameMap<SpellVisuals>& out);

}  // namespace vornhall::content::visuals
