// Substitute models: a unit under a harmful aura that names a model of its own (a sheep, a
// frog) is shown as that model, which walks and stands with the unit.

#include <algorithm>
#include <cmath>
#include <string_view>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "engine/app/state.hpp"
#include "engine/ecs/hierarchy.hpp"

#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/effects/effects_internal.hpp"
#include "client/wc3/animation/sequences.hpp"
#include "content/visuals/lookups.hpp"
#include "protocol/snapshot.hpp"
#include "session/session.hpp"

namespace vornhall::play::fx {

using namespace ecs;

namespace {

/// Metres a second above which a substitute walks.
constexpr float walking_speed = 0.5f;
/// Cross-fade between a substitute's stand and walk, milliseconds.
constexpr float stand_in_blend = 150.0f;

void spawn_stand_in(Commands& cmds, std::uint16_t unit, std::string_view model,
                    const transform::Transform& placed, const wc3::TeamColor& team,
                    Entity& made);

}  // namespace

// Decides whether a unit moves backwards from the cosine of the angle between facing and velocity.
// The two limits give hysteresis: a unit starts backing below -0.35 but keeps backing until the
// cosine is back at -0.2, so a strafe near the limit doesn't flip the answer every frame.
bool is_backing(bool was_backing, glm::vec2 facing, glm::vec2 velocity) noexcept {
    const float speed = glm::length(velocity);
    const float facing_length = glm::length(facing);
    const float inverse_speed = 1.0f / speed;
    // A velocity of zero makes the inverse infinite, which isn't normal, so standing still ends
    // here before the division by the facing's length. The negated comparison also catches a NaN
    // facing. Speeds from 10 up, as from a sudden jump in position, never count as backing.
    if (!(facing_length > 0.0f) || !std::isnormal(1.0f / facing_length) ||
        !std::isnormal(inverse_speed) || speed < 0.5f || speed >= 10.0f) {
        return false;
    }
    // Facing (1, 0) with velocity (-0.3, 1) gives about -0.29: too little to start backing, enough
    // to go on with it.
    const float c = glm::dot(facing / facing_length, velocity) * inverse_speed;
    return was_backing ? c < -0.2f : c < -0.35f;
}

// Playback rate that matches the walk's steps to the ground covered. Speed 3 over stride 192 gives
// 1.0; speed 0.5 gives 0.17, raised to 0.3. A stride that is zero, negative or NaN gives the
// normal rate.
float walk_rate(float speed, float stride) noexcept {
    if (!(stride > 0.0f)) {
        return 1.0f;
    }
    return std::clamp(speed * 64.0f / stride, 0.3f, 2.5f);
}

// Brings the substitutes in line with the newest snapshot: collects the wanted model per unit,
// ends entries that no longer match, then spawns what is lacking. Without a snapshot, existing
// substitutes stay as they are.
void keep_stand_ins(NonSend<online::NetState> net, Res<Content> content, Res<UnitEntities> units,
                    ResMut<Effects> effects, StandInSources sources, Commands cmds,
                    Local<WantedStandIns> wanted_scratch, Local<UnknownIds> unknown) {
    const session::GameSession* session = session_of(*net);
    const protocol::Snapshot* newest =
        session != nullptr ? session::newest_snapshot(*session) : nullptr;
    if (newest == nullptr) {
        return;
    }
    std::vector<std::pair<std::uint16_t, std::string_view>>& wanted = wanted_scratch->units;
    wanted.clear();
    for (const protocol::UnitState& unit : newest->units) {
        std::optional<std::string_view> model;
        for (const protocol::UnitAura& aura : unit.auras) {
            const content::AuraEntry* entry = checked_aura(*content->pack, aura.aura, *unknown);
            // No break here, so with several matching auras the last in the unit's list decides
            // the model.
            if (entry != nullptr && entry->model && !entry->form && entry->harmful) {
                model = *entry->model;
            }
        }
        if (model) {
            wanted.emplace_back(unit.id, *model);
        }
    }
    // NOTE: the snapshot's units are sorted by id, so `wanted` is too.
    const auto wanted_model = [&](std::uint16_t unit) -> std::optional<std::string_view> {
        const auto found =
            std::ranges::lower_bound(wanted, unit, {}, [](const auto& e) { return e.first; });
        if (found == wanted.end() || found->first != unit) {
            return std::nullopt;
        }
        return found->second;
    };
    // A changed model counts as ended too. The old substitute goes and the loop below spawns the
    // new one in the same run, which is why ending must come first.
    const auto is_ended = [&](const std::pair<const std::uint16_t, StandInEntry>& entry) {
        const std::optional<std::string_view> model = wanted_model(entry.first);
        return !model || *model != entry.second.model;
    };
    // NOTE: the book-keeping is read until something changes, so a steady frame writes
    // nothing.
    if (std::ranges::any_of(effects.get().stand_ins, is_ended)) {
        std::erase_if(
            effects->stand_ins, [&](const std::pair<const std::uint16_t, StandInEntry>& entry) {
                if (!is_ended(entry)) {
                    return false;
                }
                cmds.despawn(entry.second.entity);
                // The unit's own entity may already be gone while its substitute is still
                // recorded; then there is no marker to take off.
                if (const auto unit = units->units.find(entry.first); unit != units->units.end()) {
                    cmds.entity(unit->second).remove<Transformed>();
                }
                return true;
            });
    }
    for (const auto& [unit, model] : wanted) {
        if (effects.get().stand_ins.contains(unit)) {
            continue;
        }
        const auto entity = units->units.find(unit);
        // Nothing is recorded for a unit without an entity, so the next run tries again.
        if (entity == units->units.end()) {
            continue;
        }
        Maybe<StandInSources::Item> source = sources.get(entity->second);
        if (!source) {
            continue;
        }
        const auto& [placed, team] = *source;
        Entity made;
        spawn_stand_in(cmds, unit, model, placed, team, made);
        cmds.entity(entity->second).insert(Transformed{});
        // The entry owns a copy of the name because `wanted` holds only views and is refilled each
        // run.
        effects->stand_ins[unit] = StandInEntry{made, std::string(model)};
    }
}

void follow_stand_ins(Res<Time> time, Res<UnitEntities> units,
                      Res<content::visuals::Visuals> visuals,
                      Res<asset::Assets<wc3::ModelAsset>> assets, Substitutes substitutes,
                      FollowedUnits followed, Commands cmds) {
    const float dt = time->delta_secs();
    for (auto [entity, stand_in_ref, placed, animation, request, instance] : substitutes) {
        const auto unit = units->units.find(stand_in_ref.get().unit);
        if (unit == units->units.end()) {
            continue;
        }
        Maybe<const transform::Transform&> followed_place = followed.get(unit->second);
        if (!followed_place) {
            continue;
        }
        const transform::Transform& at = *followed_place;
        StandIn& stand_in = *stand_in_ref;
        const glm::vec3 p = at.translation;
        // World z is negated to get the flat plane's second axis. The first sample is zero, since
        // `last` holds no position yet. A step of 0.3 m in 0.1 s gives 3 m/s.
        const glm::vec2 sample =
            stand_in.seen
                ? glm::vec2(p.x - stand_in.last.x, -(p.z - stand_in.last.z)) / std::max(dt, 0.001f)
                : glm::vec2(0.0f);
        stand_in.last = p;
        stand_in.seen = true;
        // Smoothing weight of the new sample: 0.192 at 16 ms. At 100 ms it would be 1.2, and the
        // cap keeps the old velocity's share from going negative.
        const float a = std::min(12.0f * dt, 1.0f);
        stand_in.velocity = stand_in.velocity * (1.0f - a) + sample * a;
        const float speed = glm::length(stand_in.velocity);
        const glm::vec3 facing = at.rotation * glm::vec3(1.0f, 0.0f, 0.0f);
        stand_in.backwards =
            is_backing(stand_in.backwards, {facing.x, -facing.z}, stand_in.velocity);
        const bool is_walking = speed > walking_speed;
        // Requests a sequence only on a change between walking and standing, not every frame.
        if (is_walking != stand_in.walking) {
            stand_in.walking = is_walking;
            cmds.entity(entity).insert(wc3::PlaySequence{is_walking ? "walk" : "stand"});
        }
        float rate = 1.0f;
        // Until the model has its instance the rate stays 1.
        const wc3::ModelAsset* model = instance != nullptr ? assets->get(instance->model) : nullptr;
        if (model != nullptr && is_walking) {
            if (const std::optional<std::size_t> walk =
                    wc3::find_sequence(model->sequences, "walk")) {
                const float stride = model->sequences[*walk].move_speed * request.scale *
                                     at.scale.x /
                                     content::visuals::walk_pace_of(*visuals, request.path);
                rate = walk_rate(speed, stride);
                // A negative rate runs the walk in reverse.
                if (stand_in.backwards) {
                    rate = -rate;
                }
            }
        }
        if (animation.get().rate != rate) {
            animation->rate = rate;
        }
        // Scale isn't followed; the spawn took it from the unit's transform.
        placed->translation = at.translation;
        placed->rotation = at.rotation;
    }
}

namespace {

// Spawns the substitute at the unit's transform, in its team colour and standing, and hands the
// entity back through `made`. It is bound to `InWorld`, so leaving the world removes it even if
// its aura never ended.
void spawn_stand_in(Commands& cmds, std::uint16_t unit, std::string_view model,
                    const transform::Transform& placed, const wc3::TeamColor& team, Entity& made) {
    wc3::Wc3Animation animation;
    animation.repeat = true;
    animation.blend = stand_in_blend;
    made = cmds.spawn(DespawnOnExit<InWorld>{InWorld{}},
                      Name{fmt::format("{} for unit {}", model, unit)},
                      wc3::Wc3Model{std::string(model), 1.0f, 1.0f}, team, animation,
                      wc3::PlaySequence{"stand"}, StandIn{.unit = unit}, placed)
               .id();
}

}  // namespace

}  // namespace vornhall::play::fx
