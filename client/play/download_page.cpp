/*
 * Lets the download NPC speak from time to time while the player is in town and a download is on
 * offer, and lays out cells for a table. `say_download_chatter` waits for the time kept in
 * `Chatter`, asks `ChatterLinks` for the speaker and the round trip, has `choose_chatter_line`
 * pick the text and the wait after it, and then books the next line. Leaving the world replaces
 * `Chatter` with a fresh one.
 */
#include "client/play/download_page.hpp"

#include <cmath>
#include <utility>

#include <fmt/format.h>

#include "engine/app/time.hpp"
#include "engine/ui/picking.hpp"
#include "engine/ui/style.hpp"
#include "engine/ui/text.hpp"

#include "client/play/states.hpp"
#include "client/src/net/net_state.hpp"
#include "client/src/update_plugin.hpp"

namespace vornhall::play {

using namespace ecs;

namespace {

void say_download_chatter(World& world);
void reset_chatter(Commands cmds);
std::optional<double> session_round_trip(World& world);

}  // namespace

void DownloadPlugin::build(App& app) const {
    ChatterLinks& links = app.world().init_resource<ChatterLinks>();
    // A source set before the plugin is built stays; only an empty one gets the session's round
    // trip.
    if (links.round_trip_time == nullptr) {
        links.round_trip_time = session_round_trip;
    }
    app.init_resource<Chatter>()
        .add_systems(Update, system(say_download_chatter)
                                 .run_if(in_state(AppState::Town) &&
                                         resource_exists<client::DownloadOffer>()))
        .add_systems(OnExit{InWorld{}}, reset_chatter);
}

ChatterLine choose_chatter_line(std::optional<double> round_trip, std::uint64_t lines_said) {
    // The round trip is in seconds, so 0.25 would read as 250 ms. A slow connection takes
    // precedence over the alternating lines below.
    if (round_trip && *round_trip >= high_round_trip) {
        return {fmt::format("{} ms ping? Ouch! The Windows app usually fixes browser lag. Click "
                            "me to get it.",
                            static_cast<long long>(std::llround(*round_trip * 1000.0))),
                ping_line_wait};
    }
    // Ping lines count in `lines_said` too: a general line at 0, a ping line at 1 and a general
    // line at 2 give the same general text twice.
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

void say_download_chatter(World& world) {
    const std::chrono::nanoseconds now = world.resource<RealTime>().elapsed;
    Chatter& chatter = world.resource<Chatter>();
    if (!chatter.next_line) {
        chatter.next_line = now + first_line_wait;
    }
    if (now < *chatter.next_line) {
        return;
    }
    // Copied, because the callbacks get the whole world and could replace this resource while one
    // of its functions runs.
    const ChatterLinks links = world.resource<ChatterLinks>();
    const std::optional<Entity> npc =
        links.find_download_npc ? links.find_download_npc(world) : std::nullopt;
    // `next_line` is left as it is, so the line stays due and the search repeats on the following
    // runs until a speaker is found.
    if (!npc) {
        return;
    }
    const std::optional<double> round_trip =
        links.round_trip_time ? links.round_trip_time(world) : std::nullopt;
    ChatterLine line = choose_chatter_line(round_trip, chatter.lines);
    if (links.say) {
        links.say(world, *npc, std::move(line.text));
    }
    // Fetched again instead of using `chatter`, since the callbacks in between may have changed
    // the world's resources. The line counts even when no `say` is set.
    Chatter& after = world.resource<Chatter>();
    after.lines += 1;
    after.next_line = now + line.wait;
}

void reset_chatter(Commands cmds) { cmds.insert_resource(Chatter{}); }

/// The game session's smoothed round trip, when the client is connected and has measured one.
std::optional<double> session_round_trip(World& world) {
    const online::NetState* net = world.get_resource<online::NetState>();
    if (net == nullptr || !net->session) {
        return std::nullopt;
    }
    return net->session->stats.rtt;
}

}  // namespace
}  // namespace vornhall::play
