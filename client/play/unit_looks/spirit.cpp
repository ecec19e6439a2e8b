/*
 * Turns death events into an effect model at the spot where a hero's entity stands.
 * `dissipate_dead_heroes` goes through the tick events in the server messages, keeps the deaths
 * that `is_hero` confirms from the match roster, and looks up the unit's entity and transform to
 * place the effect. It keeps no state of its own between runs.
 */
#include "client/play/unit_looks/spirit.hpp"

#include <algorithm>
#include <optional>
#include <variant>

#include "engine/transform/transform.hpp"

#include "client/base/play_set.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/scene/shapeshift.hpp"
#include "client/play/shared/shared.hpp"
#include "protocol/server_messages.hpp"
#include "session/session.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

void dissipate_dead_heroes(MessageReader<online::ServerEvent> events,
                           NonSend<online::NetState> net, Res<UnitEntities> units,
                           Query<const transform::Transform&> placed, Commands cmds);

bool is_hero(const protocol::server::UnitRoster& roster, std::uint16_t unit);

}  // namespace

void SpiritPlugin::build(App& app) const {
    app.add_systems(Update, system(dissipate_dead_heroes).in_set(PlaySet::Present));
}

namespace {

void dissipate_dead_heroes(MessageReader<online::ServerEvent> events,
                           NonSend<online::NetState> net, Res<UnitEntities> units,
                           Query<const transform::Transform&> placed, Commands cmds) {
    // NOTE: deaths seen without a roster cannot be told from pets' and are never shown later.
    if (!net->session || !net->session->match.roster) {
        // The unread messages are dropped before returning, so a roster that arrives later is not
        // applied to old deaths.
        events.clear();
        return;
    }
    const protocol::server::UnitRoster& roster = *net->session->match.roster;
    for (const online::ServerEvent& message : events.read()) {
        const protocol::server::Events* tick = online::tick_events_of(message);
        // Messages that carry no tick events are passed over.
        if (tick == nullptr) {
            continue;
        }
        for (const protocol::SimEvent& event : tick->events) {
            const auto* died = std::get_if<protocol::event::Died>(&event);
            if (died == nullptr || !is_hero(roster, died->unit)) {
                continue;
            }
            // A hero without an entity on this client has no place to show the effect.
            const auto entity = units->units.find(died->unit);
            if (entity == units->units.end()) {
                continue;
            }
            // Just the translation is taken, so the effect does not turn or scale with the hero.
            if (Maybe<const transform::Transform&> at = placed.get(entity->second)) {
                (void)spawn_model_entity(cmds, spirit_model_path, at->translation, 1.0f,
                                         std::nullopt);
            }
        }
    }
}

bool is_hero(const protocol::server::UnitRoster& roster, std::uint16_t unit) {
    // A roster entry with a `class_id` is what marks a hero; a unit that is missing from the
    // roster gives false.
    return std::ranges::any_of(roster.units, [&](const protocol::RosterEntry& entry) {
        return entry.unit == unit && entry.class_id.has_value();
    });
}

}  // namespace

}  // namespace vornhall::play
