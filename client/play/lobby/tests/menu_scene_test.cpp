// The sign-in screen's menu scene: the camera following a fixture model's camera tracks, the
// key time rule, the field of view for narrow and wide windows, a degenerate up axis, the
// lobby music once per stay after the manifest loads, and the scene built anew on each entry.

#include "client/play/lobby/menu_scene.hpp"

#include <cmath>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/asset/assets.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/light.hpp"
#include "engine/tests/support/message_log.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/node.hpp"

#include "client/base/states.hpp"
#include "client/wc3/format/assets_plugin.hpp"
#include "client/wc3/sound/sound.hpp"
#include "content/sounds/resolved_sounds.hpp"

namespace vornhall::play::lobby_scene {
namespace {

using ecs::Entity;

// Float calls such as key(1000, 0.0f) deduce T from the value. Vector keys must name it, as
// key<wc3::Vec3>(...), because a braced list gives the compiler nothing to deduce from.
template <class T>
wc3::Key<T> key(std::uint32_t time, T value) {
    wc3::Key<T> made;
    made.time = time;
    made.value = value;
    return made;
}

// The caller names T here, since a braced list of keys cannot supply it. The keys stay in the
// order given, so pass them with rising times.
template <class T>
wc3::Track<T> linear(std::vector<wc3::Key<T>> keys) {
    wc3::Track<T> track;
    track.interpolation = wc3::Interpolation::Linear;
    track.keys = std::move(keys);
    return track;
}

/// A model with one sequence from 1000 to 3000 ms and one camera whose position moves 10 units
/// along x over the sequence, whose target rises 4 units and whose roll turns a quarter.
wc3::ModelAsset fixture_model() {
    wc3::ModelAsset model;
    // The sequence spans 2000 ms, so an animation time of 1000 lands on key time 2000, halfway
    // between the track keys at 1000 and 3000.
    wc3::Sequence stand;
    stand.name = "Stand";
    stand.start = 1000;
    stand.end = 3000;
    model.sequences.push_back(stand);
    wc3::Camera camera;
    // The tracks hold offsets from these resting values. Halfway through the sequence the position
    // is (1, 2, 3) + (5, 0, 0) = (6, 2, 3).
    camera.position = {1.0f, 2.0f, 3.0f};
    camera.target = {0.0f, 0.0f, 1.0f};
    camera.field_of_view = 0.8f;
    camera.far_clip = 500.0f;
    // NOTE: the model's own near clip is left to the model: the scene keeps its near plane.
    camera.near_clip = 16.0f;
    // The keys at time 0 lie before the sequence. Only a sample taken outside any sequence reaches
    // them, and the 0.5 in the target track tells it apart from a sample at the sequence's start,
    // which adds 0.
    camera.position_track = linear<wc3::Vec3>({key<wc3::Vec3>(0, {0.0f, 0.0f, 0.0f}),
                                               key<wc3::Vec3>(1000, {0.0f, 0.0f, 0.0f}),
                                               key<wc3::Vec3>(3000, {10.0f, 0.0f, 0.0f})});
    camera.target_track = linear<wc3::Vec3>({key<wc3::Vec3>(0, {0.0f, 0.0f, 0.5f}),
                                             key<wc3::Vec3>(1000, {0.0f, 0.0f, 0.0f}),
                                             key<wc3::Vec3>(3000, {0.0f, 0.0f, 4.0f})});
    // Unlike position and target, a roll track replaces this resting value. The tests expect
    // exactly half a quarter turn at the midpoint, without the 0.1 added.
    camera.roll.value = 0.1f;
    camera.roll.track = linear<float>({key(1000, 0.0f), key(3000, 1.5707964f)});
    model.cameras.push_back(camera);
    return model;
}

// Each axis is compared by itself within 1e-4. That is tight enough to notice a fraction of a
// millisecond in the key time, which moves the fixture's camera by thousandths of a unit.
void expect_near(glm::vec3 actual, glm::vec3 expected, const char* what = "") {
    EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
    EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
    EXPECT_NEAR(actual.z, expected.z, 1e-4f) << what;
}

TEST(MenuCamera, SamplesTheTracksAtTheSequencesKeyTime) {
    const wc3::ModelAsset model = fixture_model();
    const wc3::Camera& camera = model.cameras.front();
    wc3::Wc3Animation animation;
    // The key time is 1000 + 1000.7 with the fraction dropped, so 2000. Keeping the 0.7 would put
    // x at about 6.0035 and fail the 1e-4 tolerance.
    animation.time = 1000.7f;
    const CameraPose half = menu_camera_pose(model, camera, animation, glm::mat4(1.0f));
    expect_near(half.position, {6.0f, 2.0f, 3.0f});
    expect_near(half.target, {0.0f, 0.0f, 3.0f});
    EXPECT_NEAR(half.roll, 1.5707964f / 2.0f, 1e-5f);
    expect_near(half.up, {0.0f, 0.0f, 1.0f});

    // 1000 + 9000 runs far past the end at 3000. The pose holds the last offset, 1 + 10 = 11 along
    // x, and does not wrap around.
    animation.time = 9000.0f;
    expect_near(menu_camera_pose(model, camera, animation, glm::mat4(1.0f)).position,
                {11.0f, 2.0f, 3.0f}, "held at the sequence's end");
    // The model has one sequence, so index 4 matches none. The animation's 500 ms are then ignored
    // as well: key time 0 gives a target height of 1 + 0.5 = 1.5, while key time 500 would give
    // 1.25.
    animation.sequence = 4;
    animation.time = 500.0f;
    const CameraPose beyond = menu_camera_pose(model, camera, animation, glm::mat4(1.0f));
    expect_near(beyond.position, {1.0f, 2.0f, 3.0f}, "a missing sequence samples time 0");
    expect_near(beyond.target, {0.0f, 0.0f, 1.5f});

    // NOTE: the model space turns the model's z-up into the world's y-up.
    const glm::mat4 space =
        glm::rotate(glm::scale(glm::mat4(1.0f), glm::vec3(2.0f)), -1.5707964f,
                    glm::vec3(1.0f, 0.0f, 0.0f));
    // A fresh animation samples the sequence's start, where both offsets are zero. The space takes
    // (x, y, z) to (2x, 2z, -2y), so (1, 2, 3) becomes (2, 6, -4). The up axis comes back at unit
    // length despite the scale of 2.
    animation = wc3::Wc3Animation{};
    const CameraPose turned = menu_camera_pose(model, camera, animation, space);
    expect_near(turned.position, {2.0f, 6.0f, -4.0f});
    expect_near(turned.up, {0.0f, 1.0f, 0.0f});
    // A zero scale collapses the up axis to a zero vector, which has no direction to normalize.
    // The pose must fall back to a fixed axis, or the camera's rotation would be built from NaNs.
    const CameraPose flat =
        menu_camera_pose(model, camera, animation, glm::scale(glm::mat4(1.0f), glm::vec3(0.0f)));
    expect_near(flat.up, {0.0f, 1.0f, 0.0f}, "a zero-scale root looks with +Y up");
}

TEST(MenuCamera, NarrowWindowsSeeAsMuchAsFourByThree) {
    const float f = 0.8f;
    // The model's angle is turned into a vertical one by dividing its tangent by the aspect ratio.
    // For 0.8 at 4:3 that is 2 * atan(0.4228 * 0.9 / 1.3333), about 0.556 radians.
    const float four_three = 2.0f * std::atan(std::tan(f / 2.0f) * 0.9f / (4.0f / 3.0f));
    EXPECT_NEAR(menu_field_of_view(f, 4.0f / 3.0f), four_three, 1e-6f);
    // The aspect ratio counts as at least 4:3. Without that floor a window half as wide as it is
    // high would open to about 1.30 radians.
    EXPECT_NEAR(menu_field_of_view(f, 1.0f), four_three, 1e-6f);
    EXPECT_NEAR(menu_field_of_view(f, 0.5f), four_three, 1e-6f);
    // Above the floor the vertical angle shrinks as the window widens, here to about 0.42 radians,
    // which keeps the horizontal extent the same.
    EXPECT_NEAR(menu_field_of_view(f, 16.0f / 9.0f),
                2.0f * std::atan(std::tan(f / 2.0f) * 0.9f / 1.7777778f), 1e-6f);
}

/// The scene plugin alone, with model and manifest stores and every sound cue kept.
class MenuSceneApp : public ::testing::Test {
protected:
    void SetUp() override {
        app.add_plugins(ecs::MinimalPlugins{});
        add_app_states(app);
        content::sounds::ResolvedSounds sounds;
        sounds.lobby_music = "war3.w3mod\\Sound\\Music\\mp3Music\\MainScreen.mp3";
        // The sounds, stores and window size are in place before the plugin is added, so its first
        // frame finds them. The log runs in Last and keeps the cues sent earlier in the same
        // frame.
        app.insert_resource(std::move(sounds))
            .init_resource<asset::Assets<wc3::ModelAsset>>()
            .init_resource<asset::Assets<wc3::ManifestAsset>>()
            .insert_resource(ui::UiSurface{glm::vec2(1600.0f, 900.0f), 1.0f})
            .init_resource<vornhall::test::MessageLog<wc3::SoundCue>>()
            .add_systems(ecs::Last, vornhall::test::log_messages<wc3::SoundCue>);
        app.add_plugins(ScenePlugin{});
        // This first frame enters the starting state, so each test begins with the sign-in scene
        // already built.
        app.update();
    }
    // Setting NextState only asks for the change. The update carries it out, so the scene is built
    // or removed by the time this returns.
    void go(AppState state) {
        app.world().resource<ecs::NextState<AppState>>().set(state);
        app.update();
    }
    // An empty manifest is enough, because the music waits for the manifest to be there and not
    // for an entry in it. The handle resource is what points the scene at the stored asset.
    void load_manifest() {
        const asset::Handle<wc3::ManifestAsset> handle =
            app.world().resource<asset::Assets<wc3::ManifestAsset>>().add(wc3::ManifestAsset{});
        app.insert_resource(wc3::ManifestHandle{handle});
    }
    // The log is not emptied between stays, so the counts in a test add up over its whole run.
    [[nodiscard]] std::vector<wc3::SoundCue>& cues() {
        return app.world().resource<vornhall::test::MessageLog<wc3::SoundCue>>().items;
    }
    template <class Marker>
    [[nodiscard]] std::vector<Entity> all() {
        // The entities are copied out of the query, so a test can change the world afterwards
        // without disturbing an iteration.
        std::vector<Entity> found;
        for (const Entity e : app.world().query<Entity, ecs::With<Marker>>()) {
            found.push_back(e);
        }
        return found;
    }

    ecs::App app;
};

TEST(MenuBackdrop, OnlyASoftwareRenderersMenusHoldTheirBackdropTo30FramesASecond) {
    const render::RenderDriver software{.renderer = "llvmpipe (LLVM 15.0.6, 256 bits)"};
    const render::RenderDriver hardware{.renderer = "NVIDIA GeForce GTX 1060/PCIe/SSE2"};
    // A null driver stands for a renderer that is not known yet, and such a client is not held
    // back.
    struct Case {
        AppState state;
        const render::RenderDriver* driver;
        bool held;
    };
    for (const Case c : {Case{AppState::SignIn, &software, true},
                         Case{AppState::Lobby, &software, true},
                         Case{AppState::Town, &software, false},
                         Case{AppState::Match, &software, false},
                         Case{AppState::SignIn, &hardware, false},
                         Case{AppState::Lobby, nullptr, false}}) {
        SCOPED_TRACE(static_cast<int>(c.state));
        EXPECT_EQ(holds_backdrop_frames(c.state, c.driver), c.held);
    }
}

TEST_F(MenuSceneApp, TheBackdropIsHeldInTheMenusAndLetGoInTheWorld) {
    // SetUp inserts no RenderDriver, so the first frame had nothing to decide by.
    EXPECT_FALSE(app.world().has_resource<render::WorldFrameInterval>())
        << "no renderer known yet";
    app.insert_resource(render::RenderDriver{.renderer = "llvmpipe (LLVM 15.0.6, 256 bits)"});
    app.update();
    ASSERT_TRUE(app.world().has_resource<render::WorldFrameInterval>());
    // A thirtieth of a second in whole microseconds: 1000000 / 30 = 33333, with the rest cut off.
    EXPECT_EQ(app.world().resource<render::WorldFrameInterval>().interval,
              std::chrono::microseconds(33333));
    go(AppState::Lobby);
    app.update();
    EXPECT_TRUE(app.world().has_resource<render::WorldFrameInterval>());
    go(AppState::Town);
    app.update();
    // Free frames are expressed by the resource being absent, not by an interval of zero, so code
    // reading it must cope with its absence.
    EXPECT_FALSE(app.world().has_resource<render::WorldFrameInterval>())
        << "the world moves freely";
    go(AppState::Lobby);
    app.update();
    EXPECT_TRUE(app.world().has_resource<render::WorldFrameInterval>());
}

TEST_F(MenuSceneApp, EachStayInSignInBuildsTheSceneAndStartsTheMusicOnce) {
    // NOTE: the app starts in SignIn.
    ASSERT_EQ(all<MenuScene>().size(), 1u);
    ASSERT_EQ(all<LobbyCamera>().size(), 1u);
    // The marker stands for music still owed to this stay. It waits for the manifest and goes once
    // the cue is sent, which is what keeps the music to one start per stay.
    EXPECT_EQ(all<MusicToStart>().size(), 1u);
    const Entity scene = all<MenuScene>().front();
    EXPECT_EQ(app.world().get<wc3::Wc3Model>(scene)->path, menu_model_path);
    EXPECT_EQ(app.world().resource<render::AmbientLight>().brightness, 700.0f);
    EXPECT_EQ(all<render::DirectionalLight>().size(), 1u);
    const render::Camera& lens = *app.world().get<render::Camera>(all<LobbyCamera>().front());
    EXPECT_EQ(lens.tonemapping, render::Camera{}.tonemapping) << "the default tone mapping";

    app.update();
    EXPECT_TRUE(cues().empty()) << "the manifest has not loaded";
    load_manifest();
    // The second frame checks that the cue is not sent again once the marker has been used up.
    app.update();
    app.update();
    ASSERT_EQ(cues().size(), 1u);
    // The configured path has backslashes and capitals. The cue carries it in lower case with
    // forward slashes.
    EXPECT_EQ(cues()[0].name, "war3.w3mod/sound/music/mp3music/mainscreen.mp3");
    EXPECT_TRUE(cues()[0].looping);
    EXPECT_EQ(cues()[0].volume, 1.0f);
    EXPECT_EQ(cues()[0].channel, wc3::SoundChannel::Music);
    EXPECT_FALSE(cues()[0].position.has_value());
    EXPECT_TRUE(all<MusicToStart>().empty());

    go(AppState::Lobby);
    EXPECT_TRUE(all<MenuScene>().empty());
    EXPECT_TRUE(all<LobbyCamera>().empty());
    EXPECT_TRUE(all<render::DirectionalLight>().empty());
    // The manifest is still loaded from the first stay, so the second stay's marker has nothing to
    // wait for and the running count of cues reaches 2.
    go(AppState::SignIn);
    EXPECT_EQ(all<MenuScene>().size(), 1u) << "built again";
    app.update();
    EXPECT_EQ(cues().size(), 2u) << "the next stay starts it again";
}

TEST_F(MenuSceneApp, LeavingBeforeTheManifestLoadsPlaysNoMusic) {
    app.update();
    // Leaving takes the waiting marker away with the scene. A marker left behind would start the
    // lobby music in another state as soon as the manifest arrived.
    go(AppState::Lobby);
    load_manifest();
    for (int i = 0; i < 3; ++i) {
        app.update();
    }
    EXPECT_TRUE(cues().empty());
    // The manifest is loaded by now, so the missing path is the only reason for silence. The
    // marker still has to go, or it would be looked at again in every later frame.
    app.world().resource<content::sounds::ResolvedSounds>().lobby_music.reset();
    go(AppState::SignIn);
    app.update();
    EXPECT_TRUE(cues().empty()) << "no lobby music in the sounds";
    EXPECT_TRUE(all<MusicToStart>().empty()) << "the marker goes all the same";
}

TEST_F(MenuSceneApp, TheCameraFollowsTheModelsCameraOnceLoaded) {
    const Entity camera = all<LobbyCamera>().front();
    // The transform is copied, since the pointer leads to the live component that the camera
    // system writes to.
    const transform::Transform spawned = *app.world().get<transform::Transform>(camera);
    expect_near(spawned.translation, {0.0f, 2.0f, 10.0f});
    app.update();
    EXPECT_EQ(*app.world().get<transform::Transform>(camera), spawned) << "no model yet";

    const Entity scene = all<MenuScene>().front();
    wc3::ModelInstance instance;
    // The instance is put together by hand, so the camera can follow a model without any file
    // being loaded. Its space is a separate entity whose global transform is given directly.
    instance.model = app.world().resource<asset::Assets<wc3::ModelAsset>>().add(fixture_model());
    const glm::mat4 space = glm::rotate(glm::mat4(1.0f), -1.5707964f, glm::vec3(1, 0, 0));
    instance.model_space = app.world().spawn(transform::GlobalTransform{space});
    app.world().insert(scene, std::move(instance));
    app.world().get_mut<wc3::Wc3Animation>(scene)->time = 1000.0f;
    app.update();

    const wc3::ModelAsset model = fixture_model();
    wc3::Wc3Animation animation;
    animation.time = 1000.0f;
    const CameraPose pose = menu_camera_pose(model, model.cameras.front(), animation, space);
    const transform::Transform& placed = *app.world().get<transform::Transform>(camera);
    expect_near(placed.translation, pose.position);
    // The literal numbers back up the comparison with menu_camera_pose, which would share its own
    // mistakes. At the midpoint (6, 2, 3) turns from z-up to y-up as (6, 3, -2).
    expect_near(placed.translation, {6.0f, 3.0f, -2.0f});
    const glm::quat rotation = menu_camera_rotation(pose);
    // A quaternion and its negative describe the same rotation, so the dot product may be 1 or -1.
    // Only its size matters.
    EXPECT_NEAR(std::abs(glm::dot(placed.rotation, rotation)), 1.0f, 1e-5f);
    // NOTE: the camera looks along its -Z at the target, rolled about that axis.
    expect_near(glm::normalize(placed.rotation * glm::vec3(0.0f, 0.0f, -1.0f)),
                glm::normalize(pose.target - pose.position));
    const auto& lens = std::get<render::PerspectiveProjection>(
        app.world().get<render::Camera>(camera)->projection);
    // The aspect ratio comes from the UiSurface of 1600 by 900 that SetUp inserted, and the 0.8
    // from the fixture's camera.
    EXPECT_NEAR(lens.fov_y, menu_field_of_view(0.8f, 1600.0f / 900.0f), 1e-6f);
    EXPECT_NEAR(lens.far, 500.0f, 1e-3f);
    EXPECT_EQ(lens.near, 0.1f) << "not the model camera's near clip of 16";
}

}  // namespace
}  // namespace vornhall::play::lobby_scene
