#pragma once
// The run-time looks: the visuals text read, every name resolved to the content pack's id,
// every value held to its bounds, and kept in maps keyed by those ids. Built once by
// `parse_visuals`, never changed afterwards; the presentation reads it through the lookups
// of lookups.hpp.
//
//     std::expected<Visuals, ContentError> looks = parse_visuals(builtin_visuals_text(), pack);
//     if (!looks) {
//         // "invalid visuals for class druid: the model's scale must be positive"
//         log::error("play", "the spell visuals are invalid; spells will look plain: {}",
//                   fmt_content_error(looks.error()));
//     }
//
// Resolution walks the text in a fixed order: the portraits and the thrown trap, walk paces,
// callouts, classes, pets, spells, auras, talents, traps, areas; each map in ascending byte
// order of its names. The first broken rule ends it with one `Invalid` error; nothing partly
// built is returned. Entries of a kit the pack leaves out (`Pack::left_out_kits`) are passed
// over unread. Last, every fish's well-fed aura gets its rarity's look with the fish's icon.

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "content/error.hpp"
#include "content/ids.hpp"
#include "content/pack/pack.hpp"
#include "content/text_hash.hpp"
#include "content/visuals/aura_visuals.hpp"
#include "content/visuals/ground_visuals.hpp"
#include "content/visuals/looks.hpp"
#include "content/visuals/spell_visuals.hpp"
#include "content/visuals/unit_visuals.hpp"
#include "content/visuals/visuals_file.hpp"

namespace vornhall::content::visuals {

/// A model over the ground once tested: model, scale, tint and the speed its birth plays at.
struct CheckedGroundLook {
    /// Asset path of the model, as written.
    std::string model;
    /// Positive and finite.
    float scale = 1.0f;
    /// Channels 0 to 4.
    std::optional<Color> tint{};
    /// 1 for every look but an area's model, which takes the area's own birth speed.
    float birth_speed = 1.0f;

    bool operator==(const CheckedGroundLook&) const = default;
};

/// The cone a spell's look sweeps: the reach and half angle of the spell's widest
/// `EnemiesInCone` recipient (the first of equal radii), and the pack's cosine of that
/// half angle, which is what a drawing of the cone compares against.
struct SpellCone {
    /// Metres.
    float radius = 0.0f;
    /// Degrees, in (0, 180].
    float half_angle_degrees = 0.0f;
    /// The cosine of `half_angle_degrees`, as the pack computed it.
    float cos_half_angle = 1.0f;

    bool operator==(const SpellCone&) const = default;
};

/// How a spell looks at run time: its `SpellVisuals` tested against the spell, with the
/// nova and cone flags replaced by the reach they show.
struct SpellLook {
    /// Not blank; kept as written.
    std::optional<std::string> icon;
    /// The caster's sequence, as written (neither trimmed nor lower-cased).
    std::optional<std::string> animation{};
    std::vector<Effect> casting{};
    std::vector<Effect> launch{};
    std::optional<Missile> missile{};
    std::vector<Effect> impact{};
    /// Metres the nova's ring sweeps out to: the largest radius of the spell's effects that
    /// reach about the caster; none when the spell shows no nova.
    std::optional<float> nova{};
    /// Positive seconds of one spin.
    std::optional<float> spin{};
    bool still = false;
    bool whole_body = false;
    std::optional<ChannelLook> channel{};
    std::optional<Beam> strike{};
    /// None when the spell shows no cone.
    std::optional<SpellCone> cone{};
    std::optional<CheckedGroundLook> rider{};

    bool operator==(const SpellLook&) const = default;
};

/// How a trap looks at run time.
struct TrapLook {
    CheckedGroundLook model;
    /// Effects played on the enemy that springs it, as the effect-list test left them.
    std::vector<Effect> sprung;

    bool operator==(const TrapLook&) const = default;
};

/// How a ground area looks at run time.
struct AreaLook {
    /// Its model, with the area's birth speed.
    std::optional<CheckedGroundLook> model{};
    std::optional<std::string> decal{};
    /// In (0, 1]; below 1 only with a decal.
    float opacity = 1.0f;
    /// Channels 0 to 4 when the area has a model or a decal; a dome-only area's is untested.
    std::optional<Color> tint{};
    /// Only on a gateway with a model; channels 0 to 4.
    std::optional<Color> near_tint{};
    /// Channels 0 to 1.
    std::optional<Color> light{};
    std::optional<Dome> dome{};
    /// The faint team-coloured circle is drawn under it.
    bool circle = true;

    bool operator==(const AreaLook&) const = default;
};

/// The run-time looks, keyed by the content pack's ids; read-only once built. The empty
/// record (every map empty, nothing optional given) is what plays when the text fails.
struct Visuals {
    std::unordered_map<ClassId, ClassVisuals> classes;
    std::unordered_map<PetId, PetVisuals> pets;
    std::unordered_map<SpellId, SpellLook> spells;
    /// The text's aura looks, and a look for every fish's well-fed aura.
    std::unordered_map<AuraId, AuraVisuals> auras;
    std::unordered_map<TrapId, TrapLook> traps;
    std::unordered_map<AreaId, AreaLook> areas;
    /// A talent's "class.spec.talent" id to its icon path.
    TextTable<std::string> talents;
    /// A callout's name to its icon path.
    TextTable<std::string> callouts;
    /// A model's asset path, exactly as written, to its walk pace (0.25 to 4).
    TextTable<float> walk_pace;
    /// The image drawn on unit frames for a training dummy.
    std::optional<std::string> dummy_portrait;
    /// The icon beside the match clock's dampening.
    std::optional<std::string> dampening_icon;
    /// A trap's look while it flies to the spot it was thrown at.
    std::optional<CheckedGroundLook> thrown_trap;

    bool operator==(const Visuals&) const = default;
};

/// Reads the visuals text and resolves it against `pack`, the fish's well-fed looks made
/// from the built-in fish text. A reading failure is the `Parse` error of "visuals"; a broken
/// rule the first `Invalid` error in resolution's order.
[[nodiscard]] std::expected<Visuals, ContentError> parse_visuals(std::string_view text,
                                                                 const Pack& pack);

/// `parse_visuals` with the fish read from `fish_text`, which should be the text `pack` was
/// built from.
[[nodiscard]] std::expected<Visuals, ContentError> parse_visuals(std::string_view text,
                                                                 const Pack& pack,
                                                                 std::string_view fish_text);

/// Resolves a read visuals text against `pack` and tests every value (consuming `file`). A
/// fish text that does not read only costs the fish their well-fed looks.
[[nodiscard]] std::expected<Visuals, ContentError> resolve_visuals(VisualsFile file,
                                                                   const Pack& pack,
                                                                   std::string_view fish_text);

}  // namespace vornhall::content::visuals
