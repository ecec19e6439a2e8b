/*
 * Turns a looks text into a Visuals keyed by ids and tested against a Pack. parse_visuals reads
 * the text into a VisualsFile and hands it to resolve_visuals, which resolves one group of fields
 * after another in a fixed order and returns the first error it meets. The steps share the output
 * record and move much of the file record into it, so a failed run drops a partly filled result.
 * The fish's auras come last because they copy looks that the aura step has stored.
 */
#include "content/visuals/visuals.hpp"

#include <utility>

#include <fmt/format.h>

#include "engine/core/unicode.hpp"

#include "content/fishing/builtin_fish.hpp"
#include "content/fishing/fish_content.hpp"
#include "content/fishing/well_fed.hpp"
#include "content/pack/lookups.hpp"
#include "content/pack/values.hpp"
#include "content/visuals/checks_internal.hpp"
#include "content/visuals/look_checks.hpp"
#include "content/visuals/stage_checks.hpp"

namespace vornhall::content::visuals {

namespace {

// Both ends are allowed. The error message prints these two constants, so a change here also
// changes the text that callers see.
constexpr float pace_least = 0.25f;
constexpr float pace_most = 4.0f;

using detail::broken;

/// How a pet's swings land, from its automatic attack.
enum class Swing : std::uint8_t { Melee, Flies, None };

// A pet without an automatic attack is kept apart from a melee one, because check_pet refuses it a
// bite as well as a shot.
Swing swing_of(const PetEntry& pet) noexcept {
    if (!pet.auto_attack) {
        return Swing::None;
    }
    return pet.auto_attack->projectile_speed ? Swing::Flies : Swing::Melee;
}

/// Resolution keeps its error apart from the record it fills, so a step reads as a list
/// of tests that each end it on failure.
using Step = std::expected<void, ContentError>;

Step resolve_singles(VisualsFile& file, Visuals& out) {
    // An absent value passes and stays absent in the output; only one that is given can be blank.
    if (file.dummy_portrait && is_blank(*file.dummy_portrait)) {
        return broken("the dummies' portrait", "empty icon");
    }
    if (file.dampening_icon && is_blank(*file.dampening_icon)) {
        return broken("dampening's icon", "empty icon");
    }
    if (file.thrown_trap) {
        std::expected<CheckedGroundLook, ContentError> look =
            check_ground_look(std::move(file.thrown_trap->model), file.thrown_trap->scale,
                              file.thrown_trap->tint, "a thrown trap's look");
        if (!look) {
            return std::unexpected(std::move(look.error()));
        }
        out.thrown_trap = std::move(*look);
    }
    out.dummy_portrait = std::move(file.dummy_portrait);
    out.dampening_icon = std::move(file.dampening_icon);
    return {};
}

Step resolve_walk_paces(NameMap<float>& paces, Visuals& out) {
    for (const auto& [path, pace] : paces) {
        const std::string context = fmt::format("{}'s walk pace", path);
        // The path is tested before the pace, so a blank path is reported as `no model` whatever
        // its pace.
        if (is_blank(path)) {
            return broken(context, "no model");
        }
        // Written as a negated range so that NaN is refused: both comparisons are false for it.
        // Testing for `pace < pace_least || pace > pace_most` would let it through.
        if (!(pace >= pace_least && pace <= pace_most)) {
            return broken(context, fmt::format("must be {} to {}", fmt_number(pace_least),
                                               fmt_number(pace_most)));
        }
        out.walk_pace.insert_or_assign(path, pace);
    }
    return {};
}

Step resolve_callouts(NameMap<std::string>& callouts, Visuals& out) {
    for (auto& [name, icon] : callouts) {
        if (is_blank(icon)) {
            return broken(fmt::format("the {} callout's icon", name), "empty icon");
        }
        out.callouts.insert_or_assign(name, std::move(icon));
    }
    return {};
}

// The order of the tests decides which error a look with several faults gets: with a scale of 0
// and both a shot and a trail, the scale is reported. The look is only read here, and the caller
// moves it once it has passed.
Step check_class(const ClassVisuals& look, std::string_view context) {
    if (!is_positive(look.scale)) {
        return broken(context, "the model's scale must be positive");
    }
    if (!is_zero_or_more(look.shot_release)) {
        return broken(context, "a shot's release can't be negative");
    }
    if (look.shot && look.trail) {
        return broken(context, "a class whose swings fly leaves no trail");
    }
    if (look.portrait && is_blank(*look.portrait)) {
        return broken(context, "empty icon");
    }
    if (look.icon && is_blank(*look.icon)) {
        return broken(context, "empty icon");
    }
    if (look.shot) {
        if (Tested tested = check_missile(*look.shot, context); !tested) {
            return tested;
        }
    }
    if (look.trail) {
        // A trail's channels end at 1, so (1.0, 1.5, 0.85) fails on its second channel.
        if (!channels_within(look.trail->color, 1.0f)) {
            return broken(context, fmt::format("trail color {} (0 to 1 per channel)",
                                               format_number_list(look.trail->color)));
        }
        // An empty list passes, as it has no name to test. One blank name among good ones, as in
        // `blade` and a blank, refuses the whole class.
        for (const std::string& weapon : look.trail->weapons) {
            if (is_blank(weapon)) {
                return broken(context, "a trail's weapon names a node");
            }
        }
    }
    return {};
}

Step resolve_classes(NameMap<ClassVisuals>& classes, const Pack& pack, Visuals& out) {
    for (auto& [key, look] : classes) {
        // This has to come before the lookup, since a left-out kit's names may be missing from the
        // pack and would end as `no such class`. The look isn't tested either, so even a scale of
        // 0 goes by silently.
        if (is_left_out(pack, key)) {
            continue;
        }
        const std::string context = fmt::format("visuals for class {}", key);
        const std::optional<ClassId> id = find_class_by_name(pack, key);
        if (!id) {
            return broken(context, "no such class");
        }
        if (Step checked = check_class(look, context); !checked) {
            return checked;
        }
        out.classes.insert_or_assign(*id, std::move(look));
    }
    return {};
}

// The swing comes from the pack's entry for the pet. It is matched against the shot before any
// number is tested, so a melee pet with both a shot and a volume of 0 is told about the shot.
Step check_pet(const PetVisuals& look, Swing swing, std::string_view context) {
    if (look.shot && swing != Swing::Flies) {
        return broken(context, "a shot on a pet whose swings don't fly");
    }
    if (!is_zero_or_more(look.shot_release)) {
        return broken(context, "a shot's release can't be negative");
    }
    // The range is open at 0 and closed at 1. The negated form also refuses NaN, as it does for
    // the height below.
    if (!(look.volume > 0.0f && look.volume <= 1.0f)) {
        return broken(context, "a pet's volume is a share of its own, in (0, 1]");
    }
    if (!is_positive(look.scale)) {
        return broken(context, "the model's scale must be positive");
    }
    if (!(look.fly >= 0.0f && look.fly <= 20.0f)) {
        return broken(context, "a flier's height is 0 to 20 m");
    }
    // Leaving `bite` false suits every pet; only a true value needs melee swings.
    if (look.bite && swing != Swing::Melee) {
        return broken(context, "a bite on a pet that doesn't swing in melee");
    }
    if (Tested tested = check_icon(look.portrait, context); !tested) {
        return tested;
    }
    if (look.shot) {
        return check_missile(*look.shot, context);
    }
    return {};
}

Step resolve_pets(NameMap<PetVisuals>& pets, const Pack& pack, Visuals& out) {
    for (auto& [key, look] : pets) {
        if (is_left_out(pack, key)) {
            continue;
        }
        const std::string context = fmt::format("visuals for pet {}", key);
        const std::optional<PetId> id = find_pet_by_name(pack, key);
        // The entry is needed for its attack, not just the id. A name with no id and an id with no
        // entry both end in a null pointer, and so in the same error.
        const PetEntry* pet = id ? find_pet(pack, *id) : nullptr;
        if (pet == nullptr) {
            return broken(context, "no such pet");
        }
        if (Step checked = check_pet(look, swing_of(*pet), context); !checked) {
            return checked;
        }
        // Two names may lead to one id. The later key in the map's order then overwrites the
        // earlier look, so `seer.ursa` wins over `seer.bear` if both name the same pet.
        out.pets.insert_or_assign(*id, std::move(look));
    }
    return {};
}

Step resolve_spells(NameMap<SpellVisuals>& spells, const Pack& pack, Visuals& out) {
    for (auto& [key, look] : spells) {
        if (is_left_out(pack, key)) {
            continue;
        }
        const std::string context = fmt::format("visuals for spell {}", key);
        const std::optional<SpellId> id = find_spell_id(pack, key);
        const SpellEntry* spell = id ? find_spell(pack, *id) : nullptr;
        if (spell == nullptr) {
            return broken(context, "no such spell");
        }
        // What gets stored is the SpellLook returned here. The look that was read has been given
        // away and must not be used after this call.
        std::expected<SpellLook, ContentError> checked =
            check_spell_look(std::move(look), *spell, context);
        if (!checked) {
            return std::unexpected(std::move(checked.error()));
        }
        out.spells.insert_or_assign(*id, std::move(*checked));
    }
    return {};
}

/// Tests an aura look's parts in their order and keeps each as its test returns it.
Step check_aura(AuraVisuals& look, const Pack& pack, AuraId id, std::string_view context) {
    if (Tested tested = check_icon(look.icon, context); !tested) {
        return tested;
    }
    // Pointers let each tested list go back to its own member. The returned list can differ from
    // the one passed in, for instance with animation names in lower case, so dropping the
    // assignment would lose that and leave a moved-from vector behind.
    for (std::vector<Effect>* list : {&look.lasting, &look.applied, &look.removed, &look.hits}) {
        std::expected<std::vector<Effect>, ContentError> effects =
            check_effects(std::move(*list), context);
        if (!effects) {
            return std::unexpected(std::move(effects.error()));
        }
        *list = std::move(*effects);
    }
    if (look.animation && is_blank(*look.animation)) {
        return broken(context, "an empty animation name");
    }
    // An aura's tint ends at 1 per channel, lower than the 4 allowed to an effect's tint, so (2.0,
    // 0.0, 0.0) is refused here.
    if (Tested tested = check_color(look.tint, ColorBound::One, context); !tested) {
        return tested;
    }
    if (Tested tested = check_icon(look.skin, context); !tested) {
        return tested;
    }
    if (Tested tested = check_color(look.weapon_glow, ColorBound::One, context); !tested) {
        return tested;
    }
    if (look.body_glow) {
        if (Tested tested = check_body_glow(*look.body_glow, context); !tested) {
            return tested;
        }
    }
    if (look.shape) {
        // The pack and the aura's id are passed along because a shape is only allowed on a form
        // with a model, which the look alone can't tell.
        if (Tested tested = check_shape(*look.shape, pack, id, context); !tested) {
            return tested;
        }
    }
    if (look.orbit) {
        return check_orbit(*look.orbit, context);
    }
    return {};
}

Step resolve_auras(NameMap<AuraVisuals>& auras, const Pack& pack, Visuals& out) {
    for (auto& [key, look] : auras) {
        if (is_left_out(pack, key)) {
            continue;
        }
        const std::string context = fmt::format("visuals for aura {}", key);
        const std::optional<AuraId> id = find_aura_by_name(pack, key);
        if (!id) {
            return broken(context, "no such aura");
        }
        if (Step checked = check_aura(look, pack, *id, context); !checked) {
            return checked;
        }
        out.auras.insert_or_assign(*id, std::move(look));
    }
    return {};
}

/// Gives every fish's well-fed aura its rarity's look with the fish's own icon; a look the
/// text gives the fish's aura itself stays. A fish text that does not read adds nothing.
void derive_well_fed_looks(std::string_view fish_text, const Pack& pack, Visuals& out) {
    const std::expected<fishing::FishContent, ContentError> fish =
        fishing::read_fish_file(fish_text);
    if (!fish) {
        return;
    }
    for (const fishing::Fish& one : fish->fish) {
        // The aura's name is built from the fish's id, so `mudfin` leads to
        // `zizor.well_fed_mudfin`. A fish whose aura the pack doesn't have is skipped.
        const std::optional<AuraId> own = find_aura_by_name(
            pack, fmt::format("{}.well_fed_{}", fishing::well_fed_class, one.id));
        if (!own) {
            continue;
        }
        // Starts from the defaults, so a rarity with no aura in the pack, or with no look in the
        // text, still yields a look with just the icon.
        AuraVisuals look;
        const std::optional<AuraId> rarity =
            find_aura_by_name(pack, fishing::well_fed_aura_name(one.rarity));
        if (rarity) {
            // Searches the output and not the file, so resolve_auras must have run before. The
            // look is copied because other fish of the same rarity may need it too.
            if (const auto found = out.auras.find(*rarity); found != out.auras.end()) {
                look = found->second;
            }
        }
        // Set after the copy, which would otherwise put the rarity's icon over the fish's.
        look.icon = fishing::fish_icon_path(one.icon);
        // Adds the look only if the aura has none yet; insert_or_assign would replace what the
        // text itself gave.
        out.auras.try_emplace(*own, std::move(look));
    }
}

}  // namespace

std::expected<Visuals, ContentError> parse_visuals(std::string_view text, const Pack& pack) {
    return parse_visuals(text, pack, fishing::builtin_fish_text());
}

std::expected<Visuals, ContentError> parse_visuals(std::string_view text, const Pack& pack,
                                                   std::string_view fish_text) {
    std::expected<VisualsFile, ContentError> file = read_visuals_file(text);
    if (!file) {
        return std::unexpected(std::move(file.error()));
    }
    return resolve_visuals(std::move(*file), pack, fish_text);
}

// Takes the file by value because the steps move strings and whole looks out of it.
std::expected<Visuals, ContentError> resolve_visuals(VisualsFile file, const Pack& pack,
                                                     std::string_view fish_text) {
    Visuals out;
    // NOTE: each step runs only while every step before it passed.
    Step done = resolve_singles(file, out);
    if (done) {
        done = resolve_walk_paces(file.walk_pace, out);
    }
    if (done) {
        done = resolve_callouts(file.callouts, out);
    }
    if (done) {
        done = resolve_classes(file.classes, pack, out);
    }
    if (done) {
        done = resolve_pets(file.pets, pack, out);
    }
    if (done) {
        done = resolve_spells(file.spells, pack, out);
    }
    if (done) {
        done = resolve_auras(file.auras, pack, out);
    }
    if (!done) {
        return std::unexpected(std::move(done.error()));
    }
    // Reached only after the aura step has passed, so a fault in an aura is reported before one in
    // a talent icon.
    std::expected<TextTable<std::string>, ContentError> talents =
        resolve_talent_icons(std::move(file.talents), pack);
    if (!talents) {
        return std::unexpected(std::move(talents.error()));
    }
    out.talents = std::move(*talents);
    // Traps and areas are resolved in one call and come back together, so an error in either
    // leaves both out of the result.
    std::expected<GroundLooks, ContentError> ground =
        resolve_ground_looks(std::move(file.traps), std::move(file.areas), pack);
    if (!ground) {
        return std::unexpected(std::move(ground.error()));
    }
    out.traps = std::move(ground->traps);
    out.areas = std::move(ground->areas);
    // Nothing after this can fail, and the step reports no error of its own: with a fish text that
    // can't be read, the looks from the text are returned as they are.
    derive_well_fed_looks(fish_text, pack, out);
    return out;
}

}  // namespace vornhall::content::visuals
