#pragma once
// Test support for display tests of match interface features: a headless interface app (input,
// UI, app states, decoration, a render world, panel stand-in art behind `IconSource`, a net
// state without a runtime) and the step that puts a `MatchFixture` match into it and enters
// the match, so the feature's systems fill what the picture shows.

#include <chrono>
#include <memory>
#include <utility>
#include <vector>

#include <glm/vec2.hpp>

#include "engine/app/app.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/render/render_world.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/input/tests/support/match_fixture.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::play::test {

/// Makes `app` the interface app of a `size` screen with the panel art and `art` as icons.
inline void start_match_display(ecs::App& app, glm::ivec2 size,
                                std::vector<toolkit::test::StandInArt> art) {
    app.add_plugins(ecs::MinimalPlugins{}, input::InputPlugin{}, ui::UiPlugin{});
    add_app_states(app);
    add_interface_decoration(app);
    app.world().init_resource<render::RenderWorld>();
    app.world().insert_resource(ui::UiSurface{glm::vec2(size), 1.0f});
    auto icons = std::make_shared<toolkit::test::TableIcons>();
    std::vector<toolkit::test::StandInArt> all = toolkit::test::panel_stand_in_art();
    for (toolkit::test::StandInArt& more : art) {
        all.push_back(std::move(more));
    }
    (void)toolkit::test::add_stand_in_art(app.world(), *icons, std::move(all));
    app.world().insert_resource(IconSource{icons});
    app.insert_non_send_resource(online::make_net_state(nullptr));
    app.add_message<online::ServerEvent>();
}

/// Puts `match` (its pack and session, the clock held at its instant) into `app` over a dark
/// ground, enters the Lobby and then the Match, and runs 40 frames.
inline void enter_fixture_match(ecs::App& app, MatchFixture& match) {
    ui::Node ground;
    ground.width = ui::percent(100);
    ground.height = ui::percent(100);
    app.world().spawn(ground, ui::BackgroundColor{ui::hex(0x1c2228)});
    const net::Clock::time_point now = match.now;
    app.insert_resource(Content{std::make_shared<const content::Pack>(std::move(match.pack))});
    online::NetState& net = app.world().resource<online::NetState>();
    net.session = std::move(match.sync());
    net.clocks.monotonic = [now] { return now; };
    for (const AppState state : {AppState::Lobby, AppState::Match}) {
        app.world().resource<ecs::NextState<AppState>>().set(state);
        app.update();
    }
    for (int i = 0; i < 40; ++i) {
        app.update();
    }
}

}  // namespace vornhall::play::test
