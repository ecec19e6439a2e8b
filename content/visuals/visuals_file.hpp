#pragma once
// The visuals text as read: how every spell, aura, talent, trap, area, class and pet
// looks, by the content's full names, before any name is resolved or value bounded.
//
//     Visuals(
//         classes: {"hunter": (scale: 1.0, shot: Some((model: "...rangermissile.mdx")))},
//         dummy_portrait: Some("war3.w3mod/replaceabletextures/commandbuttons/btnrockgolem.dds"),
//         thrown_trap: Some((model: "war3.w3mod/abilities/weapons/mortar/mortarmissile.mdx")),
//         walk_pace: {"war3.w3mod/units/orc/shaman/shaman.mdx": 1.1},
//         callouts: {"danger": "wow/file/137007.blp"},
//         spells: {"druid.wrath": (icon: Some("..."))},
//     )
//
// The record's name in the text is "Visuals". Every field may be left out, so "()" is a
// whole text. Maps keep their names in byte order and a later key replaces an earlier
// one (name_map.hpp). The text is read with the content texts' reader options: nesting
// up to 128 and no RON extension unless the text's own `#![enable(...)]` line turns one
// on, so optional values need their `Some`.

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ron/reader.hpp"
#include "engine/ron/writer.hpp"

#include "content/error.hpp"
#include "content/visuals/aura_visuals.hpp"
#include "content/visuals/ground_visuals.hpp"
#include "content/visuals/looks.hpp"
#include "content/visuals/name_map.hpp"
#include "content/visuals/spell_visuals.hpp"
#include "content/visuals/unit_visuals.hpp"

namespace vornhall::content::visuals {

/// The whole visuals text; fields in declared order, none required.
struct VisualsFile {
    /// A class's name to its look (default empty).
    NameMap<ClassVisuals> classes;
    /// A pet's full name to its look (default empty).
    NameMap<PetVisuals> pets;
    /// A spell's full name to its look (default empty).
    NameMap<SpellVisuals> spells;
    /// An aura's full name to its look (default empty).
    NameMap<AuraVisuals> auras;
    /// A talent's "class.spec.talent" name to its icon path (default empty).
    NameMap<std::string> talents;
    /// A trap's full name to its look (default empty).
    NameMap<TrapVisuals> traps;
    /// A ground area's full name to its look (default empty).
    NameMap<AreaVisuals> areas;
    /// Asset path of a training dummy's face on unit frames (default none).
    std::optional<std::string> dummy_portrait;
    /// Asset path of the icon beside the match clock's dampening (default none).
    std::optional<std::string> dampening_icon;
    /// How a thrown trap looks while it flies to its spot (default none).
    std::optional<GroundLook> thrown_trap;
    /// A callout's name to its icon path (default empty).
    NameMap<std::string> callouts;
    /// A model's asset path to the factor on its walk cycle's rate (default empty).
    NameMap<float> walk_pace;

    bool operator==(const VisualsFile&) const = default;
};

/// The subject of the visuals text's errors: "failed to parse visuals: L:C: message".
inline constexpr std::string_view visuals_subject = "visuals";

/// Reads a `VisualsFile` record (its name `Visuals` may stand before it).
[[nodiscard]] ron::Status read_value(ron::Reader& reader, VisualsFile& out);
/// Writes a `VisualsFile`.
void write_value(ron::Writer& writer, const VisualsFile& value);

/// Reads a whole visuals text: the record, then only blanks and comments. Form only: the
/// first reading error, as a `Parse` error of "visuals" with its line and column, and
/// nothing of the text.
[[nodiscard]] std::expected<VisualsFile, ContentError> read_visuals_file(std::string_view text);

}  // namespace vornhall::content::visuals
