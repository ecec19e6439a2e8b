#pragma once
// How an aura shows on the unit that bears it: its icon, effects while it lasts and as it
// comes, goes and strikes, a colour over the bearer, a weapon glow, a glowing overlay on
// the body, a picture circling the bearer, another skin, a held sequence or pose, and how
// a shapeshift form's model is drawn.
//
//     "death_knight.bone_shield": (
//         icon: Some("wow/interface/icons/ability_deathknight_boneshield.blp"),
//         orbit: Some((texture: "war3.w3mod/textures/skeleton.dds",
//                      region: (0.281, 0.012, 0.371, 0.0625), radius: 0.9, height: 1.3,
//                      period: 2.5)),
//     ),
//     "druid.bear_form": (shape: Some((scale: 0.95, alternate: true))),
//
// `BodyGlow`, `Orbit` and `Shape` are records of the visuals text, not the body-glow
// component, the orbit camera or an obstacle's shape. Reading tests no bound.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ron/reader.hpp"
#include "engine/ron/writer.hpp"

#include "content/visuals/looks.hpp"
#include "content/visuals/name_map.hpp"

namespace vornhall::content::visuals {

/// The rectangle of a texture, `(left, top, right, bottom)` in texture coordinates.
using Region = std::array<float, 4>;

/// Horns added to a body glow at the head of the bearer's model.
enum class Horns : std::uint8_t {
    Demon,
    Antlers,
};

/// `Horns` names in declared order.
inline constexpr std::string_view horns_names[] = {"Demon", "Antlers"};

/// The pattern a body glow shows.
enum class GlowPattern : std::uint8_t {
    Wisps,
    Smoke,
    Stars,
};

/// `GlowPattern` names in declared order.
inline constexpr std::string_view glow_pattern_names[] = {"Wisps", "Smoke", "Stars"};

/// A glowing overlay on the bearer's body.
struct BodyGlow {
    /// The glow's colour (required).
    Color color{};
    /// Horns added at the head; none adds none (default none).
    std::optional<Horns> horns;
    /// The pattern shown (default `Wisps`).
    GlowPattern pattern = GlowPattern::Wisps;
    /// How strongly the glow shows (default 1).
    float strength = 1.0f;
    /// How much of the glow the trunk keeps; the outer parts glow fully (default 0.08).
    float trunk = 0.08f;
    /// The glow is drawn through the model's textures (default false).
    bool textured = false;

    bool operator==(const BodyGlow&) const = default;
};

/// A small picture circling the bearer; every field is required.
struct Orbit {
    /// Asset path of the texture the picture is cut from.
    std::string texture;
    /// The part of the texture used.
    Region region{};
    /// Metres from the bearer.
    float radius = 0.0f;
    /// Metres above the bearer's feet.
    float height = 0.0f;
    /// Seconds of one turn.
    float period = 0.0f;

    bool operator==(const Orbit&) const = default;
};

/// How a shapeshift form's model is drawn.
struct Shape {
    /// The form model's scale (default 1).
    float scale = 1.0f;
    /// The form's model plays its alternate sequences (default false).
    bool alternate = false;
    /// The sequence played when the form casts, in place of Spell (default none).
    std::optional<std::string> spell;

    bool operator==(const Shape&) const = default;
};

/// How one aura shows on its bearer; fields in declared order.
struct AuraVisuals {
    /// A glowing overlay on the body while it lasts (default none).
    std::optional<BodyGlow> body_glow;
    /// A picture circling the bearer while it lasts (default none).
    std::optional<Orbit> orbit;
    /// Asset path of the aura's icon (default none).
    std::optional<std::string> icon;
    /// Asset path of a texture drawn on the bearer in place of its own (default none).
    std::optional<std::string> skin;
    /// The colour the bearer's weapon glows (default none).
    std::optional<Color> weapon_glow;
    /// Effects kept on the bearer while it lasts (default empty).
    std::vector<Effect> lasting;
    /// Effects played once when it is put on (default empty).
    std::vector<Effect> applied;
    /// Effects played once when it ends (default empty).
    std::vector<Effect> removed;
    /// Effects played on each unit it strikes (default empty).
    std::vector<Effect> hits;
    /// A colour multiplied over the bearer's model (default none).
    std::optional<Color> tint;
    /// A sequence of the bearer's model played while it lasts (default none).
    std::optional<std::string> animation;
    /// The bearer's model is held still while it lasts (default false).
    bool freeze = false;
    /// How the model of a shapeshift form is drawn (default none).
    std::optional<Shape> shape;

    bool operator==(const AuraVisuals&) const = default;
};

/// Reads a bare `Horns` name.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Horns& out);
/// Writes a `Horns` name.
void write_value(ron::Writer& writer, Horns value);
/// Reads a bare `GlowPattern` name.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, GlowPattern& out);
/// Writes a `GlowPattern` name.
void write_value(ron::Writer& writer, GlowPattern value);
/// Reads a `BodyGlow` record (its name may stand before it).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, BodyGlow& out);
/// Writes a `BodyGlow`.
void write_value(ron::Writer& writer, const BodyGlow& value);
/// Reads an `Orbit` record; the first missing field in declared order is named.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Orbit& out);
/// Writes an `Orbit`.
void write_value(ron::Writer& writer, const Orbit& value);
/// Reads a `Shape` record.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, Shape& out);
/// Writes a `Shape`.
void write_value(ron::Writer& writer, const Shape& value);
/// Reads an `AuraVisuals` record.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, AuraVisuals& out);
/// Writes an `AuraVisuals`.
void write_value(ron::Writer& writer, const AuraVisuals& value);

/// Reads the `auras` map: an aura's full name to its look, a later key replacing an
/// earlier one.
[[nodiscard]] ron::Status read_aura_visuals_map(ron::Reader& reader, NameMap<AuraVisuals>& out);

}  // namespace vornhall::content::visuals
