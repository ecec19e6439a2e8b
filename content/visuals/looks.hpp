#pragma once
// The small looks that the records of the visuals text share: an effect model on or about
// a unit, a missile, a beam, a channelled spell's look and a model over the ground.
//
//     (model: "war3.w3mod/abilities/spells/human/heal/healtarget.mdx", attach: Some("origin"))
//     (model: "war3.w3mod/.../manaflaremissile.mdx", trail: Some((0.75, 0.5, 1.0)), arc: 2.5)
//     Beam((texture: "war3.w3mod/.../drainlightning.dds", width: 0.6, inward: true))
//
// Reading follows the content record conventions (content/records/reading.hpp) and tests
// form only: a negative scale or an empty path reads as written. A `ChannelLook` variant
// carries its record in its own parentheses, so it is written with two pairs.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "engine/ron/reader.hpp"
#include "engine/ron/writer.hpp"

namespace vornhall::content::visuals {

/// A colour as written, `(red, green, blue)`; no range test.
using Color = std::array<float, 3>;

/// One Warcraft III model shown on or about a unit.
struct Effect {
    /// Asset path of the model (required).
    std::string model;
    /// Attachment point of the unit's model it sits on and moves with; none: it stays on
    /// the ground where the unit stood, turned the way it faced (default none).
    std::optional<std::string> attach{};
    /// Size factor of the whole model (default 1).
    float scale = 1.0f;
    /// Speed factor of the model's birth (default 1).
    float birth_speed = 1.0f;
    /// Its particles travel with the unit (default false).
    bool follow = false;
    /// Colour factor per channel; above 1 strengthens (default none).
    std::optional<Color> tint{};
    /// A sequence of the effect's own model to play (default none).
    std::optional<std::string> animation{};
    /// Metres an attached effect is raised above its attachment point (default 0).
    float lift = 0.0f;
    /// How opaque the model is drawn, 1 fully (default 1).
    float opacity = 1.0f;
    /// Share of the unit's movement that carries its particles along (default 0).
    float tow = 0.0f;

    bool operator==(const Effect&) const = default;
};

/// A model that flies from a shooter to its target.
struct Missile {
    /// Asset path of the model (required).
    std::string model;
    /// Drawing scale (default 1).
    float scale = 1.0f;
    /// Metres above the shooter's feet where the flight starts when its model offers no
    /// point to leave from (default 1.2).
    float height = 1.2f;
    /// Colour of the trail it leaves; none: no trail (default none).
    std::optional<Color> trail{};
    /// How much the flight bends (default 0).
    float arc = 0.0f;
    /// Lob height as a share of the flight's distance; none: the launcher's own share
    /// (default none).
    std::optional<float> lob{};
    /// Point of the shooter's model it leaves from; none: the launcher tries the hands and
    /// the weapon (default none).
    std::optional<std::string> leaves{};

    bool operator==(const Missile&) const = default;
};

/// A texture stretched as a band between two units.
struct Beam {
    /// Asset path of the texture drawn along the beam (required).
    std::string texture;
    /// The band's width (required).
    float width = 0.0f;
    /// Colour multiplier of the texture (default none).
    std::optional<Color> tint{};
    /// The beam runs from the target in to the caster (default false).
    bool inward = false;

    bool operator==(const Beam&) const = default;
};

/// A model with a scale and a tint shown over the ground.
struct GroundLook {
    /// Asset path of the model (required).
    std::string model;
    /// The model's scale (default 1).
    float scale = 1.0f;
    /// Colour multiplier; channels above 1 brighten (default none).
    std::optional<Color> tint;

    bool operator==(const GroundLook&) const = default;
};

/// The variants of `ChannelLook`, in declared order.
namespace channel_look {

/// `Beam((...))`: a beam held between caster and target while the channel lasts.
struct Beam {
    visuals::Beam beam;
    bool operator==(const Beam&) const = default;
};

/// `Bolts((...))`: a missile flown to the target each time the channel lands.
struct Bolts {
    Missile bolt;
    bool operator==(const Bolts&) const = default;
};

}  // namespace channel_look

/// How a channelled spell looks while it lasts.
using ChannelLook = std::variant<channel_look::Beam, channel_look::Bolts>;

/// Reads an `Effect` record (its name `Effect` may stand before it).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Effect& out);
/// Writes an `Effect`.
void write_value(ron::Writer& writer, const Effect& value);
/// Reads a `Missile` record.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Missile& out);
/// Writes a `Missile`.
void write_value(ron::Writer& writer, const Missile& value);
/// Reads a `Beam` record.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Beam& out);
/// Writes a `Beam`.
void write_value(ron::Writer& writer, const Beam& value);
/// Reads a `GroundLook` record.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, GroundLook& out);
/// Writes a `GroundLook`.
void write_value(ron::Writer& writer, const GroundLook& value);

namespace channel_look {
/// Reads `Beam(...)` or `Bolts(...)`; another name fails naming `ChannelLook` and both.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, ChannelLook& out);
/// Writes a `ChannelLook`.
void write_value(ron::Writer& writer, const ChannelLook& value);
}  // namespace channel_look

}  // namespace vornhall::content::visuals
