/*
 * Answers the questions tooltips ask, from two places: the immutable content pack for texts that
 * are the same for everyone, and a set of slots for what depends on the running session, the
 * player's kit, an inspected hero or the key bindings. The slots are shared with their owners and
 * looked up on each call, so a part may be set after the sources were built. A missing pack, an
 * empty slot or an index out of range gives nullopt or an empty value, never an error. The plugin
 * creates the slots, then builds sources over them unless a context is already in the app.
 */
#include "client/play/shared/tip_sources.hpp"

#include <vector>

#include "client/play/shared/shared.hpp"
#include "content/pack/lookups.hpp"
#include "content/pack/pack.hpp"

namespace vornhall::play {

// --- Sources ---

PlayTipSources::PlayTipSources(std::shared_ptr<const content::Pack> pack,
                               std::shared_ptr<const TipPartSlots> parts)
    : pack_(std::move(pack)), parts_(std::move(parts)) {}

// Both the slots pointer and the part in it may be null; the other slot-backed methods check in
// the same order.
std::optional<double> PlayTipSources::now_ticks() const {
    if (!parts_ || !parts_->session) {
        return std::nullopt;
    }
    return parts_->session->now_ticks();
}

// Doesn't fall back to the pack's text when no kit is set; a caller that wants that has to ask
// spell() itself.
std::optional<SpellDescription> PlayTipSources::own_spell(std::uint16_t spell) const {
    if (!parts_ || !parts_->kit) {
        return std::nullopt;
    }
    return parts_->kit->own_spell(spell);
}

std::optional<std::uint32_t> PlayTipSources::ready_tick(std::uint16_t spell) const {
    if (!parts_ || !parts_->session) {
        return std::nullopt;
    }
    return parts_->session->ready_tick(spell);
}

// The result isn't optional, so a caller can't tell a missing kit from a kit that answers with
// default timing.
SpellTiming PlayTipSources::own_timing(std::uint16_t spell) const {
    if (!parts_ || !parts_->kit) {
        return SpellTiming{};
    }
    return parts_->kit->own_timing(spell);
}

std::optional<SpellDescription> PlayTipSources::inspected_spell(std::uint16_t spell) const {
    if (!parts_ || !parts_->inspected) {
        return std::nullopt;
    }
    return parts_->inspected->inspected_spell(spell);
}

std::optional<SpellDescription> PlayTipSources::spell(std::uint16_t spell) const {
    if (!pack_) {
        return std::nullopt;
    }
    // unknown_spells_ lasts as long as this object and is handed to every lookup; an unknown id
    // asked for twice is logged once.
    std::optional<content::describe::SpellDescription> description =
        content::describe::describe_spell_by_id(*pack_, spell, unknown_spells_);
    if (!description) {
        return std::nullopt;
    }
    return tip_spell_description(std::move(*description));
}

std::optional<NamedText> PlayTipSources::aura(std::uint16_t aura) const {
    if (!pack_) {
        return std::nullopt;
    }
    std::optional<content::describe::AuraDescription> description =
        content::describe::describe_aura(*pack_, aura, unknown_auras_);
    if (!description) {
        return std::nullopt;
    }
    return NamedText{std::move(description->title), std::move(description->body)};
}

std::optional<std::pair<std::string, std::uint8_t>> PlayTipSources::fish(std::uint16_t aura) const {
    if (!pack_) {
        return std::nullopt;
    }
    const std::optional<std::string_view> name = content::well_fed_fish_name(*pack_, aura);
    const std::uint8_t rarity = content::well_fed_fish_rarity(*pack_, aura);
    // Both a name and a rarity from 0 to 4 are required, so a caller can use the rarity as an
    // index into five entries. An aura without a fish ends here too.
    if (!name || rarity > 4) {
        return std::nullopt;
    }
    return std::pair{std::string(*name), rarity};
}

std::optional<NamedText> PlayTipSources::class_text(std::uint8_t class_index) const {
    // No pack and an unknown class both become a null entry, so one check covers the two cases.
    const content::ClassEntry* entry = pack_ ? content::find_class(*pack_, class_index) : nullptr;
    if (entry == nullptr) {
        return std::nullopt;
    }
    return NamedText{entry->name, entry->description};
}

std::optional<NamedText> PlayTipSources::spec_text(std::uint8_t class_index,
                                                   std::uint8_t spec) const {
    const content::ClassEntry* entry = pack_ ? content::find_class(*pack_, class_index) : nullptr;
    // The null test must stay first, as the size is read through the same pointer.
    if (entry == nullptr || spec >= entry->specs.size()) {
        return std::nullopt;
    }
    return NamedText{entry->specs[spec].name, entry->specs[spec].description};
}

std::optional<NamedText> PlayTipSources::talent(const tip::Talent& talent) const {
    const content::ClassEntry* entry =
        pack_ ? content::find_class(*pack_, talent.class_index) : nullptr;
    if (entry == nullptr || talent.spec >= entry->specs.size()) {
        return std::nullopt;
    }
    const std::vector<std::vector<content::Talent>>& rows = entry->specs[talent.spec].talents;
    // The row is checked before it is used to look up its own length, since rows needn't be
    // equally long. With five rows, row 5 stops at the first test and rows[5] is never touched.
    if (talent.row >= rows.size() || talent.column >= rows[talent.row].size()) {
        return std::nullopt;
    }
    const content::Talent& choice = rows[talent.row][talent.column];
    return NamedText{choice.name, choice.description};
}

std::optional<std::pair<std::uint32_t, DampeningRules>> PlayTipSources::dampening() const {
    if (!parts_ || !parts_->session) {
        return std::nullopt;
    }
    return parts_->session->dampening();
}

std::string PlayTipSources::binding_text(const tip::BoundAction& action) const {
    if (!parts_ || !parts_->key_texts) {
        return {};
    }
    return parts_->key_texts->binding_text(action);
}

// Takes its argument by value and moves each string out, so a caller that is done with its
// description passes it with std::move. The content's `text` becomes `description` here.
SpellDescription tip_spell_description(content::describe::SpellDescription description) {
    return SpellDescription{
        .name = std::move(description.name),
        .cast = std::move(description.cast),
        .description = std::move(description.text),
        .cost = std::move(description.cost),
        .range = std::move(description.range),
        .cooldown = std::move(description.cooldown),
    };
}

// --- Plugin ---

void TipSourcesPlugin::build(ecs::App& app) const {
    ecs::World& world = app.world();
    // Comes before the early return, so the slots exist even when another owner supplied the
    // context.
    const TipParts& parts = world.init_resource<TipParts>();
    // Sources that are already there are kept as they are; they aren't connected to these slots.
    if (world.has_resource<TipContext>()) {
        return;
    }
    // Read once, here: content inserted after this plugin doesn't reach these sources, which then
    // keep a null pack and answer only from the slots.
    const Content* content = world.get_resource<Content>();
    world.insert_resource(TipContext{std::make_shared<const PlayTipSources>(
        content != nullptr ? content->pack : nullptr, parts.slots)});
}

}  // namespace vornhall::play
