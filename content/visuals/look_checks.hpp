#pragma once
// The tests a read look passes before it is kept: the small ones that many looks share
// (icons, colours, effect lists, missiles, beams, models over the ground) and the spell-look
// test, which holds a spell's look against the spell the pack defines and makes its
// run-time `SpellLook`.
//
// Every test takes the context of the entry it tests ("visuals for spell druid.wrath") and
// fails with the first rule broken, an `Invalid` error of that context and the rule's
// message: "invalid visuals for spell druid.wrath: effect x.mdx: tint [5.0, 1.0, 1.0] (0 to 4
// per channel)". A single number in a message is written shortest and without exponent
// (`fmt_number`); a colour or region as a list (`format_number_list`).
//
// Words of the rules: a text is blank when empty or all Unicode white space; a float is
// positive when above 0 and finite; "0 or more" admits both zeros; not-a-number lies in no
// range.

#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "content/error.hpp"
#include "content/pack/entries.hpp"
#include "content/visuals/looks.hpp"
#include "content/visuals/spell_visuals.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::content::visuals {

/// A test's outcome: nothing, or the first broken rule.
using Tested = std::expected<void, ContentError>;

/// The highest channel a colour may have.
enum class ColorBound : std::uint8_t {
    /// 0 to 1: trails, beams, glows, aura tints ("tint {} (0 to 1 per channel)").
    One,
    /// 0 to 4: models over the ground, areas ("tint {} (0 to {} per channel)").
    Four,
};

// --- Words of the rules ---

/// Above 0 and finite.
[[nodiscard]] bool is_positive(float value) noexcept;
/// A zero of either sign, or positive.
[[nodiscard]] bool is_zero_or_more(float value) noexcept;
/// Each channel in [0, `high`]; not-a-number fails.
[[nodiscard]] bool channels_within(const Color& color, float high) noexcept;
/// The numbers as a list, "[1.0, 0.85, 0.0]": each the shortest decimal that reads back as
/// the same float with at least one digit after the point; in exponent form ("1e-5",
/// "1.5e16") when its magnitude is below 1e-4 but not zero, or at least 1e16.
[[nodiscard]] std::string format_number_list(std::span<const float> numbers);

// --- Shared tests ---

/// A given icon, skin or portrait is not blank ("empty icon"); blanks around a path pass.
[[nodiscard]] Tested check_icon(const std::optional<std::string>& icon, std::string_view context);

/// A given colour's channels lie within the bound.
[[nodiscard]] Tested check_color(const std::optional<Color>& color, ColorBound bound,
                                 std::string_view context);

/// Tests the effects in order; the first broken rule ends the test. Returns them unchanged
/// but for a given `animation`, which is trimmed of white space and lower-cased (ASCII).
[[nodiscard]] std::expected<std::vector<Effect>, ContentError> check_effects(
    std::vector<Effect> effects, std::string_view context);

/// A missile's model, scale, height and arc, its lob, its leaving point and its trail.
[[nodiscard]] Tested check_missile(const Missile& missile, std::string_view context);

/// A beam's texture, width and tint.
[[nodiscard]] Tested check_beam(const Beam& beam, std::string_view context);

/// A model over the ground: not blank, a positive scale, a tint up to 4; returned with a
/// birth speed of 1.
[[nodiscard]] std::expected<CheckedGroundLook, ContentError> check_ground_look(
    std::string model, float scale, std::optional<Color> tint, std::string_view context);

// --- Spell looks ---

/// The reach of a nova: the largest radius of the spell's effects that reach about the
/// caster (a not-a-number radius counts only when no other does).
[[nodiscard]] std::expected<float, ContentError> nova_reach(const SpellEntry& spell,
                                                            std::string_view context);

/// The spell's widest `EnemiesInCone` recipient, the first of equal radii.
[[nodiscard]] std::expected<SpellCone, ContentError> cone_reach(const SpellEntry& spell,
                                                                std::string_view context);

/// Tests a spell's look against the spell, in the order missile, animation, nova, spin,
/// still, whole body, channel, strike, cone and rider, icon, then the effect lists, and
/// makes its run-time look.
[[nodiscard]] std::expected<SpellLook, ContentError> check_spell_look(SpellVisuals look,
                                                                      const SpellEntry& spell,
                                                                      std::string_view context);

}  // namespace vornhall::content::visuals
