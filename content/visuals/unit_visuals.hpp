#pragma once
// How hero classes and pets look apart from their spells: faces on unit frames, icons,
// model scales, the shots of swings that fly and when they are let go, a weapon's streak,
// and a pet's loudness, flying height and bites.
//
//     "paladin": (portrait: Some("war3.w3mod/.../btnheropaladin.dds"), scale: 1.2,
//                 trail: Some((color: (1.0, 0.85, 0.45)))),
//     "death_knight.bloodworm": (scale: 0.7, bite: true),
//
// Every field may be left out but a weapon trail's `color`. Reading relates no field to
// another: a class with both `shot` and `trail` reads, and resolution refuses it.

#include <optional>
#include <string>
#include <vector>

#include "engine/ron/reader.hpp"
#include "engine/ron/writer.hpp"

#include "content/visuals/looks.hpp"
#include "content/visuals/name_map.hpp"

namespace vornhall::content::visuals {

/// The streak a class's weapons leave as it swings.
struct WeaponTrail {
    /// Colour of the streak (required).
    Color color{};
    /// Nodes of the class's model that carry its weapons; empty: the drawing finds them
    /// (default empty).
    std::vector<std::string> weapons;

    bool operator==(const WeaponTrail&) const = default;
};

/// How one hero class looks; fields in declared order.
struct ClassVisuals {
    /// Asset path of the class's face on unit frames (default none).
    std::optional<std::string> portrait;
    /// Asset path of the class icon (default none).
    std::optional<std::string> icon;
    /// Factor on the drawn size of the class's model (default 1).
    float scale = 1.0f;
    /// The missile each auto-attack swing fires; a class with one swings from afar
    /// (default none).
    std::optional<Missile> shot;
    /// Seconds from the start of the attack to the shot's release (default 0).
    float shot_release = 0.0f;
    /// The streak the weapons leave (default none).
    std::optional<WeaponTrail> trail;

    bool operator==(const ClassVisuals&) const = default;
};

/// How one pet looks; fields in declared order.
struct PetVisuals {
    /// Asset path of the pet's face on unit frames (default none).
    std::optional<std::string> portrait;
    /// The scale its model is drawn at (default 1).
    float scale = 1.0f;
    /// The missile each of its shots flies as, for a pet whose swings fly (default none).
    std::optional<Missile> shot{};
    /// Seconds into its attack at which the shot is let go (default 0).
    float shot_release = 0.0f;
    /// Share of full loudness of its own sounds (default 1).
    float volume = 1.0f;
    /// Metres above the ground at which it is drawn (default 0).
    float fly = 0.0f;
    /// Its melee swings show as bites (default false).
    bool bite = false;

    bool operator==(const PetVisuals&) const = default;
};

/// Reads a `WeaponTrail` record (its name may stand before it).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, WeaponTrail& out);
/// Writes a `WeaponTrail`.
void write_value(ron::Writer& writer, const WeaponTrail& value);
/// Reads a `ClassVisuals` record.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, ClassVisuals& out);
/// Writes a `ClassVisuals`.
void write_value(ron::Writer& writer, const ClassVisuals& value);
/// Reads a `PetVisuals` record.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, PetVisuals& out);
/// Writes a `PetVisuals`.
void write_value(ron::Writer& writer, const PetVisuals& value);

}  // namespace vornhall::content::visuals
