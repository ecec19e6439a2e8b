/*
 * Compile-time tables of string ids, grouped by class and gathered into one row per class in
 * class_names. names_test.cpp reads each built-in class file, finds the row whose class_id equals
 * the file's id, and looks up the row's names among the ids the file declares. The check runs one
 * way: a listed name the file lacks is a failure, while a declared id that is not listed here
 * passes. Matching is exact and separate for each kind, and order inside an array has no effect.
 * Rows hold spans over the arrays, so an array must be defined above class_names to be used there.
 */
#pragma once
// Names of the built-in classes' spells, auras, pets, traps and areas that other built-in
// texts (spell visuals, sounds, descriptions, the model viewer) name. A class file that drops
// or renames one of these breaks that link silently, so the names test holds the files to it.

#include <span>
#include <string_view>

namespace vornhall::content::builtin_names {

// One row of class_names, filled by position. The five lists share one type, so a row with two of
// them swapped still compiles, and the mistake shows up as missing names when the test runs. The
// spans own nothing: they need arrays with static storage, like those below, and would dangle over
// a temporary. An empty {} gives a span of length zero, so nothing of that kind is checked, as
// with traps in every row but the hunter's.
struct ClassNames {
    // The join key, compared character for character with the id read from the class file. A file
    // whose id matches no row is passed over without a failure, so when a class id changes in its
    // file it has to change here too, or that class's names are no longer checked.
    std::string_view class_id;
    // Can name more than the class's own spells: the test pools the spells and innate spells of
    // the class, the spells, granted and innate spells of its specs, and the abilities of its pets
    // and summons.
    std::span<const std::string_view> spells;
    // Auras are looked up in a set of their own, so an id shared by a spell and an aura must be
    // listed twice to have both checked. "charge" stands in both warrior lists: if the class file
    // lost the aura but kept the spell, the aura entry alone would fail.
    std::span<const std::string_view> auras;
    // Covers what the class file declares as a pet, a summon or a totem. The three go into one
    // set, so an entry still passes after its declaration moves from one of those lists to
    // another.
    std::span<const std::string_view> pets;
    // Held against the class file's trap list alone. A spell called "snake_trap" does not satisfy
    // the trap entry "snake_trap"; the trap itself must be declared.
    std::span<const std::string_view> traps;
    // Held against the class file's area list alone, so an aura or trap with the same id does not
    // count as the area.
    std::span<const std::string_view> areas;
};

// --- warrior ---
inline constexpr std::string_view warrior_spells[] = {
    "charge", "mortal_strike", "slam", "hamstring", "pummel", "thunder_clap", "storm_bolt",
    "intimidating_shout", "execute", "shield_wall", "spell_reflection", "berserker_rage",
    "overpower", "rend", "bladestorm", "die_by_the_sword", "colossus_smash", "bloodthirst",
    "whirlwind", "enraged_regeneration", "battle_cry", "recklessness", "rampage", "avatar",
};
// The aura id need not follow the spell id: "mortal_strike" is listed only as a spell and
// "mortal_wounds" only as an aura. Copying a name across from the spell list without looking up
// the aura's real id gives a failing entry.
inline constexpr std::string_view warrior_auras[] = {
    "charge", "hamstring", "intimidating_shout", "storm_bolt", "thunder_clap", "shield_wall",
    "spell_reflection", "berserker_rage", "enrage", "mortal_wounds", "rend", "overpower",
    "die_by_the_sword", "bladestorm", "colossus_smash", "avatar", "deep_wounds", "piercing_howl",
    "sudden_death", "defensive_stance", "second_wind", "enraged_regeneration", "battle_cry",
    "recklessness", "bloodsurge", "whirlwind", "bloodcraze", "wrecking_ball", "double_time",
    "warpaint", "furious_slash",
};

// --- mage ---
inline constexpr std::string_view mage_spells[] = {
    "frostbolt", "fireball", "fire_blast", "scorch", "polymorph", "frost_nova", "cone_of_cold",
    "counterspell", "blink", "ice_block", "ice_barrier", "mana_shield", "pyroblast",
    "combustion", "living_bomb", "ice_lance", "deep_freeze", "icy_veins", "ray_of_frost",
    "summon_water_elemental", "freeze", "phoenix_flames", "arcane_blast", "arcane_missiles",
    "arcane_barrage", "arcane_power", "evocation", "spellsteal",
};
// Several entries have no spell of the same name in the list above, "chilled" and "ignite" among
// them, so this list cannot be derived from the spells. Add an aura here under the id its
// declaration carries.
inline constexpr std::string_view mage_auras[] = {
    "chilled", "polymorph", "frost_nova", "cone_of_cold", "ice_block", "hypothermia", "ignite",
    "pyroblast", "heating_up", "hot_streak", "combustion", "living_bomb", "dragons_breath",
    "blast_wave", "blazing_speed", "flame_ward", "critical_mass", "kindling", "phoenix_flames",
    "deep_freeze", "frostbite", "freeze", "icy_veins", "ice_barrier", "fingers_of_frost",
    "brain_freeze", "ray_of_frost", "shattered_barrier", "elemental_bond", "shatter", "ice_floes",
    "chain_reaction", "permafrost", "arcane_charge", "missile_barrage", "arcane_power", "evocation",
    "mana_shield", "rune_of_power", "slow", "presence_of_mind", "prismatic_barrier", "displacement",
    "arcane_familiar", "clearcasting", "nether_tempest", "temporal_shield",
};
// Takes the id of the unit, not of the spell: the pet is "water_elemental" while the spell list
// has "summon_water_elemental". Renaming one does not call for renaming the other. A single name
// still needs the array form, since the row's span is built from an array.
inline constexpr std::string_view mage_pets[] = {"water_elemental"};
// "rune_of_power" is also in mage_auras but not in mage_spells, so the mage file has to declare
// both an area and an aura with this id. Renaming the pair means editing both lists.
inline constexpr std::string_view mage_areas[] = {"rune_of_power"};

// --- priest ---
inline constexpr std::string_view priest_spells[] = {
    "flash_heal", "heal", "renew", "power_word_shield", "dispel_magic", "psychic_scream",
    "smite", "shadow_word_pain", "fear_ward", "mana_burn", "mind_blast", "shadow_word_death",
    "penance", "pain_suppression", "leap_of_faith", "power_infusion", "life_swap", "mind_flay",
    "vampiric_touch", "silence", "shadowform", "dispersion", "shadow_crash", "mindgames",
    "psychic_horror",
};
// Lookups compare whole ids, never prefixes: "divine_aegis" and "divine_aegis_shield" are two
// entries that need two declarations, and having one does not cover the other.
inline constexpr std::string_view priest_auras[] = {
    "renew", "power_word_shield", "weakened_soul", "psychic_scream", "shadow_word_pain",
    "fear_ward", "pain_suppression", "power_infusion", "divine_aegis", "divine_aegis_shield",
    "atonement", "borrowed_time", "body_and_soul", "grace", "surge_of_light", "inner_focus",
    "focused_will", "strength_of_soul", "mind_flay", "vampiric_touch", "vampiric_backlash",
    "silence", "shadowform", "dispersion", "shadow_crash", "mindgames", "psychic_horror",
    "vampiric_embrace", "shadow_weaving", "mind_trauma", "twist_of_fate", "last_word",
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
// Some names come in pairs that are easily taken for duplicates: "deadly_poison" and
// "deadly_poison_dot", "crippling_poison" and "crippled", "wound_poison" and "wounded",
// "numbing_poison" and "numbed", "garrote" and "garrote_silence". Both halves are separate aura
// ids, so removing one as redundant would end the check on it.
inline constexpr std::string_view rogue_auras[] = {
    "stealth", "vanish", "cheap_shot", "kidney_shot", "gouge", "sap", "blind", "sprint", "evasion",
    "cloak_of_shadows", "crimson_vial", "deadly_poison", "deadly_poison_dot", "crippling_poison",
    "crippled", "wound_poison", "wounded", "numbing_poison", "numbed", "garrote", "garrote_silence",
    "deadly_throw", "envenom", "vendetta", "elaborate_planning", "poison_bomb", "venom_rush",
    "master_poisoner", "blindside", "elusiveness", "shadow_dance", "symbols_of_death",
    "shroud_of_concealment", "hemorrhage", "find_weakness", "shadowstep", "night_terrors",
    "master_of_shadows", "dark_shadow", "cheat_death", "shadow_techniques", "shadow_focus",
    "slice_and_dice", "blade_flurry", "adrenaline_rush", "killing_spree", "blade_rush",
    "combat_potency", "deflection", "riposte", "dirty_tricks", "opportunity", "ruthlessness",
};
// The same id is in rogue_auras, and the two entries are checked independently: an aura
// "poison_bomb" without an area of that id still fails here.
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
// Watch the tar names: the spell and the trap are "tar_trap", but the aura and the area are plain
// "tar". The other three traps keep one id throughout, so "freezing_trap" stands in the spell,
// aura and trap lists alike.
inline constexpr std::string_view hunter_auras[] = {
    "concussive_shot", "scatter_shot", "freezing_trap", "tar", "aspect_of_the_turtle",
    "aspect_of_the_cheetah", "cheetah_stride", "feign_death", "posthaste", "hunters_mark",
    "binding_shot", "survival_tactics", "natural_mending", "camouflage", "pack_bond",
    "demoralizing_roar", "thick_hide", "savage_bite", "scorpid_sting", "serpent_venom",
    "crippling_venom", "mend_pet", "bestial_wrath", "intimidation", "roar_of_sacrifice", "frenzy",
    "beast_within", "thrill_of_the_hunt", "hunting_party", "spirit_bond", "ferocious_inspiration",
    "killer_instinct", "aspect_of_the_beast", "aimed_shot", "trueshot", "murder_of_crows",
    "lock_and_load", "careful_aim", "lone_wolf", "precise_shots", "rapid_fire", "trick_shots",
    "steady_focus", "sniper_training", "chimera_venom", "serpent_sting", "explosive_shot",
    "harpoon", "black_arrow", "immolation_trap", "wyvern_sting", "wyvern_poison", "snake_trap",
    "entrapment", "survivalist", "guerrilla_tactics", "tip_of_the_spear",
};
// The order and the split between lasting pets and summons carry no meaning here. "wolf" and
// "dire_wolf" are distinct ids, and each needs its own declaration.
inline constexpr std::string_view hunter_pets[] = {
    "wolf", "dire_wolf", "grizzly_bear", "snake", "scorpid",
};
// All four ids are also in hunter_spells, so renaming a trap together with its spell means editing
// at least two lists, and a third for the three that are in hunter_auras too.
inline constexpr std::string_view hunter_traps[] = {
    "freezing_trap", "tar_trap", "immolation_trap", "snake_trap",
};
// The area's id has no "_trap" suffix; writing "tar_trap" here would look for an area of that name
// and miss "tar".
inline constexpr std::string_view hunter_areas[] = {"tar"};

// --- paladin ---
inline constexpr std::string_view paladin_spells[] = {
    "crusader_strike", "judgment", "flash_of_light", "hammer_of_justice", "rebuke", "cleanse",
    "divine_shield", "blessing_of_freedom", "holy_light", "hammer_of_wrath", "repentance",
    "blessing_of_protection", "holy_shock", "beacon_of_light", "lay_on_hands", "light_of_dawn",
    "aura_mastery", "blessing_of_sacrifice", "divine_favor", "templars_verdict", "divine_storm",
    "avenging_wrath", "divine_steed", "execution_sentence", "blinding_light",
};
// The paladin row passes {} for pets, traps and areas, so this list and the spell list are all
// that is checked for the class. A first paladin area would need a new array above class_names and
// its span in the last slot of the row.
inline constexpr std::string_view paladin_auras[] = {
    "judgment", "hammer_of_justice", "divine_shield", "forbearance", "blessing_of_freedom",
    "repentance", "devotion", "pursuit_of_justice", "blessing_of_protection", "beacon_of_light",
    "aura_mastery", "blessing_of_sacrifice", "divine_favor", "infusion_of_light", "illumination",
    "holy_guidance", "light_of_dawn", "unbreakable_spirit", "guarded_by_the_light",
    "hand_of_the_protector", "avenging_wrath", "divine_steed", "execution_sentence",
    "blinding_light", "art_of_war", "vengeance", "sanctified_wrath", "wake_of_ashes",
    "eye_for_an_eye",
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
// Near-identical names are again separate ids: "unstable_affliction" and "unstable_backlash",
// "fear" and "improved_fear". "fear" is in the spell list as well, while the other aura of that
// pair, "improved_fear", is not.
inline constexpr std::string_view warlock_auras[] = {
    "immolate", "corruption", "fear", "howl_of_terror", "death_coil", "shadowflame", "soul_link",
    "demon_armor", "nether_ward", "dark_pact", "unstable_affliction", "unstable_backlash",
    "curse_of_agony", "drain_mana", "haunt", "curse_of_tongues", "siphon_life", "nightfall",
    "shadow_embrace", "contagion", "eradication", "soul_swap", "improved_fear", "pandemic",
    "demonic_empowerment", "metamorphosis", "seduction", "intercept", "spell_lock",
    "demonic_gateway", "demonic_knowledge", "fel_vitality", "demonic_strength", "molten_core",
    "infernal_awakening", "shadowfury", "conflagrate", "backdraft", "backlash", "ruin",
    "nether_protection", "aftermath", "bane_of_havoc",
};
// Unit ids differ from the spells with similar names: "dreadstalker" is singular against
// "call_dreadstalkers", and "infernal" has no prefix against "summon_infernal".
inline constexpr std::string_view warlock_pets[] = {
    "felguard", "felhunter", "succubus", "dreadstalker", "infernal",
};
// Both ids are listed as spell, aura and area, so renaming either one throughout means three edits
// in this header.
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
// Ids are scoped to a class, so repeats between classes are harmless: "thick_hide" is also in
// hunter_auras and "clearcasting" in mage_auras. The test collects ids file by file, and a
// declaration in the mage file cannot satisfy the druid entry.
inline constexpr std::string_view druid_auras[] = {
    "rejuvenation", "regrowth", "moonfire", "entangling_roots", "cyclone", "barkskin",
    "faerie_fire", "bear_form", "cat_form", "prowl", "thick_hide", "feline_swiftness",
    "natures_grasp", "lifebloom", "wild_growth", "tree_of_life", "natures_swiftness", "innervate",
    "ironbark", "omen_of_clarity", "clearcasting", "living_seed", "natural_perfection",
    "gift_of_nature", "cenarion_ward", "soul_of_the_forest", "abundance", "verdant_growth",
    "reforestation", "pounce", "mangle", "rip", "tigers_fury", "maim", "bash",
    "predatory_swiftness", "savage_roar", "infected_wounds", "survival_instincts", "primal_fury",
    "king_of_the_jungle", "feral_instinct", "blood_frenzy", "stampede", "dash", "moonkin_form",
    "insect_swarm", "typhoon", "starfall", "incarnation", "hush_of_elune", "sunfire", "eclipse",
    "natures_grace", "owlkin_frenzy", "starlight", "lunar_guidance", "celestial_focus",
    "balance_of_power", "vengeance_of_the_moon", "dreamstate",
};
// The third listing of "hush_of_elune", after the druid spells and auras; each one asks for its
// own declaration in the druid file.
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
// Aura names drop the "_totem" suffix that the spells and units carry: "healing_stream" against
// "healing_stream_totem", "windwalk" against "windwalk_totem". "improved_lightning_shield" and
// "improved_lightning_shield_enh" are two ids, listed both here and among the spells.
inline constexpr std::string_view shaman_auras[] = {
    "flame_shock", "frost_shock", "lightning_shield", "ghost_wolf", "hex", "ancestral_guidance",
    "toughness", "spirit_walk", "astral_shift", "frozen_power", "healing_stream", "searing_bolts",
    "searing_flames", "tremor", "grounding", "cleansing", "strength_of_earth", "windwalk",
    "earthgrab", "earthen_grasp", "riptide", "earth_shield", "water_shield", "tidal_force",
    "spirit_link", "spiritwalkers_grace", "improved_lightning_shield", "ancestral_fortitude",
    "tidal_waves", "purification", "natures_guardian", "focused_insight", "earthliving",
    "healing_way", "stormstrike", "shamanistic_rage", "improved_lightning_shield_enh",
    "unleash_elements", "unleash_frost", "maelstrom_weapon", "flurry", "dual_wield",
    "elemental_weapons", "static_shock", "windfury", "ancestral_swiftness", "earthen_power",
    "thunderstorm", "bloodlust", "elemental_mastery", "earthquake", "lightning_lasso",
    "liquid_magma", "lava_surge", "elemental_focus", "elemental_fury", "call_of_flame",
    "elemental_reach", "eye_of_the_storm", "lightning_overload",
};
// Totems belong in this list because the test files their ids under pets. The nine totem ids equal
// their spell ids, whereas "spirit_wolf" matches no spell in the list. "cleansing_totem_ele" is a
// spell entry only, so no unit of that id is expected.
inline constexpr std::string_view shaman_pets[] = {
    "healing_stream_totem", "searing_totem", "searing_totem_flames", "tremor_totem",
    "grounding_totem", "cleansing_totem", "strength_of_earth_totem", "windwalk_totem",
    "earthgrab_totem", "spirit_wolf",
};
// "earthquake" is also a spell and an aura here, while "liquid_magma" and "earthgrab" are also
// auras but not spells. The area takes the short "earthgrab", not the totem's "earthgrab_totem".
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
// "breath_of_sindragosa" and "sindragosas_breath" are different ids, and both are in the spell and
// aura lists, making four separate lookups. "bloodworm_bite" is the aura, not to be mixed up with
// the pet "bloodworm".
inline constexpr std::string_view death_knight_auras[] = {
    "frost_fever", "blood_plague", "chains_of_ice", "strangulate", "frost_presence",
    "unholy_presence", "blood_presence", "anti_magic_shell", "icebound_fortitude", "toughness",
    "deaths_advance", "lichborne", "gnaw", "anti_magic_zone", "death_and_decay", "defile",
    "desecration", "soul_reaper", "shattering_chains", "ebon_plague", "sudden_doom", "unholy_might",
    "ghoul_frenzy", "virulence", "master_of_ghouls", "necrosis", "bloodworm_bite", "hungering_cold",
    "ice_prison", "howling_blast", "deathchill", "breath_of_sindragosa", "sindragosas_breath",
    "asphyxiate_frost", "killing_machine", "rime", "icy_talons", "merciless_combat",
    "frigid_dreadplate", "vampiric_blood", "dancing_rune_weapon", "bone_shield",
    "anti_magic_suppression", "will_of_the_necropolis", "blood_rites", "veteran_of_the_third_war",
    "mark_of_blood", "scent_of_blood", "blade_barrier",
};
// "ghoul" does not cover "lesser_ghoul", as whole ids are compared. The gargoyle goes by its unit
// id, without the "summon_" of its spell.
inline constexpr std::string_view death_knight_pets[] = {
    "ghoul", "gargoyle", "lesser_ghoul", "bloodworm",
};
// All four are auras as well, and all but "desecration" are spells too, so a rename usually
// reaches beyond this list.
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
    {"shaman", shaman_spells, shaman_auras, shaman_pets, {}, shaman_areas},
    {"death_knight",
     death_knight_spells,
     death_knight_auras,
     death_knight_pets,
     {},
     death_knight_areas},
};

}  // namespace vornhall::content::builtin_names
