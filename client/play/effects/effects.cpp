#include "client/play/effects/effects.hpp"

#include "engine/core/log.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/effects/effects_internal.hpp"
#include "client/wc3/model/spawn.hpp"
#include "content/pack/lookups.hpp"

namespace vornhall::play::fx {

using namespace ecs;

void EffectsPlugin::build(App& app) const {
    app.init_resource<Effects>();
    // NOTE: each phase sees the entities the one before spawned: a missile launched by the
    // frame's events is flown and aged in the same frame.
    app.configure_sets(Update, chain_sets(EffectsSet::Events, EffectsSet::Looks,
                                          EffectsSet::Motion)
                                   .in_set(PlaySet::Present))
        .add_systems(OnExit{InWorld{}}, reset_effects)
        .add_systems(Update, chain(play_match_events, keep_aura_effects, keep_stand_ins)
                                 .in_set(EffectsSet::Events))
        .add_systems(Update, chain(blend_aura_skins, request_weapon_glows, request_body_glows)
                                 .in_set(EffectsSet::Looks))
        .add_systems(Update,
                     chain(fly_missiles, follow_stand_ins, age_effects).in_set(EffectsSet::Motion));
}

void reset_effects(ResMut<Effects> effects) { *effects = Effects{}; }

void end_event_effects(Effects& effects, Commands& cmds) {
    // NOTE: taken away at once rather than ended: an ended effect plays its death by the
    // game's clock, which stands while a replay is paused, so the casting glow of the moment
    // left stood at the caster's feet for the whole pause after a jump.
    for (const auto& [caster, casting] : effects.casting) {
        for (const Entity effect : casting) {
            cmds.despawn(effect);
        }
    }
    for (const auto& [projectile, missile] : effects.missiles) {
        cmds.despawn(missile);
    }
    effects.casting.clear();
    effects.missiles.clear();
    effects.pending_impacts.clear();
}

// --- Shared helpers ---

const session::GameSession* session_of(const online::NetState& net) noexcept {
    return net.session ? &*net.session : nullptr;
}

const wc3::ManifestAsset* loaded_manifest(const wc3::ManifestHandle* handle,
                                          const asset::Assets<wc3::ManifestAsset>* manifests) {
    if (handle == nullptr || manifests == nullptr) {
        return nullptr;
    }
    return manifests->get(handle->handle);
}

namespace {

constexpr std::string_view log_module = "effects";

}  // namespace

const content::SpellEntry* checked_spell(const content::Pack& pack, content::SpellId id,
                                         UnknownIds& unknown) {
    const content::SpellEntry* spell = content::find_spell(pack, id);
    if (spell == nullptr && unknown.spells.first(id)) {
        log::warn(log_module, "the content has no spell {}", id);
    }
    return spell;
}

const content::AuraEntry* checked_aura(const content::Pack& pack, content::AuraId id,
                                       UnknownIds& unknown) {
    const content::AuraEntry* aura = content::find_aura(pack, id);
    if (aura == nullptr && unknown.auras.first(id)) {
        log::warn(log_module, "the content has no aura {}", id);
    }
    return aura;
}

const content::TrapEntry* checked_trap(const content::Pack& pack, content::TrapId id,
                                       UnknownIds& unknown) {
    const content::TrapEntry* trap = content::find_trap(pack, id);
    if (trap == nullptr && unknown.traps.first(id)) {
        log::warn(log_module, "the content has no trap {}", id);
    }
    return trap;
}

}  // namespace vornhall::play::fx
