// The lives of effect models (birth, stand, death, and the age limits) and the effects that
// auras keep on their units.

#include <algorithm>

#include "engine/core/stable_sort.hpp"

#include "client/online/net_state.hpp"
#include "client/play/effects/effects_internal.hpp"
#include "client/wc3/animation/clock.hpp"
#include "client/wc3/animation/sequences.hpp"
#include "content/visuals/lookups.hpp"
#include "protocol/snapshot.hpp"
#include "session/session.hpp"

namespace vornhall::play::fx {

using namespace ecs;

namespace {

/// Seconds an effect that is not held lives at most.
constexpr float unheld_limit = 6.0f;
/// Seconds a missile lives at most.
constexpr float missile_limit = 5.0f;
/// Seconds an ended effect lives at most.
constexpr float ending_limit = 3.0f;

constexpr std::uint8_t birth = 0;
constexpr std::uint8_t stand = 1;
constexpr std::uint8_t death = 2;

/// What the cycle does next.
struct Step {
    bool despawn = false;
    /// The phase to switch to, and its sequence; none: go on as it is.
    std::optional<std::uint8_t> phase;
    std::size_t sequence = 0;
};
constexpr Step stay() noexcept { return Step{false, std::nullopt, 0}; }
constexpr Step despawned() noexcept { return Step{true, std::nullopt, 0}; }
constexpr Step switch_to(std::uint8_t phase, std::size_t sequence) noexcept {
    return Step{false, phase, sequence};
}

Step next_step(const EffectLife& life, const wc3::Wc3Animation& animation,
               const wc3::ModelAsset& model);
std::optional<std::size_t> find_exact_sequence(std::span<const wc3::Sequence> sequences,
                                               std::string_view name);
void switch_phase(EffectLife& life, wc3::Wc3Animation& animation, std::uint8_t phase,
                  std::size_t sequence);
bool is_current(std::span<const std::pair<AuraOnUnit, std::uint16_t>> current, AuraOnUnit key);

}  // namespace

void age_effects(Res<Time> time, Res<asset::Assets<wc3::ModelAsset>> assets,
                 OptRes<MomentLeft> moment, AgedEffects effects, Commands cmds) {
    const float dt = time->delta_secs();
    const bool is_left = is_moment_left(moment ? &moment.get() : nullptr);
    for (auto [entity, life, animation, instance, failed, is_missile, end_asked] : effects) {
        // NOTE: a model that will never load would otherwise keep its effect for the whole
        // stay in the world.
        if (failed) {
            cmds.despawn(entity);
            continue;
        }
        if (end_asked && !life->ending) {
            life->ending = true;
        }
        // NOTE: an effect of the moment a replay's jump left (one that was aged before this
        // frame) that only plays out, its death or its whole short life, would play it by the
        // game's clock, which stands while the replay is paused: it goes at once instead.
        const bool plays_out = life->ending || !life->held;
        if (is_left && plays_out && life->phase != EffectLife::unchosen) {
            cmds.despawn(entity);
            continue;
        }
        life->age += dt;
        if (instance != nullptr) {
            life->time += dt * (life->phase == birth ? life->birth_speed : 1.0f);
        }
        if (life->ending) {
            life->ending_for += dt;
        }
        if ((!life->held && life->age > unheld_limit) || life->ending_for > ending_limit ||
            (is_missile && life->age > missile_limit)) {
            cmds.despawn(entity);
            continue;
        }
        if (instance == nullptr || !animation) {
            continue;
        }
        const wc3::ModelAsset* model = assets->get(instance->model);
        if (model == nullptr) {
            continue;
        }
        const Step step = next_step(life.get(), animation.get(), *model);
        if (step.despawn) {
            cmds.despawn(entity);
        } else if (step.phase) {
            switch_phase(*life, *animation, *step.phase, step.sequence);
        }
    }
}

void keep_aura_effects(NonSend<online::NetState> net, AuraEffectLooks art, AuraEffectScene bodies,
                       AuraEffectModels loading, ResMut<Effects> effects, Commands cmds,
                       Local<AuraScratch> scratch, Local<UnknownIds> unknown) {
    const session::GameSession* session = session_of(*net);
    const protocol::Snapshot* newest =
        session != nullptr ? session::newest_snapshot(*session) : nullptr;
    if (newest == nullptr) {
        return;
    }
    const wc3::ManifestAsset* manifest =
        loaded_manifest(loading.manifest_handle ? &loading.manifest_handle.get() : nullptr,
                        loading.manifests ? &loading.manifests.get() : nullptr);
    const bool silent = manifest != nullptr && !manifest->aura_sounds.empty();
    EffectScene scene{.cmds = cmds,
                      .session = session,
                      .pack = *art.content->pack,
                      .visuals = *art.visuals,
                      .units = *bodies.units,
                      .places = bodies.places,
                      .manifest = manifest};

    std::vector<std::pair<AuraOnUnit, std::uint16_t>>& current = scratch->current;
    current.clear();
    for (const protocol::UnitState& unit : newest->units) {
        for (const protocol::UnitAura& aura : unit.auras) {
            current.emplace_back(AuraOnUnit{unit.id, aura.aura}, aura.source);
        }
    }
    // NOTE: stable, so that of two entries for one unit and aura the later source wins.
    core::stable_sort(current, {}, [](const auto& entry) {
        return std::pair(entry.first.unit, entry.first.aura);
    });

    std::vector<AuraOnUnit>& gone = scratch->gone;
    gone.clear();
    // NOTE: the book-keeping is read until something changes, so a steady frame writes
    // nothing.
    for (const auto& [key, looks] : effects.get().aura_effects) {
        if (!is_current(current, key)) {
            gone.push_back(key);
        }
    }
    for (const AuraOnUnit key : gone) {
        const auto entry = effects->aura_effects.find(key);
        const std::uint16_t source = entry->second.source;
        end_effects(bodies.lives, entry->second.effects);
        effects->aura_effects.erase(entry);
        const content::visuals::AuraVisuals* look =
            content::visuals::aura_visuals(*art.visuals, key.aura);
        if (look == nullptr) {
            continue;
        }
        const std::vector<Entity> removed = spawn_effects(scene, look->removed, key.unit, false);
        if (silent) {
            silence(scene, removed);
        }
        hush_foreign_effects(scene, removed, source, 1.0f);
    }

    for (std::size_t i = 0; i < current.size(); ++i) {
        // NOTE: only the last of equal keys counts (the later source).
        if (i + 1 < current.size() && current[i + 1].first == current[i].first) {
            continue;
        }
        const auto [key, source] = current[i];
        if (effects.get().aura_effects.contains(key) || !bodies.units->units.contains(key.unit)) {
            continue;
        }
        const content::visuals::AuraVisuals* look =
            checked_aura(scene.pack, key.aura, *unknown) != nullptr
                ? content::visuals::aura_visuals(*art.visuals, key.aura)
                : nullptr;
        if (look == nullptr) {
            effects->aura_effects[key] = AuraLooks{source, {}};
            continue;
        }
        const std::vector<Entity> applied = spawn_effects(scene, look->applied, key.unit, false);
        std::vector<Entity> lasting = spawn_effects(scene, look->lasting, key.unit, true);
        if (silent) {
            silence(scene, applied);
            silence(scene, lasting);
        }
        hush_foreign_effects(scene, applied, source, 1.0f);
        hush_foreign_effects(scene, lasting, source, 1.0f);
        effects->aura_effects[key] = AuraLooks{source, std::move(lasting)};
    }
}

namespace {

Step next_step(const EffectLife& life, const wc3::Wc3Animation& animation,
               const wc3::ModelAsset& model) {
    const std::span<const wc3::Sequence> sequences = model.sequences;
    const bool has_played =
        animation.sequence >= sequences.size() ||
        life.time >=
            static_cast<float>(wc3::sequence_length(sequences[animation.sequence])) / 1000.0f;
    const std::optional<std::size_t> found_named =
        life.sequence ? find_exact_sequence(sequences, *life.sequence) : std::nullopt;
    const bool has_named = found_named.has_value();
    const std::size_t named = found_named.value_or(0);

    std::uint8_t wanted = 0;
    switch (life.phase) {
        case death:
            return has_played ? despawned() : stay();
        case EffectLife::unchosen:
            if (life.sequence) {
                return has_named ? switch_to(stand, named) : despawned();
            }
            wanted = birth;
            break;
        case birth:
            if (life.ending) {
                wanted = death;
            } else if (!has_played) {
                return stay();
            } else {
                // NOTE: an effect that is not held plays its stand once too: a birth, a stand
                // and a death, then it goes.
                wanted = stand;
            }
            break;
        default:
            if (life.ending) {
                wanted = death;
            } else if (life.held || !has_played) {
                return stay();
            } else {
                wanted = death;
            }
            break;
    }
    if (life.sequence) {
        if (wanted == stand && has_named) {
            return switch_to(stand, named);
        }
        return despawned();
    }
    for (;;) {
        if (const std::optional<std::size_t> found =
                wc3::find_sequence_by_word(sequences, static_cast<wc3::SequenceWord>(wanted))) {
            return switch_to(wanted, *found);
        }
        if (wanted == death) {
            return despawned();
        }
        // NOTE: only a first choice asks for the birth: it takes the first of the three
        // words the model has.
        wanted = wanted == birth ? stand : death;
    }
}

std::optional<std::size_t> find_exact_sequence(std::span<const wc3::Sequence> sequences,
                                               std::string_view name) {
    const auto lower = [](char c) {
        return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    for (std::size_t i = 0; i < sequences.size(); ++i) {
        const std::string_view candidate = sequences[i].name;
        if (candidate.size() == name.size() &&
            std::ranges::equal(candidate, name, {}, lower, lower)) {
            return i;
        }
    }
    return std::nullopt;
}

void switch_phase(EffectLife& life, wc3::Wc3Animation& animation, std::uint8_t phase,
                  std::size_t sequence) {
    life.phase = phase;
    life.time = 0.0f;
    wc3::switch_sequence(animation, sequence, 0.0f);
    const float rate = phase == birth ? life.birth_speed : 1.0f;
    animation.rate = rate;
    animation.base_rate = rate;
    animation.repeat = life.held && phase == stand;
}

bool is_current(std::span<const std::pair<AuraOnUnit, std::uint16_t>> current, AuraOnUnit key) {
    const auto found = std::ranges::lower_bound(
        current, std::pair(key.unit, key.aura), {},
        [](const auto& entry) { return std::pair(entry.first.unit, entry.first.aura); });
    return found != current.end() && found->first == key;
}

}  // namespace

}  // namespace vornhall::play::fx
