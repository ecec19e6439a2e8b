/*
 * Checks a renderer by drawing small worlds into a hidden GL window and reading the pixels back.
 * The fixture opens the window and builds a renderer before each test; a test then fills a world,
 * draws it and compares pixels, per-frame counters or counts of live GL objects with what it
 * expects. The renderer keeps state between frames, such as uploaded meshes, shadow maps and
 * programs, so many tests draw the same world several times, and the order of draws and edits is
 * part of the check. Counters are read right after the draw they belong to. Shadow reuse is
 * checked against a second renderer that has no earlier frames.
 */
#include "engine/render/renderer.hpp"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>
#include <thread>

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/render/demo_scene.hpp"
#include "engine/render/gl_objects.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/screenshot.hpp"
#include "engine/render/tests/gl_context.hpp"
#include "engine/render/tests/srgb_curve.hpp"

namespace vornhall::render {
namespace {

// Fixed pixel positions in the tests depend on this size: (160, 90) is the middle of the frame,
// and viewports 160 wide split it into halves.
constexpr glm::ivec2 renderer_frame_size{320, 180};

using test::linear_to_srgb;
using test::srgb_to_linear;

/// An empty world with one camera looking straight down at a 4 m square around the origin.
RenderWorld world_looking_down() {
    RenderWorld world;
    Camera camera;
    camera.projection = OrthographicProjection{.height = 4.0f};
    // The camera looks along -y, so an up vector of +y would be parallel to the view and give no
    // usable basis. With -z as up, smaller z lies higher on the screen.
    camera.transform = look_at(glm::vec3(0, 5, 0), glm::vec3(0), glm::vec3(0, 0, -1));
    world.cameras.push_back(camera);
    return world;
}

// Sets the four fields that tests vary and leaves the rest of the item at its defaults; tests
// change layers or culling afterwards through `items.back()`.
MeshItem item_of(std::uint64_t entity, Handle<Mesh> mesh, Handle<StandardMaterial> material,
                 const glm::mat4& transform = glm::mat4(1.0f)) {
    MeshItem item;
    item.entity = entity;
    item.mesh = mesh;
    item.material = material;
    item.transform = transform;
    return item;
}

// Gives each test a GL window and a renderer of its own, so cached meshes, maps and programs do
// not carry over from one test to the next.
class RendererTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        window = test::open_hidden_gl_window(&why);
        // A fatal failure in SetUp keeps the test body from running, so tests may dereference
        // `window` and `renderer` without checking them.
        ASSERT_TRUE(window.has_value()) << why;
        std::expected<Renderer, std::string> created =
            Renderer::create(ShaderStore::with_builtin_shaders());
        ASSERT_TRUE(created.has_value()) << created.error();
        renderer.emplace(std::move(*created));
    }

    // Renders one frame and reads the window's picture back, waiting for it. The counters from
    // `stats()` then describe this frame until the next draw. A failed read is recorded as a test
    // failure and returns an empty image, whose `data` callers must check before dereferencing it.
    Image draw(RenderWorld& world) {
        renderer->render(world, renderer_frame_size);
        std::expected<Image, std::string> image = renderer->read_target(world, WindowTarget{});
        // ASSERT macros return void and so cannot be used in a function that returns an image. The
        // message after `<<` is evaluated only on failure, so `error()` is not called on a result
        // that holds a value.
        EXPECT_TRUE(image.has_value()) << image.error();
        return image ? std::move(*image) : Image{};
    }

    /// `world` as a renderer that draws it first draws it.
    static Image draw_fresh(RenderWorld& world) {
        // The second renderer lives in the same GL context as the fixture's and is destroyed on
        // return. It knows nothing of earlier frames, so its picture is the yardstick for what the
        // long-lived renderer reuses.
        std::expected<Renderer, std::string> fresh =
            Renderer::create(ShaderStore::with_builtin_shaders());
        EXPECT_TRUE(fresh.has_value()) << fresh.error();
        if (!fresh) {
            return {};
        }
        fresh->render(world, renderer_frame_size);
        std::expected<Image, std::string> image = fresh->read_target(world, WindowTarget{});
        EXPECT_TRUE(image.has_value()) << image.error();
        return image ? std::move(*image) : Image{};
    }

    // Projects a world point through the first camera to the pixel that shows it, dropping
    // fractions. The camera must already be in place, and the result holds only for the fixture's
    // frame size. A point that cannot be projected fails the test and yields (0, 0).
    glm::ivec2 pixel_of(const RenderWorld& world, glm::vec3 point) {
        std::optional<glm::vec2> at =
            world_to_viewport(world.cameras[0], renderer_frame_size, point);
        EXPECT_TRUE(at.has_value());
        return at ? glm::ivec2(*at) : glm::ivec2(0);
    }

    // Members are destroyed in reverse order, so the renderer goes first and can still delete its
    // GL objects while the window's context exists. Swapping these two declarations would break
    // that.
    std::optional<platform::Window> window;
    std::optional<Renderer> renderer;
};

TEST_F(RendererTest, DrawsTheDemoSceneLikeTheReference) {
    RenderWorld world;
    build_demo_scene(world);
    const Image actual = draw(world);
    // The demo scene holds five items and each takes one draw; the culling test below relies on
    // the same count.
    EXPECT_EQ(renderer->stats().draws, 5u);
    EXPECT_GT(renderer->stats().shadow_draws, 0u);

    EXPECT_TRUE(test::matches_reference(actual, "engine/render/tests/data/demo_scene.png", 6));
}

// Draws the same scene with the light's shadows on and off, and compares one ground point inside
// the shadow with one outside it.
TEST_F(RendererTest, ShadowDarkensOnlyTheGroundBehindTheCuboid) {
    RenderWorld world;
    const DemoScene scene = build_demo_scene(world);
    // Both points are projected before drawing; the camera does not move in this test, so the same
    // pixels serve for all four pictures.
    const glm::ivec2 shadowed = pixel_of(world, scene.shadowed_ground);
    const glm::ivec2 lit = pixel_of(world, scene.lit_ground);
    const Image with_shadow = draw(world);
    world.directional_lights.front().shadows_enabled = false;
    const Image without_shadow = draw(world);

    const glm::u8vec4 dark = test::pixel_at(with_shadow, shadowed.x, shadowed.y);
    const glm::u8vec4 bright = test::pixel_at(without_shadow, shadowed.x, shadowed.y);
    for (int c = 0; c < 3; ++c) {
        // The sum is computed as int, so a dark value near 255 cannot wrap around. A shadowed 90
        // needs an unshadowed value of at least 116 to pass.
        EXPECT_LT(dark[c] + 25, bright[c]) << "channel " << c;
    }
    // Ground outside the shadow may shift by at most two levels when shadows are switched, which
    // would catch a shadow that darkens the whole plane.
    const glm::u8vec4 lit_with = test::pixel_at(with_shadow, lit.x, lit.y);
    const glm::u8vec4 lit_without = test::pixel_at(without_shadow, lit.x, lit.y);
    for (int c = 0; c < 3; ++c) {
        EXPECT_NEAR(lit_with[c], lit_without[c], 2) << "channel " << c;
    }

    // A caster or a receiver that opts out leaves the ground lit.
    world.directional_lights.front().shadows_enabled = true;
    // The light's shadows must be on again here, or the ground would be lit whatever the item's
    // own switch says.
    world.items[scene.cuboid].casts_shadows = false;
    const Image no_caster = draw(world);
    // Casting is restored before receiving is switched off, so the last picture tests the
    // receiver's switch alone.
    world.items[scene.cuboid].casts_shadows = true;
    world.items[scene.ground].receives_shadows = false;
    const Image no_receiver = draw(world);
    for (const Image* image : {&no_caster, &no_receiver}) {
        const glm::u8vec4 unshadowed = test::pixel_at(*image, shadowed.x, shadowed.y);
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(unshadowed[c], bright[c], 2) << "channel " << c;
        }
    }
}

TEST_F(RendererTest, ShadowsOfCastersStandingStillAndMovingMatchAFreshRenderer) {
    // Casters that stand still over frames are drawn once into a map of their own that later
    // frames copy; each frame must still show what a renderer drawing it first shows, as the
    // sphere moves all along and the cuboid moves, stands, then moves and stands again.
    RenderWorld world;
    const DemoScene scene = build_demo_scene(world);
    const glm::mat4 cuboid_start = world.items[scene.cuboid].transform;
    const glm::mat4 sphere_start = world.items[scene.sphere].transform;
    // Offsets from the start position, not steps added up: the cuboid stands at 0.4 over frames 2
    // to 5, then jumps to -0.3 and stands there for frames 6 to 8. Each stand is long enough for
    // its shadow to move into the kept map, and the jump must take it out again.
    const float cuboid_steps[] = {0.0f, 0.2f, 0.4f, 0.4f, 0.4f, 0.4f, -0.3f, -0.3f, -0.3f};
    for (std::size_t frame = 0; frame < std::size(cuboid_steps); ++frame) {
        world.items[scene.cuboid].transform =
            glm::translate(glm::mat4(1.0f), glm::vec3(cuboid_steps[frame], 0.0f, 0.0f)) *
            cuboid_start;
        // The sphere shifts by 0.15 along z each frame, reaching 1.2 in frame 8, so a moving
        // caster is present beside the cuboid in both its states.
        world.items[scene.sphere].transform =
            glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 0.0f, 0.15f * frame)) * sphere_start;
        const Image drawn = draw(world);
        const Image expected = draw_fresh(world);
        // The check must be fatal because the next line dereferences both optionals.
        ASSERT_TRUE(drawn.data.has_value() && expected.data.has_value());
        // The pictures must agree byte for byte; a tolerance could hide a thin remnant of an old
        // shadow.
        EXPECT_TRUE(*drawn.data == *expected.data) << "frame " << frame;
    }
}

TEST_F(RendererTest, ACasterThatJumpsOrLeavesTheLightsBoxLeavesNoShadowBehind) {
    // Over the still cuboid's copied map only the places where moving casters were drawn in
    // the frame before are copied again: the sphere's old shadow must go when it jumps
    // across the ground, when it leaves the light's box (and is not drawn at all) and when it
    // comes back.
    RenderWorld world;
    const DemoScene scene = build_demo_scene(world);
    const glm::mat4 sphere_start = world.items[scene.sphere].transform;
    // Offsets from the sphere's start. Four small steps let the cuboid's map settle while the
    // sphere moves, two jumps cross the ground, two places lie far outside the light's box, and
    // the last two bring the sphere back. Two frames outside in a row also cover the case where
    // the frame before had no moving caster to erase.
    const glm::vec3 sphere_places[] = {{0, 0, 0},   {0, 0, 0.1f}, {0, 0, 0.2f},  {0, 0, 0.3f},
                                       {-3, 0, 0},  {2, 0, -2},   {0, 0, 200},   {0, 0, 210},
                                       {0, 0, 0.1f}, {-2.5f, 0, 1}};
    for (std::size_t frame = 0; frame < std::size(sphere_places); ++frame) {
        world.items[scene.sphere].transform =
            glm::translate(glm::mat4(1.0f), sphere_places[frame]) * sphere_start;
        const Image drawn = draw(world);
        const Image expected = draw_fresh(world);
        ASSERT_TRUE(drawn.data.has_value() && expected.data.has_value());
        EXPECT_TRUE(*drawn.data == *expected.data) << "frame " << frame;
    }
}

TEST_F(RendererTest, StillCastersKeepTheirMapInAnyOrderUntilTheLightTurns) {
    // Casters that stood still over two frames are drawn into a map of their own in the
    // next, which the frames after copy without drawing a caster; listing the casters in
    // another order keeps the map, a turned light draws it anew.
    RenderWorld world;
    const DemoScene scene = build_demo_scene(world);
    // Frames 0 and 1 show the casters standing still, frame 2 draws them into the kept map and
    // frame 3 only copies it. The counter covers the last frame alone, hence zero after four
    // draws.
    for (int frame = 0; frame < 4; ++frame) {
        (void)draw(world);
    }
    ASSERT_EQ(renderer->stats().shadow_draws, 0u);
    // Whole items change places, taking transform and material with them, so the picture stays the
    // same. From here on `scene.cuboid` and `scene.sphere` name each other's items and are not
    // used again.
    std::swap(world.items[scene.cuboid], world.items[scene.sphere]);
    const Image reordered = draw(world);
    EXPECT_EQ(renderer->stats().shadow_draws, 0u) << "the same casters in another order";
    const Image expected = draw_fresh(world);
    ASSERT_TRUE(reordered.data.has_value() && expected.data.has_value());
    EXPECT_TRUE(*reordered.data == *expected.data);

    glm::vec3& direction = world.directional_lights.front().direction;
    // The w of 0 makes the matrix act on a direction rather than a point. A turn of 0.01 radians
    // is about 0.57 degrees, so even a small change of the light has to renew the map.
    direction = glm::vec3(glm::rotate(glm::mat4(1.0f), 0.01f, glm::vec3(0, 1, 0)) *
                          glm::vec4(direction, 0.0f));
    (void)draw(world);
    // The first frame after the turn must draw casters again; the two draws that follow give the
    // map time to settle before the counter is expected to be zero.
    EXPECT_GT(renderer->stats().shadow_draws, 0u) << "a turned light";
    (void)draw(world);
    (void)draw(world);
    EXPECT_EQ(renderer->stats().shadow_draws, 0u) << "the turned light kept";
}

TEST_F(RendererTest, MeshWithoutCpuCopyIsStillDrawnAfterDroppingIt) {
    RenderWorld world;
    const DemoScene scene = build_demo_scene(world);
    const Image before = draw(world);
    const Handle<Mesh> sphere = world.items[scene.sphere].mesh;
    // Asks the renderer to free the mesh's CPU arrays once it has uploaded them. The flag takes
    // effect during the next draw, so the positions are still there until then.
    world.meshes.get_mut(sphere)->keep_cpu_copy = false;
    const Image first = draw(world);
    EXPECT_TRUE(world.meshes.get(sphere)->positions.empty());
    // The bounding box must outlive the positions, as it could no longer be computed from the
    // emptied arrays.
    EXPECT_TRUE(world.meshes.get(sphere)->aabb.has_value());
    const Image second = draw(world);
    // Emptying the arrays must not count as an edit: a second upload would replace the GPU copy
    // with an empty mesh and the sphere would vanish.
    EXPECT_EQ(renderer->stats().mesh_uploads, 0u);
    EXPECT_EQ(second.data, before.data);
}

// Compares three pictures at one ground pixel: with a solid cuboid, with a cuboid masked away
// entirely, and with a cuboid that casts no shadow.
TEST_F(RendererTest, MaskedCasterThrowsShadowOnlyWhereItIsSolid) {
    RenderWorld world;
    const DemoScene scene = build_demo_scene(world);
    const glm::ivec2 shadowed = pixel_of(world, scene.shadowed_ground);
    const Image solid = draw(world);
    // A fully transparent texture under a mask cuts the whole cuboid out of the shadow map
    // (the cuboid itself is cut out of the picture too).
    StandardMaterial* material = world.materials.get_mut(world.items[scene.cuboid].material);
    // Mask mode drops fragments whose alpha is below the cutoff. The one-pixel texture has alpha
    // 0, which is below 0.5 everywhere, so no part of the cuboid remains.
    material->alpha_mode = AlphaMode{AlphaModeKind::Mask, 0.5f};
    material->base_color_texture =
        world.images.add(make_solid_image(1, 1, glm::u8vec4(255, 255, 255, 0)));
    const Image cut = draw(world);
    world.items[scene.cuboid].casts_shadows = false;
    const Image no_caster = draw(world);
    // The ground must be clearly darker under the solid cuboid, which proves that this pixel lay
    // in its shadow to begin with; without that, the equality below would say nothing.
    EXPECT_LT(test::pixel_at(solid, shadowed.x, shadowed.y).g + 25,
              test::pixel_at(cut, shadowed.x, shadowed.y).g);
    EXPECT_EQ(test::pixel_at(cut, shadowed.x, shadowed.y),
              test::pixel_at(no_caster, shadowed.x, shadowed.y));
}

TEST_F(RendererTest, PointLightBrightensOnlyWithinItsRange) {
    RenderWorld world;
    build_demo_scene(world);
    // A copy, because the list is cleared before the second picture while position and range are
    // still needed.
    const PointLight light = world.point_lights[0];
    // The ground point straight below the light is lit from its nearest distance to the plane.
    const glm::ivec2 near = pixel_of(world, glm::vec3(light.position.x, 0.0f, light.position.z));
    const glm::ivec2 far = pixel_of(world, glm::vec3(-5.0f, 0.0f, -6.0f));
    // Guards the choice of the far point: if the demo's light were moved or given a longer range,
    // the test stops here instead of failing on the pixel comparison.
    ASSERT_GT(glm::length(glm::vec3(-5.0f, 0.0f, -6.0f) - light.position), light.range);
    const Image with_light = draw(world);
    world.point_lights.clear();
    const Image without_light = draw(world);
    const glm::u8vec4 lit = test::pixel_at(with_light, near.x, near.y);
    const glm::u8vec4 unlit = test::pixel_at(without_light, near.x, near.y);
    EXPECT_GT(lit.r, unlit.r + 10);
    // Compares the gain in each channel rather than the final colour, so the colour of the ground
    // and of the other lights drops out.
    EXPECT_GT(lit.r - unlit.r, lit.b - unlit.b) << "the light is warm";
    // Beyond the range the light must add nothing at all, so the two pixels must be equal without
    // a tolerance.
    EXPECT_EQ(test::pixel_at(with_light, far.x, far.y),
              test::pixel_at(without_light, far.x, far.y));
}

TEST_F(RendererTest, EditedMeshIsUploadedAgainAndDynamicMeshesReuseTheirBuffers) {
    RenderWorld world;
    const DemoScene scene = build_demo_scene(world);
    (void)draw(world);
    // Uploads count meshes while draws count items: four uploads serve the scene's five draws, so
    // a mesh shared by items goes up once.
    EXPECT_EQ(renderer->stats().mesh_uploads, 4u);
    (void)draw(world);
    EXPECT_EQ(renderer->stats().mesh_uploads, 0u) << "nothing changed since the first frame";
    const Handle<Mesh> cube = world.items[scene.cuboid].mesh;
    // A point above the cuboid's top that shows the background before the edit and the stretched
    // cuboid after it.
    const glm::ivec2 above = pixel_of(world, glm::vec3(-2.0f, 2.4f, 0.0f));
    const glm::u8vec4 sky = test::pixel_at(draw(world), above.x, above.y);
    // Taking the mesh through `get_mut` is what marks it as changed; the renderer then uploads it
    // in the next draw.
    Mesh* mesh = world.meshes.get_mut(cube);
    mesh->is_dynamic = true;
    for (glm::vec3& position : mesh->positions) {
        position.y *= 3.0f;
    }
    // The stored box no longer fits once y is tripled, and changing positions does not update it
    // by itself.
    mesh->aabb = compute_aabb(mesh->positions);
    const Image taller = draw(world);
    EXPECT_EQ(renderer->stats().mesh_uploads, 1u);
    EXPECT_NE(test::pixel_at(taller, above.x, above.y), sky) << "the cuboid now reaches up";
    // One edited mesh per frame must mean one upload per frame, with the scene's other meshes left
    // alone.
    for (int frame = 0; frame < 3; ++frame) {
        for (glm::vec3& position : world.meshes.get_mut(cube)->positions) {
            position.x *= 0.9f;
        }
        (void)draw(world);
        EXPECT_EQ(renderer->stats().mesh_uploads, 1u);
    }
}

// Works out the expected colour of both quads from the picture without them and the material's own
// numbers, then compares it with the picture that has them.
TEST_F(RendererTest, BlendedQuadMixesHalfAndAdditiveQuadAdds) {
    RenderWorld world;
    const DemoScene scene = build_demo_scene(world);
    // Without tone mapping, a pixel read back can be turned into the linear value that was blended
    // just by undoing the sRGB curve.
    world.cameras[0].tonemapping = Tonemapping::None;
    const glm::ivec2 blended = pixel_of(world, scene.blended_center);
    const glm::ivec2 additive = pixel_of(world, scene.additive_center);
    const Image with_quads = draw(world);
    // The materials are copied while the items still exist, since the resize below removes the
    // entries that hold their handles.
    const StandardMaterial glass = *world.materials.get(world.items[scene.blended_quad].material);
    const StandardMaterial glow = *world.materials.get(world.items[scene.additive_quad].material);
    // Drops every item from the blended quad onwards, which relies on the demo scene listing its
    // two quads last.
    world.items.resize(scene.blended_quad);
    const Image without_quads = draw(world);

    const glm::u8vec4 behind_blend = test::pixel_at(without_quads, blended.x, blended.y);
    const glm::u8vec4 blend = test::pixel_at(with_quads, blended.x, blended.y);
    const glm::u8vec4 behind_add = test::pixel_at(without_quads, additive.x, additive.y);
    const glm::u8vec4 add = test::pixel_at(with_quads, additive.x, additive.y);
    for (int c = 0; c < 3; ++c) {
        // Mixing happens on linear values, so the stored background byte is decoded first and the
        // result encoded again for the comparison.
        const float background = srgb_to_linear(behind_blend[c] / 255.0f);
        // With a colour of 1.0 and alpha 0.5 over a linear background of 0.2, the mix is 0.5 + 0.1
        // = 0.6.
        const float expected =
            glass.base_color[c] * glass.base_color.a + background * (1.0f - glass.base_color.a);
        EXPECT_NEAR(blend[c], linear_to_srgb(expected) * 255.0f, 3.0f) << "blend channel " << c;
        // Here the background is kept whole and the quad's colour, scaled by its alpha, is put on
        // top: 0.2 plus 0.4 times 0.5 gives 0.4.
        const float added =
            srgb_to_linear(behind_add[c] / 255.0f) + glow.base_color[c] * glow.base_color.a;
        EXPECT_NEAR(add[c], linear_to_srgb(added) * 255.0f, 3.0f) << "add channel " << c;
    }
    // Makes sure the quad really covers the chosen pixel.
    EXPECT_NE(blend, behind_blend);
}

TEST_F(RendererTest, ImageTargetCameraSeesOnlyItsLayer) {
    RenderWorld world;
    const Handle<Image> target = world.images.add(make_render_target_image(128, 128));
    StandardMaterial white;
    // The world has no lights; an unlit white material still comes out as pure white, so the
    // pixels can be compared exactly.
    white.unlit = true;
    white.base_color = glm::vec4(1.0f);
    const Handle<StandardMaterial> material = world.materials.add(white);
    const Handle<Mesh> cube = world.meshes.add(make_cuboid(glm::vec3(2.0f)));
    world.items.push_back(item_of(1, cube, material));
    world.items.back().layers = RenderLayers::layer(7);
    Camera side;
    side.target = target;
    side.layers = RenderLayers::layer(7);
    side.order = -1;
    side.clear = ClearKind::Custom;
    side.clear_color = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
    side.tonemapping = Tonemapping::None;
    side.transform = look_at(glm::vec3(0, 0, 5), glm::vec3(0));
    // Starts as a copy of the side camera, with the same place and clear colour, so only the layer
    // can keep the cube out of the window's picture.
    Camera main = side;
    main.target = WindowTarget{};
    main.layers = RenderLayers::layer(0);
    main.order = 0;
    // The window camera is listed first although the side camera has the lower order; each must
    // still draw into its own target.
    world.cameras = {main, side};
    renderer->render(world, renderer_frame_size);

    std::expected<Image, std::string> small = renderer->read_target(world, target);
    ASSERT_TRUE(small.has_value()) << small.error();
    ASSERT_EQ(small->width, 128);
    // The cube sits at the middle of the 128 by 128 image, while the corner pixel below shows the
    // clear colour.
    EXPECT_EQ(test::pixel_at(*small, 64, 64), glm::u8vec4(255, 255, 255, 255));
    EXPECT_EQ(test::pixel_at(*small, 2, 2), glm::u8vec4(0, 0, 0, 255));
    std::expected<Image, std::string> big = renderer->read_target(world, WindowTarget{});
    ASSERT_TRUE(big.has_value());
    EXPECT_EQ(test::pixel_at(*big, 160, 90), glm::u8vec4(0, 0, 0, 255));
    // Visibility is gathered over the cameras: the item counts as visible because the side camera
    // sees it, even though the window camera does not.
    EXPECT_EQ(world.item_visible, std::vector<std::uint8_t>{1});
}

TEST_F(RendererTest, CamerasDrawInOrderInsideTheirViewports) {
    RenderWorld world;
    Camera left;
    left.clear = ClearKind::Custom;
    left.clear_color = glm::vec4(1.0f, 0.0f, 0.0f, 1.0f);
    left.viewport = Viewport{{0, 0}, {160, 180}};
    left.order = 1;
    Camera right = left;
    right.clear_color = glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
    // A viewport is a corner and a size, measured from the top left, so this one covers the top
    // right quarter.
    right.viewport = Viewport{{160, 0}, {160, 90}};
    right.order = 2;
    Camera full = left;
    full.clear_color = glm::vec4(0.0f, 1.0f, 0.0f, 1.0f);
    // The camera was copied from the left one, so its viewport has to be removed for it to fill
    // the window.
    full.viewport.reset();
    full.order = 0;
    Camera inactive = full;
    inactive.is_active = false;
    // The highest order would put its green over everything if the inactive camera were drawn.
    inactive.order = 3;
    // Listed out of order on purpose of the check: the full camera has to draw first, then left,
    // then right, or its green clear would wipe out the others.
    world.cameras = {right, inactive, left, full};
    const Image frame = draw(world);
    // The inactive camera is not counted as a view.
    EXPECT_EQ(renderer->stats().views, 3u);
    EXPECT_EQ(test::pixel_at(frame, 10, 170), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(test::pixel_at(frame, 300, 10), glm::u8vec4(0, 0, 255, 255)) << "top right";
    // Neither smaller viewport reaches this pixel, so it keeps the full camera's green and shows
    // that a clear stays inside its own viewport.
    EXPECT_EQ(test::pixel_at(frame, 300, 170), glm::u8vec4(0, 255, 0, 255)) << "bottom right";
}

TEST_F(RendererTest, AnInterfaceCamerasClearIsLeftOutOnlyWhereALaterCameraCoversItWhole) {
    // An interface camera clears red; a later camera either covers all of it (its own clear
    // or its post-processed picture) or leaves some of the red showing.
    enum class Later {
        ClearsAll,
        KeepsColour,
        ClearsHalf,
        PostProcessesAll,
        DrawsFirst,
        ElseWhere
    };
    // One row of the table: `views` is how many cameras the renderer must draw, and `shows_red`
    // whether the interface camera's clear must remain visible. A count of 1 means the interface
    // camera was left out.
    struct Case {
        const char* name;
        Later later;
        std::uint32_t views;
        bool shows_red;
    };
    const Case cases[] = {
        {"a later full clear covers it", Later::ClearsAll, 1, false},
        {"a later camera that keeps the colour", Later::KeepsColour, 2, true},
        {"a later clear of half the window", Later::ClearsHalf, 2, true},
        {"a later post-processed picture covers it", Later::PostProcessesAll, 1, false},
        {"the other camera comes first", Later::DrawsFirst, 2, true},
        {"the other camera draws into an image", Later::ElseWhere, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RenderWorld world;
        Camera interface;
        // The interface camera has nothing to draw but its clear, and it keeps its default order,
        // which the other camera's 1 and -1 are meant to lie around.
        interface.kind = CameraKind::Ui2d;
        interface.clear = ClearKind::Custom;
        interface.clear_color = glm::vec4(1.0f, 0.0f, 0.0f, 1.0f);
        Camera scene;
        scene.clear = ClearKind::Custom;
        scene.clear_color = glm::vec4(0.0f, 0.0f, 1.0f, 1.0f);
        scene.tonemapping = Tonemapping::None;
        scene.order = 1;
        switch (c.later) {
            case Later::ClearsAll: break;
            case Later::KeepsColour: scene.clear = ClearKind::None; break;
            // Covers columns 0 to 159 only, so the red at column 300 has to survive.
            case Later::ClearsHalf: scene.viewport = Viewport{{0, 0}, {160, 180}}; break;
            case Later::PostProcessesAll:
                // The camera clears nothing itself; it is the FXAA pass writing its finished
                // picture over the whole window that hides the red.
                scene.clear = ClearKind::None;
                scene.fxaa = Fxaa{};
                break;
            case Later::DrawsFirst: scene.order = -1; break;
            case Later::ElseWhere:
                // With a target of its own the second camera cannot cover the window, whatever its
                // order.
                scene.target = world.images.add(make_render_target_image(8, 8));
                break;
        }
        world.cameras = {interface, scene};
        const Image frame = draw(world);
        EXPECT_EQ(renderer->stats().views, c.views);
        // The pixel lies in the right half, which the half-window clear leaves untouched.
        EXPECT_EQ(test::pixel_at(frame, 300, 10) == glm::u8vec4(255, 0, 0, 255), c.shows_red);
        // Blue can be expected only where the second camera clears; the post-processed case has no
        // clear colour to look for.
        if (!c.shows_red && scene.clear != ClearKind::None) {
            EXPECT_EQ(test::pixel_at(frame, 300, 10), glm::u8vec4(0, 0, 255, 255));
        }
    }
}

TEST_F(RendererTest, UploadedImagesKeepTheirTopRowAtTheTopAndReuploadWhenEdited) {
    RenderWorld world;
    // Pixels take four bytes each with the top row first, so bytes 0 to 7 are the top row. Bytes 8
    // and 12 are the reds of the bottom row, 10 and 14 its blues, and alpha stays 255.
    Image split = make_solid_image(2, 2, glm::u8vec4(255, 0, 0, 255));
    (*split.data)[8] = 0;  // bottom row blue
    (*split.data)[10] = 255;
    (*split.data)[12] = 0;
    (*split.data)[14] = 255;
    // Nearest filtering gives each screen pixel one texel's exact colour; a linear filter would
    // mix red and blue near the middle.
    split.sampler = Sampler{.mag_filter = FilterMode::Nearest, .min_filter = FilterMode::Nearest};
    const Handle<Image> image = world.images.add(split);
    StandardMaterial material;
    material.unlit = true;
    material.base_color_texture = image;
    const Handle<StandardMaterial> handle = world.materials.add(material);
    // A camera looking down at a plane: uv v runs with +z, i.e. down the screen.
    world.items.push_back(item_of(0, world.meshes.add(make_plane(2.0f)), handle));
    Camera camera;
    // Two metres over 180 rows make 90 pixels per metre, so row 45 lies half a metre above the
    // centre and row 135 half a metre below it.
    camera.projection = OrthographicProjection{.height = 2.0f};
    camera.transform = look_at(glm::vec3(0, 5, 0), glm::vec3(0), glm::vec3(0, 0, -1));
    camera.tonemapping = Tonemapping::None;
    world.cameras.push_back(camera);
    Image frame = draw(world);
    EXPECT_EQ(test::pixel_at(frame, 160, 45), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(test::pixel_at(frame, 160, 135), glm::u8vec4(0, 0, 255, 255));

    (*world.images.get_mut(image)->data)[0] = 0;
    (*world.images.get_mut(image)->data)[1] = 255;
    // Touches the material without changing its look: the frame must still upload one image, for
    // the edited texture alone.
    world.materials.get_mut(handle)->base_color = glm::vec4(1.0f, 1.0f, 1.0f, 1.0f);
    frame = draw(world);
    EXPECT_EQ(renderer->stats().image_uploads, 1u);
    // Only the first texel was edited, from red to green, so the pixel is taken left of the middle
    // column.
    EXPECT_EQ(test::pixel_at(frame, 100, 45), glm::u8vec4(0, 255, 0, 255));
}

TEST_F(RendererTest, RemovedMeshesAndImagesGiveBackTheirGlObjectsInTheNextFrame) {
    // One draw of an empty world comes before the counts, so that objects the renderer makes for
    // itself are already in the baseline.
    RenderWorld world = world_looking_down();
    (void)draw(world);
    const std::int64_t textures = live_gl_objects(GlKind::Texture);
    const std::int64_t buffers = live_gl_objects(GlKind::Buffer);
    const std::int64_t arrays = live_gl_objects(GlKind::VertexArray);

    const Handle<Image> image = world.images.add(make_solid_image(2, 2, glm::u8vec4(255)));
    StandardMaterial look;
    look.base_color_texture = image;
    const Handle<StandardMaterial> material = world.materials.add(look);
    const Handle<Mesh> mesh = world.meshes.add(make_plane(2.0f));
    world.items.push_back(item_of(0, mesh, material));
    (void)draw(world);
    // Shows that the draw really created objects; otherwise the return to the baseline below would
    // prove nothing.
    ASSERT_GT(live_gl_objects(GlKind::Texture), textures);
    ASSERT_GT(live_gl_objects(GlKind::Buffer), buffers);

    // The item goes before its mesh and material, so that the next frame holds no item with a
    // handle to something removed.
    world.items.clear();
    world.meshes.remove(mesh);
    world.materials.remove(material);
    world.images.remove(image);
    (void)draw(world);
    // The next draw alone must release the objects, without a new asset having to take over the
    // freed slots.
    EXPECT_EQ(live_gl_objects(GlKind::Texture), textures) << "before their slots are used again";
    EXPECT_EQ(live_gl_objects(GlKind::Buffer), buffers);
    EXPECT_EQ(live_gl_objects(GlKind::VertexArray), arrays);
}

// Checks the renderer's own report of GL objects held for assets against the live counts, before,
// during and after an asset is in use.
TEST_F(RendererTest, TheGlObjectsHeldForAssetsAreThoseOfTheMeshesAndImagesDrawnAndStillStored) {
    RenderWorld world = world_looking_down();
    (void)draw(world);
    const AssetGpuObjects none = renderer->asset_gpu_objects();
    EXPECT_EQ(none.meshes, 0u);
    EXPECT_EQ(none.images, 0u);
    const std::int64_t own_textures = live_gl_objects(GlKind::Texture);
    const std::int64_t own_buffers = live_gl_objects(GlKind::Buffer);
    const std::int64_t own_arrays = live_gl_objects(GlKind::VertexArray);

    // NOTE: an image and a mesh in their stores but never drawn have nothing on the GPU.
    const Handle<Image> drawn = world.images.add(make_solid_image(2, 2, glm::u8vec4(255)));
    (void)world.images.add(make_solid_image(2, 2, glm::u8vec4(0, 0, 0, 255)));
    (void)world.meshes.add(make_plane(1.0f));
    StandardMaterial look;
    look.base_color_texture = drawn;
    const Handle<StandardMaterial> material = world.materials.add(look);
    const Handle<Mesh> mesh = world.meshes.add(make_plane(2.0f));
    world.items.push_back(item_of(0, mesh, material));
    (void)draw(world);
    const AssetGpuObjects held = renderer->asset_gpu_objects();
    EXPECT_EQ(held.meshes, 1u);
    EXPECT_EQ(held.images, 1u);
    EXPECT_EQ(held.textures, 1);
    EXPECT_EQ(held.vertex_arrays, 1);
    // How many buffers a mesh is split into is left open; the image needs no framebuffer because
    // no camera draws into it.
    EXPECT_GE(held.buffers, 1);
    EXPECT_EQ(held.framebuffers, 0);
    // What is live minus what is reported for assets must equal the baseline, so an object made
    // for an asset but missing from the report would show here.
    EXPECT_EQ(live_gl_objects(GlKind::Texture) - held.textures, own_textures);
    EXPECT_EQ(live_gl_objects(GlKind::Buffer) - held.buffers, own_buffers);
    EXPECT_EQ(live_gl_objects(GlKind::VertexArray) - held.vertex_arrays, own_arrays);

    // The material stays in its store with a handle to the removed image; as no item uses it, it
    // must not keep the texture alive.
    world.items.clear();
    world.meshes.remove(mesh);
    world.images.remove(drawn);
    (void)draw(world);
    const AssetGpuObjects after = renderer->asset_gpu_objects();
    EXPECT_EQ(after.meshes, 0u);
    EXPECT_EQ(after.images, 0u);
    EXPECT_EQ(after.textures + after.buffers + after.vertex_arrays, 0);
}

TEST_F(RendererTest, PatchedShaderModuleIsRebuiltAndBrokenOneKeepsTheLastProgram) {
    // Switched on before the first draw, so that the pre-pass program is part of the count of
    // four.
    renderer->set_depth_prepass(true);
    RenderWorld world;
    build_demo_scene(world);
    const glm::ivec2 sphere = pixel_of(world, glm::vec3(2.0f, 1.0f, 0.0f));
    (void)draw(world);
    EXPECT_EQ(renderer->stats().program_builds, 4u)
        << "the shadow map's, the depth pre-pass's, and the standard material's for lit and "
           "for unlit surfaces";

    ShaderStore& store = renderer->shaders();
    // Works on a copy of the source; the store sees the change only when `set` is called.
    std::string fragment(*store.get("render/pbr_fragment.glsl"));
    const std::string anchor = "    o_color = color;\n";
    const std::size_t at = fragment.find(anchor);
    // The anchor must match the shader line to the last space. If the line is reworded the test
    // stops here, before `replace` is called with an invalid position.
    ASSERT_NE(at, std::string::npos);
    // A constant magenta does not depend on light or material, so the sphere's pixel can be
    // compared exactly.
    fragment.replace(at, anchor.size(), "    o_color = vec4(1.0, 0.0, 1.0, 1.0);\n");
    store.set("render/pbr_fragment.glsl", fragment);
    Image patched = draw(world);
    // The lit and the unlit variant use the patched source; the shadow map's and the pre-pass's
    // programs are kept.
    EXPECT_EQ(renderer->stats().program_builds, 2u);
    EXPECT_EQ(test::pixel_at(patched, sphere.x, sphere.y), glm::u8vec4(255, 0, 255, 255));

    store.set("render/pbr_lighting.glsl", "this is not GLSL");
    Image broken = draw(world);
    // A failed build is not counted, and the sphere stays magenta because the patched programs,
    // the last that built, go on drawing.
    EXPECT_EQ(renderer->stats().program_builds, 0u);
    EXPECT_EQ(test::pixel_at(broken, sphere.x, sphere.y), glm::u8vec4(255, 0, 255, 255));
}

TEST_F(RendererTest, AsynchronousReadBackMatchesTheSynchronousOne) {
    RenderWorld world;
    build_demo_scene(world);
    const Image sync = draw(world);
    std::expected<std::uint64_t, std::string> id =
        renderer->request_readback(world, WindowTarget{});
    ASSERT_TRUE(id.has_value()) << id.error();
    std::vector<ReadbackDone> done;
    // Polling does not wait for the GPU, so the loop gives the result up to 200 pauses of 5 ms,
    // about a second, to arrive.
    for (int attempt = 0; attempt < 200 && done.empty(); ++attempt) {
        done = renderer->poll_readbacks();
        if (done.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].id, *id);
    EXPECT_EQ(done[0].image.data, sync.data);
    // A finished read-back is handed out once; polling again must not return it a second time.
    EXPECT_TRUE(renderer->poll_readbacks().empty());

    ASSERT_TRUE(save_screenshot(*renderer, world, WindowTarget{}, "screenshot_test.png"));
    std::expected<Image, std::string> saved = read_png("screenshot_test.png");
    ASSERT_TRUE(saved.has_value()) << saved.error();
    // PNG is lossless, so the picture read from disk must equal the synchronous one byte for byte.
    EXPECT_EQ(saved->data, sync.data);
    std::filesystem::remove("screenshot_test.png");
}

TEST_F(RendererTest, ReadBacksInFlightReuseTheirBuffersAndEachBringsItsOwnFrame) {
    RenderWorld world;
    build_demo_scene(world);
    // The clear colour set per frame below counts only with this clear kind.
    world.cameras[0].clear = ClearKind::Custom;
    constexpr int frames = 9;
    std::vector<Image> drawn;
    std::vector<std::uint64_t> ids;
    std::map<std::uint64_t, Image> arrived;
    // Files finished read-backs under their id, so the order of arrival does not matter. `emplace`
    // refuses an id already present, which makes a read-back delivered twice fail the test.
    const auto collect = [&] {
        for (ReadbackDone& done : renderer->poll_readbacks()) {
            EXPECT_TRUE(arrived.emplace(done.id, std::move(done.image)).second) << done.id;
        }
    };
    std::int64_t buffers_in_steady_state = 0;
    for (int i = 0; i < frames; ++i) {
        // NOTE: a clear colour of its own makes every frame's picture differ.
        world.cameras[0].clear_color = glm::vec4(0.1f * i, 0.5f, 1.0f - 0.1f * i, 1.0f);
        drawn.push_back(draw(world));
        std::expected<std::uint64_t, std::string> id =
            renderer->request_readback(world, WindowTarget{});
        ASSERT_TRUE(id.has_value()) << id.error();
        ids.push_back(*id);
        // Three read-backs in flight before the first is collected, as a video export has.
        if (i >= 2) {
            collect();
        }
        // By now three rounds of collecting have run, so the count covers the buffers that
        // circulate; the four later requests must not add to it.
        if (i == 4) {
            buffers_in_steady_state = live_gl_objects(GlKind::Buffer);
        }
    }
    EXPECT_EQ(live_gl_objects(GlKind::Buffer), buffers_in_steady_state)
        << "collected read-backs' buffers are used again";
    for (int attempt = 0; attempt < 400 && arrived.size() < ids.size(); ++attempt) {
        collect();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(arrived.size(), ids.size());
    for (int i = 0; i < frames; ++i) {
        // Looked up by id, so a buffer reused too early would show up as a picture belonging to
        // another frame.
        EXPECT_EQ(arrived[ids[i]].data, drawn[i].data) << "frame " << i;
        if (i > 0) {
            // Neighbouring frames must differ, or a mix-up between them would pass unnoticed.
            EXPECT_NE(drawn[i].data, drawn[i - 1].data) << "frame " << i;
        }
    }

    // A target of another size gets a buffer of its own size.
    const Handle<Image> small = world.images.add(make_render_target_image(8, 8));
    world.cameras[0].target = small;
    renderer->render(world, renderer_frame_size);
    std::expected<Image, std::string> small_drawn = renderer->read_target(world, small);
    ASSERT_TRUE(small_drawn.has_value()) << small_drawn.error();
    std::expected<std::uint64_t, std::string> small_id = renderer->request_readback(world, small);
    ASSERT_TRUE(small_id.has_value()) << small_id.error();
    // Cleared so that the one entry arriving next must be the small target's.
    arrived.clear();
    for (int attempt = 0; attempt < 400 && arrived.empty(); ++attempt) {
        collect();
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(arrived.size(), 1u);
    // A wrong id would make `[]` insert an empty image, which then fails the width check.
    EXPECT_EQ(arrived[*small_id].width, 8u);
    EXPECT_EQ(arrived[*small_id].data, small_drawn->data);

    // With nothing in flight for a while the kept buffers go.
    const std::int64_t kept = live_gl_objects(GlKind::Buffer);
    // The loop has no pause, so the release must follow from the number of idle polls and not from
    // time passing.
    for (int i = 0; i < 200; ++i) {
        collect();
    }
    EXPECT_LT(live_gl_objects(GlKind::Buffer), kept);
}

// Offers one spare vector per case and tells by its address whether the read-back was written into
// it.
TEST_F(RendererTest, ReadBacksFillSpareBuffersLargeEnoughInsteadOfNewOnes) {
    RenderWorld world;
    build_demo_scene(world);
    const Image sync = draw(world);
    // 320 times 180 pixels of four bytes are 230400 bytes; the cases offer 230400, 230464 and
    // 230396.
    const std::size_t bytes = sync.data->size();
    struct Case {
        const char* name;
        std::size_t spare_bytes;
        bool is_reused;
    };
    for (const Case& c : {Case{"same size", bytes, true}, Case{"larger", bytes + 64, true},
                          Case{"too small", bytes - 4, false}}) {
        SCOPED_TRACE(c.name);
        std::vector<std::vector<std::uint8_t>> spare;
        // Filled with a value of its own, so bytes that the read-back failed to overwrite would
        // spoil the comparison.
        spare.emplace_back(c.spare_bytes, std::uint8_t{7});
        // Moving a vector or shrinking it keeps its storage, so this address identifies the buffer
        // wherever it ends up.
        const std::uint8_t* const storage = spare.back().data();
        std::expected<std::uint64_t, std::string> id =
            renderer->request_readback(world, WindowTarget{});
        ASSERT_TRUE(id.has_value()) << id.error();
        std::vector<ReadbackDone> done;
        for (int attempt = 0; attempt < 200 && done.empty(); ++attempt) {
            renderer->poll_readbacks(done, spare);
            if (done.empty()) {
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
        }
        ASSERT_EQ(done.size(), 1u);
        EXPECT_EQ(done[0].id, *id);
        EXPECT_EQ(done[0].image.data, sync.data) << "the picture as drawn, at its own size";
        // A rejected spare is still alive in the list, so a newly allocated buffer cannot happen
        // to have the same address.
        EXPECT_EQ(done[0].image.data->data() == storage, c.is_reused);
        EXPECT_EQ(spare.empty(), c.is_reused) << "a buffer used is taken out of the spares";
    }
}

TEST_F(RendererTest, ReadingATargetNeverDrawnIsAnError) {
    RenderWorld world;
    const Handle<Image> target = world.images.add(make_render_target_image(8, 8));
    // Nothing has been rendered yet, and both ways of reading must report that as an error instead
    // of returning a blank picture.
    EXPECT_FALSE(renderer->read_target(world, WindowTarget{}).has_value());
    EXPECT_FALSE(renderer->request_readback(world, WindowTarget{}).has_value());
    // After removal the handle no longer names a stored image, and reading through it must fail as
    // well.
    world.images.remove(target);
    EXPECT_FALSE(renderer->read_target(world, target).has_value());
}

TEST_F(RendererTest, CullsItemsOutsideTheViewUnlessMarked) {
    RenderWorld world;
    build_demo_scene(world);
    StandardMaterial plain;
    const Handle<StandardMaterial> material = world.materials.add(plain);
    const Handle<Mesh> cube = world.meshes.add(make_cuboid(glm::vec3(1.0f)));
    const glm::mat4 behind = glm::translate(glm::mat4(1.0f), glm::vec3(0.0f, 4.0f, 20.0f));
    // Two items share mesh, material and place, so the culling switch on the second is the only
    // thing that can make their results differ.
    world.items.push_back(item_of(9, cube, material, behind));
    world.items.push_back(item_of(10, cube, material, behind));
    world.items.back().no_frustum_culling = true;
    (void)draw(world);
    // The demo's five items come first, so the two added here have the indices 5 and 6.
    ASSERT_EQ(world.item_visible.size(), 7u);
    EXPECT_EQ(world.item_visible[5], 0);
    EXPECT_EQ(world.item_visible[6], 1);
    // The five demo items plus the one exempt from culling.
    EXPECT_EQ(renderer->stats().draws, 6u);
}

TEST_F(RendererTest, GizmoLinesShowOverTheScene) {
    RenderWorld world;
    build_demo_scene(world);
    world.cameras[0].tonemapping = Tonemapping::None;
    world.gizmos.depth_test = false;
    world.gizmos.line(glm::vec3(-1.0f, 0.5f, 0.5f), glm::vec3(1.0f, 0.5f, 0.5f),
                      glm::vec4(1.0f, 0.0f, 1.0f, 1.0f));
    const glm::ivec2 middle = pixel_of(world, glm::vec3(0.0f, 0.5f, 0.5f));
    const Image frame = draw(world);
    bool found = false;
    // A line is thin and the projected point is cut to whole pixels, so the rows directly above
    // and below count as hits too.
    for (int dy = -1; dy <= 1; ++dy) {
        found = found ||
                test::pixel_at(frame, middle.x, middle.y + dy) == glm::u8vec4(255, 0, 255, 255);
    }
    EXPECT_TRUE(found);
}

TEST_F(RendererTest, GizmoGroupsDrawByTheirOwnSwitchAndDepthTest) {
    RenderWorld world;
    build_demo_scene(world);
    world.cameras[0].tonemapping = Tonemapping::None;
    // Three lines behind the red cuboid (x -2.75..-1.25, z -0.75..0.75), seen from the front.
    const auto behind = [](float y) {
        // The lines lie 0.75 behind the cuboid's back face and within its width, so with a depth
        // test the cuboid hides them.
        return std::pair{glm::vec3(-2.3f, y, -1.5f), glm::vec3(-1.7f, y, -1.5f)};
    };
    struct Row {
        const char* group;
        bool enabled;
        bool depth_test;
        float y;
        glm::u8vec4 color;
        bool is_seen;
    };
    // The heights differ so that the lines stay apart on the screen. The group that is switched
    // off has no depth test, so only the switch can hide it.
    const Row rows[] = {
        {"over", true, false, 0.3f, {0, 255, 0, 255}, true},
        {"behind", true, true, 0.6f, {255, 0, 255, 255}, false},
        {"off", false, false, 0.9f, {0, 0, 255, 255}, false},
    };
    for (const Row& row : rows) {
        GizmoGroup& group = world.gizmos.group(row.group);
        group.enabled = row.enabled;
        group.depth_test = row.depth_test;
        const auto [start, end] = behind(row.y);
        // The row's byte colour serves both as the line's colour, scaled to 0..1, and as the exact
        // pixel looked for later.
        group.line(start, end, glm::vec4(row.color) / 255.0f);
    }
    const Image frame = draw(world);
    for (const Row& row : rows) {
        // x = -2.0 is halfway between the line's ends at -2.3 and -1.7.
        const glm::ivec2 middle = pixel_of(world, glm::vec3(-2.0f, row.y, -1.5f));
        bool found = false;
        for (int dy = -1; dy <= 1; ++dy) {
            found = found || test::pixel_at(frame, middle.x, middle.y + dy) == row.color;
        }
        EXPECT_EQ(found, row.is_seen) << row.group;
    }
}

}  // namespace
}  // namespace vornhall::render
