/*
 * Checks how Wc3Plugin sets itself up in an app: which resources it starts, which it leaves alone,
 * what it does when idle, and where its systems sit in the schedules. The resource and request
 * tests go through ModelApp, and whatever has to exist before the plugin is inserted before
 * add_plugin. The schedule test uses a bare App and runs no frame, reading the system names in
 * their sorted order. Its two tables belong together: row n is rows[n - 1], and from row 5 on its
 * step is steps[n - 5].
 */
#include "client/wc3/wc3_plugin.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/art/fixtures.hpp"
#include "client/base/play_set.hpp"
#include "client/settings/settings_plugin.hpp"
#include "client/wc3/animation/feet.hpp"
#include "client/wc3/effects/effects.hpp"
#include "client/wc3/effects/startup_assets.hpp"
#include "client/wc3/image/sharp.hpp"
#include "client/wc3/model/cache.hpp"
#include "client/wc3/model/spawn.hpp"
#include "client/wc3/sound/sound.hpp"
#include "client/wc3/tests/model_app.hpp"

namespace vornhall::wc3 {
namespace {
namespace wc3_plugin_test {

using namespace vornhall::ecs;
using testing::ModelApp;

// No frame runs here, so the clocks, counters and containers are seen exactly as the plugin leaves
// them, before any system can touch them.
TEST(Wc3Plugin, StartsEveryResourceWithItsInitialValue) {
    ModelApp model;
    model.add_plugin();
    World& world = model.world();

    EXPECT_EQ(world.resource<SoundVolumes>(),
              (SoundVolumes{1.0f, 0.8f, 0.9f, 0.6f, 0.35f, 0.3f, true}));
    EXPECT_EQ(world.resource<LoadingFade>(), (LoadingFade{1.0f, 0, false}));
    EXPECT_TRUE(world.resource<PreloadSounds>().enabled);
    EXPECT_FALSE(world.resource<Listener>().position.has_value());
    const ModelCache& cache = world.resource<ModelCache>();
    EXPECT_FALSE(cache.effect_mesh.has_value());
    EXPECT_TRUE(cache.cached_models.empty() && cache.cached_textures.empty() &&
                cache.identity_bind_poses.empty());
    EXPECT_EQ(cache.stamp, 0u);
    EXPECT_EQ(cache.since_check, 0.0f);
    EXPECT_TRUE(world.resource<MadeTextures>().by_path.empty());
    EXPECT_EQ(world.resource<ParticleBudget>(),
              (ParticleBudget{{}, std::numeric_limits<float>::infinity()}));
    const SoundState& sound = world.resource<SoundState>();
    EXPECT_TRUE(sound.last_played.empty() && sound.last_variant.empty() && sound.bursts.empty() &&
                sound.handles.empty());
    EXPECT_EQ(sound.random, 0x2545F4914F6CDD1DULL);
    EXPECT_EQ(sound.clock, 0.0);
    EXPECT_FALSE(sound.preloaded);
    const SharpImages& sharp = world.resource<SharpImages>();
    EXPECT_TRUE(sharp.sources.empty() && sharp.copies.empty() && sharp.copy_sources.empty() &&
                sharp.pending.empty());
    EXPECT_TRUE(world.resource<Plants>().by_sequence.empty());

    // Only the presence of the message queues is checked. A system that reads or writes one of
    // these messages needs its queue to exist from the first frame.
    EXPECT_TRUE(world.has_resource<Messages<SoundCue>>());
    EXPECT_TRUE(world.has_resource<Messages<StopHeld>>());
    EXPECT_TRUE(world.has_resource<Messages<PreloadSound>>());
    EXPECT_TRUE(world.has_resource<Messages<Footprint>>());
    EXPECT_TRUE(world.has_resource<Messages<FootPlant>>());
}

// Each resource gets a value that differs from its initial one, so a plugin that overwrote instead
// of keeping would be caught. No frame runs after add_plugin, so the placeholder contents below
// are never used by a system.
TEST(Wc3Plugin, KeepsEveryResourceInsertedBeforeIt) {
    ModelApp model;
    World& world = model.world();
    // The settings plugin built first puts the player's volumes in.
    settings::Settings settings;
    settings.volume = {0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.0f, false};
    world.insert_resource(settings);
    model.app.add_plugins(settings::SettingsPlugin{});
    // The same seven values as settings.volume, in the same order. Every one differs from the
    // plugin's initial volumes, so a single field that fell back would break the equality.
    const SoundVolumes volumes{0.5f, 0.4f, 0.3f, 0.2f, 0.1f, 0.0f, false};
    world.insert_resource(LoadingFade{0.25f, 4, true});
    world.insert_resource(PreloadSounds{false});
    world.insert_resource(Listener{glm::vec3(1.0f, 2.0f, 3.0f)});
    ModelCache cache;
    cache.stamp = 7;
    // Moved in, as are the other resources that hold containers; the local must not be read
    // afterwards, and the checks go through the world instead.
    world.insert_resource(std::move(cache));
    MadeTextures made;
    made.by_path["made.png"] = {};
    world.insert_resource(std::move(made));
    world.insert_resource(ParticleBudget{{{3.0f, 9}}, 40.0f});
    SoundState sound;
    sound.random = 99;
    world.insert_resource(std::move(sound));
    SharpImages sharp;
    // A default Entity is enough, because only the size of the set is compared later.
    sharp.pending.insert(Entity{});
    world.insert_resource(std::move(sharp));
    Plants plants;
    // The null plant data is never followed; the entry exists just to be counted.
    plants.by_sequence[{asset::AssetId<ModelAsset>{5}, 1}] = nullptr;
    world.insert_resource(std::move(plants));

    model.add_plugin();

    EXPECT_EQ(world.resource<SoundVolumes>(), volumes);
    EXPECT_EQ(world.resource<LoadingFade>(), (LoadingFade{0.25f, 4, true}));
    EXPECT_FALSE(world.resource<PreloadSounds>().enabled);
    EXPECT_EQ(world.resource<Listener>().position, glm::vec3(1.0f, 2.0f, 3.0f));
    EXPECT_EQ(world.resource<ModelCache>().stamp, 7u);
    EXPECT_TRUE(world.resource<MadeTextures>().by_path.contains("made.png"));
    EXPECT_EQ(world.resource<ParticleBudget>(), (ParticleBudget{{{3.0f, 9}}, 40.0f}));
    EXPECT_EQ(world.resource<SoundState>().random, 99u);
    EXPECT_EQ(world.resource<SharpImages>().pending.size(), 1u);
    EXPECT_EQ(world.resource<Plants>().by_sequence.size(), 1u);
}

// An idle plugin must not mark anything as changed, since a write in every frame would wake
// whatever watches for changes even with no model in the world.
TEST(Wc3Plugin, WithoutRequestsEverySystemRunsAndWritesNothing) {
    ModelApp model;
    model.add_plugin();
    model.serve(art::minimal_pack());
    // Capturing starts before the manifest settles, so lines logged while it loads are searched
    // too.
    LogCapture log;
    ASSERT_TRUE(model.settle_manifest());
    // One frame outside the count lets the systems get their first run behind them, so that work
    // done once is not taken for a write in every frame.
    model.frame();
    // Three seconds of frames: the cache makes a check in them.
    model.world().resource<TimeStep>().fixed = std::chrono::milliseconds(1000) / 60;
    // The step is a whole number of milliseconds, 1000 / 60 = 16, so these 180 frames cover 2.88
    // seconds of game time.
    const FrameWrites writes = count_frame_writes(model.app, 180);
    EXPECT_EQ(writes.total, 0u) << writes.describe();
    // The stamp starts at 0, so 1 shows that the cache did its timed work even though no model was
    // requested.
    EXPECT_EQ(model.world().resource<ModelCache>().stamp, 1u);
    EXPECT_EQ(log.count("is skipped"), 0) << log.text();
    EXPECT_EQ(log.count("wc3::"), 0) << log.text();
}

/// Inserts one request in the second frame.
struct RequestAtFrame {
    // Counts runs of insert_request, not frames of the app, so frames before the system was added
    // do not matter.
    int frame = 0;
    Entity request;
};
// The entity id is known at once, but the Wc3Model arrives only when the commands are applied.
// Whether the model chain sees it in the same frame therefore depends on which of the two runs
// first.
void insert_request(ResMut<RequestAtFrame> at, Commands cmds) {
    // Compared for equality, so later frames do not spawn further requests.
    if (++at->frame == 2) {
        at->request = cmds.spawn(Wc3Model{std::string(art::minimal_model_path)}).id();
    }
}

// Runs the same request under both forced orders. Placed before the chain, the request is picked
// up in frame 2, the frame that spawns it; placed after, it has to wait for frame 3.
TEST(Wc3Plugin, ARequestFromThePresentPhaseSettlesInItsFrameOrTheNext) {
    // The executor may run the phase before or after the model chain; both must work.
    for (const bool before_models : {true, false}) {
        SCOPED_TRACE(before_models ? "before the model chain" : "after the model chain");
        ModelApp model;
        model.add_plugin();
        const art::AssetPack pack = art::minimal_pack();
        model.serve(pack);
        // NOTE: the model stays loading, so the request is not spawned away meanwhile.
        model.source().hold(pack.manifest.files.at(std::string(art::minimal_model_path)).path);
        ASSERT_TRUE(model.settle_manifest());
        // Added only once the manifest has settled, so the counter starts from zero with the
        // frames below.
        model.app.init_resource<RequestAtFrame>();
        if (before_models) {
            model.app.add_systems(
                Update,
                system(insert_request).in_set(base::PlaySet::Present).before(Wc3Systems::Models));
        } else {
            model.app.add_systems(
                Update,
                system(insert_request).in_set(base::PlaySet::Present).after(Wc3Systems::Models));
        }
        model.frame();
        model.frame();
        const Entity request = model.world().resource<RequestAtFrame>().request;
        ASSERT_FALSE(request.is_null());
        // This is the end of the spawning frame. LoadingModel is expected here only in the pass
        // where the request came before the chain, which also proves that the ordering constraint
        // took effect.
        EXPECT_EQ(model.world().has<LoadingModel>(request), before_models);
        model.frame();
        EXPECT_TRUE(model.world().has<LoadingModel>(request));
        // Lets the held load finish before this pass's ModelApp is destroyed.
        model.source().open_gate();
    }
}

/// One row of the schedule: its schedule, its step and the system that fills it.
struct Row {
    // Counts from 1 without gaps, because the checks use it to index both tables. A new row in the
    // middle means renumbering the rows after it and adding its step at the same place in steps.
    int number;
    // Must be one of the four names that order_of knows.
    std::string_view schedule;
    // Has to match the name under which the system is registered, character for character, as the
    // lookup is by text.
    std::string_view system;
    /// Built here; rows of other modules get a stand-in named after their system.
    bool is_built;
};

constexpr Row rows[] = {
    {1, "Startup", "load_asset_manifest", true},
    {2, "Startup", "make_decal_mesh", true},
    {3, "Startup", "make_glow_noise_texture", true},
    {4, "First", "count_down_loading_hold", true},
    {5, "Update", "trim_model_cache", true},
    {6, "Update", "request_models", true},
    {7, "Update", "spawn_models", true},
    {8, "Update", "build_weapon_glow", true},
    {9, "Update", "build_body_glows", true},
    {10, "Update", "update_team_colors", true},
    {11, "Update", "attach_models", true},
    {12, "Update", "play_requested_sequence", true},
    {13, "Update", "advance_animations", true},
    {14, "Update", "plant_feet", true},
    {15, "PostUpdate", "update_model_view", true},
    {16, "PostUpdate", "animate_models", true},
    {17, "PostUpdate", "tint_weapon_glow", true},
    {18, "PostUpdate", "update_body_glows", true},
    {19, "PostUpdate", "track_attachment_visibility", true},
    {20, "PostUpdate", "make_sharp_images", true},
    {21, "PostUpdate", "update_model_effects", true},
    {22, "PostUpdate", "play_model_events", true},
    {23, "PostUpdate", "place_footprints", true},
    {24, "PostUpdate", "fade_decals", true},
    {25, "PostUpdate", "end_one_shots", true},
    {26, "PostUpdate", "fade_loading_volume", true},
    {27, "PostUpdate", "place_ears", true},
    {28, "PostUpdate", "stop_held_sounds", true},
    {29, "PostUpdate", "play_sound_cues", true},
    {30, "PostUpdate", "follow_playing_sounds", true},
    {31, "PostUpdate", "fade_out_stopping_sounds", true},
    {32, "PostUpdate", "apply_sound_volumes", true},
};

/// The step of rows 5 to 32, in row order.
constexpr Wc3Step steps[] = {
    Wc3Step::TrimModelCache,
    Wc3Step::RequestModels,
    Wc3Step::SpawnModels,
    Wc3Step::AddWeaponGlows,
    Wc3Step::AddBodyGlows,
    Wc3Step::UpdateTeamColors,
    Wc3Step::AttachModels,
    Wc3Step::PlayRequestedSequence,
    Wc3Step::AdvanceAnimations,
    Wc3Step::PlantFeet,
    Wc3Step::UpdateModelView,
    Wc3Step::AnimateModels,
    Wc3Step::UpdateWeaponGlows,
    Wc3Step::UpdateBodyGlows,
    Wc3Step::TrackAttachmentVisibility,
    Wc3Step::MakeSharpImages,
    Wc3Step::UpdateModelParticles,
    Wc3Step::PlayModelEvents,
    Wc3Step::PlaceDecals,
    Wc3Step::FadeDecals,
    Wc3Step::EndOneShots,
    Wc3Step::FadeLoadingVolume,
    Wc3Step::PlaceEars,
    Wc3Step::StopHeldSounds,
    Wc3Step::PlaySoundCues,
    Wc3Step::FollowPlayingSounds,
    Wc3Step::FadeOutStoppingSounds,
    Wc3Step::ApplySoundVolumes,
};

// Does nothing when run; it only holds a place in the schedule. One function can fill several rows
// because each registration gets its own name.
void stand_in() {}

// Returns a copy of the order as it is now, so it must be asked again after systems are added. A
// name other than the first three falls through to PostUpdate, where a misspelt schedule would
// show up as a missing system.
std::vector<std::string> order_of(App& app, std::string_view schedule) {
    if (schedule == "Startup") {
        return app.schedule_order(Startup);
    }
    if (schedule == "First") {
        return app.schedule_order(First);
    }
    if (schedule == "Update") {
        return app.schedule_order(Update);
    }
    return app.schedule_order(PostUpdate);
}

TEST(Wc3Plugin, ScheduleHoldsEveryRowInItsPlace) {
    App app;
    // The transform and UI plugins are here for more than their resources: the checks below use
    // propagate_transforms and compute_layout as fixed points in PostUpdate.
    app.add_plugins(MinimalPlugins{}, transform::TransformPlugin{}, input::InputPlugin{},
                    ui::UiPlugin{});
    asset::testing::add_assets_on(app, std::make_shared<asset::testing::MemorySource>());
    app.add_plugins(Wc3Plugin{});
    for (const Row& row : rows) {
        const std::vector<std::string> order = order_of(app, row.schedule);
        const bool is_there = std::ranges::find(order, row.system) != order.end();
        EXPECT_EQ(is_there, row.is_built) << "row " << row.number << " " << row.system;
        if (!is_there && row.number >= 5) {
            const Wc3Step step = steps[row.number - 5];
            // Placed in the row's step and named like the missing system, so the order checks
            // below still find the name and go on to test the step itself.
            auto stand_in_for = system(stand_in).named(std::string(row.system)).in_set(step);
            if (row.schedule == "Update") {
                app.add_systems(Update, std::move(stand_in_for));
            } else {
                app.add_systems(PostUpdate, std::move(stand_in_for));
            }
        }
    }

    const std::vector<std::string> update = app.schedule_order(Update);
    const std::vector<std::string> post = app.schedule_order(PostUpdate);
    // A missing name is reported and yields the size of the order, a position past every system.
    // EXPECT is used because ASSERT cannot stand in a lambda that returns a value.
    const auto at = [](const std::vector<std::string>& order, std::string_view name) {
        const auto found = std::ranges::find(order, name);
        EXPECT_NE(found, order.end()) << name;
        return found - order.begin();
    };
    // Compares neighbours only, which is enough for the whole range; other systems may sit between
    // them. For 5 to 14 it starts with rows[4] against rows[5] and ends with rows[12] against
    // rows[13].
    const auto in_order = [&](const std::vector<std::string>& order, int first, int last) {
        for (int row = first; row < last; ++row) {
            EXPECT_LT(at(order, rows[row - 1].system), at(order, rows[row].system))
                << "rows " << row << " and " << row + 1;
        }
    };
    in_order(update, 5, 14);
    in_order(post, 15, 19);
    // Rows 20 to 25 are left out of these chains on purpose of the table's looser rules: they are
    // checked only against fixed points such as transform propagation, not against each other.
    in_order(post, 26, 32);
    const auto propagate = at(post, "propagate_transforms");
    for (int row = 15; row <= 19; ++row) {
        EXPECT_LT(at(post, rows[row - 1].system), propagate) << "row " << row;
    }
    EXPECT_LT(at(post, "make_sharp_images"), at(post, "compute_layout"));
    for (int row = 21; row <= 32; ++row) {
        EXPECT_GT(at(post, rows[row - 1].system), propagate) << "row " << row;
    }
    for (int row = 26; row <= 32; ++row) {
        EXPECT_GT(at(post, rows[row - 1].system), at(post, "play_model_events")) << "row " << row;
    }
}

}  // namespace wc3_plugin_test
}  // namespace
}  // namespace vornhall::wc3
