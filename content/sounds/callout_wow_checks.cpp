// The steps of the sounds check with rules of their own: the callouts' pings, played at a
// volume and pitch of their own, and the sounds borrowed from World of Warcraft by spells,
// auras, forms and pets.

#include <utility>

#include <fmt/format.h>

#include "content/pack/lookups.hpp"
#include "content/pack/values.hpp"
#include "content/sounds/resolved_sounds.hpp"
#include "content/sounds/sounds_check_internal.hpp"

namespace vornhall::content::sounds {

namespace {

using detail::fault;
using detail::for_each_named;
using detail::need_name;
using detail::Step;

/// A callout's loudest volume: the minimap ping peaks near a twentieth of a blow's level.
constexpr float callout_volume_most = 16.0f;
constexpr float callout_pitch_least = 0.5f;
constexpr float callout_pitch_most = 2.0f;

Step check_wow_spells(ByName<std::uint32_t>& spells, const Pack& pack, ResolvedSounds& out);
Step check_wow_auras(ByName<std::uint32_t>& auras, const Pack& pack, ResolvedSounds& out);
Step check_wow_swings(ByName<FormSwing>& swings, const Pack& pack, ResolvedSounds& out);

}  // namespace

std::expected<TextTable<CalloutSound>, ContentError> check_callout_sounds(
    ByName<CalloutSound> callouts) {
    TextTable<CalloutSound> out;
    for (auto& [name, sound] : callouts) {
        const std::string context = fmt::format("the {} callout's sound", name);
        // NOTE: written so that NaN falls outside both ranges.
        if (!(sound.volume > 0.0f && sound.volume <= callout_volume_most)) {
            return fault(context,
                         fmt::format("volume {} (above 0, at most {})", fmt_number(sound.volume),
                                     fmt_number(callout_volume_most)));
        }
        if (!(sound.pitch >= callout_pitch_least && sound.pitch <= callout_pitch_most)) {
            return fault(context, fmt::format("pitch {} ({} to {})", fmt_number(sound.pitch),
                                              fmt_number(callout_pitch_least),
                                              fmt_number(callout_pitch_most)));
        }
        if (Step step = need_name(sound.row, context); !step) {
            return std::unexpected(std::move(step.error()));
        }
        out.insert_or_assign(name, std::move(sound));
    }
    return out;
}

std::expected<void, ContentError> check_wow_sounds(ByName<std::uint32_t> spells,
                                                   ByName<std::uint32_t> auras,
                                                   ByName<FormSwing> swings, ResolvedSounds& out,
                                                   const Pack& pack) {
    if (Step step = check_wow_spells(spells, pack, out); !step) {
        return step;
    }
    if (Step step = check_wow_auras(auras, pack, out); !step) {
        return step;
    }
    return check_wow_swings(swings, pack, out);
}

namespace {

/// Stores a World of Warcraft spell id that is not 0 under a content id.
template <typename Id>
auto store_spell_id(std::unordered_map<Id, std::uint32_t>& table) {
    return [&table](Id id, std::uint32_t wow_id, std::string_view context) -> Step {
        if (wow_id == 0) {
            return fault(context, "spell id 0");
        }
        table.insert_or_assign(id, wow_id);
        return {};
    };
}

Step check_wow_spells(ByName<std::uint32_t>& spells, const Pack& pack, ResolvedSounds& out) {
    return for_each_named<SpellId>(spells, "the World of Warcraft sounds of {}", find_spell_id,
                                   pack, "no such spell", store_spell_id(out.wow_spells));
}

Step check_wow_auras(ByName<std::uint32_t>& auras, const Pack& pack, ResolvedSounds& out) {
    return for_each_named<AuraId>(auras, "the World of Warcraft sound of {}", find_aura_by_name,
                                  pack, "no such aura", store_spell_id(out.wow_auras));
}

Step check_wow_swings(ByName<FormSwing>& swings, const Pack& pack, ResolvedSounds& out) {
    for (auto& [name, swing] : swings) {
        if (is_left_out(pack, name)) {
            continue;
        }
        const std::string context = fmt::format("the World of Warcraft swing of {}", name);
        // NOTE: the kits are tested before the key is looked up.
        if (swing.hit == 0 || swing.crit == 0u) {
            return fault(context, "sound kit 0");
        }
        const std::optional<AuraId> aura = find_aura_by_name(pack, name);
        const std::optional<PetId> pet = find_pet_by_name(pack, name);
        if (aura && pet) {
            return fault(context, "both an aura and a pet");
        }
        if (pet) {
            out.pet_swings.insert_or_assign(*pet, swing);
            continue;
        }
        if (!aura) {
            return fault(context, "no such form or pet");
        }
        const AuraEntry* entry = find_aura(pack, *aura);
        if (entry == nullptr || !entry->form) {
            return fault(context, "not a form: only a form or a pet swings");
        }
        out.form_swings.insert_or_assign(*aura, swing);
    }
    return {};
}

}  // namespace
}  // namespace vornhall::content::sounds
