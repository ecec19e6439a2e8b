/*
 * Answers lookups by handing the key to `find_value` on one map of the `Visuals`. Lookups by id
 * pass the found pointer on as it is, null included, while scales and walk pace turn a null into
 * 1.0 and the texts turn it into an empty optional. Nothing is written or cached.
 */
#include "content/visuals/lookups.hpp"

#include "content/find_value.hpp"

namespace vornhall::content::visuals {

namespace {

// The view covers the table's own string, not a copy. A stored empty text would come back as a
// present, empty view, so test the optional and not the length.
std::optional<std::string_view> text_of(const TextTable<std::string>& table,
                                        std::string_view key) noexcept {
    const std::string* text = find_value(table, key);
    if (text == nullptr) {
        return std::nullopt;
    }
    return std::string_view(*text);
}

}  // namespace

const ClassVisuals* class_visuals(const Visuals& visuals, ClassId id) noexcept {
    return find_value(visuals.classes, id);
}

// The neutral 1.0 lets a caller multiply without testing: a stored 1.2 answers 1.2, a class
// without a look 1.0.
float class_model_scale(const Visuals& visuals, ClassId id) noexcept {
    const ClassVisuals* look = find_value(visuals.classes, id);
    return look == nullptr ? 1.0f : look->scale;
}

const PetVisuals* pet_visuals(const Visuals& visuals, PetId id) noexcept {
    return find_value(visuals.pets, id);
}

float pet_model_scale(const Visuals& visuals, PetId id) noexcept {
    const PetVisuals* look = find_value(visuals.pets, id);
    return look == nullptr ? 1.0f : look->scale;
}

// Answers the `SpellLook` that is made once a look has been tested, not the `SpellVisuals` read
// from the text.
const SpellLook* spell_visuals(const Visuals& visuals, SpellId id) noexcept {
    return find_value(visuals.spells, id);
}

const AuraVisuals* aura_visuals(const Visuals& visuals, AuraId id) noexcept {
    return find_value(visuals.auras, id);
}

const TrapLook* trap_visuals(const Visuals& visuals, TrapId id) noexcept {
    return find_value(visuals.traps, id);
}

const AreaLook* area_visuals(const Visuals& visuals, AreaId id) noexcept {
    return find_value(visuals.areas, id);
}

// The answer is a plain number, so a model without an entry cannot be told from one entered at
// 1.0.
float walk_pace_of(const Visuals& visuals, std::string_view model_path) noexcept {
    const float* pace = find_value(visuals.walk_pace, model_path);
    return pace == nullptr ? 1.0f : *pace;
}

std::optional<std::string_view> find_callout_text(const Visuals& visuals,
                                                  std::string_view name) noexcept {
    return text_of(visuals.callouts, name);
}

std::optional<std::string_view> find_talent_text(const Visuals& visuals,
                                                 std::string_view talent) noexcept {
    return text_of(visuals.talents, talent);
}

}  // namespace vornhall::content::visuals
