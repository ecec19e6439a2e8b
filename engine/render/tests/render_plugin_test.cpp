/*
 * Runs a small app one update at a time and checks what the renderer takes from the entities,
 * draws and reports. Tests without a window look at the extracted RenderWorld; those with the
 * hidden window also look at pixels, visibility and profile figures. Whether a frame was drawn is
 * judged from the profiler's count of camera 0's scene pass, so helpers run a few idle frames
 * before they read it. Read-backs are requested by message and answered some frames later, which
 * is why the loops that wait for one go on updating, up to 50 times. World, profiler and messages
 * are all resources of the one app, so each test builds its own.
 */
#include "engine/render/render_plugin.hpp"

#include <chrono>
#include <functional>

#include <gtest/gtest.h>

#include "engine/app/profile.hpp"
#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/driver.hpp"
#include "engine/render/window_redraw.hpp"
#include "engine/render/world_frame_interval.hpp"
#include "engine/tests/support/display.hpp"

namespace vornhall::render {
namespace {

using transform::Transform;

// A minimal app: transforms and the renderer, optionally with a hidden window.
struct RenderApp {
    ecs::App app;
    Handle<Mesh> cube;
    Handle<StandardMaterial> material;

    // The plugins go in first because the lines after them look up RenderWorld, which has to exist
    // by then. The camera is spawned here, ahead of anything a test adds, so tests find it as
    // cameras[0] and as "camera 0" in the profile.
    explicit RenderApp(bool with_window) {
        if (with_window) {
            platform::WindowConfig config;
            config.width = 160;
            config.height = 90;
            config.visible = false;
            config.vsync = false;
            // The config's 160 by 90 size is what the pixel offsets in the tests are worked out
            // from, so the two have to change together.
            app.add_plugins(input::InputPlugin{}, platform::WindowPlugin{.primary_window = config});
        }
        app.add_plugins(transform::TransformPlugin{}, RenderPlugin{});
        RenderWorld& world = app.world().resource<RenderWorld>();
        cube = world.meshes.add(make_cuboid(glm::vec3(1.0f)));
        StandardMaterial white;
        // Unlit white without tone mapping comes out as exactly 255, with no light in the scene,
        // so pixel checks can compare for equality.
        white.unlit = true;
        material = world.materials.add(white);
        Camera camera;
        camera.tonemapping = Tonemapping::None;
        camera.clear = ClearKind::Custom;
        // The camera sits at z = 5 and looks towards negative z: a cube at the origin is in view,
        // one at z = 10 is behind it.
        app.world().spawn(camera, Transform::from_xyz(0.0f, 0.0f, 5.0f));
    }
    ecs::Entity spawn_cube(glm::vec3 at) {
        // Cubes share one mesh and one material handle, so an edit to that material shows on all
        // of them.
        return app.world().spawn(Mesh3d{cube}, MeshMaterial3d{material},
                                 Transform::from_xyz(at.x, at.y, at.z));
    }
};

TEST(RenderPlugin, ExtractsCamerasMeshesAndLightsFromEntities) {
    RenderApp r(false);
    // The parent carries the layer and an offset of x = 1 but no mesh, so it adds no item itself.
    // The child at y = 2 must then come out at (1, 2, 0) on layer 3.
    const ecs::Entity parent =
        r.app.world().spawn(Transform::from_xyz(1.0f, 0.0f, 0.0f), RenderLayers::layer(3));
    const ecs::Entity child = r.spawn_cube({0.0f, 2.0f, 0.0f});
    ASSERT_TRUE(r.app.world().set_parent(child, parent).has_value());
    const ecs::Entity hidden = r.spawn_cube({0.0f, 0.0f, 0.0f});
    r.app.world().insert(hidden, transform::Visibility{transform::Visibility::Mode::Hidden});
    r.spawn_cube({0.0f, 0.0f, -1.0f});
    // Four cubes are spawned and one is hidden, which leaves three items. The checks below index
    // them in spawn order: the child, the cube at z = -1, then this one without a shadow.
    r.app.world().insert(r.spawn_cube({0.0f, 0.0f, -2.0f}), NotShadowCaster{});
    r.app.world().spawn(PointLight{}, Transform::from_xyz(0.0f, 3.0f, 0.0f));
    r.app.world().insert_resource(AmbientLight{glm::vec3(1.0f), 123.0f});
    r.app.update();

    const RenderWorld& world = r.app.world().resource<RenderWorld>();
    ASSERT_EQ(world.cameras.size(), 1u);
    // Column 3 of the matrix holds the translation.
    EXPECT_EQ(glm::vec3(world.cameras[0].transform[3]), glm::vec3(0.0f, 0.0f, 5.0f));
    ASSERT_EQ(world.items.size(), 3u) << "the hidden cube is left out";
    EXPECT_EQ(world.items[0].entity, child.to_bits());
    EXPECT_EQ(glm::vec3(world.items[0].transform[3]), glm::vec3(1.0f, 2.0f, 0.0f));
    EXPECT_EQ(world.items[0].layers, RenderLayers::layer(3)) << "layers come from the parent";
    EXPECT_EQ(world.items[1].layers, RenderLayers{});
    EXPECT_FALSE(world.items[2].casts_shadows);
    ASSERT_EQ(world.point_lights.size(), 1u);
    EXPECT_EQ(world.point_lights[0].position, glm::vec3(0.0f, 3.0f, 0.0f));
    EXPECT_EQ(world.ambient.brightness, 123.0f);

    // Gizmo lines drawn during a frame reach the render world for that frame only.
    r.app.world().resource<Gizmos>().line(glm::vec3(0.0f), glm::vec3(1.0f), glm::vec4(1.0f));
    r.app.update();
    EXPECT_EQ(r.app.world().resource<RenderWorld>().gizmos.lines.size(), 1u);
    // The update has to empty the app's Gizmos as it hands the lines over, or the same line would
    // be drawn again in the next frame.
    EXPECT_TRUE(r.app.world().resource<Gizmos>().lines.empty());

    // Removing the parent's layers returns the child to layer 0 next frame.
    r.app.world().remove<RenderLayers>(parent);
    r.app.update();
    EXPECT_EQ(r.app.world().resource<RenderWorld>().items[0].layers, RenderLayers{});
    EXPECT_TRUE(r.app.world().resource<RenderWorld>().gizmos.lines.empty());
}

TEST(RenderPlugin, DrawsThroughTheWindowAndReportsVisibilityAndReadBacks) {
    VORNHALL_REQUIRE_DISPLAY();
    RenderApp r(true);
    const ecs::Entity seen = r.spawn_cube({0.0f, 0.0f, 0.0f});
    const ecs::Entity behind = r.spawn_cube({0.0f, 0.0f, 10.0f});
    r.app.update();
    // Window and renderer are both optionals, so they are asserted after the first update and
    // before anything reads through them.
    ASSERT_TRUE(r.app.world().resource<platform::PrimaryWindow>().window.has_value());
    ASSERT_TRUE(r.app.world().resource<RenderDevice>().renderer.has_value());
    const RenderDriver& driver = r.app.world().resource<RenderDriver>();
    EXPECT_TRUE(driver.is_known()) << "the driver is named once the renderer exists";
    EXPECT_FALSE(driver.vendor.empty());
    EXPECT_TRUE(r.app.world().get<ViewVisibility>(seen)->visible);
    EXPECT_FALSE(r.app.world().get<ViewVisibility>(behind)->visible);
    // Neither cube has moved, so the visibility and layer results must stay unwritten. Writing
    // back an equal value would count as a write and show up here by type name.
    const ecs::FrameWrites steady = ecs::count_frame_writes(r.app);
    EXPECT_EQ(steady.by_type.count("ViewVisibility"), 0u) << steady.describe();
    EXPECT_EQ(steady.by_type.count("InheritedRenderLayers"), 0u) << steady.describe();
    r.app.world().get_mut<Transform>(seen)->translation.z = 20.0f;
    r.app.update();
    EXPECT_FALSE(r.app.world().get<ViewVisibility>(seen)->visible) << "moved behind the camera";
    // The cube goes back into view before the read-back below, whose middle pixel must be white.
    r.app.world().get_mut<Transform>(seen)->translation.z = 0.0f;

    r.app.world().write_message(RequestReadback{WindowTarget{}, 42});
    std::optional<ReadbackFinished> done;
    // The answer may take several frames. The cap of 50 turns an answer that never comes into a
    // failed assertion instead of an endless loop.
    for (int frame = 0; frame < 50 && !done; ++frame) {
        r.app.update();
        auto [older, newer] = r.app.world().resource<ecs::Messages<ReadbackFinished>>().since(0);
        for (auto span : {older, newer}) {
            for (const ReadbackFinished& finished : span) {
                // A copy is kept because messages are dropped again after a few updates.
                done = finished;
            }
        }
    }
    ASSERT_TRUE(done.has_value());
    EXPECT_EQ(done->tag, 42u);
    ASSERT_EQ(done->image.width, 160);
    // The middle pixel is row 45, column 80, at four bytes a pixel: (45 * 160 + 80) * 4 = 29120.
    // The first of its four bytes is red.
    const std::uint8_t* center = &(*done->image.data)[(45 * 160 + 80) * 4];
    EXPECT_EQ(center[0], 255) << "the white cube fills the middle";
    EXPECT_EQ((*done->image.data)[0], 0) << "the corner shows the black clear colour";
}

TEST(RenderPlugin, TimesEveryPassForTheFrameProfileAndItsFiguresAddUp) {
    VORNHALL_REQUIRE_DISPLAY();
    RenderApp r(true);
    std::vector<ecs::ProfileReport> windows;
    ecs::FrameProfiler::Options options;
    // An hour is far longer than the test runs, so the window cannot end part way and split the
    // figures. The callback records any window that does end, and the last check expects none.
    options.window_seconds = 3600.0;
    options.on_window = [&windows](const ecs::ProfileReport& report) { windows.push_back(report); };
    r.app.insert_resource(ecs::FrameProfiler(std::move(options)));
    std::vector<ecs::Entity> cubes;
    for (const float x : {-1.5f, 0.0f, 1.5f}) {
        cubes.push_back(r.spawn_cube({x, 0.0f, 0.0f}));
    }
    // A second camera with post-processing draws the same cubes into an image.
    RenderWorld& render_world = r.app.world().resource<RenderWorld>();
    Camera post;
    post.order = 1;
    // The target is an image of its own, so this camera's bloom and composite passes do not touch
    // what camera 0 draws to the window.
    post.target = render_world.images.add(make_render_target_image(64, 64));
    r.app.world().spawn(post, Transform::from_xyz(0.0f, 0.0f, 5.0f), Bloom{});
    constexpr int frames = 12;
    for (int frame = 0; frame < frames; ++frame) {
        // NOTE: a cube moves every frame, so every frame is drawn.
        r.app.world().get_mut<Transform>(cubes[0])->translation.y = 0.01f * frame;
        r.app.update();
    }
    const ecs::ProfileReport report = r.app.world().resource<ecs::FrameProfiler>().report();
    EXPECT_EQ(report.frames, static_cast<std::uint64_t>(frames));

    // Finds a pass row by name. The pointer leads into the report, which therefore has to stay
    // alive while it is used. An unknown name records a failure and gives null, so callers assert
    // before they read.
    auto pass = [&](const std::string& name) -> const ecs::ProfileRow* {
        for (const ecs::ProfileRow& row : report.passes) {
            if (row.name == name) {
                return &row;
            }
        }
        ADD_FAILURE() << "no pass " << name;
        return nullptr;
    };
    const ecs::ProfileRow* scene = pass("scene of camera 0");
    const ecs::ProfileRow* prepare = pass("prepare");
    ASSERT_NE(scene, nullptr);
    ASSERT_NE(prepare, nullptr);
    ASSERT_NE(pass("bloom of camera 1"), nullptr);
    ASSERT_NE(pass("composite of camera 1"), nullptr);
    ASSERT_NE(pass("present"), nullptr);
    // NOTE: timings come when the queries answer, at most three frames late.
    ASSERT_GE(scene->runs, static_cast<std::uint64_t>(frames - 3));
    ASSERT_LE(scene->runs, static_cast<std::uint64_t>(frames));
    // Draws and triangles are averages over all 12 frames, but passes whose timing has not come
    // back yet are missing from them. Multiplying by 12 and dividing by the runs gives the figure
    // for one drawn frame: with 9 runs, 3 cubes average 2.25 draws, and 2.25 * 12 / 9 = 3.
    const double pass_frames = static_cast<double>(scene->runs);
    // NOTE: a depth pre-pass draws each cube once more.
    const double drawn =
        r.app.world().resource<RenderDevice>().renderer->stats().depth_draws > 0 ? 2.0 : 1.0;
    EXPECT_DOUBLE_EQ(scene->draws * frames / pass_frames, 3.0 * drawn) << "one draw a cube";
    // Three cubes of 12 triangles make 36, or 72 where the depth pre-pass draws them a second
    // time.
    EXPECT_DOUBLE_EQ(scene->triangles * frames / pass_frames, 36.0 * drawn)
        << "twelve triangles a cube";
    EXPECT_GT(scene->state_changes, 0.0);
    EXPECT_GE(scene->gpu_ms_per_frame, 0.0) << "the timer queries answered";
    EXPECT_GT(prepare->uploaded_bytes, 0.0) << "the cube's mesh went up in the first frame";

    // All passes together took no more than the system that drew them, and that system no
    // more than its schedule and the frame.
    double passes = 0.0;
    for (const ecs::ProfileRow& row : report.passes) {
        passes += row.ms_per_frame;
    }
    const ecs::ProfileRow* draw = nullptr;
    const ecs::ProfileRow* extract = nullptr;
    for (const ecs::ProfileRow& row : report.systems) {
        // The row found is kept when later names do not match, and the pointer stays null if no
        // name matches, which the assertions below catch.
        draw = row.name == "draw_frame (Extract)" ? &row : draw;
    }
    for (const ecs::ProfileRow& row : report.schedules) {
        extract = row.name == "Extract" ? &row : extract;
    }
    ASSERT_NE(draw, nullptr);
    ASSERT_NE(extract, nullptr);
    EXPECT_LE(passes, draw->ms_per_frame);
    EXPECT_LE(draw->ms_per_frame, extract->ms_per_frame);
    double schedules = 0.0;
    for (const ecs::ProfileRow& row : report.schedules) {
        schedules += row.ms_per_frame;
    }
    // The small allowance covers rounding in the floating-point sum.
    EXPECT_LE(schedules, report.frame_mean_ms + 1e-9) << "the schedules run inside the frame";
    for (const ecs::ProfileRow& row : report.passes) {
        // The mean time is multiplied by the pass's runs to get a rough total, and the report's
        // seconds are turned into milliseconds to compare with it.
        EXPECT_LE(row.gpu_ms_per_frame * static_cast<double>(row.runs), report.seconds * 1000.0)
            << row.name << ": no pass is longer on the GPU than the whole run";
    }
    EXPECT_TRUE(windows.empty());
}

/// Scene draws counted over some frames, and how many redraws of an unchanged frame their
/// wall-clock time allows: a window showing the same frame is drawn again every 500 ms, which a
/// loaded machine's slow frames can reach.
struct Drawn {
    std::uint64_t draws = 0;
    std::uint64_t redraws_allowed = 0;
};

[[nodiscard]] std::uint64_t unchanged_redraws_within(std::chrono::steady_clock::duration elapsed) {
    // Dividing one duration by another gives a whole number rounded down: 499 ms allow no redraw,
    // 1200 ms allow two.
    return static_cast<std::uint64_t>(elapsed / std::chrono::milliseconds(500));
}

/// Profiles `r`'s frames in one window that never ends, so nothing is logged.
void profile_quietly(RenderApp& r) {
    ecs::FrameProfiler::Options options;
    options.window_seconds = 3600.0;
    options.on_window = [](const ecs::ProfileReport&) {};
    r.app.insert_resource(ecs::FrameProfiler(std::move(options)));
}

/// Runs `frames` frames of `r`, `before` ahead of each (given the frame's number), and a few
/// more that change nothing for the late pass timings; the draws of camera 0's scene in them.
Drawn scene_draws_over(RenderApp& r, int frames, const std::function<void(int)>& before = {}) {
    // The clock starts before the first frame, so the allowance for redraws covers the idle frames
    // at the end as well.
    const auto started = std::chrono::steady_clock::now();
    for (int frame = 0; frame < frames; ++frame) {
        // An empty std::function tests false, and calling it would throw, so the default argument
        // is checked for here.
        if (before) {
            before(frame);
        }
        r.app.update();
    }
    // NOTE: pass timings arrive three frames late; these frames change nothing.
    for (int frame = 0; frame < 4; ++frame) {
        r.app.update();
    }
    ecs::FrameProfiler& profiler = r.app.world().resource<ecs::FrameProfiler>();
    std::uint64_t drawn = 0;
    for (const ecs::ProfileRow& row : profiler.report().passes) {
        // If the pass never ran there is no such row and the count stays 0, which is what the
        // tests of a held world expect.
        drawn = row.name == "scene of camera 0" ? row.runs : drawn;
    }
    // Flushing after the count is read starts a new window, so the next call counts its own draws
    // and not those of the calls before it.
    profiler.flush();
    return Drawn{drawn, unchanged_redraws_within(std::chrono::steady_clock::now() - started)};
}

void expect_drawn(const Drawn& drawn, std::uint64_t expected, const char* what) {
    // The count may exceed the expected one by the redraws that time alone can cause: with 1
    // expected and 1200 ms gone by, 1 to 3 draws pass.
    EXPECT_GE(drawn.draws, expected) << what;
    EXPECT_LE(drawn.draws, expected + drawn.redraws_allowed) << what;
}

TEST(RenderPlugin, DrawsNoNewFrameWhileNothingChangesAndWakesOnAChange) {
    VORNHALL_REQUIRE_DISPLAY();
    RenderApp r(true);
    // The profiler goes in before the first update, so that the first frame's draw is counted.
    profile_quietly(r);
    const ecs::Entity cube = r.spawn_cube({0.0f, 0.0f, 0.0f});
    // Draws of the window's scene over `frames` frames, and the redraws a slow machine may add.
    auto frames_drawn = [&](int frames) { return scene_draws_over(r, frames); };
    // The helper adds four idle frames, so twelve frames go by here and one of them may be drawn.
    expect_drawn(frames_drawn(8), 1u, "the first frame only");
    EXPECT_TRUE(r.app.world().get<ViewVisibility>(cube)->visible) << "kept through idle frames";

    r.app.world().get_mut<Transform>(cube)->translation.x = 0.5f;
    expect_drawn(frames_drawn(1), 1u, "a moved cube is drawn once");

    RenderWorld& world = r.app.world().resource<RenderWorld>();
    world.materials.get_mut(r.material)->base_color = glm::vec4(1.0f, 0.0f, 0.0f, 1.0f);
    expect_drawn(frames_drawn(1), 1u, "an edited material is drawn");

    world.ui.push(UiQuad{});
    expect_drawn(frames_drawn(1), 1u, "a new interface is drawn");

    // Nothing in the scene changes here. The request alone has to cause the draw, because the
    // pixels it returns come from that frame.
    r.app.world().write_message(RequestReadback{WindowTarget{}, 7});
    expect_drawn(frames_drawn(1), 1u, "a read-back draws the frame it reads");

    // A line lives for one frame, so its going away is a change too: one draw shows it, and one of
    // the idle frames draws the scene without it.
    r.app.world().resource<Gizmos>().line(glm::vec3(0.0f), glm::vec3(1.0f), glm::vec4(1.0f));
    expect_drawn(frames_drawn(1), 2u, "with the line, then once more without it");
}

TEST(RenderPlugin, AHeldWorldWaitsForItsIntervalWhileTheInterfaceIsDrawnAtOnce) {
    VORNHALL_REQUIRE_DISPLAY();
    RenderApp r(true);
    profile_quietly(r);
    const ecs::Entity cube = r.spawn_cube({0.0f, 0.0f, 0.0f});
    RenderWorld& world = r.app.world().resource<RenderWorld>();
    float x = 0.0f;
    // Draws of the window's scene over `frames` frames, each moving the cube.
    auto moving_frames_drawn = [&](int frames, const std::function<void()>& first = {}) {
        return scene_draws_over(r, frames, [&](int frame) {
            // The extra change runs in the first of the frames, just ahead of that frame's move.
            if (frame == 0 && first) {
                first();
            }
            x += 0.01f;
            r.app.world().get_mut<Transform>(cube)->translation.x = x;
        });
    };
    r.app.update();
    r.app.world().resource<ecs::FrameProfiler>().flush();
    expect_drawn(moving_frames_drawn(6), 6u,
                 "without the interval a moving world draws each frame");

    // An hour cannot pass during the test, so any draw that follows must come from something other
    // than the moving cube.
    r.app.insert_resource(WorldFrameInterval{std::chrono::hours(1)});
    expect_drawn(moving_frames_drawn(6), 0u, "a world moving alone is held");
    // The cube moves in all three frames, but the interface changes in the first alone. One draw
    // instead of three shows that the moves after it are held again.
    expect_drawn(moving_frames_drawn(3, [&] { world.ui.push(UiQuad{}); }), 1u,
                 "a changed interface is drawn at once, once");
    ASSERT_TRUE(r.app.world().get<ViewVisibility>(cube)->visible);
    r.app.world().write_message(RequestReadback{WindowTarget{}, 7});
    expect_drawn(moving_frames_drawn(1), 1u, "a read-back draws the frame it reads");

    r.app.insert_resource(WorldFrameInterval{std::chrono::nanoseconds(0)});
    expect_drawn(moving_frames_drawn(4), 4u, "an interval already past draws every frame");
    r.app.world().remove_resource<WorldFrameInterval>();
    expect_drawn(moving_frames_drawn(3), 3u, "and so does none");
}

TEST(RenderPlugin, RunningClockAndSortHooksRedrawOnlyWhatMovesWithThem) {
    VORNHALL_REQUIRE_DISPLAY();
    // SteadyState and ChangingState give the hook a state function whose value stays or grows by
    // one a frame. NoState leaves the function out, so nothing can tell the renderer that the
    // order is unchanged, and a redraw is expected.
    enum class Hook { None, SteadyState, ChangingState, NoState };
    struct Case {
        const char* name;
        bool moves_with_clock;
        Hook hook;
        bool is_redrawn;
    };
    const Case cases[] = {
        {"a still material while the clock runs", false, Hook::None, false},
        {"a material that moves with the clock", true, Hook::None, true},
        {"a sort hook whose state stays", false, Hook::SteadyState, false},
        {"a sort hook whose state changes", false, Hook::ChangingState, true},
        {"a sort hook without a state", false, Hook::NoState, true},
    };
    constexpr int frames = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new app for each case keeps draws, clock and hooks of one case out of the next.
        RenderApp r(true);
        r.app.add_plugins(ecs::MinimalPlugins{});
        // From here the game clock moves by the explicit advances in the loop below, not by how
        // fast the machine runs.
        ecs::ManualClock& clock = ecs::use_manual_clock(r.app);
        ecs::FrameProfiler::Options options;
        options.window_seconds = 3600.0;
        options.on_window = [](const ecs::ProfileReport&) {};
        r.app.insert_resource(ecs::FrameProfiler(std::move(options)));
        RenderWorld& world = r.app.world().resource<RenderWorld>();
        world.materials.get_mut(r.material)->moves_with_clock = c.moves_with_clock;
        std::uint64_t state = 0;
        if (c.hook != Hook::None) {
            TransparentSortHook hook;
            // The hook sorts nothing, so a redraw can only come from its state or from the lack of
            // one, not from a different order.
            hook.sort = [](std::span<TransparentItem>) {};
            if (c.hook != Hook::NoState) {
                // The state is captured by reference: the loop below raises it and the hook
                // returns the new value without being replaced.
                hook.state = [&state] { return state; };
            }
            world.transparent_sort_hooks.push_back(std::move(hook));
        }
        r.spawn_cube({0.0f, 0.0f, 0.0f});
        const auto started = std::chrono::steady_clock::now();
        for (int frame = 0; frame < frames; ++frame) {
            clock.advance(std::chrono::milliseconds(16));
            state += c.hook == Hook::ChangingState ? 1 : 0;
            r.app.update();
        }
        // NOTE: pass timings arrive three frames late.
        for (int frame = 0; frame < 4; ++frame) {
            r.app.update();
        }
        std::uint64_t drawn = 0;
        for (const ecs::ProfileRow& row :
             r.app.world().resource<ecs::FrameProfiler>().report().passes) {
            drawn = row.name == "scene of camera 0" ? row.runs : drawn;
        }
        // This is a lower bound because the four frames at the end may be drawn too, for instance
        // with a hook that has no state.
        if (c.is_redrawn) {
            EXPECT_GE(drawn, static_cast<std::uint64_t>(frames)) << "every frame is drawn";
        } else {
            // The allowance uses real time. The manual clock moves just 160 ms in all, whatever
            // the frames really took.
            const auto elapsed = std::chrono::steady_clock::now() - started;
            expect_drawn(Drawn{drawn, unchanged_redraws_within(elapsed)}, 1u,
                         "the first frame only");
        }
    }
}

TEST(RenderPlugin, InboxReadBacksArriveInTheInboxInTheSpareBuffersTheInboxLends) {
    VORNHALL_REQUIRE_DISPLAY();
    RenderApp r(true);
    ecs::World& w = r.app.world();
    const Handle<Image> image =
        w.resource<RenderWorld>().images.add(make_render_target_image(160, 90));
    // Sends the fixture's camera to the image, so the read-backs below find the cube there.
    for (ecs::Mut<Camera> camera : w.query<Camera&>()) {
        camera->target = image;
    }
    r.spawn_cube({0.0f, 0.0f, 0.0f});
    r.app.update();
    // Counts the answers still held, not those ever sent, so the number falls back to 0 once they
    // are dropped.
    const auto messages = [&w] {
        auto [older, newer] = w.resource<ecs::Messages<ReadbackFinished>>().since(0);
        return older.size() + newer.size();
    };
    // Without an inbox the request is answered by a message all the same.
    w.write_message(RequestReadback{image, 3, true});
    for (int frame = 0; frame < 50 && messages() == 0; ++frame) {
        r.app.update();
    }
    EXPECT_EQ(messages(), 1u);

    ReadbackInbox& inbox = w.insert_resource(ReadbackInbox{});
    // One spare of 160 * 90 * 4 = 57600 bytes, the size of one full read-back of this image.
    inbox.spare.emplace_back(std::size_t{160} * 90 * 4);
    // The address is kept for comparison alone: a finished image with the same address was read
    // into the lent buffer.
    const std::uint8_t* const lent = inbox.spare.back().data();
    // These updates let the answer to request 3 drop out, so a message found further down can be
    // taken for request 5.
    for (int frame = 0; frame < 3; ++frame) {
        r.app.update();
    }
    ASSERT_EQ(messages(), 0u);
    // The third value asks for the answer in the inbox. The request after it leaves that value out
    // and must be answered by message.
    w.write_message(RequestReadback{image, 4, true});
    w.write_message(RequestReadback{image, 5});
    for (int frame = 0; frame < 50 && w.resource<ReadbackInbox>().finished.empty(); ++frame) {
        r.app.update();
    }
    const ReadbackInbox& filled = w.resource<ReadbackInbox>();
    ASSERT_EQ(filled.finished.size(), 1u);
    EXPECT_EQ(filled.finished[0].tag, 4u);
    ASSERT_TRUE(filled.finished[0].image.data.has_value());
    EXPECT_EQ((*filled.finished[0].image.data)[(45 * 160 + 80) * 4], 255) << "the white cube";
    // NOTE: either read-back may have taken the one spare; the other got a buffer of its own.
    std::uint64_t message_tag = 0;
    bool is_lent_used = filled.finished[0].image.data->data() == lent;
    // 0 stands for no message yet, which works because the tag waited for is 5. Messages are
    // looked at before updating, since the answer may have come during the loop above and further
    // updates could drop it.
    for (int frame = 0; frame < 50 && message_tag == 0; ++frame) {
        auto [older, newer] = w.resource<ecs::Messages<ReadbackFinished>>().since(0);
        for (auto span : {older, newer}) {
            for (const ReadbackFinished& finished : span) {
                message_tag = finished.tag;
                is_lent_used = is_lent_used || finished.image.data->data() == lent;
            }
        }
        if (message_tag == 0) {
            r.app.update();
        }
    }
    EXPECT_EQ(message_tag, 5u) << "a request without the flag still gets its message";
    EXPECT_TRUE(is_lent_used) << "the lent buffer was read into";
    EXPECT_TRUE(w.resource<ReadbackInbox>().spare.empty());
}

TEST(RenderPlugin, WindowIsLeftAsItIsOnReadBackFramesWithinTheRedrawInterval) {
    VORNHALL_REQUIRE_DISPLAY();
    RenderApp r(true);
    ecs::World& w = r.app.world();
    const Handle<Image> image =
        w.resource<RenderWorld>().images.add(make_render_target_image(160, 90));
    // This runs before the second camera is spawned, so the cube's camera alone moves to the image
    // and the window is left to the other.
    for (ecs::Mut<Camera> camera : w.query<Camera&>()) {
        camera->target = image;
    }
    r.spawn_cube({0.0f, 0.0f, 0.0f});
    Camera window_view;
    window_view.kind = CameraKind::Ui2d;
    // The camera's clear colour fills the window, so one pixel tells which colour was drawn there
    // last.
    window_view.clear = ClearKind::Custom;
    window_view.order = 5;
    const ecs::Entity view = w.spawn(window_view);
    // Runs one frame with the given clear colour. The colour reaches the window if that frame
    // draws it; otherwise the older one stays.
    const auto show = [&](glm::vec4 colour, bool read_back) {
        w.get_mut<Camera>(view)->clear_color = colour;
        if (read_back) {
            w.write_message(RequestReadback{image, 9});
        }
        r.app.update();
    };
    // Reads the window's first pixel directly, without a message that would itself count as a
    // read-back request. It gives the red byte, or -1 on failure, which matches neither colour.
    const auto window_red = [&]() -> int {
        RenderDevice& device = w.resource<RenderDevice>();
        std::expected<Image, std::string> shown =
            device.renderer->read_target(w.resource<RenderWorld>(), WindowTarget{});
        EXPECT_TRUE(shown.has_value());
        return shown && shown->data ? (*shown->data)[0] : -1;
    };
    const glm::vec4 red(1.0f, 0.0f, 0.0f, 1.0f);
    const glm::vec4 black(0.0f, 0.0f, 0.0f, 1.0f);

    // Puts red in the window before the interval is set, so that a black frame drawn too early
    // would show.
    show(red, false);
    ASSERT_EQ(window_red(), 255);
    w.insert_resource(WindowRedrawInterval{std::chrono::hours(1)});
    std::uint64_t arrived = 0;
    bool is_cube_seen = true;
    for (int frame = 0; frame < 12; ++frame) {
        show(black, true);
        EXPECT_EQ(window_red(), 255) << "frame " << frame << " left the window as it was";
        auto [older, newer] = w.resource<ecs::Messages<ReadbackFinished>>().since(arrived);
        for (auto span : {older, newer}) {
            for (const ReadbackFinished& finished : span) {
                // The count is also the position to read on from, so an answer still held in the
                // next frame is not counted twice.
                ++arrived;
                is_cube_seen = is_cube_seen && finished.image.data &&
                               (*finished.image.data)[(45 * 160 + 80) * 4] == 255;
            }
        }
    }
    // Twelve requests are made, and up to four may still be on their way when the loop ends.
    EXPECT_GE(arrived, 8u) << "read-backs of the image go on";
    EXPECT_TRUE(is_cube_seen) << "each shows the white cube";
    // The hour has not passed, yet this frame must draw: the interval holds the window back on
    // frames with a read-back and not on others.
    show(black, false);
    EXPECT_EQ(window_red(), 0) << "a frame without read-backs draws the window";

    show(red, true);
    EXPECT_EQ(window_red(), 0) << "within the interval";
    w.remove_resource<WindowRedrawInterval>();
    show(red, true);
    EXPECT_EQ(window_red(), 255) << "without the resource every frame draws the window";
}

TEST(RenderPlugin, PostProcessingComponentsComeAndGoWithTheCameraEntity) {
    RenderApp r(false);
    const ecs::Entity camera = r.app.world().spawn(Camera{}, Transform::from_xyz(0, 0, 3));
    ColorGrading grading;
    grading.global.exposure = 1.5f;
    r.app.world().insert(camera, Bloom{}, Vignette{}, grading, Fxaa{}, Smaa{}, Msaa{4},
                         ResolutionScale{0.5f});
    r.app.update();
    const RenderWorld& world = r.app.world().resource<RenderWorld>();
    // The fixture's own camera is cameras[0] and has no post-processing components. It serves as
    // the comparison for the one added here.
    ASSERT_EQ(world.cameras.size(), 2u);
    const Camera& extracted = world.cameras[1];
    EXPECT_TRUE(extracted.bloom && extracted.vignette && extracted.fxaa && extracted.smaa);
    ASSERT_TRUE(extracted.color_grading.has_value());
    EXPECT_EQ(extracted.color_grading->global.exposure, 1.5f);
    EXPECT_EQ(extracted.msaa_samples, 4u);
    EXPECT_EQ(extracted.resolution_scale, 0.5f);
    EXPECT_TRUE(uses_post_processing(extracted));
    EXPECT_FALSE(uses_post_processing(world.cameras[0]));

    // ResolutionScale stays on, so the next check shows that a scale of 0.5 is enough by itself to
    // need post-processing.
    r.app.world().remove<Bloom, Vignette, ColorGrading, Fxaa, Smaa, Msaa>(camera);
    r.app.update();
    EXPECT_TRUE(uses_post_processing(r.app.world().resource<RenderWorld>().cameras[1]))
        << "a camera drawn below full size is scaled up by the post-processing chain";
    r.app.world().remove<ResolutionScale>(camera);
    r.app.update();
    // Taking the component off must bring back full size, not leave the last extracted 0.5 in
    // place.
    EXPECT_EQ(r.app.world().resource<RenderWorld>().cameras[1].resolution_scale, 1.0f);
    EXPECT_FALSE(uses_post_processing(r.app.world().resource<RenderWorld>().cameras[1]));
}

TEST(RenderPlugin, PipelineCountsAndRunTimeBloomThroughTheWindow) {
    VORNHALL_REQUIRE_DISPLAY();
    RenderApp r(true);
    r.spawn_cube({0.0f, 0.0f, 0.0f});
    // Nothing is counted before the first update, so the totals below come from frames this test
    // ran.
    EXPECT_EQ(r.app.world().resource<RenderPipelines>().counts, (PipelineStats{0, 0}));
    r.app.update();
    // NOTE: with a depth pre-pass the standard material's vertex stage has a program of its
    // own for it.
    const std::uint32_t depth =
        r.app.world().resource<RenderDevice>().renderer->stats().depth_draws > 0 ? 1 : 0;
    const PipelineStats plain = r.app.world().resource<RenderPipelines>().counts;
    EXPECT_EQ(plain.total, 1u + depth);
    EXPECT_EQ(plain.pending, 0u);

    const ecs::Entity camera =
        r.app.world().spawn(Camera{.order = 1}, Transform::from_xyz(0, 0, 5));
    r.app.world().insert(camera, Bloom{});
    r.app.update();
    const Renderer& renderer = *r.app.world().resource<RenderDevice>().renderer;
    EXPECT_EQ(renderer.stats().post_views, 1u);
    // One program for the material and four for bloom and composite make 5, or 6 with the depth
    // pre-pass.
    EXPECT_EQ(r.app.world().resource<RenderPipelines>().counts.total, 5u + depth)
        << "bloom's first step down, its later steps down, its steps up and the composite "
           "join the standard material";
    r.app.world().remove<Bloom>(camera);
    r.app.update();
    EXPECT_EQ(r.app.world().resource<RenderDevice>().renderer->stats().post_views, 0u);
}

TEST(RenderPlugin, PatchedShaderTextReachesTheRunningRenderer) {
    VORNHALL_REQUIRE_DISPLAY();
    RenderApp r(true);
    r.spawn_cube({0.0f, 0.0f, 0.0f});
    // The first frame is drawn with the shader as it stands, so the update after the edit has to
    // replace a program already in use.
    r.app.update();
    ShaderStore& store = r.app.world().resource<ShaderStore>();
    std::string text(*store.get("render/pbr_fragment.glsl"));
    // 21 is the length of the line searched for, newline included. If the shader no longer has
    // that exact line, find gives npos and replace throws, so the test fails instead of running
    // unpatched.
    text.replace(text.find("    o_color = color;\n"), 21,
                 "    o_color = vec4(0.0, 1.0, 0.0, 1.0);\n");
    r.app.world().resource_mut<ShaderStore>()->set("render/pbr_fragment.glsl", text);
    r.app.update();
    Renderer& renderer = *r.app.world().resource<RenderDevice>().renderer;
    EXPECT_EQ(renderer.stats().program_builds, 1u);
    std::expected<Image, std::string> image =
        renderer.read_target(r.app.world().resource<RenderWorld>(), WindowTarget{});
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ((*image->data)[(45 * 160 + 80) * 4 + 1], 255);
}

TEST(RenderPlugin, GivesTheShadersTheGameClockAndHoldsItWhilePaused) {
    RenderApp r(false);
    r.app.add_plugins(ecs::MinimalPlugins{});
    ecs::ManualClock& clock = ecs::use_manual_clock(r.app);
    r.app.update();
    clock.advance(std::chrono::milliseconds(200));
    r.app.update();
    // The value is copied, because the next update overwrites the time in the render world.
    const float first = r.app.world().resource<RenderWorld>().time;
    // NOTE: one frame advances the game clock by at most 250 ms.
    for (int frame = 0; frame < 2; ++frame) {
        clock.advance(std::chrono::milliseconds(250));
        r.app.update();
    }
    const float second = r.app.world().resource<RenderWorld>().time;
    EXPECT_GT(first, 0.0f);
    // Two steps of 250 ms make 0.5 s. Comparing the difference keeps the check free of where the
    // clock started.
    EXPECT_NEAR(second - first, 0.5f, 1e-5f);

    r.app.world().resource<ecs::Time>().pause();
    clock.advance(std::chrono::milliseconds(200));
    r.app.update();
    // Exact equality is right here: while paused the clock adds nothing, so the same value must
    // come out again.
    EXPECT_EQ(r.app.world().resource<RenderWorld>().time, second);
}

TEST(RenderPlugin, HandsOnlyEnabledGizmoGroupsLinesToTheFrame) {
    RenderApp r(false);
    Gizmos& gizmos = r.app.world().resource<Gizmos>();
    gizmos.group("on").line(glm::vec3(0.0f), glm::vec3(1.0f), glm::vec4(1.0f));
    GizmoGroup& off = gizmos.group("off");
    off.enabled = false;
    off.depth_test = false;
    // A disabled group still takes lines. They are thrown away during the update and not refused
    // here.
    off.line(glm::vec3(0.0f), glm::vec3(1.0f), glm::vec4(1.0f));
    r.app.update();
    const Gizmos& drawn = r.app.world().resource<RenderWorld>().gizmos;
    ASSERT_NE(drawn.find_group("on"), nullptr);
    EXPECT_EQ(drawn.find_group("on")->lines.size(), 1u);
    ASSERT_NE(drawn.find_group("off"), nullptr);
    EXPECT_FALSE(drawn.find_group("off")->enabled);
    // The group's settings reach the render world although its lines do not.
    EXPECT_FALSE(drawn.find_group("off")->depth_test);
    EXPECT_TRUE(drawn.find_group("off")->lines.empty());
    EXPECT_TRUE(r.app.world().resource<Gizmos>().group("off").lines.empty())
        << "a disabled group's lines do not wait for it to be enabled";

    // Enabling it later draws only what is drawn from then on.
    r.app.world().resource<Gizmos>().group("off").enabled = true;
    r.app.update();
    EXPECT_TRUE(r.app.world().resource<RenderWorld>().gizmos.find_group("off")->lines.empty());
}

}  // namespace
}  // namespace vornhall::render
