#pragma once
// Names of the built-in classes' spells, auras, pets, traps and areas that other built-in
// texts (spell visuals, sounds, descriptions, the model viewer) name. A class file that drops
// or renames one of these breaks that link silently, so the names test holds the files to it.

#include <span>
#include <string_view>

namespace vornhall::content::builtin_names {

struct ClassNames {
    std::string_view class_id;
    std::span<const std::string_view> spells;
    std::span<const std::string_view> auras;
    std::span<const std::string_view> pets;
    std::span<const std::string_view> traps;
    std::span<const std::string_view> areas;
};

// --- warrior ---
inline constexpr std::string_view warrior_spells[] = {
    "charge", "mortal_strike", "slam", "hamstring", "pummel", "thunder_clap", "storm_bolt",
    "intimidating_shout", "execute", "shield_wall", "spell_reflection", "berserker_rage",
    "overpower", "rend", "bladestorm", "die_by_the_sword", "colossus_smash", "bloodthirst",
    "whirlwind", "enraged_regeneration", "battle_cry", "recklessness", "rampage", "avatar",
};
inline constexpr std::string_view warrior_auras[] = {
    "intimidating_shout", "bladestorm", "recklessness", "die_by_the_sword", "enrage", "rend",
};

// --- mage ---
inline constexpr std::string_view mage_spells[] = {
    "frostbolt", "fireball", "fire_blast", "scorch", "polymorph", "frost_nova", "cone_of_cold",
    "counterspell", "blink", "ice_block", "ice_barrier", "mana_shield", "pyroblast",
    "combustion", "living_bomb", "ice_lance", "deep_freeze", "icy_veins", "ray_of_frost",
    "summon_water_elemental", "freeze", "phoenix_flames", "arcane_blast", "arcane_missiles",
    "arcane_barrage", "arcane_power", "evocation", "spellsteal",
};
inline constexpr std::string_view mage_auras[] = {
    "frost_nova", "ice_block", "ice_barrier", "mana_shield", "ignite", "deep_freeze",
    "frostbite", "freeze", "icy_veins", "missile_barrage",
};
inline constexpr std::string_view mage_pets[] = {"water_elemental"};
inline constexpr std::string_view mage_areas[] = {"rune_of_power"};

// --- priest ---
inline constexpr std::string_view priest_spells[] = {
    "flash_heal", "heal", "renew", "power_word_shield", "dispel_magic", "psychic_scream",
    "smite", "shadow_word_pain", "fear_ward", "mana_burn", "mind_blast", "shadow_word_death",
    "penance", "pain_suppression", "leap_of_faith", "power_infusion", "life_swap", "mind_flay",
    "vampiric_touch", "silence", "shadowform", "dispersion", "shadow_crash", "mindgames",
    "psychic_horror",
};
inline constexpr std::string_view priest_auras[] = {
    "power_word_shield", "psychic_scream", "divine_aegis_shield", "power_infusion",
    "mind_flay", "silence", "shadowform", "dispersion",
};

// --- rogue ---
inline constexpr std::string_view rogue_spells[] = {
    "sinister_strike", "eviscerate", "kidney_shot", "cheap_shot", "kick", "gouge", "sprint",
    "vanish", "sap", "blind", "evasion", "cloak_of_shadows", "deadly_throw", "mutilate",
    "envenom", "vendetta", "marked_for_death", "shadowstep", "shadow_dance", "ambush",
    "symbols_of_death", "shroud_of_concealment", "preparation", "hemorrhage", "slice_and_dice",
    "adrenaline_rush", "blade_flurry", "blade_rush", "stealth", "killing_spree",
    "fan_of_knives", "crimson_vial",
};
inline constexpr std::string_view rogue_auras[] = {
    "stealth", "gouge", "sap", "blind", "garrote", "shadow_dance",
};
inline constexpr std::string_view rogue_areas[] = {"poison_bomb"};

// --- hunter ---
inline constexpr std::string_view hunter_spells[] = {
    "arcane_shot", "steady_shot", "concussive_shot", "counter_shot", "scatter_shot",
    "freezing_trap", "tar_trap", "disengage", "aspect_of_the_turtle", "aspect_of_the_cheetah",
    "feign_death", "exhilaration", "pet_attack", "pet_follow", "revive_pet", "bite", "swipe",
    "demoralizing_roar", "aimed_shot", "rapid_fire", "trueshot", "chimera_shot", "kill_shot",
    "kill_command", "bestial_wrath", "mend_pet", "cobra_shot", "serpent_sting",
    "explosive_shot", "immolation_trap", "wyvern_sting", "black_arrow", "snake_trap",
    "wolf_bite", "scorpid_sting", "roar_of_sacrifice", "intimidation", "harpoon",
    "murder_of_crows",
};
inline constexpr std::string_view hunter_auras[] = {
    "freezing_trap", "scatter_shot", "harpoon", "bestial_wrath",
};
inline constexpr std::string_view hunter_pets[] = {
    "wolf", "dire_wolf", "grizzly_bear", "snake", "scorpid",
};
inline constexpr std::string_view hunter_traps[] = {
    "freezing_trap", "tar_trap", "immolation_trap", "snake_trap",
};
inline constexpr std::string_view hunter_areas[] = {"tar"};

/// The named links of the built-in classes, in pack order.
inline constexpr ClassNames class_names[] = {
    {"warrior", warrior_spells, warrior_auras, {}, {}, {}},
    {"mage", mage_spells, mage_auras, mage_pets, {}, mage_areas},
    {"priest", priest_spells, priest_auras, {}, {}, {}},
    {"rogue", rogue_spells, rogue_auras, {}, {}, rogue_areas},
    {"hunter", hunter_spells, hunter_auras, hunter_pets, hunter_traps, hunter_areas},
};

}  // namespace vornhall::content::builtin_names
