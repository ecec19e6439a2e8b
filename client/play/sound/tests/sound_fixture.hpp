#pragma once
// Test support for the match sounds: an app with the sound plugin over a hand-made match
// (hero 1 at the origin, the units a test adds), the sounds record a test fills, unit
// entities placed by hand, an optional loaded manifest, and every `SoundCue`, `StopHeld`,
// `PreloadSound` and `Footprint` the frame wrote. Header-only, so the benchmarks use it too.
//
//     SoundFixture f;
//     f.sounds().crit = "CriticalStrike";
//     f.add_unit(2, {4.0f, 0.0f, 0.0f});
//     f.start();
//     f.send({protocol::event::Damage{...}});
//     f.frame();
//     EXPECT_EQ(f.cues().size(), 1u);

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/vec3.hpp>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/tests/support/message_log.hpp"
#include "engine/transform/transform.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/input/tests/support/match_fixture.hpp"
#include "client/play/scene/scene.hpp"
#include "client/play/shared/clock.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/sound/sound.hpp"
#include "client/play/sound/sound_internal.hpp"
#include "client/tests/support/tick_events.hpp"
#include "protocol/server_messages.hpp"

namespace vornhall::play::sound::test {

using HeardCues = vornhall::test::MessageLog<wc3::SoundCue>;
using SeenStops = vornhall::test::MessageLog<wc3::StopHeld>;
using SeenPreloads = vornhall::test::MessageLog<wc3::PreloadSound>;
using SeenPrints = vornhall::test::MessageLog<wc3::Footprint>;

/// A sound plugin with an empty sounds text (the test fills `ResolvedSounds` itself) and a
/// fixed playlist seed.
inline SoundPlugin quiet_plugin(std::uint32_t seed = 1) {
    SoundPlugin plugin;
    plugin.sounds_text = "()";
    plugin.playlist_seed = seed;
    return plugin;
}

/// The sound plugin's app over a hand-made match.
class SoundFixture {
public:
    explicit SoundFixture(SoundPlugin plugin = quiet_plugin(), bool with_content = true) {
        app.add_plugins(ecs::MinimalPlugins{});
        add_app_states(app);
        app.insert_resource(ecs::TimeStep{std::chrono::milliseconds(100)});
        app.insert_non_send_resource(online::make_net_state(nullptr))
            .add_message<online::ServerEvent>()
            .add_message<wc3::SoundCue>()
            .add_message<wc3::StopHeld>()
            .add_message<wc3::PreloadSound>()
            .add_message<wc3::FootPlant>()
            .add_message<wc3::Footprint>()
            .init_resource<UnitEntities>()
            .init_resource<MatchMap>()
            .add_systems(ecs::OnExit{InWorld{}}, clear_match_map)
            .init_resource<wc3::Listener>()
            .init_resource<HeardCues>()
            .init_resource<SeenStops>()
            .init_resource<SeenPreloads>()
            .init_resource<SeenPrints>()
            .init_resource<asset::Assets<wc3::ManifestAsset>>()
            .add_systems(ecs::Last, vornhall::test::log_messages<wc3::SoundCue>)
            .add_systems(ecs::Last, vornhall::test::log_messages<wc3::StopHeld>)
            .add_systems(ecs::Last, vornhall::test::log_messages<wc3::PreloadSound>)
            .add_systems(ecs::Last, vornhall::test::log_messages<wc3::Footprint>);
        // NOTE: as in the application, the world's systems run only while it exists.
        app.configure_sets(ecs::Update,
                           ecs::chain_sets(PlaySet::Input, PlaySet::Session, PlaySet::Present))
            .configure_sets(ecs::Update,
                            ecs::sets(PlaySet::Present).run_if(ecs::state_exists<InWorld>()));
        if (with_content) {
            // NOTE: a stand-in pack, so the plugin builds none of its own; `start` replaces it.
            app.insert_resource(Content{std::make_shared<const content::Pack>()});
        }
        app.add_plugins(std::move(plugin));
        set_clock_override(net(), match.now);
    }
    SoundFixture(const SoundFixture&) = delete;
    SoundFixture& operator=(const SoundFixture&) = delete;

    // --- Content and sounds ---

    /// The sounds record the systems read.
    content::sounds::ResolvedSounds& sounds() {
        return app.world().resource<content::sounds::ResolvedSounds>();
    }
    /// A spell of the hero's class of `school`.
    [[nodiscard]] content::SpellEntry spell(std::string name,
                                            content::School school = content::School::Frost) {
        content::SpellEntry entry = match.spell(std::move(name));
        entry.school = school;
        return entry;
    }
    content::SpellId add_spell(content::SpellEntry entry) {
        return match.add_spell(std::move(entry));
    }
    /// Makes the manifest loaded, empty unless the test fills it.
    wc3::ManifestAsset& manifest() {
        if (!manifest_loaded) {
            const asset::Handle<wc3::ManifestAsset> handle =
                app.world().resource<asset::Assets<wc3::ManifestAsset>>().add(wc3::ManifestAsset{});
            app.insert_resource(wc3::ManifestHandle{handle});
            manifest_loaded = true;
        }
        return *app.world().resource<asset::Assets<wc3::ManifestAsset>>().get_mut(
            app.world().resource<wc3::ManifestHandle>().handle);
    }

    // --- The match ---

    /// Adds a unit to the match and shows it by an entity at `at` (world metres).
    ecs::Entity add_unit(std::uint16_t id, glm::vec3 at, std::uint8_t team = 1,
                         std::optional<content::ClassId> hero = std::nullopt) {
        if (id != play::test::units::me) {
            match.add_unit(id, {at.x, -at.z}, team, hero);
        }
        return show(id, at);
    }
    /// Shows a unit (already in the match) by a new entity at `at`, with its `ZizorUnit`.
    ecs::Entity show(std::uint16_t id, glm::vec3 at) {
        ZizorUnit unit;
        unit.unit = id;
        transform::Transform placed = transform::Transform::from_xyz(at.x, at.y, at.z);
        transform::GlobalTransform global{placed.to_matrix()};
        const ecs::Entity entity = app.world().spawn(placed, global, std::move(unit));
        app.world().resource<UnitEntities>().units[id] = entity;
        return entity;
    }
    /// Moves a unit's entity; `lift` is its height above its floor.
    void move(std::uint16_t id, glm::vec3 at, float lift = 0.0f) {
        const ecs::Entity entity = unit_entity(id);
        app.world().get_mut<transform::Transform>(entity)->translation = at;
        app.world().get_mut<transform::GlobalTransform>(entity)->matrix =
            app.world().get<transform::Transform>(entity)->to_matrix();
        app.world().get_mut<ZizorUnit>(entity)->lift = lift;
    }
    ecs::Entity unit_entity(std::uint16_t id) {
        return app.world().resource<UnitEntities>().units.at(id);
    }
    /// Puts the content and the match into the app, enters `state` and runs one frame.
    void start(AppState state = AppState::Match) {
        // NOTE: the pack cannot be copied; the fixture's match has no more use for it.
        app.insert_resource(Content{std::make_shared<const content::Pack>(std::move(match.pack))});
        publish();
        go(state);
    }
    void go(AppState state) {
        app.world().resource<ecs::NextState<AppState>>().set(state);
        frame();
    }
    /// Publishes the fixture's match (snapshot, roster, world) into the session.
    void publish() { match.sync_into(net().session); }
    online::NetState& net() { return app.world().resource<online::NetState>(); }
    session::GameSession& session() { return *net().session; }
    /// Makes the session's world the town, or an arena.
    void in_town(bool town = true) { session().match.world->town = town; }
    /// Seats the player among the spectators: no local unit.
    void spectate() { session().match.world->seat = protocol::BystanderSeat{}; }

    /// Sends one tick of events.
    void send(std::vector<protocol::SimEvent> events) {
        app.world().write_message(client::test::tick_event(0, std::move(events)));
    }
    /// Sets the frame's time step.
    void step(std::chrono::milliseconds each) { app.insert_resource(ecs::TimeStep{each}); }
    void frame() { app.update(); }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            frame();
        }
    }
    /// Moves the monotonic clock (held for the test) on by `seconds`.
    void advance(double seconds) {
        match.advance(seconds);
        set_clock_override(net(), match.now);
    }

    // --- Looking ---

    /// The cues written since the last call.
    std::vector<wc3::SoundCue> cues() { return take<wc3::SoundCue>(); }
    std::vector<wc3::StopHeld> stops() { return take<wc3::StopHeld>(); }
    std::vector<wc3::PreloadSound> preloads() { return take<wc3::PreloadSound>(); }
    std::vector<wc3::Footprint> prints() { return take<wc3::Footprint>(); }
    /// The names of the cues written since the last call.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const wc3::SoundCue& cue : cues()) {
            out.push_back(cue.name);
        }
        return out;
    }

    ecs::App app;
    play::test::MatchFixture match;
    bool manifest_loaded = false;

private:
    template <class T>
    std::vector<T> take() {
        return std::exchange(app.world().resource<vornhall::test::MessageLog<T>>().items, {});
    }
};

}  // namespace vornhall::play::sound::test
