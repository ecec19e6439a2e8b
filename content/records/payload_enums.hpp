#pragma once
// Enumerations that occur only as payloads of effect kinds: the pet command of
// `CommandPet(Attack)` and the rune effect of `Runes(Hasten(2.0))`.

#include <cstdint>
#include <string_view>
#include <variant>

#include "engine/ron/reader.hpp"
#include "engine/ron/writer.hpp"

namespace vornhall::content {

/// What a `CommandPet` effect tells the pet.
enum class PetCommand : std::uint8_t {
    /// "Sends your pet to attack the target."
    Attack,
    /// "Calls your pet back to your side."
    Follow,
};

/// `PetCommand` names in declared order.
inline constexpr std::string_view pet_command_names[] = {"Attack", "Follow"};

/// Reads a bare `PetCommand` name.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, PetCommand& out);
/// Writes a `PetCommand` name.
void write_value(ron::Writer& writer, PetCommand value);

/// The variants of `RuneEffectDef`.
namespace rune_effect {

/// "Makes all your runes ready."
struct RefreshAll {
    bool operator==(const RefreshAll&) const = default;
};

/// "Makes the rune with the longest to go ready."
struct RefreshOne {
    bool operator==(const RefreshOne&) const = default;
};

/// "Your rune nearest to coming back comes back {} sec sooner."
struct Hasten {
    /// Seconds sooner.
    float seconds = 0.0f;

    bool operator==(const Hasten&) const = default;
};

}  // namespace rune_effect

/// What a `Runes` effect does to the runes.
using RuneEffectDef =
    std::variant<rune_effect::RefreshAll, rune_effect::RefreshOne, rune_effect::Hasten>;

namespace rune_effect {

// NOTE: declared beside the variants so that argument-dependent lookup finds them for
// `std::variant<rune_effect::...>` inside lists and optional values.

/// Reads a `RuneEffectDef`: `RefreshAll`, `RefreshOne` or `Hasten(seconds)`.
[[nodiscard]] ron::Status read_value(ron::Reader& reader, RuneEffectDef& out);
/// Writes a `RuneEffectDef`.
void write_value(ron::Writer& writer, const RuneEffectDef& value);

}  // namespace rune_effect

/// Reads a `RuneEffectDef`.
[[nodiscard]] ron::Result<RuneEffectDef> read_rune_effect(ron::Reader& reader);

}  // namespace vornhall::content
