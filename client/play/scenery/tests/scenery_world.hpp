#pragma once
// The scenery plugin's fixture: a headless app with the app states, the settings, the colour
// grade, no game connection, the model plugin serving the scenery fixture pack, a content
// pack of eight small arena maps (map 0 named after the fixture pack's lightmaps, map 4 with
// floors, map 5 with none), one scenery text per arena, and the scenery and floors plugins. Probes
// count the frames in which `WorldScenery` was written (the parses) and the suns the builds
// spawned.
//
//     SceneryWorld s;
//     s.enter(AppState::Town, 2);
//     EXPECT_EQ(s.parses(), 1);

#include <chrono>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/app/state.hpp"
#include "engine/app/testing.hpp"

#include "client/art/fixtures.hpp"
#include "client/base/states.hpp"
#include "client/online/net_state.hpp"
#include "client/play/floors/floors.hpp"
#include "client/play/scene/grade.hpp"
#include "client/play/scenery/scenery.hpp"
#include "client/play/scenery/scenery_plugin.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/settings/settings.hpp"
#include "client/wc3/tests/model_app.hpp"
#include "content/pack/pack.hpp"

namespace vornhall::play::scenery::testing {

/// The map index with three floors ("deck", a slab; "step", solid; "ramp") and the one with
/// none.
inline constexpr std::uint8_t floors_map = 4;
inline constexpr std::uint8_t bare_map = 5;

/// A scenery text that checks against any of the fixture's maps: one tile of the fixture
/// pack's rock, `more` after it.
[[nodiscard]] inline std::string scenery_text(std::string_view more = "") {
    return fmt::format(R"(Scenery(
    tiles: [Tile(id: "rock", texture: "{}")],
    extent: 8.0,
    paint: [Fill("rock")],
    {}
))",
                       art::scenery_narrow_atlas_path, more);
}

/// The fixture's floors: a slab deck 3 m up (0.4 m thick) over x, y in [-2, 2], a solid
/// step, and a ramp from (6, 0) to (10, 0) rising from 0.5 to 2.5 m.
[[nodiscard]] inline std::vector<content::CheckedFloor> fixture_floors() {
    content::CheckedFloor deck;
    deck.name = "deck";
    deck.shape =
        content::convex::Polygon{{{-2.0f, -2.0f}, {2.0f, -2.0f}, {2.0f, 2.0f}, {-2.0f, 2.0f}}};
    deck.height = content::height::Flat{3.0f};
    deck.underside = 0.4f;
    content::CheckedFloor step;
    step.name = "step";
    step.shape = content::convex::Circle{{-6.0f, 0.0f}, 1.5f};
    step.height = content::height::Flat{0.5f};
    content::CheckedFloor ramp;
    ramp.name = "ramp";
    ramp.shape =
        content::convex::Polygon{{{6.0f, -1.0f}, {10.0f, -1.0f}, {10.0f, 1.0f}, {6.0f, 1.0f}}};
    ramp.height = content::height::Ramp{{6.0f, 0.0f}, {10.0f, 0.0f}, 0.5f, 2.5f};
    return {deck, step, ramp};
}

/// Eight arena maps; map 0 is named after the fixture pack's lightmaps.
[[nodiscard]] inline std::shared_ptr<const content::Pack> fixture_pack() {
    auto pack = std::make_shared<content::Pack>();
    for (std::size_t i = 0; i < std::size(arena_names); ++i) {
        content::ZizorGeometry map;
        map.name = i == 0 ? std::string(art::scenery_arena) : std::string(arena_names[i]);
        if (i == floors_map) {
            map.floors = fixture_floors();
        }
        pack->maps.push_back(std::move(map));
    }
    return pack;
}

/// One valid scenery text per arena.
[[nodiscard]] inline std::vector<std::string> fixture_texts() {
    return std::vector<std::string>(std::size(arena_names), scenery_text());
}

/// How often the probes saw the scenery parsed and spawned (resource).
struct Probed {
    int parses = 0;
    int spawns = 0;
};

inline void probe_parses(ecs::Res<WorldScenery> parsed, ecs::ResMut<Probed> probed) {
    if (parsed.is_changed()) {
        ++probed->parses;
    }
}

inline void probe_spawns(ecs::Query<ecs::Entity, ecs::Added<Sun>> suns,
                         ecs::ResMut<Probed> probed) {
    for ([[maybe_unused]] ecs::Entity sun : suns) {
        ++probed->spawns;
    }
}

/// What the fixture app is built with.
struct SceneryWorldOptions {
    /// The scenery texts, by arena number (none: the built-in texts).
    std::vector<std::string> texts = fixture_texts();
    /// Whether the manifest's read waits for `release_manifest`.
    bool hold_manifest = false;
    /// Whether the scenery plugin is added (without it a test sets `WorldScenery` itself).
    bool with_scenery = true;
    /// The content's arena maps (the fixture's eight unless given).
    std::shared_ptr<const content::Pack> pack = nullptr;
    /// The asset pack served (the scenery fixture pack unless given).
    const art::AssetPack* assets = nullptr;
};

class SceneryWorld {
public:
    explicit SceneryWorld(SceneryWorldOptions options = {}) {
        ecs::App& app = model.app;
        add_app_states(app);
        app.insert_resource(Settings{})
            .insert_resource(Content{options.pack ? options.pack : fixture_pack()})
            .init_resource<MatchMap>()
            .init_resource<Probed>();
        // NOTE: no game connection: the under-deck flag finds no session.
        app.world().init_resource<online::NetState>();
        if (!options.texts.empty()) {
            app.insert_resource(SceneryTexts{std::move(options.texts)});
        }
        app.add_plugins(GradePlugin{});
        model.add_plugin();
        if (options.with_scenery) {
            app.add_plugins(SceneryPlugin{});
        } else {
            app.init_resource<WorldScenery>();
        }
        app.add_plugins(FloorsPlugin{});
        app.add_systems(ecs::Update, ecs::system(probe_parses).after(SceneryParsed{}))
            .add_systems(ecs::PostUpdate, probe_spawns);
        if (options.hold_manifest) {
            model.source().hold("manifest.bin");
        }
        model.serve(options.assets != nullptr ? *options.assets : art::scenery_pack());
        if (!options.hold_manifest) {
            is_manifest_loaded = model.settle_manifest();
        } else {
            model.frame();
        }
        probed() = Probed{};
    }

    /// Sets the arena and enters `state` in the next frame.
    void enter(AppState state, std::uint8_t map) {
        match_map().index = map;
        world().resource<ecs::NextState<AppState>>().set(state);
        model.frame();
    }
    /// Goes to the lobby in the next frame; the arena becomes none, as the world's end does.
    void leave() {
        world().resource<ecs::NextState<AppState>>().set(AppState::Lobby);
        model.frame();
        match_map().index = MatchMap::none;
    }
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            model.frame();
        }
    }
    /// Lets the held manifest be read, and runs frames until it has loaded (at most ~3 s).
    bool release_manifest() {
        model.source().open_gate();
        for (int i = 0; i < 600; ++i) {
            if (manifest_loaded()) {
                return true;
            }
            model.frame();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        return false;
    }
    [[nodiscard]] bool manifest_loaded() {
        const auto handle = world().resource<wc3::ManifestHandle>().handle;
        return world().resource<asset::Assets<wc3::ManifestAsset>>().get(handle) != nullptr;
    }

    [[nodiscard]] int parses() { return probed().parses; }
    [[nodiscard]] int spawns() { return probed().spawns; }
    /// How many entities carry `T`.
    template <class T>
    [[nodiscard]] int count() {
        int n = 0;
        for ([[maybe_unused]] ecs::Entity e : world().query<ecs::Entity, ecs::With<T>>()) {
            ++n;
        }
        return n;
    }
    /// The names of the entities that show a mesh with `material`, sorted.
    [[nodiscard]] std::vector<std::string> shown_with(
        render::Handle<render::StandardMaterial> material) {
        std::vector<std::string> names;
        for (auto [name, shown] :
             world().query<const ecs::Name&, const render::MeshMaterial3d&>()) {
            if (shown.material == material) {
                names.push_back(name.value);
            }
        }
        std::ranges::sort(names);
        return names;
    }

    [[nodiscard]] ecs::World& world() { return model.world(); }
    [[nodiscard]] MatchMap& match_map() { return world().resource<MatchMap>(); }
    [[nodiscard]] Probed& probed() { return world().resource<Probed>(); }
    [[nodiscard]] WorldScenery& scenery() { return world().resource<WorldScenery>(); }
    [[nodiscard]] Settings& settings() { return world().resource<Settings>(); }

    wc3::testing::ModelApp model;
    bool is_manifest_loaded = false;
};

}  // namespace vornhall::play::scenery::testing
