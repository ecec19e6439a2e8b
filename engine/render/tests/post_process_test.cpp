/*
 * Renders small scenes in a hidden window, reads the pixels back and checks what the camera's
 * post-processing settings do to them. The fixture opens the window, creates a renderer and sets
 * up a black world with one orthographic camera. Tests add unlit quads, switch effects on that
 * camera and compare one draw with another, mostly through the green channel. World and camera
 * keep their state between draws, so a test that measures one effect alone must first reset the
 * others. Further tests count shaded fragments, live GL objects and shader pipelines instead of
 * looking at colours.
 */
#include "engine/render/post_process.hpp"

#include <cmath>
#include <cstdlib>

#include <epoxy/gl.h>
#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include "engine/render/demo_scene.hpp"
#include "engine/render/gl_objects.hpp"
#include "engine/render/renderer.hpp"
#include "engine/render/tests/gl_context.hpp"
#include "engine/render/tests/srgb_curve.hpp"

namespace vornhall::render {
namespace {

constexpr glm::ivec2 post_frame_size{160, 120};

using test::srgb_to_linear;

// Undoes the sRGB encoding of the stored byte, so that results can be compared as amounts of
// light: doubled light doubles this value but not the byte. Only green is read, which is enough
// for the grey quads it is used on.
float linear_at(const Image& image, int x, int y) {
    return srgb_to_linear(static_cast<float>(test::pixel_at(image, x, y).g) / 255.0f);
}

class PostProcessTest : public ::testing::Test {
protected:
    void SetUp() override {
        VORNHALL_REQUIRE_DISPLAY();
        std::string why;
        window = test::open_hidden_gl_window(&why);
        ASSERT_TRUE(window.has_value()) << why;
        std::expected<Renderer, std::string> created =
            Renderer::create(ShaderStore::with_builtin_shaders());
        ASSERT_TRUE(created.has_value()) << created.error();
        renderer.emplace(std::move(*created));
        world.settings.clear_color = glm::vec4(0.0f, 0.0f, 0.0f, 1.0f);
        Camera camera;
        // Without tone mapping a quad's linear colour reaches the target unchanged, so the tests
        // can compare pixels with the colour they asked for.
        camera.tonemapping = Tonemapping::None;
        // Three units over 120 rows make 40 pixels a unit, and the 160 columns show 4 units. A
        // 20-unit quad therefore covers the whole view with room to spare.
        camera.projection = OrthographicProjection{.height = 3.0f};
        camera.transform = look_at(glm::vec3(0.0f, 0.0f, 5.0f), glm::vec3(0.0f));
        world.cameras.push_back(camera);
    }

    /// An unlit quad of linear colour `color` (values above 1 are brighter than white).
    void add_quad(glm::vec3 color, glm::vec3 size, const glm::mat4& transform = glm::mat4(1.0f)) {
        // Unlit, so the pixel depends on the base colour alone and the world needs no lights.
        StandardMaterial material;
        material.unlit = true;
        material.base_color = glm::vec4(color, 1.0f);
        material.cull_mode = CullMode::None;
        MeshItem item;
        item.mesh = world.meshes.add(make_cuboid(size));
        item.material = world.materials.add(material);
        item.transform = transform;
        world.items.push_back(item);
    }

    Camera& camera() { return world.cameras[0]; }

    // Renders a new frame with the world as it is now, so settings must be changed before the
    // call. If the read fails, the test is marked as failed and gets an empty image.
    Image draw() {
        renderer->render(world, post_frame_size);
        std::expected<Image, std::string> image = renderer->read_target(world, WindowTarget{});
        EXPECT_TRUE(image.has_value());
        return image ? std::move(*image) : Image{};
    }

    RenderWorld world;
    std::optional<platform::Window> window;
    // Declared after the window and so destroyed before it. Both are optional because SetUp can
    // only fill them once the window and then the renderer have been created.
    std::optional<Renderer> renderer;
};

TEST_F(PostProcessTest, ExposurePlusOneDoublesMidGrey) {
    add_quad(glm::vec3(0.18f), glm::vec3(20.0f, 20.0f, 0.1f));
    const Image plain = draw();
    // A camera without effects takes no post-processing pass at all. Setting even a neutral
    // ColorGrading adds one, which is why the neutral frame is compared with the plain one below.
    EXPECT_EQ(renderer->stats().post_views, 0u);
    camera().color_grading = ColorGrading{};
    const Image neutral = draw();
    EXPECT_EQ(renderer->stats().post_views, 1u);
    camera().color_grading->global.exposure = 1.0f;
    const Image brighter = draw();
    const float before = linear_at(plain, 80, 60);
    EXPECT_NEAR(linear_at(neutral, 80, 60), before, 0.01f) << "neutral grading changes nothing";
    // One stop of exposure is a factor of two: 0.18 becomes 0.36. The tolerance leaves room for
    // rounding both readings to bytes.
    EXPECT_NEAR(linear_at(brighter, 80, 60) / before, 2.0f, 0.08f);
}

TEST_F(PostProcessTest, GradingSectionsAndSaturation) {
    add_quad(glm::vec3(0.5f, 0.25f, 0.1f), glm::vec3(20.0f, 20.0f, 0.1f));
    camera().color_grading = ColorGrading{};
    camera().color_grading->global.post_saturation = 0.0f;
    const Image grey = draw();
    const glm::u8vec4 pixel = test::pixel_at(grey, 80, 60);
    EXPECT_NEAR(pixel.r, pixel.g, 1) << "post-saturation 0 leaves grey";
    EXPECT_NEAR(pixel.g, pixel.b, 1);

    // Contrast 2 as gain 0.18^(-1/2) and gamma 1/2 keeps 18 % grey where it is.
    world.items.clear();
    add_quad(glm::vec3(0.18f), glm::vec3(20.0f, 20.0f, 0.1f));
    ColorGrading contrast;
    for (ColorGradingSection* section :
         {&contrast.shadows, &contrast.midtones, &contrast.highlights}) {
        // The gain is about 2.357, so 0.18 becomes 0.424, and raising that to 1 / gamma = 2 gives
        // 0.18 again. All three sections get the same values, so it does not matter which of them
        // mid-grey falls into.
        section->gain = std::pow(0.18f, -0.5f);
        section->gamma = 0.5f;
    }
    camera().color_grading = contrast;
    EXPECT_NEAR(linear_at(draw(), 80, 60), 0.18f, 0.01f);
}

TEST_F(PostProcessTest, VignetteDarkensTheCornersOnly) {
    add_quad(glm::vec3(0.5f), glm::vec3(20.0f, 20.0f, 0.1f));
    const Image plain = draw();
    camera().vignette = Vignette{};
    const Image framed = draw();
    EXPECT_NEAR(linear_at(framed, 80, 60), linear_at(plain, 80, 60), 0.01f);
    for (const glm::ivec2 corner : {glm::ivec2(0, 0), glm::ivec2(159, 0), glm::ivec2(0, 119),
                                    glm::ivec2(159, 119)}) {
        // Each corner is compared with the same pixel of the plain frame and must lose at least a
        // fifth of its light.
        EXPECT_LT(linear_at(framed, corner.x, corner.y),
                  linear_at(plain, corner.x, corner.y) * 0.8f)
            << corner.x << "," << corner.y;
    }
    // Halfway to a corner it darkens less than at the corner.
    EXPECT_GT(linear_at(framed, 40, 30), linear_at(framed, 0, 0));
}

TEST_F(PostProcessTest, BloomBrightensAroundAnEmissiveObject) {
    add_quad(glm::vec3(20.0f), glm::vec3(0.5f, 0.5f, 0.1f));
    const Image plain = draw();
    // Just outside the quad's right edge (it is 0.5 of the 3-unit view wide, about 27 px).
    const glm::ivec2 near(80 + 20, 60);
    const glm::ivec2 far(150, 10);
    EXPECT_LT(test::pixel_at(plain, near.x, near.y).g, 5);
    Bloom bloom;
    bloom.intensity = 0.3f;
    // Additive bloom only adds light, so the quad itself, already far above white at 20, stays
    // clipped at full white.
    bloom.composite_mode = BloomCompositeMode::Additive;
    camera().bloom = bloom;
    const Image bloomed = draw();
    EXPECT_GT(test::pixel_at(bloomed, near.x, near.y).g,
              test::pixel_at(plain, near.x, near.y).g + 20);
    EXPECT_GE(test::pixel_at(bloomed, 80, 60).g, 250) << "the object stays at full white";
    EXPECT_LT(test::pixel_at(bloomed, far.x, far.y).g, test::pixel_at(bloomed, near.x, near.y).g)
        << "the glow fades with distance";

    // A threshold above the object's light leaves nothing to bloom.
    camera().bloom->prefilter_threshold = 100.0f;
    const Image thresholded = draw();
    EXPECT_LT(test::pixel_at(thresholded, near.x, near.y).g, 5);
}

/// The pixels neither in nor out of a white shape on black: those its edges pass through.
int partial_pixels(const Image& image) {
    // Counts green values from 11 to 244, so small rounding near black or white is not taken for
    // an edge.
    int count = 0;
    for (int y = 0; y < post_frame_size.y; ++y) {
        for (int x = 0; x < post_frame_size.x; ++x) {
            const int g = test::pixel_at(image, x, y).g;
            count += g > 10 && g < 245 ? 1 : 0;
        }
    }
    return count;
}

TEST_F(PostProcessTest, AntiAliasingSoftensEdges) {
    // The turn matters: unrotated, the 1.5-unit quad would span pixels 50 to 110 by 30 to 90, its
    // edges exactly on pixel borders, and no method would have a partly covered pixel to soften.
    add_quad(glm::vec3(1.0f), glm::vec3(1.5f, 1.5f, 0.1f),
             glm::rotate(glm::mat4(1.0f), 0.3f, glm::vec3(0.0f, 0.0f, 1.0f)));
    EXPECT_EQ(partial_pixels(draw()), 0) << "without anti-aliasing every pixel is in or out";
    camera().msaa_samples = 4;
    EXPECT_GT(partial_pixels(draw()), 40);
    // Multisampling is switched off again so that the soft pixels counted next come from FXAA
    // alone.
    camera().msaa_samples = 1;
    camera().fxaa = Fxaa{};
    EXPECT_GT(partial_pixels(draw()), 40);
    camera().fxaa.reset();
    camera().smaa = Smaa{};
    EXPECT_GT(partial_pixels(draw()), 40) << "SMAA is served by FXAA";
}

TEST_F(PostProcessTest, AntiAliasingLeavesFlatColoursAndTheScaledPictureAsTheyWere) {
    // NOTE: FXAA takes the picture as display-encoded bytes and gives them back as they are,
    // so a flat colour comes out as the plain pass draws it, near black as near white.
    camera().color_grading = ColorGrading{};
    for (const float level : {0.002f, 0.02f, 0.18f, 0.5f, 0.9f}) {
        SCOPED_TRACE(level);
        world.items.clear();
        // The three channels differ, so a swapped channel or a second encoding would show.
        add_quad(glm::vec3(level, level * 0.5f, level * 0.25f), glm::vec3(20.0f, 20.0f, 0.1f));
        for (const float scale : {1.0f, 0.5f}) {
            camera().resolution_scale = scale;
            // World and camera carry over from the previous round, so FXAA must be removed before
            // the plain frame. The grading stays set for both frames, which leaves FXAA as their
            // only difference.
            camera().fxaa.reset();
            const glm::u8vec4 plain = test::pixel_at(draw(), 80, 60);
            camera().fxaa = Fxaa{};
            const glm::u8vec4 smoothed = test::pixel_at(draw(), 80, 60);
            for (int c = 0; c < 4; ++c) {
                EXPECT_NEAR(smoothed[c], plain[c], 1) << "channel " << c << " at scale " << scale;
            }
        }
    }
}

TEST_F(PostProcessTest, PostProcessedCameraKeepsItsViewport) {
    add_quad(glm::vec3(1.0f), glm::vec3(20.0f, 20.0f, 0.1f));
    // The viewport is given as position and size, so it covers columns 80 to 159, the right half
    // of the frame.
    camera().viewport = Viewport{{80, 0}, {80, 120}};
    camera().color_grading = ColorGrading{};
    camera().fxaa = Fxaa{};
    const Image image = draw();
    EXPECT_LT(test::pixel_at(image, 40, 60).g, 5) << "left of the viewport stays clear";
    EXPECT_GT(test::pixel_at(image, 120, 60).g, 250);
}

/// The fragments the renderer shades in one frame of `world` (every pass, as the GPU counts
/// them).
std::uint64_t fragments_of_frame(Renderer& renderer, RenderWorld& world, glm::ivec2 size) {
    GLuint query = 0;
    glGenQueries(1, &query);
    // The query counts the samples that pass the depth test between begin and end. That equals
    // fragments only without multisampling. OpenGL allows one active query per target, so the
    // render in between must not begin its own.
    glBeginQuery(GL_SAMPLES_PASSED, query);
    renderer.render(world, size);
    glEndQuery(GL_SAMPLES_PASSED);
    GLuint64 count = 0;
    // Asking for the result waits until the GPU has finished the frame, so the count is final.
    glGetQueryObjectui64v(query, GL_QUERY_RESULT, &count);
    glDeleteQueries(1, &query);
    return count;
}

TEST_F(PostProcessTest, TheDefaultDepthPrepassWaitsForALargeViewAndASetOneDrawsAtAnySize) {
    if (!renderer->depth_prepass()) {
        GTEST_SKIP() << "the pre-pass is on by default only with a software rasteriser";
    }
    add_quad(glm::vec3(0.5f), glm::vec3(20.0f, 20.0f, 0.1f));
    (void)fragments_of_frame(*renderer, world, post_frame_size);
    EXPECT_EQ(renderer->stats().depth_draws, 0u) << "a small view draws no pre-pass by default";
    // Setting the value, even to what it already was, replaces the default's size rule: the same
    // small frame now draws the pre-pass.
    renderer->set_depth_prepass(true);
    (void)fragments_of_frame(*renderer, world, post_frame_size);
    EXPECT_GT(renderer->stats().depth_draws, 0u) << "a pre-pass that was set draws at any size";
}

TEST_F(PostProcessTest, AScaledCameraShadesItsSceneAtItsScaleAndFillsTheViewport) {
    camera().color_grading = ColorGrading{};
    struct Case {
        float scale;
        /// The scene's fragments: the quad covering the view, once a pixel.
        std::uint64_t scene;
    };
    // The expected size is the frame times the scale on each side: 0.75 gives 120 × 90 = 10,800
    // fragments. The last case expects 40 × 30, a quarter of each side and not a tenth, because
    // the scale is held at 0.25 or above.
    for (const Case c : {Case{1.0f, 160u * 120u}, Case{0.75f, 120u * 90u}, Case{0.5f, 80u * 60u},
                         Case{0.1f, 40u * 30u}}) {
        SCOPED_TRACE(c.scale);
        camera().resolution_scale = c.scale;
        world.items.clear();
        (void)fragments_of_frame(*renderer, world, post_frame_size);
        // The second empty frame is the baseline. It holds the fragments of the full-screen
        // passes, which are drawn with or without a scene, so subtracting it leaves the quad's
        // own.
        const std::uint64_t empty = fragments_of_frame(*renderer, world, post_frame_size);
        add_quad(glm::vec3(0.5f), glm::vec3(20.0f, 20.0f, 0.1f));
        const std::uint64_t full = fragments_of_frame(*renderer, world, post_frame_size);
        // NOTE: a depth pre-pass meets each of the quad's pixels once more.
        EXPECT_EQ(full - empty, c.scene * (renderer->stats().depth_draws > 0 ? 2u : 1u))
            << "the scene pass shades the scaled size only";
        const Image image = draw();
        ASSERT_EQ(image.width, 160u) << "the window keeps its size";
        ASSERT_EQ(image.height, 120u);
        for (const glm::ivec2 at : {glm::ivec2(0, 0), glm::ivec2(80, 60), glm::ivec2(159, 119)}) {
            EXPECT_NEAR(linear_at(image, at.x, at.y), 0.5f, 0.02f)
                << at.x << "," << at.y << ": the picture fills the viewport";
        }
    }
}

TEST_F(PostProcessTest, AScaledCameraIsSofterKeepsItsViewportAndItsEffects) {
    add_quad(glm::vec3(1.0f), glm::vec3(1.5f, 1.5f, 0.1f),
             glm::rotate(glm::mat4(1.0f), 0.3f, glm::vec3(0.0f, 0.0f, 1.0f)));
    camera().color_grading = ColorGrading{};
    const int sharp = partial_pixels(draw());
    // The scene is now drawn at 80 × 60 and stretched to 160 × 120, and the filtering mixes black
    // and white along the quad's edges.
    camera().resolution_scale = 0.5f;
    const int soft = partial_pixels(draw());
    EXPECT_EQ(sharp, 0) << "at full size every pixel is in or out";
    EXPECT_GT(soft, 100) << "scaled up, the quad's edges are filtered";
    camera().fxaa = Fxaa{};
    camera().bloom = Bloom{};
    camera().vignette = Vignette{};
    const Image all = draw();
    EXPECT_GT(test::pixel_at(all, 80, 60).g, 240) << "the quad is still there";
    EXPECT_LT(linear_at(all, 0, 0), 0.2f);

    // NOTE: a post-processed camera covers its viewport only, so the window's pixels beside it
    // stay as the last frame left them.
    world.items.clear();
    add_quad(glm::vec3(1.0f), glm::vec3(20.0f, 20.0f, 0.1f));
    // Bloom and vignette would change the flat colours compared below. FXAA and the half scale
    // stay on, so the viewport is tested with both.
    camera().bloom.reset();
    camera().vignette.reset();
    const Image white = draw();
    world.items.clear();
    add_quad(glm::vec3(0.2f), glm::vec3(20.0f, 20.0f, 0.1f));
    camera().viewport = Viewport{{80, 0}, {80, 120}};
    const Image image = draw();
    EXPECT_EQ(test::pixel_at(image, 40, 60), test::pixel_at(white, 40, 60))
        << "left of the viewport nothing is drawn";
    // Column 79 is the last one outside the viewport and 80 the first inside. Checking both
    // catches a stretched picture that is shifted or spills over by a single pixel.
    EXPECT_EQ(test::pixel_at(image, 79, 60), test::pixel_at(white, 79, 60));
    for (const int x : {80, 120, 159}) {
        EXPECT_NEAR(linear_at(image, x, 60), 0.2f, 0.02f)
            << x << ": the scaled picture fills the viewport to its edges";
    }
}

TEST_F(PostProcessTest, DemoSceneWithEveryEffectLooksLikeTheReference) {
    // Replaces the fixture's world, its camera included. The reference to the camera is taken only
    // after the scene is built, since adding cameras could move them in memory.
    world = RenderWorld{};
    build_demo_scene(world);
    Camera& camera = world.cameras[0];
    camera.tonemapping = Tonemapping::Filmic;
    camera.bloom = Bloom{};
    camera.bloom->prefilter_threshold = 1.0f;
    camera.bloom->prefilter_threshold_softness = 0.4f;
    camera.bloom->composite_mode = BloomCompositeMode::Additive;
    camera.vignette = Vignette{};
    camera.color_grading = ColorGrading{};
    camera.color_grading->global.temperature = 0.3f;
    camera.fxaa = Fxaa{};
    camera.msaa_samples = 4;
    // The frame is larger than the fixture's, so the test renders and reads it directly instead of
    // through draw.
    renderer->render(world, glm::ivec2(320, 180));
    std::expected<Image, std::string> actual = renderer->read_target(world, WindowTarget{});
    ASSERT_TRUE(actual.has_value());
    EXPECT_TRUE(
        test::matches_reference(*actual, "engine/render/tests/data/demo_scene_post.png", 8));
}

TEST_F(PostProcessTest, TogglingEffectsDoesNotLeakGlObjects) {
    add_quad(glm::vec3(2.0f), glm::vec3(0.5f, 0.5f, 0.1f));
    // One round draws five frames with different sets of effects, sizes and sample counts, so that
    // targets must be made and dropped again. It ends with the effects off and the scale at 1,
    // which lets each round start from the same state.
    const auto toggle = [&] {
        camera().bloom = Bloom{};
        camera().vignette = Vignette{};
        camera().fxaa = Fxaa{};
        camera().msaa_samples = 4;
        (void)draw();
        camera().bloom.reset();
        camera().fxaa.reset();
        camera().msaa_samples = 1;
        (void)draw();
        camera().resolution_scale = 0.5f;
        camera().fxaa = Fxaa{};
        (void)draw();
        camera().fxaa.reset();
        (void)draw();
        camera().vignette.reset();
        camera().resolution_scale = 1.0f;
        (void)draw();
    };
    toggle();
    // The first round may create objects the renderer keeps for good, so the baseline is taken
    // after it. A leak of one object a round would leave the final count 99 too high.
    const std::int64_t after_first = live_gl_objects();
    for (int i = 0; i < 99; ++i) {
        toggle();
    }
    EXPECT_EQ(live_gl_objects(), after_first);
}

TEST_F(PostProcessTest, PipelineCountsFollowTheProgramsAskedFor) {
    // Asking for the pre-pass explicitly makes the counts below independent of its default, which
    // varies with the view's size and the rasteriser.
    renderer->set_depth_prepass(true);
    EXPECT_EQ(renderer->pipelines(), (PipelineStats{0, 0}));
    add_quad(glm::vec3(1.0f), glm::vec3(1.0f));
    (void)draw();
    // The first number is the total and the second those still pending. Programs are counted once
    // a frame has asked for them, hence the zeros before the first draw.
    EXPECT_EQ(renderer->pipelines(), (PipelineStats{2, 0}))
        << "the standard material and its depth pre-pass";
    camera().bloom = Bloom{};
    camera().fxaa = Fxaa{};
    (void)draw();
    // The earlier two stay counted: 2 + 3 for bloom + 1 composite + 1 FXAA = 7.
    EXPECT_EQ(renderer->pipelines(), (PipelineStats{7, 0}))
        << "bloom's three programs, the composite and FXAA join the standard material";

    // A renderer whose store lacks the modules has its program waiting for them.
    std::expected<Renderer, std::string> bare = Renderer::create(ShaderStore{});
    ASSERT_TRUE(bare.has_value());
    bare->render(world, post_frame_size);
    // An empty store fails neither the creation nor the frame: each program asked for stays
    // pending. The check for a total above zero keeps this comparison from passing as 0 == 0.
    EXPECT_EQ(bare->pipelines().pending, bare->pipelines().total);
    EXPECT_GT(bare->pipelines().total, 0u);
}

}  // namespace
}  // namespace vornhall::render
