/*
 * Tests looks that have already been read and turns them into the checked forms, stopping at the
 * first broken rule. check_spell_look leads: it holds a spell's look against the spell itself and
 * calls the smaller tests for missiles, beams, colours, icons, ground models and effects. Every
 * failure goes back as a ContentError carrying the caller's context, and nothing is kept between
 * calls. Bounds are phrased so that a not-a-number value fails them.
 */
#include "content/visuals/look_checks.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <type_traits>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "engine/core/number.hpp"
#include "engine/core/unicode.hpp"

#include "content/pack/values.hpp"
#include "content/visuals/checks_internal.hpp"
#include "content/pack/targeting.hpp"

namespace vornhall::content::visuals {

namespace {

// Both limits are inclusive, and the messages print them from here, so a changed value shows up in
// the text as well.
constexpr float lift_most = 5.0f;
constexpr float lob_most = 0.25f;

using detail::broken;

/// A number of a list in exponent form: "1e-5", "-1.5e16".
std::string exponent_form(float value) {
    // 48 characters are far more than the shortest form of any float needs, so the conversion
    // can't run out of room and its error code is not looked at.
    std::array<char, 48> buffer{};
    const std::to_chars_result result = std::to_chars(
        buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::scientific);
    const std::string_view text(buffer.data(), result.ptr);
    // The value must be finite, since only then does the text hold an exponent to find;
    // list_number sees to that.
    const std::size_t e = text.find('e');
    int exponent = 0;
    std::string_view digits = text.substr(e + 1);
    // std::to_chars writes a sign and at least two exponent digits, and std::from_chars takes no
    // plus sign. Going through an int drops the padding: "1e-05" becomes "1e-5" and "1.5e+16"
    // becomes "1.5e16".
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
    }
    std::from_chars(digits.data(), digits.data() + digits.size(), exponent);
    return fmt::format("{}e{}", text.substr(0, e), exponent);
}

std::string list_number(float value) {
    const float magnitude = std::fabs(value);
    // Zero, infinities and not-a-number stay out of the exponent form. The lower limit itself is
    // still written plainly, while 1e16 already takes an exponent; 0.00005 gives "5e-5".
    if (std::isfinite(value) && value != 0.0f && (magnitude < 1e-4f || magnitude >= 1e16f)) {
        return exponent_form(value);
    }
    return format_f32(value, FloatStyle::WithPoint);
}

// Decides which targets a nova can take its reach from. PickedEnemy counts too, while
// EnemiesInCone is left to cone_reach.
bool is_about_caster(EffectTargetKind kind) noexcept {
    return kind == EffectTargetKind::EnemiesNearCaster || kind == EffectTargetKind::PickedEnemy ||
           kind == EffectTargetKind::AlliesNearCaster ||
           kind == EffectTargetKind::EveryoneNearCaster;
}

/// Effect rules 1 to 6 of one effect, then its animation made trimmed and lower-case.
Tested check_effect(Effect& effect, std::string_view context) {
    // Each message names the effect by its model. A reference is enough because only the animation
    // is changed below.
    const std::string& model = effect.model;
    if (!effect.attach && effect.follow) {
        return broken(context,
                      fmt::format("effect {}: only an attached effect follows its unit", model));
    }
    if (model.empty() || (effect.attach && is_blank(*effect.attach)) ||
        !is_positive(effect.scale) || !is_positive(effect.birth_speed)) {
        return broken(context, fmt::format("effect {}: a model, a named attachment, and a "
                                           "positive scale and birth speed",
                                           model));
    }
    // A tint multiplies, so channels over 1 are allowed: 2.5 passes, 4.5 and negative values fail.
    if (effect.tint && !channels_within(*effect.tint, 4.0f)) {
        return broken(context, fmt::format("effect {}: tint {} (0 to {} per channel)", model,
                                           format_number_list(*effect.tint), 4));
    }
    // NOTE: `lift != 0` holds for not-a-number, which then fails as out of reach.
    if (effect.lift != 0.0f &&
        (!effect.attach || !(std::fabs(effect.lift) <= lift_most))) {
        // The size is tested and not the sign, so -5 passes on an attached effect. A lift of 0
        // skips the rule and needs no attachment.
        return broken(context, fmt::format("effect {}: lift {} (an attached effect, up to {} m)",
                                           model, fmt_number(effect.lift), fmt_number(lift_most)));
    }
    // The range is tested first and negated, so not-a-number fails as well. A tow of 0 may stand
    // beside follow.
    if (!(effect.tow >= 0.0f && effect.tow <= 1.0f) || (effect.tow > 0.0f && effect.follow)) {
        return broken(context, fmt::format("effect {}: tow {} (0 to 1, and not with follow, "
                                           "which carries them all the way)",
                                           model, fmt_number(effect.tow)));
    }
    if (!(effect.opacity > 0.0f && effect.opacity <= 1.0f)) {
        return broken(context, fmt::format("effect {}: opacity {} (over 0, up to 1)", model,
                                           fmt_number(effect.opacity)));
    }
    if (effect.animation) {
        const std::string_view trimmed = trim_white_space(*effect.animation);
        if (trimmed.empty()) {
            return broken(context, fmt::format("effect {}: an empty animation name", model));
        }
        // The trimmed text is a view into effect.animation, so it must be copied before that
        // string is replaced. Only A to Z are lowered, which leaves the bytes of other UTF-8
        // letters as they are: " Stand Ready " becomes "stand ready".
        std::string lowered(trimmed);
        for (char& c : lowered) {
            if (c >= 'A' && c <= 'Z') {
                c = static_cast<char>(c - 'A' + 'a');
            }
        }
        effect.animation = std::move(lowered);
    }
    return {};
}

}  // namespace

// --- Words of the rules ---

bool is_positive(float value) noexcept { return value > 0.0f && std::isfinite(value); }

// Negative zero passes through the first test; infinity and not-a-number fail both.
bool is_zero_or_more(float value) noexcept { return value == 0.0f || is_positive(value); }

// The comparison is negated so that a not-a-number channel is refused; a plain test for being
// below 0 or above the limit would let it through.
bool channels_within(const Color& color, float high) noexcept {
    for (float channel : color) {
        if (!(channel >= 0.0f && channel <= high)) {
            return false;
        }
    }
    return true;
}

// Used for the colours shown in messages. An empty span gives "[]".
std::string format_number_list(std::span<const float> numbers) {
    std::string text = "[";
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0) {
            text += ", ";
        }
        text += list_number(numbers[i]);
    }
    text += ']';
    return text;
}

// --- Shared tests ---

Tested check_icon(const std::optional<std::string>& icon, std::string_view context) {
    // Leaving the icon out is fine; giving a blank one is not.
    if (icon && is_blank(*icon)) {
        return broken(context, "empty icon");
    }
    return {};
}

// An absent colour passes. The caller picks the bound: a missile's trail and a beam's tint stay
// within 1, while a ground model's tint may go up to 4.
Tested check_color(const std::optional<Color>& color, ColorBound bound, std::string_view context) {
    if (!color) {
        return {};
    }
    if (bound == ColorBound::One) {
        if (!channels_within(*color, 1.0f)) {
            return broken(context,
                          fmt::format("tint {} (0 to 1 per channel)", format_number_list(*color)));
        }
    } else if (!channels_within(*color, 4.0f)) {
        return broken(context,
                      fmt::format("tint {} (0 to {} per channel)", format_number_list(*color), 4));
    }
    return {};
}

// Takes the list by value because check_effect rewrites animation names in place; callers must use
// the returned list. One bad effect fails the whole list, and an empty list passes.
std::expected<std::vector<Effect>, ContentError> check_effects(std::vector<Effect> effects,
                                                               std::string_view context) {
    for (Effect& effect : effects) {
        if (Tested tested = check_effect(effect, context); !tested) {
            return std::unexpected(std::move(tested.error()));
        }
    }
    return effects;
}

// Serves both a spell's own missile and the bolt of a channel look. Height and arc may be 0, but
// the scale may not.
Tested check_missile(const Missile& missile, std::string_view context) {
    if (missile.model.empty() || !is_positive(missile.scale) ||
        !is_zero_or_more(missile.height) || !is_zero_or_more(missile.arc)) {
        return broken(context,
                      "the missile needs a model, scale, and height, and an arc of 0 or more");
    }
    if (missile.lob && !(*missile.lob >= 0.0f && *missile.lob <= lob_most)) {
        return broken(context, fmt::format("a missile's lob is 0 to {}", fmt_number(lob_most)));
    }
    if (missile.leaves && is_blank(*missile.leaves)) {
        return broken(context, "a missile leaves from a named point");
    }
    return check_color(missile.trail, ColorBound::One, context);
}

// Serves a channel's beam and a strike alike.
Tested check_beam(const Beam& beam, std::string_view context) {
    if (beam.texture.empty()) {
        return broken(context, "a beam needs a texture");
    }
    if (!is_positive(beam.width)) {
        return broken(context, "a beam's width must be positive");
    }
    return check_color(beam.tint, ColorBound::One, context);
}

std::expected<CheckedGroundLook, ContentError> check_ground_look(std::string model, float scale,
                                                                 std::optional<Color> tint,
                                                                 std::string_view context) {
    if (is_blank(model) || !is_positive(scale)) {
        return broken(context, "a model on the ground needs a model and a positive scale");
    }
    if (Tested tested = check_color(tint, ColorBound::Four, context); !tested) {
        return std::unexpected(std::move(tested.error()));
    }
    // The caller passes no value for the last member, so it is always set to 1 here.
    return CheckedGroundLook{std::move(model), scale, tint, 1.0f};
}

// --- Spell looks ---

std::expected<float, ContentError> nova_reach(const SpellEntry& spell, std::string_view context) {
    // A separate flag is needed because the reach can't tell "no such effect" from "only
    // not-a-number radii": it starts as not-a-number and may stay so.
    bool reaches = false;
    float reach = std::numeric_limits<float>::quiet_NaN();
    for (const content::Effect& effect : spell.effects) {
        if (!is_about_caster(effect.to.kind)) {
            continue;
        }
        // The largest radius wins: 5, 8 and 6 give 8.
        reaches = true;
        // NOTE: a not-a-number radius is taken only while no number is.
        if (std::isnan(reach) || effect.to.radius > reach) {
            reach = effect.to.radius;
        }
    }
    if (!reaches) {
        return broken(context, "a nova on a spell that reaches nothing about its caster");
    }
    return reach;
}

std::expected<SpellCone, ContentError> cone_reach(const SpellEntry& spell,
                                                  std::string_view context) {
    // Points into the spell's own effects, which outlive this call, so that radius and angle come
    // from the same effect. Widest means the largest radius, not the largest angle: radius 8 at 30
    // degrees beats radius 6 at 90. On a tie the first one stays.
    const EffectTarget* widest = nullptr;
    for (const content::Effect& effect : spell.effects) {
        if (effect.to.kind != EffectTargetKind::EnemiesInCone) {
            continue;
        }
        if (widest == nullptr || effect.to.radius > widest->radius) {
            widest = &effect.to;
        }
    }
    if (widest == nullptr) {
        return broken(context, "a cone on a spell that reaches no cone of enemies");
    }
    return SpellCone{widest->radius, widest->half_angle_degrees, widest->cos_half_angle};
}

// Takes the look by value so that its strings and lists can be moved into the result. The order of
// the tests decides which error is reported when several rules are broken, and the result is
// handed out only once all of them pass.
std::expected<SpellLook, ContentError> check_spell_look(SpellVisuals look, const SpellEntry& spell,
                                                        std::string_view context) {
    const bool channels = spell.cast.kind == SpellCast::Kind::Channel;
    const bool aims_at_unit = has_target_unit(spell.target);
    SpellLook out;
    if (look.missile) {
        if (!spell.projectile_speed) {
            return broken(context, "a missile on a spell without a projectile");
        }
        if (Tested tested = check_missile(*look.missile, context); !tested) {
            return std::unexpected(std::move(tested.error()));
        }
    }
    if (look.animation && is_blank(*look.animation)) {
        return broken(context, "empty animation name");
    }
    if (look.nova) {
        std::expected<float, ContentError> reach = nova_reach(spell, context);
        if (!reach) {
            return std::unexpected(std::move(reach.error()));
        }
        // The flag in the text becomes a distance here, taken from the spell's effects, so the
        // look can't disagree with what the spell reaches.
        out.nova = *reach;
    }
    if (look.spin && !is_positive(*look.spin)) {
        return broken(context, "a spin must take a positive time");
    }
    if (look.animation && look.still) {
        return broken(context, "an animation on a spell that plays none");
    }
    if (look.still && look.whole_body) {
        return broken(context, "a whole body acting on a spell that plays nothing");
    }
    if (look.channel) {
        if (!channels) {
            return broken(context, "a channel look on a spell that doesn't channel");
        }
        if (!aims_at_unit) {
            return broken(context, "a channel look needs a target to reach");
        }
        // Any alternative other than Beam takes the second branch and must have a `bolt`, so a new
        // kind of channel look without one fails to compile until it gets a branch of its own.
        const Tested tested = std::visit(
            [&](const auto& variant) -> Tested {
                using T = std::decay_t<decltype(variant)>;
                if constexpr (std::is_same_v<T, channel_look::Beam>) {
                    return check_beam(variant.beam, context);
                } else {
                    return check_missile(variant.bolt, context);
                }
            },
            *look.channel);
        if (!tested) {
            // The result is const, so its error is copied here rather than moved.
            return std::unexpected(tested.error());
        }
    }
    if (look.strike) {
        // A strike needs a spell without a projectile and a missile needs one with it, so no look
        // passes with both.
        if (!aims_at_unit || spell.projectile_speed) {
            return broken(context,
                          "a strike lands on a unit as it's cast (a spell aimed at one, with no "
                          "bolt)");
        }
        if (Tested tested = check_beam(*look.strike, context); !tested) {
            return std::unexpected(std::move(tested.error()));
        }
    }
    if (look.cone) {
        std::expected<SpellCone, ContentError> cone = cone_reach(spell, context);
        if (!cone) {
            return std::unexpected(std::move(cone.error()));
        }
        out.cone = *cone;
        // A rider is only looked at within a cone; without one it is refused below rather than
        // dropped.
        if (look.rider) {
            std::expected<CheckedGroundLook, ContentError> rider =
                check_ground_look(std::move(look.rider->model), look.rider->scale,
                                  look.rider->tint, context);
            if (!rider) {
                return std::unexpected(std::move(rider.error()));
            }
            out.rider = std::move(*rider);
        }
    } else if (look.rider) {
        return broken(context, "a rider on a spell without a cone");
    }
    if (Tested tested = check_icon(look.icon, context); !tested) {
        return std::unexpected(std::move(tested.error()));
    }
    // Each pair holds the address of a list in the look and of its place in the result, so copying
    // the pair into the loop variables still moves the real lists. Casting is tested first, then
    // launch, then impact.
    for (auto [list, kept] : {std::pair{&look.casting, &out.casting},
                              std::pair{&look.launch, &out.launch},
                              std::pair{&look.impact, &out.impact}}) {
        std::expected<std::vector<Effect>, ContentError> effects =
            check_effects(std::move(*list), context);
        if (!effects) {
            return std::unexpected(std::move(effects.error()));
        }
        *kept = std::move(*effects);
    }
    // The remaining fields move last, since the tests above still read them. A new field of the
    // look has to be carried over here too, or it is lost. The spell's own animation name goes
    // over as written, while those of effects come back trimmed and in lower case.
    out.icon = std::move(look.icon);
    out.animation = std::move(look.animation);
    out.missile = std::move(look.missile);
    out.spin = look.spin;
    out.still = look.still;
    out.whole_body = look.whole_body;
    out.channel = std::move(look.channel);
    out.strike = std::move(look.strike);
    return out;
}

}  // namespace vornhall::content::visuals
