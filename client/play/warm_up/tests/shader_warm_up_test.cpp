// The shader warm-up: pieces shown a few a frame, the finish, the kept assets, rehearsals of
// spawned models and the effects' layers.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/asset/png.hpp"
#include "engine/ecs/hierarchy.hpp"

#include "client/play/warm_up/tests/curtain_fixture.hpp"
#include "client/play/warm_up/warm_up_internal.hpp"
#include "client/wc3/model/materials.hpp"

namespace vornhall::play::warm_up {
namespace {
namespace shader_warm_up_test {

using namespace vornhall::ecs;
using test::CurtainApp;
using Mode = transform::Visibility::Mode;

/// A running warm-up in the town, its curtain gone unless a test keeps it, and the warm-up
/// system run by hand with the settling the test sets.
class WarmingUp : public ::testing::Test {
protected:
    void SetUp() override {
        c.world().init_resource<asset::Assets<wc3::ModelAsset>>();
        c.go(AppState::Town);
        // Entering the town raises a curtain, and a curtain raises the number of pieces shown in a
        // frame. It goes here so that the tests see the slower pace of a warm-up in view.
        for (const Entity root : c.roots()) {
            c.world().despawn(root);
        }
        camera = c.world().spawn(Name{"stage camera"}, StageCamera{});
        // A stage that is set is what marks a warm-up as running; the finish and leaving the town
        // both clear it.
        c.res<WarmUp>().stage = std::pair{camera, 1.0f};
    }
    /// A hidden piece on the stage's layer.
    Entity piece() {
        return c.world().spawn(Piece{}, transform::Visibility{Mode::Hidden},
                               render::RenderLayers::layer(stage_layer));
    }
    /// Runs the warm-up once with `smooth` smooth and `quiet` quiet frames; the pieces it
    /// showed.
    std::size_t run(std::uint32_t smooth, std::uint32_t quiet = 0) {
        // Notes the pieces not yet shown before the system runs, so that afterwards only those
        // shown by this very run are counted.
        std::vector<Entity> hidden;
        for (auto [entity, marker] : c.world().query<Entity, const Piece&>()) {
            if (!marker.shown) {
                hidden.push_back(entity);
            }
        }
        // Written anew for each run, so the test alone decides how settled the renderer looks. The
        // system is then called directly, without an app frame that could measure these numbers
        // again or run the warm-up a second time.
        c.res<Settling>() = Settling{0, quiet, smooth};
        (void)c.world().run_system_once(detail::warm_up_shaders);
        return static_cast<std::size_t>(std::ranges::count_if(hidden, [&](Entity e) {
            // A run that finishes the warm-up despawns its pieces, so a noted entity may be gone;
            // it then counts as not shown.
            const Piece* now = c.world().get<Piece>(e);
            return now != nullptr && now->shown;
        }));
    }
    // Counts the pieces shown so far, including those hidden again. On the way it checks the rule
    // that ties the two fields to the visibility: a shown piece is in view while `frames_shown` is
    // below `piece_frames`, and hidden from then on.
    [[nodiscard]] std::size_t shown() {
        std::size_t count = 0;
        for (auto [marker, visibility] :
             c.world().query<const Piece&, const transform::Visibility&>()) {
            if (marker.shown) {
                EXPECT_EQ(visibility.mode,
                          marker.frames_shown < piece_frames ? Mode::Inherited : Mode::Hidden);
                ++count;
            }
        }
        return count;
    }
    CurtainApp c;
    Entity camera;
};

// Each case puts up 40 pieces and expects a number of newly shown ones per run. In view, the
// expected numbers all fit the smooth frames less two, kept between 1 and 16: 3 gives 1, 10 gives
// 8, 18 gives 16 and 4000 still gives 16. With 16 a run, the third run has only 8 of the 40 left.
TEST_F(WarmingUp, ShowsMorePiecesAFrameTheLongerFramesStaySmooth) {
    struct Case {
        std::string what;
        std::uint32_t smooth;
        bool curtain;
        std::vector<std::size_t> per_frame;
    };
    const std::vector<Case> cases = {
        {"right after a hitch", 0, false, {1, 1, 1}},
        {"three frames after", 3, false, {1}},
        {"ten smooth frames", 10, false, {8, 8}},
        {"eighteen", 18, false, {16, 16, 8}},
        {"far beyond", 4000, false, {16, 16, 8}},
        {"under a curtain", 0, true, {40}},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.what);
        std::vector<Entity> made;
        for (int i = 0; i < 40; ++i) {
            made.push_back(piece());
        }
        const Entity curtain = item.curtain ? c.world().spawn(Curtain{}) : Entity::null();
        for (const std::size_t expected : item.per_frame) {
            // The quiet count stays at its default of 0, which keeps the warm-up from finishing,
            // so the same stage serves every case.
            EXPECT_EQ(run(item.smooth), expected);
        }
        // Pieces left over, such as the 24 that two runs of 8 do not reach, would be shown in the
        // next case and spoil its counts.
        for (const Entity e : made) {
            c.world().despawn(e);
        }
        if (curtain != Entity::null()) {
            c.world().despawn(curtain);
        }
    }
    EXPECT_EQ(pieces_per_frame(2, false), 1u);
    EXPECT_EQ(pieces_per_frame(4, false), 2u);
    // The limit under a curtain is 96 even right after a hitch, which is why the case with a
    // curtain shows its 40 pieces in a single run.
    EXPECT_EQ(pieces_per_frame(0, true), 96u);
}

TEST_F(WarmingUp, APieceWaitsForItsDescendantsAndTheFinishForALaterQuietFrame) {
    c.source->put("skin.png", asset::encode_png(render::make_solid_image(2, 2, {5, 5, 5, 255})));
    // Holds the file back, so that the material below can be built while its texture is still
    // loading.
    c.source->hold("skin.png");
    const asset::Handle<render::Image> skin =
        c.res<asset::AssetServer>().load<render::Image>("skin.png");
    render::StandardMaterial look;
    look.base_color_texture = c.res<render::LoadedImages>().render_image(
        skin, c.res<asset::Assets<render::Image>>(), c.res<render::RenderWorld>());
    const render::Handle<render::StandardMaterial> material =
        c.res<render::RenderWorld>().materials.add(look);
    const Entity ready = piece();
    const Entity dressed = piece();
    // The mesh is not a piece itself, only a child of one. The piece has to look down through its
    // children to find the texture that is missing.
    const Entity mesh = c.world().spawn(render::MeshMaterial3d{material});
    ASSERT_TRUE(c.world().set_parent(mesh, dressed).has_value());

    // Twenty smooth frames would allow 16 pieces, so the count of 1 comes from the missing texture
    // and not from the pace.
    EXPECT_EQ(run(20, 5), 1u) << "the dressed piece's mesh waits for its texture";
    EXPECT_TRUE(c.world().get<Piece>(ready)->shown);
    EXPECT_FALSE(c.world().get<Piece>(dressed)->shown);
    c.source->open_gate();
    // NOTE: frames run the warm-up too; it rests while the texture comes.
    const auto stage = *c.res<WarmUp>().stage;
    // With the stage put away the system has nothing to do during the app's own frames. Otherwise
    // it would show the dressed piece there, before the next counted run.
    c.res<WarmUp>().stage.reset();
    ASSERT_TRUE(asset::testing::update_until(c.app, [&] {
        return c.res<asset::AssetServer>().is_loaded(skin) &&
               c.res<asset::Assets<render::Image>>().contains(skin.id());
    }));
    c.res<WarmUp>().stage = stage;
    LogCapture logs;
    EXPECT_EQ(run(20, 5), 1u);
    EXPECT_TRUE(c.res<WarmUp>().stage.has_value()) << "a frame that shows pieces never finishes";
    // The run above showed the dressed piece, and these are its next `piece_frames` - 1 runs. It
    // is still in view after the last of them, so even five quiet frames do not finish the
    // warm-up.
    for (std::uint32_t frame = 1; frame < piece_frames; ++frame) {
        EXPECT_EQ(run(20, 5), 0u);
        EXPECT_TRUE(c.res<WarmUp>().stage.has_value()) << "the dressed piece is still shown";
    }
    // This run hides the dressed piece, the last one in view, but two quiet frames are one too
    // few. The next run brings three and finishes without showing anything.
    EXPECT_EQ(run(20, 2), 0u);
    EXPECT_TRUE(c.res<WarmUp>().stage.has_value()) << "pipelines are still being added";
    EXPECT_EQ(run(20, 3), 0u);
    const WarmUp& done = c.res<WarmUp>();
    EXPECT_TRUE(done.warmed);
    EXPECT_FALSE(done.stage.has_value());
    EXPECT_FALSE(c.world().is_alive(ready));
    // The mesh carries no piece marker; it goes because despawning a piece takes its children
    // along.
    EXPECT_FALSE(c.world().is_alive(mesh));
    EXPECT_FALSE(c.world().is_alive(camera));
    EXPECT_EQ(logs.count("warmed up the match's shaders in"), 1) << logs.text();
    EXPECT_EQ(logs.count("(2 pieces, 0 models and textures kept)"), 1)
        << "the mesh inherits no layer without the renderer: " << logs.text();
}

// Two pieces shown one run apart must also be hidden one run apart. The runs report five quiet
// frames, more than the finish needs, so while a piece is in view only that piece keeps the stage
// standing.
TEST_F(WarmingUp, HidesEachPieceAgainAfterItsFramesAndFinishesOnlyThen) {
    const Entity early = piece();
    EXPECT_EQ(run(0, 5), 1u) << "right after a hitch one piece a frame";
    const Entity late = piece();
    EXPECT_EQ(run(0, 5), 1u);
    // Reads the visibility without a null check, so it may only be asked while the pieces live,
    // that is before the finish.
    const auto mode_of = [&](Entity e) { return c.world().get<transform::Visibility>(e)->mode; };
    // Both in view until the early one has had its frames; the stage stands throughout.
    for (std::uint32_t frame = 0; frame + 1 < piece_frames; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_EQ(mode_of(early), Mode::Inherited);
        EXPECT_EQ(mode_of(late), Mode::Inherited);
        EXPECT_TRUE(c.res<WarmUp>().stage.has_value()) << "a piece is still in view";
        EXPECT_EQ(run(0, 5), 0u);
    }
    EXPECT_EQ(mode_of(early), Mode::Hidden) << "drawn for its frames, then left out of view";
    EXPECT_EQ(mode_of(late), Mode::Inherited);
    EXPECT_TRUE(c.res<WarmUp>().stage.has_value());
    // Hides the late piece with no quiet frame reported, which separates the two conditions:
    // nothing is in view any more, yet the warm-up goes on.
    EXPECT_EQ(run(0, 0), 0u);
    EXPECT_EQ(mode_of(late), Mode::Hidden);
    EXPECT_EQ(shown(), 2u);
    EXPECT_TRUE(c.res<WarmUp>().stage.has_value()) << "hidden, but the renderer is not quiet";
    EXPECT_EQ(run(0, 3), 0u);
    EXPECT_TRUE(c.res<WarmUp>().warmed);
    EXPECT_FALSE(c.world().is_alive(early));
    EXPECT_FALSE(c.world().is_alive(late));
}

TEST_F(WarmingUp, ShowsNoPieceOnceTheAppIsAskedToEnd) {
    for (int i = 0; i < 4; ++i) {
        piece();
    }
    c.world().write_message(AppExit::success());
    // A full app frame instead of `run`, so that the system meets the quit message in its place in
    // the schedule.
    c.app.update();
    EXPECT_EQ(shown(), 0u) << "the frame that ends the app compiles nothing new";
    c.app.update();
    // The second update has no new quit message. How many pieces it shows depends on the pace the
    // app measured itself, so the test asks only for more than none.
    EXPECT_GT(shown(), 0u) << "without a quit the pieces go on";
}

TEST_F(WarmingUp, NoPiecesFinishOnTheFirstQuietRun) {
    LogCapture logs;
    // No run has to show or hide anything first, so three quiet frames are enough at once, even
    // with no smooth frame.
    EXPECT_EQ(run(0, 3), 0u);
    EXPECT_TRUE(c.res<WarmUp>().warmed);
    EXPECT_EQ(logs.count("(0 pieces, 0 models and textures kept)"), 1) << logs.text();
}

TEST_F(WarmingUp, KeepsEachModelAndTextureOfTheStageOnce) {
    c.source->put("a.png", asset::encode_png(render::make_solid_image(1, 1, {1, 2, 3, 255})));
    c.source->put("b.png", asset::encode_png(render::make_solid_image(1, 1, {3, 2, 1, 255})));
    asset::AssetServer& server = c.res<asset::AssetServer>();
    const asset::Handle<render::Image> a = server.load<render::Image>("a.png");
    const asset::Handle<render::Image> b = server.load<render::Image>("b.png");
    const auto stage = *c.res<WarmUp>().stage;
    // The stage is put away while the files load. There are no pieces yet, so a frame that found
    // the renderer quiet could finish the warm-up before the test has begun.
    c.res<WarmUp>().stage.reset();
    ASSERT_TRUE(asset::testing::update_until(c.app, [&] {
        return server.is_loaded(a) && server.is_loaded(b);
    }));
    c.res<WarmUp>().stage = stage;
    // Each call adds a new material, so two calls with one image give two materials that share a
    // texture.
    const auto material_of = [&](const asset::Handle<render::Image>& image) {
        render::StandardMaterial look;
        look.base_color_texture = c.res<render::LoadedImages>().render_image(
            image, c.res<asset::Assets<render::Image>>(), c.res<render::RenderWorld>());
        return c.res<render::RenderWorld>().materials.add(look);
    };
    const asset::Handle<wc3::ModelAsset> model =
        c.res<asset::Assets<wc3::ModelAsset>>().add(wc3::ModelAsset{});
    wc3::ModelInstance instance;
    instance.model = model;
    // Two pieces with the same model and two meshes with the same texture: the finish meets each
    // asset twice and must keep it once, which makes two handles and not four.
    for (int i = 0; i < 2; ++i) {
        const Entity rehearsal = piece();
        c.world().insert(rehearsal, instance);
        // Meshes inherit the stage's layer; two materials share one texture.
        c.world().spawn(render::InheritedRenderLayers{render::RenderLayers::layer(stage_layer)},
                        render::MeshMaterial3d{material_of(a)});
    }
    // A mesh that is on another layer besides the stage's is not the warm-up's own, so its texture
    // b must not be kept.
    const Entity both = c.world().spawn(render::RenderLayers::layer(stage_layer).with(1),
                                        render::MeshMaterial3d{material_of(b)});
    (void)both;
    // This mesh has no layers at all and so is not on the stage either; b is offered in two ways
    // and must be left out in both.
    c.world().spawn(render::MeshMaterial3d{material_of(b)});
    EXPECT_EQ(run(20, 5), 2u);
    // The last of these runs hides both pieces and, with five quiet frames reported, finishes at
    // once; hiding and finishing need no separate runs.
    for (std::uint32_t frame = 0; frame < piece_frames; ++frame) {
        EXPECT_EQ(run(20, 5), 0u);
    }
    const WarmUp& done = c.res<WarmUp>();
    ASSERT_TRUE(done.warmed);
    std::vector<asset::UntypedHandle> expected = {model.untyped(), a.untyped()};
    // Only the expected handles are sorted, so the kept ones must already be in order and free of
    // duplicates to be equal.
    std::ranges::sort(expected);
    EXPECT_EQ(done.kept, expected) << "b is on layers 7 and 1, or not on the stage";
    // A weak handle would be equal to nothing that holds its asset; only a strong one keeps the
    // models and textures loaded after the stage is gone.
    for (const asset::UntypedHandle& handle : done.kept) {
        EXPECT_TRUE(handle.is_strong());
    }
}

TEST(WarmUpStates, NothingRunsInAMatchAndLeavingTheTownAbandonsTheWarmUp) {
    CurtainApp c;
    c.go(AppState::Match);
    const Entity camera = c.world().spawn(StageCamera{});
    // The stage is set by hand with a hidden piece waiting, so the system has work it could do;
    // that the piece stays hidden for a second is due to the state alone.
    c.res<WarmUp>().stage = std::pair{camera, 0.0f};
    const Entity lone = c.world().spawn(Piece{}, transform::Visibility{Mode::Hidden});
    c.run_for(1.0);
    EXPECT_FALSE(c.world().get<Piece>(lone)->shown) << "no warm-up work in a match";
    EXPECT_TRUE(c.res<WarmUp>().stage.has_value());

    c.go(AppState::Town);
    c.res<WarmUp>().rehearsals = 4;
    c.res<WarmUp>().rehearsed.insert("units/a.mdx");
    // A piece whose model has no instance yet leaves the warm-up in the middle of its work when
    // the town is left.
    c.world().spawn(wc3::Wc3Model{.path = "units/a.mdx"}, Piece{},
                    transform::Visibility{Mode::Hidden});
    c.frame();
    c.go(AppState::Lobby);
    // Neither running nor finished is the state from which a warm-up may start, so the next visit
    // to the town can begin one again.
    EXPECT_FALSE(c.res<WarmUp>().stage.has_value());
    EXPECT_EQ(c.res<WarmUp>().rehearsals, 4u) << "only the stage is forgotten";
    EXPECT_FALSE(c.res<WarmUp>().warmed);
}

/// Whether a warm-up may start now, asked as the starting system asks it.
bool warm_up_can_start(CurtainApp& c) {
    // The query and resource parameters exist only inside a system, so the check runs in one made
    // for a single call and hands its answer out through this variable.
    bool result = false;
    (void)c.world().run_system_once(
        [&](Res<WarmUp> w, Res<Settling> s, OptRes<asset::Assets<render::Image>> images,
            OptRes<asset::AssetServer> server, OptRes<render::RenderWorld> world,
            OptRes<render::LoadedImages> loaded, ProbedEntities entities,
            Query<Entity, With<Curtain>> curtains) {
            result =
                detail::can_start_warm_up(w, s, images, server, world, loaded, entities, curtains);
        });
    return result;
}

TEST(WarmUpStates, AWarmUpInViewStartsOnlyWhenTheTownHasLoadedAndNeverAfterItFinished) {
    CurtainApp c;
    const auto can_start = [&] { return warm_up_can_start(c); };
    // Starts from a state in which every condition is met. Each step below breaks one of them and
    // mends it again, so a refusal has a single cause; three quiet frames pass and two do not.
    c.res<Settling>().quiet_frames = 3;
    EXPECT_TRUE(can_start());
    c.res<Settling>().quiet_frames = 2;
    EXPECT_FALSE(can_start()) << "the renderer is not quiet yet";
    c.res<Settling>().quiet_frames = 3;
    const Entity npc = c.world().spawn(wc3::Wc3Model{.path = "npc.mdx"});
    EXPECT_FALSE(can_start()) << "a model still loads";
    // The failure marker ends the wait for this model, as it does for the curtain; a missing file
    // would otherwise block the warm-up for good.
    c.world().insert(npc, wc3::FailedModel{});
    EXPECT_TRUE(can_start()) << "a failed model waits no more";
    c.source->put("slow.png", asset::encode_png(render::make_solid_image(1, 1, {0, 0, 0, 255})));
    c.source->hold("slow.png");
    const asset::Handle<render::Image> slow =
        c.res<asset::AssetServer>().load<render::Image>("slow.png");
    render::StandardMaterial look;
    look.base_color_texture = c.res<render::LoadedImages>().render_image(
        slow, c.res<asset::Assets<render::Image>>(), c.res<render::RenderWorld>());
    const Entity wall =
        c.world().spawn(render::MeshMaterial3d{c.res<render::RenderWorld>().materials.add(look)});
    EXPECT_FALSE(can_start()) << "a texture still loads";
    // The texture is waited for only because a mesh uses it. No frame runs after this, so it is
    // the wall's going that lets the warm-up start.
    c.world().despawn(wall);
    c.source->open_gate();
    EXPECT_TRUE(can_start());
    // Only the presence of a stage counts here, so a null camera will do.
    c.res<WarmUp>().stage = std::pair{Entity::null(), 0.0f};
    EXPECT_FALSE(can_start()) << "one runs";
    c.res<WarmUp>().stage.reset();
    c.res<WarmUp>().warmed = true;
    EXPECT_FALSE(can_start()) << "a finished warm-up never starts again";
}

TEST(WarmUpStates, UnderACurtainAWarmUpStartsBesideTheTownsLoadingAndStillOnlyOnce) {
    CurtainApp c;
    const auto can_start = [&] { return warm_up_can_start(c); };
    // No quiet frame and a model that loads are two reasons to wait in view. Under a curtain both
    // are passed over, since nobody sees the hitches, and only a running or a finished warm-up
    // still refuses.
    c.res<Settling>().quiet_frames = 0;
    c.world().spawn(wc3::Wc3Model{.path = "npc.mdx"});
    EXPECT_FALSE(can_start()) << "in view, the town loads first";
    c.world().spawn(Curtain{});
    EXPECT_TRUE(can_start()) << "the renderer compiles and a model loads, behind the curtain";
    c.res<WarmUp>().stage = std::pair{Entity::null(), 0.0f};
    EXPECT_FALSE(can_start()) << "one runs";
    c.res<WarmUp>().stage.reset();
    c.res<WarmUp>().warmed = true;
    EXPECT_FALSE(can_start()) << "a finished warm-up never starts again";
}

// A model's spawn events are read once its rehearsal has an instance, and each path named there is
// rehearsed unless it already was. The test inserts the instances by hand, one model after
// another, to see each step of that chain.
TEST(Rehearsals, FollowTheModelsThatRehearsedModelsSpawnEachOnce) {
    CurtainApp c([](App& made) { made.world().init_resource<asset::Assets<wc3::ModelAsset>>(); });
    c.go(AppState::Town);
    c.res<WarmUp>().stage = std::pair{c.world().spawn(StageCamera{}), 0.0f};
    const auto spawning = [](std::vector<std::string> paths) {
        wc3::ModelAsset model;
        for (std::string& path : paths) {
            wc3::EventObject event;
            event.effect = wc3::event_effect::Spawn{std::move(path)};
            model.events.push_back(std::move(event));
        }
        // Every model also carries a sound event, which names no model and must not lead to a
        // rehearsal.
        wc3::EventObject sound;
        sound.effect = wc3::event_effect::Sound{"boom"};
        model.events.push_back(sound);
        return model;
    };
    auto& models = c.res<asset::Assets<wc3::ModelAsset>>();
    // The chain holds a repeat and two loops: hero spawns a twice, a spawns b and itself, and b
    // spawns itself. Without the record of rehearsed paths the loops would never end.
    const asset::Handle<wc3::ModelAsset> hero = models.add(spawning({"fx/a.mdx", "fx/a.mdx"}));
    const asset::Handle<wc3::ModelAsset> a = models.add(spawning({"fx/b.mdx", "fx/a.mdx"}));
    const asset::Handle<wc3::ModelAsset> b = models.add(spawning({"fx/b.mdx"}));
    const auto named = [&](std::string_view path) {
        std::vector<Entity> found;
        for (auto [e, name] : c.world().query<Entity, const Name&>()) {
            if (name.value == "rehearsing " + std::string(path)) {
                found.push_back(e);
            }
        }
        return found;
    };
    const auto instance_of = [](const asset::Handle<wc3::ModelAsset>& model) {
        wc3::ModelInstance made;
        made.model = model;
        return made;
    };
    (void)c.world().run_system_once([](Commands cmds, ResMut<WarmUp> warm_up) {
        (void)rehearse_model(cmds, *warm_up, {.path = "units/hero.mdx"});
    });
    c.frame();
    const std::vector<Entity> heroes = named("units/hero.mdx");
    ASSERT_EQ(heroes.size(), 1u);
    c.world().insert(heroes[0], instance_of(hero));
    c.frame();
    ASSERT_EQ(named("fx/a.mdx").size(), 1u) << "two nodes, one rehearsal";
    EXPECT_TRUE(named("fx/b.mdx").empty()) << "not before a's instance";
    c.world().insert(named("fx/a.mdx")[0], instance_of(a));
    c.frame();
    ASSERT_EQ(named("fx/b.mdx").size(), 1u);
    c.world().insert(named("fx/b.mdx")[0], instance_of(b));
    c.frame();
    EXPECT_EQ(named("fx/b.mdx").size(), 1u) << "a model that spawns itself is not rehearsed again";
    EXPECT_EQ(named("fx/a.mdx").size(), 1u);
    // Hero, a and b make three, although the events name five spawns; repeated paths do not count.
    EXPECT_EQ(c.res<WarmUp>().rehearsals, 3u);
    EXPECT_EQ(c.world().get<transform::Transform>(named("fx/b.mdx")[0])->translation,
              glm::vec3(-9.0f, 0.0f, -15.0f));

    // After the warm-up a rehearsal's instance adds nothing.
    c.res<WarmUp>().stage.reset();
    // The path fx/c.mdx was not rehearsed before, so the record of paths cannot be what stops it;
    // it is the cleared stage.
    const Entity late =
        c.world().spawn(wc3::Rehearsal{}, instance_of(models.add(spawning({"fx/c.mdx"}))));
    (void)late;
    c.frame();
    EXPECT_TRUE(named("fx/c.mdx").empty());
}

// One frame covers three kinds of effect: one whose model has layers, one with layers of its own,
// and one whose model has none yet.
TEST(Rehearsals, EffectsTakeTheirModelsLayersUnlessTheyHaveTheirOwn) {
    CurtainApp c;
    const Entity model = c.world().spawn(render::RenderLayers::layer(stage_layer));
    const Entity bare = c.world().spawn(Name{"no layers yet"});
    const Entity follower = c.world().spawn(wc3::EffectOf{model});
    const Entity own = c.world().spawn(wc3::EffectOf{model}, render::RenderLayers::layer(2));
    const Entity waiting = c.world().spawn(wc3::EffectOf{bare});
    c.frame();
    EXPECT_EQ(*c.world().get<render::RenderLayers>(follower), render::RenderLayers::layer(7));
    EXPECT_EQ(*c.world().get<render::RenderLayers>(own), render::RenderLayers::layer(2));
    // The effect gets no layers rather than default ones. With a default it would look like an
    // effect that has its own, and the model's later layer 3 would not reach it.
    EXPECT_EQ(c.world().get<render::RenderLayers>(waiting), nullptr);
    c.world().insert(bare, render::RenderLayers::layer(3));
    c.frame();
    EXPECT_EQ(*c.world().get<render::RenderLayers>(waiting), render::RenderLayers::layer(3))
        << "tried again next frame";
}

}  // namespace shader_warm_up_test
}  // namespace
}  // namespace vornhall::play::warm_up
