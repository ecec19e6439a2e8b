#include "client/play/lobby/npcs/download_page.hpp"

#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "engine/app/time.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/style.hpp"
#include "engine/ui/text.hpp"

#include "client/base/states.hpp"
#include "client/base/update_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/shared/chat_messages.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/town_npc.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

void say_download_chatter(Res<RealTime> clock, OptRes<online::NetState> net,
                          Query<Entity, const TownNpc&> npcs, ResMut<Chatter> chatter,
                          MessageWriter<NpcSays> says);
void reset_chatter(Commands cmds);

}  // namespace

void DownloadPlugin::build(App& app) const {
    app.init_resource<Chatter>()
        .add_message<NpcSays>()
        .add_systems(
            Update, system(say_download_chatter)
                        .run_if(in_state(AppState::Town) && resource_exists<base::DownloadOffer>()))
        .add_systems(OnExit{InWorld{}}, reset_chatter);
}

ChatterLine choose_chatter_line(std::optional<double> round_trip, std::uint64_t lines_said) {
    if (round_trip && *round_trip >= high_round_trip) {
        return {fmt::format("{} ms ping? Ouch! The Windows app usually fixes browser lag. Click "
                            "me to get it.",
                            static_cast<long long>(std::llround(*round_trip * 1000.0))),
                ping_line_wait};
    }
    if (lines_said % 2 == 0) {
        return {"Lag in the browser? The Windows app plays much smoother. Click me to get it!",
                general_line_wait};
    }
    return {"Psst! The arena runs best in the Windows app. Click me for the download.",
            general_line_wait};
}

void spawn_table_cell(Commands& cmds, Entity parent, std::string_view text, float font_size,
                      ui::Color color, float width, bool is_end_aligned) {
    ui::Node cell;
    cell.width = ui::px(width);
    cell.justify_content = is_end_aligned ? ui::JustifyContent::End : ui::JustifyContent::Start;
    const Entity made = cmds.spawn(cell, ui::Pickable::ignore()).set_parent(parent).id();
    cmds.spawn(ui::Text{std::string(text)}, ui::TextFont{{}, font_size, ui::FontWeight::Normal},
               ui::TextColor{color},
               ui::TextShadow{ui::Color(0.0f, 0.0f, 0.0f, 0.9f), glm::vec2(1.0f, 1.0f)},
               ui::Pickable::ignore())
        .set_parent(made);
}

namespace {

/// Says the next line through the first Download NPC when one is due; with no such NPC the
/// line waits for one. The ping line needs the game session's measured round trip.
void say_download_chatter(Res<RealTime> clock, OptRes<online::NetState> net,
                          Query<Entity, const TownNpc&> npcs, ResMut<Chatter> chatter,
                          MessageWriter<NpcSays> says) {
    const std::chrono::nanoseconds now = clock->elapsed;
    if (!chatter.get().next_line) {
        chatter->next_line = now + first_line_wait;
    }
    if (now < *chatter.get().next_line) {
        return;
    }
    for (auto [entity, npc] : npcs) {
        if (npc.npc.role != content::scenery::NpcRole::Download) {
            continue;
        }
        const std::optional<double> round_trip =
            net && net->session ? net->session->stats.rtt : std::nullopt;
        ChatterLine line = choose_chatter_line(round_trip, chatter.get().lines);
        says.write(NpcSays{entity, std::move(line.text)});
        chatter->lines += 1;
        chatter->next_line = now + line.wait;
        return;
    }
}

void reset_chatter(Commands cmds) { cmds.insert_resource(Chatter{}); }

}  // namespace
}  // namespace vornhall::play
