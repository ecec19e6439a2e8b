/*
 * Turns server attack events into a short bend of the attacking pet's model. `start_bites`
 * resolves each plain attack to the attacker's scene entity and puts a fresh `Bite` on it if that
 * pet's look asks for one. `play_bites` then ages each `Bite` by the frame time and writes the
 * curve's value as `wc3::Bend`, until the bite's length is reached and both components go. The
 * `Bite` timer is the only state carried between frames.
 */
#include "client/play/unit_motion/bite.hpp"

#include <cstdint>
#include <optional>
#include <variant>

#include "engine/app/time.hpp"

#include "client/base/play_set.hpp"
#include "client/online/net_plugin.hpp"
#include "client/play/scene/zizor_unit.hpp"
#include "client/play/shared/shared.hpp"
#include "client/wc3/animation/clock.hpp"
#include "client/wc3/model/records.hpp"
#include "content/visuals/lookups.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::play::bite {

using namespace vornhall::ecs;

namespace {

void start_bites(MessageReader<online::ServerEvent> events, Res<UnitEntities> units,
                 Res<content::visuals::Visuals> visuals, Query<const ZizorUnit&> shown,
                 Commands cmds);
void play_bites(Res<Time> time, Query<Entity, Bite&> bites, Commands cmds);

/// Seconds the lunge rises, and when it has swung back to its far side.
constexpr float rise_end = 0.06f;
constexpr float swing_end = 0.22f;

/// The attacker of a plain attack that hit or was dodged; none for any other event.
std::optional<std::uint16_t> plain_attacker(const protocol::SimEvent& event);

}  // namespace

void BitePlugin::build(App& app) const {
    app.add_systems(Update, chain(start_bites, play_bites).in_set(PlaySet::Present));
}

// The three pieces meet at their joints: the rise ends at 0.7, where the swing starts, and the
// swing covers a full 1.0 down to -0.3, where the settling starts. For example, t = 0.03 gives
// 0.35, and t = 0.14, halfway through the swing, gives 0.2.
float bite_bend(float t) noexcept {
    // Written as a negated comparison so that a NaN time also gives 0.
    if (!(t >= 0.0f) || t >= bite_length) {
        return 0.0f;
    }
    if (t < rise_end) {
        return t * 0.7f / rise_end;
    }
    if (t < swing_end) {
        return 0.7f - wc3::smoothstep((t - rise_end) / (swing_end - rise_end));
    }
    return -0.3f * (1.0f - wc3::smoothstep((t - swing_end) / (bite_length - swing_end)));
}

namespace {

void start_bites(MessageReader<online::ServerEvent> events, Res<UnitEntities> units,
                 Res<content::visuals::Visuals> visuals, Query<const ZizorUnit&> shown,
                 Commands cmds) {
    for (const online::ServerEvent& message : events.read()) {
        const protocol::server::Events* tick = online::tick_events_of(message);
        if (tick == nullptr) {
            continue;
        }
        for (const protocol::SimEvent& event : tick->events) {
            const std::optional<std::uint16_t> attacker = plain_attacker(event);
            // An event without a plain attacker yields the end iterator, so the one check below
            // covers it and an attacker with no scene entity.
            const auto found = attacker ? units->units.find(*attacker) : units->units.end();
            if (found == units->units.end()) {
                continue;
            }
            const auto unit = shown.get(found->second);
            if (!unit || !unit->is_pet) {
                continue;
            }
            const content::visuals::PetVisuals* look =
                content::visuals::pet_visuals(*visuals, unit->pet);
            if (look == nullptr || !look->bite) {
                continue;
            }
            // NOTE: a bite already playing starts over.
            cmds.entity(found->second).insert(Bite{});
        }
    }
}

void play_bites(Res<Time> time, Query<Entity, Bite&> bites, Commands cmds) {
    const float dt = time->delta_secs();
    for (auto [entity, bite] : bites) {
        bite->time += dt;
        if (bite.get().time >= bite_length) {
            // The bend goes together with the timer, otherwise the model would keep the last value
            // written.
            cmds.entity(entity).remove<Bite, wc3::Bend>();
        } else {
            cmds.entity(entity).insert(wc3::Bend{bite_bend(bite.get().time), 0.0f});
        }
    }
}

std::optional<std::uint16_t> plain_attacker(const protocol::SimEvent& event) {
    if (const auto* hit = std::get_if<protocol::event::Damage>(&event)) {
        return !hit->spell && !hit->aura ? std::optional(hit->source) : std::nullopt;
    }
    if (const auto* dodge = std::get_if<protocol::event::Dodge>(&event)) {
        return !dodge->spell ? std::optional(dodge->source) : std::nullopt;
    }
    return std::nullopt;
}

}  // namespace

}  // namespace vornhall::play::bite
