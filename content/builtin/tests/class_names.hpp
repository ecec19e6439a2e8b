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

// --- paladin ---
inline constexpr std::string_view paladin_spells[] = {
    "crusader_strike", "judgment", "flash_of_light", "hammer_of_justice", "rebuke", "cleanse",
    "divine_shield", "blessing_of_freedom", "holy_light", "hammer_of_wrath", "repentance",
    "blessing_of_protection", "holy_shock", "beacon_of_light", "lay_on_hands", "light_of_dawn",
    "aura_mastery", "blessing_of_sacrifice", "divine_favor", "templars_verdict", "divine_storm",
    "avenging_wrath", "divine_steed", "execution_sentence", "blinding_light",
};
inline constexpr std::string_view paladin_auras[] = {
    "divine_shield",
};

// --- warlock ---
inline constexpr std::string_view warlock_spells[] = {
    "shadow_bolt", "immolate", "corruption", "fear", "howl_of_terror", "drain_life",
    "death_coil", "healthstone", "shadowflame", "life_tap", "pet_attack", "pet_follow",
    "summon_demon", "devour_magic", "unstable_affliction", "curse_of_agony", "drain_mana",
    "haunt", "curse_of_tongues", "siphon_life", "call_dreadstalkers", "demonic_empowerment",
    "intercept", "spell_lock", "seduction", "summon_infernal", "metamorphosis",
    "demonic_gateway", "chaos_bolt", "incinerate", "conflagrate", "shadowburn", "shadowfury",
    "soul_swap",
};
inline constexpr std::string_view warlock_auras[] = {
    "corruption", "unstable_affliction", "unstable_backlash", "siphon_life", "howl_of_terror",
    "seduction", "demonic_empowerment", "metamorphosis",
};
inline constexpr std::string_view warlock_pets[] = {
    "felguard", "felhunter", "succubus", "dreadstalker", "infernal",
};
inline constexpr std::string_view warlock_areas[] = {
    "shadowfury", "demonic_gateway",
};

// --- druid ---
inline constexpr std::string_view druid_spells[] = {
    "rejuvenation", "regrowth", "healing_touch", "wrath", "moonfire", "entangling_roots",
    "cyclone", "barkskin", "faerie_fire", "bash", "bear_form", "cat_form", "prowl", "lifebloom",
    "swiftmend", "natures_cure", "innervate", "tree_of_life", "wild_growth",
    "natures_swiftness", "pounce", "mangle", "shred", "rip", "tigers_fury", "ferocious_bite",
    "maim", "moonkin_form", "starfire", "insect_swarm", "typhoon", "starfall", "incarnation",
    "hush_of_elune", "sunfire", "ironbark",
};
inline constexpr std::string_view druid_auras[] = {
    "entangling_roots", "prowl", "barkskin", "cat_form", "bear_form", "moonkin_form",
    "starfall",
};
inline constexpr std::string_view druid_areas[] = {
    "hush_of_elune",
};

// --- shaman ---
inline constexpr std::string_view shaman_spells[] = {
    "lesser_healing_wave", "healing_wave", "lightning_bolt", "earth_shock", "flame_shock",
    "frost_shock", "wind_shear", "lightning_shield", "ghost_wolf", "purge", "hex", "riptide",
    "cleanse_spirit", "healing_stream_totem", "tremor_totem", "grounding_totem", "earth_shield",
    "water_shield", "improved_lightning_shield", "tidal_force", "spirit_link",
    "spiritwalkers_grace", "searing_totem", "stormstrike", "shamanistic_rage",
    "improved_lightning_shield_enh", "cleansing_totem", "strength_of_earth_totem",
    "searing_totem_flames", "feral_spirit", "unleash_elements", "windwalk_totem", "lava_burst",
    "chain_lightning", "thunderstorm", "earthgrab_totem", "cleansing_totem_ele",
    "elemental_mastery", "earthquake", "lightning_lasso", "bloodlust",
};
inline constexpr std::string_view shaman_pets[] = {
    "healing_stream_totem", "searing_totem", "searing_totem_flames", "tremor_totem",
    "grounding_totem", "cleansing_totem", "strength_of_earth_totem", "windwalk_totem",
    "earthgrab_totem", "spirit_wolf",
};
inline constexpr std::string_view shaman_areas[] = {
    "earthquake", "liquid_magma", "earthgrab",
};

// --- death_knight ---
inline constexpr std::string_view death_knight_spells[] = {
    "pet_attack", "pet_follow", "icy_touch", "plague_strike", "blood_strike", "death_strike",
    "death_coil", "death_grip", "chains_of_ice", "shattering_chains", "mind_freeze",
    "strangulate", "anti_magic_shell", "anti_magic_suppression", "icebound_fortitude",
    "deathchill", "scourge_strike", "pestilence", "gnaw", "claw", "summon_gargoyle",
    "soul_reaper", "death_and_decay", "defile", "obliterate", "frost_strike", "howling_blast",
    "asphyxiate_frost", "hungering_cold", "breath_of_sindragosa", "sindragosas_breath",
    "rune_tap", "vampiric_blood", "dancing_rune_weapon", "anti_magic_zone",
};
inline constexpr std::string_view death_knight_auras[] = {
    "strangulate", "anti_magic_shell", "anti_magic_suppression", "hungering_cold", "ice_prison",
    "frost_presence", "bone_shield",
};
inline constexpr std::string_view death_knight_pets[] = {
    "ghoul", "gargoyle", "lesser_ghoul", "bloodworm",
};
inline constexpr std::string_view death_knight_areas[] = {
    "desecration", "anti_magic_zone", "death_and_decay", "defile",
};

/// The named links of the built-in classes, in pack order.
inline constexpr ClassNames class_names[] = {
    {"warrior", warrior_spells, warrior_auras, {}, {}, {}},
    {"mage", mage_spells, mage_auras, mage_pets, {}, mage_areas},
    {"priest", priest_spells, priest_auras, {}, {}, {}},
    {"rogue", rogue_spells, rogue_auras, {}, {}, rogue_areas},
    {"hunter", hunter_spells, hunter_auras, hunter_pets, hunter_traps, hunter_areas},
    {"paladin", paladin_spells, paladin_auras, {}, {}, {}},
    {"warlock", warlock_spells, warlock_auras, warlock_pets, {}, warlock_areas},
    {"druid", druid_spells, druid_auras, {}, {}, druid_areas},
    {"shaman", shaman_spells, {}, shaman_pets, {}, shaman_areas},
    {"death_knight", death_knight_spells, death_knight_auras, death_knight_pets, {}, death_knight_areas},
};

}  // namespace vornhall::content::builtin_names
