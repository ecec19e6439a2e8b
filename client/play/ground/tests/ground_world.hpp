#pragma once
// Test support for the ground marks: the ground plugin in a headless app on a manual clock,
// with the built-in pack, looks and sounds the test gives, a session of a chosen seat and
// roster (`SessionState`) and the newest snapshots taken from a scripted match that the
// socket-free outlet played (`scripted_snapshots`), handed to the session one at a time.
//
//     const ScriptedSnapshots played = scripted_snapshots([](scripted::ScenarioBuilder& b) {
//         b.at(5, [](scripted::ScriptRun& run) { run.add_ground(...); });
//     });
//     GroundWorld g(scripted::SessionState{}.playing(1).hero(1, 0, "Ana").build(), looks);
//     g.receive(played.at(5));

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/asset_plugin.hpp"
#include "engine/render/loaded_images.hpp"
#include "engine/render/render_world.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/ground/ground.hpp"
#include "client/play/shared/input_links.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/sounds_record.hpp"
#include "client/wc3/format/assets_plugin.hpp"
#include "client/wc3/format/manifest.hpp"
#include "content/pack/lookups.hpp"
#include "content/visuals/visuals.hpp"
#include "protocol/snapshot.hpp"
#include "session/session.hpp"
#include "tests/scripted_server/scenarios.hpp"
#include "tests/scripted_server/session_play.hpp"
#include "tests/scripted_server/session_state.hpp"

namespace vornhall::play::test {

using namespace ground;

/// The match's two heroes: the player's (team 0) and the enemy's (team 1).
inline constexpr std::uint16_t me = 1;
inline constexpr std::uint16_t foe = 2;

/// The newest snapshot of every poll of a scripted match, by ticks after the welcome.
struct ScriptedSnapshots {
    std::map<std::uint64_t, protocol::Snapshot> by_offset;

    /// The first snapshot at or after `offset` ticks from the welcome.
    [[nodiscard]] const protocol::Snapshot& at(std::uint64_t offset) const {
        const auto found = by_offset.lower_bound(offset);
        EXPECT_NE(found, by_offset.end()) << "no snapshot " << offset << " ticks in";
        return found != by_offset.end() ? found->second : by_offset.rbegin()->second;
    }
};

/// The id of a trap or area of the built-in pack by its global name.
[[nodiscard]] inline content::TrapId trap_named(std::string_view name) {
    const std::optional<content::TrapId> id =
        content::find_trap_by_name(*scripted::builtin_pack(), name);
    EXPECT_TRUE(id.has_value()) << name;
    return id.value_or(0);
}
[[nodiscard]] inline content::AreaId area_named(std::string_view name) {
    const std::optional<content::AreaId> id =
        content::find_area_by_name(*scripted::builtin_pack(), name);
    EXPECT_TRUE(id.has_value()) << name;
    return id.value_or(0);
}

/// A ground item as the script puts it down: `key`, at (x, y) metres, armed at `armed_at`.
[[nodiscard]] inline protocol::GroundObject ground_item(std::uint32_t key,
                                                        protocol::GroundKind kind,
                                                        std::uint16_t owner, float x, float y,
                                                        std::uint64_t armed_at) {
    return protocol::GroundObject{key,
                                  kind,
                                  owner,
                                  static_cast<std::int16_t>(x * 100.0f),
                                  static_cast<std::int16_t>(y * 100.0f),
                                  0,
                                  static_cast<std::uint32_t>(armed_at),
                                  0};
}

/// Plays a Nagrand match of `me` (a hunter standing at the origin) against `foe` (a warlock
/// at (10, 0)) for 120 ticks, with the steps `script` adds, and keeps its snapshots.
[[nodiscard]] inline ScriptedSnapshots scripted_snapshots(
    const std::function<void(scripted::ScenarioBuilder&)>& script) {
    scripted::ScenarioBuilder b(scripted::builtin_pack(), "ground");
    b.arena("nagrand")
        .hero({me, 0, "hunter", "beast_mastery", "Ana", false})
        .hero({foe, 1, "warlock", std::nullopt, "Bo", false})
        .stand(me, {0.0f, 0.0f})
        .stand(foe, {10.0f, 0.0f})
        .play_as(me)
        .match(10)
        .at(120, [](scripted::ScriptRun& run) { run.leave_world(); });
    script(b);
    auto built = b.build();
    EXPECT_TRUE(built.has_value()) << (built ? "" : built.error().message);
    ScriptedSnapshots snapshots;
    if (!built) {
        return snapshots;
    }
    const std::uint64_t welcome = (*built)->start_tick;
    scripted::PlayOptions options;
    options.max_frames = 400;
    options.on_frame = [&](session::GameSession& session, auto, session::InputState&) {
        if (!session.match.snapshots.empty()) {
            const protocol::Snapshot& newest = session.match.snapshots.back();
            snapshots.by_offset.emplace(newest.tick - welcome, newest);
        }
    };
    (void)scripted::play_with_session(*built, options);
    return snapshots;
}

/// The ground plugin over a session, the built-in pack and the given looks and sounds.
class GroundWorld {
public:
    /// `more` adds plugins first (the transform and render plugins of a picture test).
    explicit GroundWorld(session::GameSession session, content::visuals::Visuals looks = {},
                         content::sounds::ResolvedSounds sounds = {},
                         const std::function<void(ecs::App&)>& more = {}) {
        app_.add_plugins(ecs::MinimalPlugins{}, asset::AssetPlugin{});
        if (more) {
            more(app_);
        }
        clock_ = &ecs::use_manual_clock(app_);
        wc3::add_wc3_asset_types(app_);
        render::init_loaded_images(app_);
        online::NetState net = online::make_net_state(nullptr);
        net.clocks.monotonic = [this] { return now; };
        net.session = std::move(session);
        app_.insert_non_send_resource(std::move(net))
            .insert_resource(Content{scripted::builtin_pack()})
            .insert_resource(std::move(looks))
            .insert_resource(
                Sounds{std::make_shared<const content::sounds::ResolvedSounds>(std::move(sounds))})
            .init_resource<render::RenderWorld>()
            .add_message<wc3::SoundCue>();
        add_app_states(app_);
        app_.configure_sets(ecs::Update,
                            ecs::chain_sets(PlaySet::Input, PlaySet::Session, PlaySet::Present))
            .configure_sets(ecs::Update,
                            ecs::sets(PlaySet::Present).run_if(ecs::state_exists<InWorld>()));
        app_.add_plugins(ground::GroundPlugin{});
        go(AppState::Match);
    }

    void go(AppState state) {
        app_.world().resource<ecs::NextState<AppState>>().set(state);
        frame();
    }
    /// One frame of `seconds`: the frame clock and the network's clock move on first.
    void frame(double seconds = 1.0 / 60.0) {
        const auto step = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::duration<double>(seconds));
        clock_->advance(step);
        now += step;
        app_.update();
    }
    /// The session receives `snapshot` as its newest; one frame runs.
    void receive(const protocol::Snapshot& snapshot) {
        net().session->match.snapshots.push(snapshot);
        frame();
    }

    /// Loads a manifest that lists these Warcraft III texture paths.
    void load_manifest(const std::vector<std::string>& textures) {
        wc3::ManifestAsset manifest;
        for (const std::string& path : textures) {
            manifest.files[path] =
                wc3::ManifestFile{"textures/" + std::to_string(manifest.files.size()) + ".mip.png",
                                  wc3::file_kind::Texture{64, 64}, 100};
        }
        world().insert_resource(wc3::ManifestHandle{
            world().resource<asset::Assets<wc3::ManifestAsset>>().add(std::move(manifest))});
    }

    [[nodiscard]] online::NetState& net() { return app_.world().resource<online::NetState>(); }
    [[nodiscard]] ecs::World& world() { return app_.world(); }
    [[nodiscard]] ecs::App& app() { return app_; }
    [[nodiscard]] Marks& marks() { return world().resource<Marks>(); }
    /// The mark of `key`; fails the test without one.
    [[nodiscard]] const MarkParts& mark(std::uint32_t key) {
        static const MarkParts none{};
        const auto found = marks().by_key.find(key);
        EXPECT_NE(found, marks().by_key.end()) << "no mark " << key;
        return found != marks().by_key.end() ? found->second : none;
    }
    /// The base colour of the ring of `key`'s mark.
    [[nodiscard]] glm::vec4 ring_color(std::uint32_t key) {
        const render::MeshMaterial3d* material =
            world().get<render::MeshMaterial3d>(mark(key).circle);
        if (material == nullptr) {
            ADD_FAILURE() << "the ring of " << key << " has no material";
            return {};
        }
        return world()
            .resource<render::RenderWorld>()
            .materials.get(material->material)
            ->base_color;
    }
    /// Every sound cue written since the last call.
    [[nodiscard]] std::vector<wc3::SoundCue> cues() {
        auto& messages = world().resource<ecs::Messages<wc3::SoundCue>>();
        const auto [older, newer] = messages.since(cursor_);
        cursor_ = messages.next_id();
        std::vector<wc3::SoundCue> out(older.begin(), older.end());
        out.insert(out.end(), newer.begin(), newer.end());
        return out;
    }

    net::Clock::time_point now = net::Clock::time_point{} + std::chrono::hours(1);

private:
    ecs::App app_;
    ecs::ManualClock* clock_ = nullptr;
    std::uint64_t cursor_ = 0;
};

}  // namespace vornhall::play::test
