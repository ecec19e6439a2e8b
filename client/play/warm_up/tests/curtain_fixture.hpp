#pragma once
// Test support for the curtain and the warm-up: a headless app with the warm-up plugin and the
// appear chain, a manual clock, assets from memory, a render world without a window, the
// application states, a small pack (warrior, mage with Frost and Fire, an arena "Ring of
// Trials"), and a game session whose roster and snapshots the test fills by hand.
// Header-only, so the benchmarks use it too.
//
//     CurtainApp c;
//     c.go(AppState::Match);
//     c.hero(1, 0, c.mage, 1, "Ana");
//     c.snapshot();
//     c.frame();
//     EXPECT_EQ(c.text_of<CurtainLine>(), "Preparing the arena…");

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/app/app.hpp"
#include "engine/app/state.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/tests/memory_source.hpp"
#include "engine/render/loaded_images.hpp"
#include "engine/render/render_world.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/text.hpp"

#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/scene/zizor_unit.hpp"
#include "client/play/scenery/piece_context.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/warm_up/curtain/curtain.hpp"
#include "client/play/warm_up/warm_up.hpp"
#include "client/settings/settings.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/ui.hpp"
#include "client/wc3/sound/sound.hpp"
#include "content/pack/pack.hpp"
#include "content/visuals/visuals.hpp"
#include "net/connection.hpp"
#include "protocol/server_messages.hpp"
#include "session/session.hpp"

namespace vornhall::play::warm_up::test {

class CurtainApp {
public:
    static constexpr content::ClassId warrior = 0;
    static constexpr content::ClassId mage = 1;

    /// `more` runs before the plugins are added.
    explicit CurtainApp(const std::function<void(ecs::App&)>& more = {})
        : source(std::make_shared<asset::testing::MemorySource>()) {
        app.add_plugins(ecs::MinimalPlugins{}, transform::TransformPlugin{});
        clock = &ecs::use_manual_clock(app);
        asset::testing::add_assets_on(app, source);
        app.world().init_resource<render::RenderWorld>();
        render::init_loaded_images(app);
        add_app_states(app);
        pack = std::make_shared<content::Pack>();
        pack->classes.push_back(class_entry("warrior", "Warrior", {"Arms"}));
        pack->classes.push_back(class_entry("mage", "Mage", {"Frost", "Fire"}));
        content::ZizorGeometry ring;
        ring.name = "Ring of Trials";
        pack->maps.push_back(std::move(ring));
        app.insert_resource(Content{pack})
            .init_resource<MatchMap>()
            .init_resource<UnitEntities>()
            .init_resource<Settings>()
            .init_resource<Icons>()
            .init_resource<wc3::LoadingFade>()
            .init_resource<wc3::PreloadSounds>();
        app.insert_non_send_resource(online::NetState{});
        if (more) {
            more(app);
        }
        app.add_plugins(AppearPlugin{}, WarmUpPlugin{});
        app.update();
    }

    [[nodiscard]] ecs::World& world() { return app.world(); }
    template <class T>
    [[nodiscard]] T& res() {
        return app.world().resource<T>();
    }

    /// One frame after `seconds` of real time.
    void frame(double seconds = 1.0 / 60.0) {
        clock->advance(
            std::chrono::duration_cast<ecs::Duration>(std::chrono::duration<double>(seconds)));
        app.update();
    }
    /// Frames of `step` seconds until `seconds` have passed.
    void run_for(double seconds, double step = 0.1) {
        for (double gone = 0.0; gone + step / 2.0 < seconds; gone += step) {
            frame(step);
        }
    }
    /// Requests `state` and runs the frame that enters it.
    void go(AppState state, double seconds = 1.0 / 60.0) {
        res<ecs::NextState<AppState>>().set(state);
        frame(seconds);
    }
    [[nodiscard]] float now() { return static_cast<float>(res<ecs::RealTime>().elapsed_secs()); }

    // --- The curtain ---

    /// Every entity named "curtain".
    [[nodiscard]] std::vector<ecs::Entity> roots() {
        std::vector<ecs::Entity> found;
        for (auto [e, name] : world().query<ecs::Entity, const ecs::Name&>()) {
            if (name.value == "curtain") {
                found.push_back(e);
            }
        }
        return found;
    }
    /// The curtain still up (with `Curtain`), if exactly one.
    [[nodiscard]] std::optional<ecs::Entity> curtain() {
        std::vector<ecs::Entity> found;
        for (auto [e, marker] : world().query<ecs::Entity, const Curtain&>()) {
            found.push_back(e);
        }
        return found.size() == 1 ? std::optional(found[0]) : std::nullopt;
    }
    /// The text of the (first) node marked `M`, or "<none>".
    template <class M>
    [[nodiscard]] std::string text_of() {
        for (auto [marker, text] : world().query<const M&, const ui::Text&>()) {
            return text.value;
        }
        return "<none>";
    }
    /// The node marked `M`.
    template <class M>
    [[nodiscard]] const ui::Node& node_of() {
        for (auto [marker, node] : world().query<const M&, const ui::Node&>()) {
            return node;
        }
        throw std::runtime_error("no node");
    }

    // --- The session ---

    /// Starts a session whose local hero is `local` (none: unknown).
    session::GameSession& start_session(std::optional<std::uint16_t> local = 1) {
        online::NetState& net = res<online::NetState>();
        net.session = session::new_session(net::new_connection().connection,
                                           std::make_shared<session::SessionContent>(),
                                           net::Clock::time_point{} + std::chrono::hours(1));
        if (local) {
            protocol::server::EnterWorld entry;
            entry.seat = protocol::HeroSeat{*local, std::nullopt, {}};
            net.session->match.world = entry;
        }
        return *net.session;
    }
    [[nodiscard]] session::GameSession& session() { return *res<online::NetState>().session; }
    /// Adds a hero to the roster (an empty roster first if there is none).
    protocol::RosterEntry& hero(std::uint16_t unit, std::uint8_t team, content::ClassId class_id,
                                std::optional<std::uint8_t> spec, std::string name) {
        std::optional<protocol::server::UnitRoster>& roster = session().match.roster;
        if (!roster) {
            roster.emplace();
        }
        protocol::RosterEntry entry;
        entry.unit = unit;
        entry.team = team;
        entry.class_id = class_id;
        entry.second = spec;
        entry.name = std::move(name);
        roster->units.push_back(std::move(entry));
        return roster->units.back();
    }
    /// A snapshot of `phase` (the preparation phase unless given).
    void snapshot(protocol::MatchPhase phase = protocol::phase::Preparation{900}) {
        protocol::Snapshot made;
        made.tick = 100;
        made.phase = phase;
        session().match.snapshots.push(made);
    }
    /// An entity showing each roster unit, recorded in `UnitEntities`.
    void show_roster() {
        for (const protocol::RosterEntry& entry : session().match.roster->units) {
            const ecs::Entity shown = world().spawn(ZizorUnit{});
            res<UnitEntities>().units[entry.unit] = shown;
        }
    }
    /// One loaded camera blocker of the scenery.
    ecs::Entity blocker() { return world().spawn(scenery::BlocksCamera{}); }
    /// A session whose roster of two heroes is shown and a blocker: everything but the
    /// pipelines and the warm-up is ready.
    void make_ready(protocol::MatchPhase phase = protocol::phase::Open{0}) {
        start_session();
        hero(1, 0, mage, 1, "Ana");
        hero(2, 1, warrior, 0, "Bo");
        snapshot(phase);
        show_roster();
        (void)blocker();
    }

    ecs::App app;
    ecs::ManualClock* clock = nullptr;
    std::shared_ptr<asset::testing::MemorySource> source;
    std::shared_ptr<content::Pack> pack;

private:
    static content::ClassEntry class_entry(std::string id, std::string name,
                                           std::vector<std::string> specs) {
        content::ClassEntry entry;
        entry.id = std::move(id);
        entry.name = std::move(name);
        for (std::string& spec : specs) {
            content::Spec made;
            made.name = std::move(spec);
            entry.specs.push_back(std::move(made));
        }
        return entry;
    }
};

}  // namespace vornhall::play::warm_up::test
