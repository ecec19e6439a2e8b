#include "content/sounds/lookups.hpp"

#include <string>

#include "content/find_value.hpp"

namespace vornhall::content::sounds {

namespace {

/// The row under `key` as a view, or none.
template <typename Table, typename Key>
std::optional<std::string_view> row(const Table& table, const Key& key) noexcept {
    if (const std::string* text = find_value(table, key)) {
        return *text;
    }
    return std::nullopt;
}

}  // namespace

const ClassSounds* class_sounds(const ResolvedSounds& sounds, ClassId id) noexcept {
    return find_value(sounds.classes, id);
}

std::optional<std::string_view> blow_sound_row(const ResolvedSounds& sounds, ClassId attacker,
                                               std::optional<SpellId> spell) noexcept {
    if (spell) {
        // NOTE: a strike listed with no row brings its own hit; the class's blow stays silent.
        if (const std::optional<std::string>* strike = find_value(sounds.strikes, *spell)) {
            return strike->has_value() ? std::optional<std::string_view>(**strike) : std::nullopt;
        }
    }
    const ClassSounds* own = class_sounds(sounds, attacker);
    if (own == nullptr || !own->blow) {
        return std::nullopt;
    }
    return *own->blow;
}

bool spell_has_strike_sound(const ResolvedSounds& sounds, SpellId spell) noexcept {
    const std::optional<std::string>* strike = find_value(sounds.strikes, spell);
    return strike != nullptr && strike->has_value();
}

std::optional<std::string_view> pulse_blow_row(const ResolvedSounds& sounds, AuraId aura) noexcept {
    return row(sounds.pulses, aura);
}

std::optional<std::string_view> pet_blow_row(const ResolvedSounds& sounds, PetId pet) noexcept {
    return row(sounds.pets, pet);
}

std::optional<std::string_view> goes_off_row(const ResolvedSounds& sounds, SpellId spell) noexcept {
    return row(sounds.goes_off, spell);
}

const FileSound* goes_off_file(const ResolvedSounds& sounds, SpellId spell) noexcept {
    return find_value(sounds.goes_off_files, spell);
}

const FileSound* area_sound(const ResolvedSounds& sounds, AreaId area) noexcept {
    return find_value(sounds.areas, area);
}

const FileSound* passage_sound(const ResolvedSounds& sounds, AreaId area) noexcept {
    return find_value(sounds.passages, area);
}

const CalloutSound* callout_sound(const ResolvedSounds& sounds, std::string_view name) noexcept {
    return find_value(sounds.callouts, name);
}

const FileSound* interface_sound(const ResolvedSounds& sounds, std::string_view name) noexcept {
    return find_value(sounds.interface, name);
}

std::optional<std::string_view> map_ambience_file(const ResolvedSounds& sounds,
                                                  std::uint8_t map_index) noexcept {
    // NOTE: no table holds the index 255, so "no map" falls through to the general ambience.
    if (std::optional<std::string_view> own = row(sounds.map_ambience, map_index)) {
        return own;
    }
    if (!sounds.ambience) {
        return std::nullopt;
    }
    return *sounds.ambience;
}

const FileSound* prop_loop_for_model(const ResolvedSounds& sounds, std::string_view model_path) {
    // NOTE: an empty table answers without the copy.
    if (sounds.prop_loops.empty()) {
        return nullptr;
    }
    return find_value(sounds.prop_loops, lowercase_model_key(model_path));
}

}  // namespace vornhall::content::sounds
