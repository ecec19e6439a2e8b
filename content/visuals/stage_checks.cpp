/*
 * Tests aura parts, talent icons, traps and ground areas against the pack, and turns looks keyed
 * by name into the run-time tables. The resolvers take their maps by value, walk them in name
 * order and move the contents of each passing entry into the result. The first broken rule returns
 * an error in place of the tables, so a half-filled result never gets out. The aura part tests
 * only judge and keep nothing.
 */
#include "content/visuals/stage_checks.hpp"

#include <unordered_set>
#include <utility>

#include <fmt/format.h>

#include "engine/core/unicode.hpp"

#include "content/pack/lookups.hpp"
#include "content/pack/values.hpp"
#include "content/visuals/checks_internal.hpp"

namespace vornhall::content::visuals {

namespace {

// Both the test and the message of `check_body_glow` use this bound, so they change together.
constexpr float strength_most = 3.0f;

using detail::broken;

// Zero is refused and 1 passes. Not-a-number fails, since every comparison with it is false.
bool is_share(float value) noexcept { return value > 0.0f && value <= 1.0f; }

// Both ends belong to the range, and not-a-number lies outside it.
bool within(float value, float low, float high) noexcept { return value >= low && value <= high; }

// The effects are tested before the model, so a trap with both broken is reported for its effects.
// The model keeps the birth speed of 1 that `check_ground_look` gives it.
std::expected<TrapLook, ContentError> check_trap(TrapVisuals trap, std::string_view context) {
    std::expected<std::vector<Effect>, ContentError> sprung =
        check_effects(std::move(trap.sprung), context);
    if (!sprung) {
        return std::unexpected(std::move(sprung.error()));
    }
    std::expected<CheckedGroundLook, ContentError> model =
        check_ground_look(std::move(trap.model), trap.scale, trap.tint, context);
    if (!model) {
        return std::unexpected(std::move(model.error()));
    }
    return TrapLook{std::move(*model), std::move(*sprung)};
}

// The colour goes through `channels_within` and not `check_color`, so that the message can name
// the dome. A texture may be left out, but a given one must not be blank.
Tested check_dome(const Dome& dome, std::string_view context) {
    if (!channels_within(dome.color, 1.0f)) {
        return broken(context, fmt::format("a dome's color {} (0 to 1 per channel)",
                                           format_number_list(dome.color)));
    }
    if (!is_share(dome.opacity)) {
        return broken(context,
                      fmt::format("a dome's opacity {} (0 to 1)", fmt_number(dome.opacity)));
    }
    if (!is_share(dome.size)) {
        return broken(context, fmt::format("a dome's size {} (a share of its reach, 0 to 1)",
                                           fmt_number(dome.size)));
    }
    if (dome.texture && is_blank(*dome.texture)) {
        return broken(context, "a dome's texture names one");
    }
    return {};
}

// Builds the look while testing: the model goes in as soon as it passes, the other parts only
// after the last test, because the tests in between still read them from `area`.
std::expected<AreaLook, ContentError> check_area(AreaVisuals area, const AreaEntry& entry,
                                                 std::string_view context) {
    // Tested even for an area without a model, where the speed goes unused.
    if (!is_positive(area.birth_speed)) {
        return broken(context,
                      fmt::format("birth speed {} (positive)", fmt_number(area.birth_speed)));
    }
    AreaLook look;
    if (area.model) {
        std::expected<CheckedGroundLook, ContentError> model =
            check_ground_look(std::move(*area.model), area.scale, area.tint, context);
        if (!model) {
            return std::unexpected(std::move(model.error()));
        }
        // `check_ground_look` returns a speed of 1, so the area's own speed must be set after it:
        // a written 2.0 would otherwise play as 1.0.
        model->birth_speed = area.birth_speed;
        look.model = std::move(*model);
    }
    if (!is_share(area.opacity)) {
        return broken(context, fmt::format("opacity {} (0 to 1)", fmt_number(area.opacity)));
    }
    // An opacity of 1.0 passes without a decal; 0.5 on an area with only a model or a dome is
    // refused.
    if (area.opacity < 1.0f && !area.decal) {
        return broken(context, "only a decal has an opacity");
    }
    if (area.decal) {
        if (is_blank(*area.decal)) {
            return broken(context, "a decal names a texture");
        }
        // A model's tint has already passed inside `check_ground_look`. This test is for an area
        // with a decal and no model, whose tint nothing else has looked at.
        if (Tested tested = check_color(area.tint, ColorBound::Four, context); !tested) {
            return std::unexpected(std::move(tested.error()));
        }
    }
    if (area.dome) {
        if (Tested tested = check_dome(*area.dome, context); !tested) {
            return std::unexpected(std::move(tested.error()));
        }
    }
    if (!look.model && !area.decal && !area.dome) {
        return broken(context, "an area shows a model, a decal or a dome");
    }
    // Both conditions must hold: a gateway shown by a decal alone fails, and so does a model on an
    // area that is no gateway.
    if (area.near_tint) {
        if (!entry.gateway || !look.model) {
            return broken(context, "only a gateway's model has a near end to tint");
        }
        if (Tested tested = check_color(area.near_tint, ColorBound::Four, context); !tested) {
            return std::unexpected(std::move(tested.error()));
        }
    }
    if (area.light && !channels_within(*area.light, 1.0f)) {
        return broken(context, fmt::format("light {} (0 to 1 per channel)",
                                           format_number_list(*area.light)));
    }
    look.decal = std::move(area.decal);
    look.opacity = area.opacity;
    look.tint = area.tint;
    look.near_tint = area.near_tint;
    look.light = area.light;
    look.dome = std::move(area.dome);
    // The text says when to leave the circle out, the run-time look says when to show it, hence
    // the negation.
    look.circle = !area.no_circle;
    return look;
}

}  // namespace

// --- An aura's parts ---

Tested check_body_glow(const BodyGlow& glow, std::string_view context) {
    // Written as a negated range so that not-a-number fails; testing `strength <= 0 || strength >
    // 3` instead would let it through. The trunk below may be 0, the strength may not.
    if (!(glow.strength > 0.0f && glow.strength <= strength_most)) {
        return broken(context, fmt::format("a body glow's strength {} (above 0, at most {})",
                                           fmt_number(glow.strength), fmt_number(strength_most)));
    }
    if (!within(glow.trunk, 0.0f, 1.0f)) {
        return broken(context,
                      fmt::format("a body glow's trunk {} (0 to 1)", fmt_number(glow.trunk)));
    }
    return check_color(glow.color, ColorBound::One, context);
}

// An aura the pack does not know gets the same message as one without a form or a model. The null
// test must stay first, as the others read through `entry`.
Tested check_shape(const Shape& shape, const Pack& pack, AuraId aura, std::string_view context) {
    const AuraEntry* entry = find_aura(pack, aura);
    if (entry == nullptr || !entry->form || !entry->model) {
        return broken(context, "a shape's look is for a form with a model");
    }
    if (!is_positive(shape.scale)) {
        return broken(context, fmt::format("shape scale {}", fmt_number(shape.scale)));
    }
    if (shape.spell && is_blank(*shape.spell)) {
        return broken(context, "an empty spell sequence name");
    }
    return {};
}

// One message covers the three measures and prints them all: radius 0.5, height 0 and period 2
// fails for the height alone.
Tested check_orbit(const Orbit& orbit, std::string_view context) {
    if (!is_positive(orbit.radius) || !is_positive(orbit.height) || !is_positive(orbit.period)) {
        return broken(context,
                      fmt::format("an orbit's radius {}, height {} and period {} (each positive)",
                                  fmt_number(orbit.radius), fmt_number(orbit.height),
                                  fmt_number(orbit.period)));
    }
    if (is_blank(orbit.texture)) {
        return broken(context, "an orbit names a texture");
    }
    // The region is ordered left, top, right, bottom. [0.0, 0.5, 0.5, 1.0] passes, while [0.5,
    // 0.0, 0.5, 1.0] fails because a region without width is refused.
    const auto [left, top, right, bottom] = orbit.region;
    if (!(left >= 0.0f && left < right && right <= 1.0f && top >= 0.0f && top < bottom &&
          bottom <= 1.0f)) {
        return broken(context,
                      fmt::format("an orbit's region {} (left < right, top < bottom, 0 to 1)",
                                  format_number_list(orbit.region)));
    }
    return {};
}

// --- Stages ---

std::expected<TextTable<std::string>, ContentError> resolve_talent_icons(
    NameMap<std::string> talents, const Pack& pack) {
    TextTable<std::string> icons;
    if (talents.empty()) {
        return icons;
    }
    // Gathers the talent ids once, so that each name below costs one probe and not a walk over all
    // classes. The set holds views and no copies, so the loops must go by reference: a view into a
    // loop's own copy would dangle.
    std::unordered_set<std::string_view> known;
    for (const ClassEntry& entry : pack.classes) {
        for (const Spec& spec : entry.specs) {
            for (const std::vector<Talent>& row : spec.talents) {
                for (const Talent& talent : row) {
                    known.insert(talent.id);
                }
            }
        }
    }
    for (auto& [key, icon] : talents) {
        // Asked before the search among known ids, so a left-out name is passed over and not
        // reported as "no such talent".
        if (is_left_out(pack, key)) {
            continue;
        }
        const std::string context = fmt::format("visuals for talent {}", key);
        if (!known.contains(key)) {
            return broken(context, "no such talent");
        }
        if (is_blank(icon)) {
            return broken(context, "empty icon");
        }
        // The key of a map entry is const and has to be copied; the icon can be moved.
        icons.insert_or_assign(key, std::move(icon));
    }
    return icons;
}

// Traps are resolved before areas, so a broken trap is reported even when an area is broken too.
std::expected<GroundLooks, ContentError> resolve_ground_looks(NameMap<TrapVisuals> traps,
                                                              NameMap<AreaVisuals> areas,
                                                              const Pack& pack) {
    GroundLooks looks;
    for (auto& [key, trap] : traps) {
        if (is_left_out(pack, key)) {
            continue;
        }
        const std::string context = fmt::format("visuals for trap {}", key);
        const std::optional<TrapId> id = find_trap_by_name(pack, key);
        if (!id) {
            return broken(context, "no such trap");
        }
        std::expected<TrapLook, ContentError> look = check_trap(std::move(trap), context);
        if (!look) {
            return std::unexpected(std::move(look.error()));
        }
        looks.traps.insert_or_assign(*id, std::move(*look));
    }
    for (auto& [key, area] : areas) {
        if (is_left_out(pack, key)) {
            continue;
        }
        const std::string context = fmt::format("visuals for area {}", key);
        const std::optional<AreaId> id = find_area_by_name(pack, key);
        // The entry is needed beside the id, because `check_area` asks it about the gateway. It is
        // null also when the name has no id, so the one test below covers both cases and makes
        // `*id` valid further down.
        const AreaEntry* entry = id ? find_area(pack, *id) : nullptr;
        if (entry == nullptr) {
            return broken(context, "no such area");
        }
        std::expected<AreaLook, ContentError> look = check_area(std::move(area), *entry, context);
        if (!look) {
            return std::unexpected(std::move(look.error()));
        }
        looks.areas.insert_or_assign(*id, std::move(*look));
    }
    return looks;
}

}  // namespace vornhall::content::visuals
