#include "client/play/lobby/support.hpp"

#include "engine/app/time.hpp"

#include "client/base/launch_options.hpp"
#include "client/base/open_url.hpp"
#include "client/base/remote_assets.hpp"
#include "client/base/states.hpp"
#include "client/play/shared/chat_messages.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/town_npc.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;

namespace {

void support_chatter(Res<RealTime> clock, Query<Entity, const TownNpc&> npcs,
                     ResMut<SupportChatter> chatter, MessageWriter<NpcSays> says);
void reset_chatter(Commands cmds);

}  // namespace

void SupportPlugin::build(App& app) const {
    app.init_resource<SupportChatter>()
        .add_message<NpcSays>()
        .add_systems(Update, system(support_chatter).run_if(in_state(AppState::Town)))
        // NOTE: `InWorld` is left and entered again between the town and a match, which
        // keeps the wait; only a screen outside the world starts it over.
        .add_systems(OnEnter{AppState::Lobby}, reset_chatter)
        .add_systems(OnEnter{AppState::SignIn}, reset_chatter);
}

namespace {

/// Says the support line when it is due, through the first support NPC without barks; with
/// none the line waits for one.
void support_chatter(Res<RealTime> clock, Query<Entity, const TownNpc&> npcs,
                     ResMut<SupportChatter> chatter, MessageWriter<NpcSays> says) {
    const std::chrono::nanoseconds now = clock->elapsed;
    if (!chatter.get().speaks_at) {
        chatter->speaks_at = now + support_first_wait;
    }
    if (now < *chatter.get().speaks_at) {
        return;
    }
    for (auto [entity, npc] : npcs) {
        if (npc.npc.role == content::scenery::NpcRole::Support && !npc.npc.barks) {
            says.write(NpcSays{entity, std::string(support_line)});
            chatter->speaks_at = now + support_line_wait;
            return;
        }
    }
}

void reset_chatter(Commands cmds) { cmds.insert_resource(SupportChatter{}); }

}  // namespace

}  // namespace vornhall::play
