#pragma once
// The skinned placeholder figure: a body of boxes on a small skeleton, with the sequences,
// attachment points, footprint events, team-colour and team-glow layers, additive layer,
// particle emitter and ribbon that the model code looks for. Variants change only size and
// proportions, so every unit, pet, critter and town character has the same parts; a class
// figure may also hold the weapons its class's weapon trail follows, each a box on a bone of
// its own under a hand.
//
// Model axes: X forward, Y left, Z up; one metre is 64 model units.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "client/wc3/format/model.hpp"

namespace vornhall::art {

/// The weapons a figure holds, held forward from the fists.
enum class FigureWeapons : std::uint8_t {
    none,
    /// Two short blades, on the bones `blade_base` (right hand) and `stand_blade_L` (left hand).
    blades,
    /// An axe on the bone `Bone_Weapon` (right hand), which carries the point "Weapon Ref".
    axe,
};

/// Proportions of a figure and what it holds; 1 everywhere is a grown human of about 1.9 m.
struct FigureShape {
    float height = 1.0F;  ///< scales the whole figure
    float girth = 1.0F;   ///< widens the body and limbs
    float head = 1.0F;    ///< size of the head
    float legs = 1.0F;    ///< length of the legs
    float arms = 1.0F;    ///< length of the arms
    float hunch = 0.0F;   ///< forward lean of the chest at rest, degrees
    FigureWeapons weapons = FigureWeapons::none;
    bool operator==(const FigureShape&) const = default;
};

/// Body, cloth and skin colours of a figure's texture (sRGB bytes).
struct FigureColors {
    std::array<std::uint8_t, 3> body{150, 150, 160};
    std::array<std::uint8_t, 3> cloth{90, 90, 110};
    std::array<std::uint8_t, 3> skin{200, 170, 140};
    bool operator==(const FigureColors&) const = default;
};

/// A named figure variant.
struct FigureVariant {
    std::string_view name;
    FigureShape shape;
    FigureColors colors;
};

/// Sequence names of the figure in timeline order.
inline constexpr std::array<std::string_view, 12> figure_sequences{
    "Stand", "Stand 2",        "Stand Ready", "Stand Alternate", "Stand Channel", "Stand Victory",
    "Walk",  "Walk Alternate", "Attack",      "Spell",           "Death",         "Birth"};

/// Attachment point names of the figure.
inline constexpr std::array<std::string_view, 6> figure_attachments{
    "Overhead Ref", "Head Ref", "Chest Ref", "Hand Left Ref", "Hand Right Ref", "Origin Ref"};

/// The texture slots every figure names, by asset path: skin, glow and footprint decal.
struct FigureTextures {
    std::string skin = "placeholder/textures/figure_warrior.png";
    std::string glow = "placeholder/textures/glow.png";
    std::string footprint = "placeholder/textures/footprint.png";
};

/// Highest vertex of the team-glow geoset (the model code draws glow only up to 20 units).
inline constexpr float figure_glow_height = 1.0F;

/// Builds a figure named `name` (the model's first field).
[[nodiscard]] wc3::ModelAsset build_figure(std::string name, const FigureShape& shape,
                                           const FigureTextures& textures = {});

// --- Variants ---

/// The ten class figures, in class order of the built-in class files.
[[nodiscard]] std::span<const FigureVariant> class_figures();
/// Pets and summoned creatures: beasts, demons, elementals, totems.
[[nodiscard]] std::span<const FigureVariant> pet_figures();
/// Small animals.
[[nodiscard]] std::span<const FigureVariant> critter_figures();
/// The seven town characters.
[[nodiscard]] std::span<const FigureVariant> town_figures();

}  // namespace vornhall::art
