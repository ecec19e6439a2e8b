// Animated model instances drawn for real under a display and compared with reference
// pictures: the skinned fixture bent by its bones half-way through Stand, the placeholder
// figure at the two ends of its stride, a cloaked figure (a cloak of 0 draws exactly as none),
// and a box at half opacity over the clear colour. Each picture is kept in the working
// folder as "model_<name>_screen.png" for a look.

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/png_io.hpp"
#include "engine/tests/support/reference_image.hpp"

#include "client/art/figure.hpp"
#include "client/art/fixtures.hpp"
#include "client/wc3/tests/model_scene.hpp"

namespace vornhall::wc3 {
namespace {

using ecs::Entity;
using testing::ModelRender;
using testing::ModelScene;

/// Draws the scene, keeps the picture as "model_<name>_screen.png" and compares it with
/// "client/wc3/tests/data/model_<name>.png".
void expect_reference(ModelScene& scene, render::Renderer& renderer, const std::string& name) {
    // The checks here return from this helper alone when they fail, not from the calling test, so
    // the calls sit at the end of each test. An empty image stops here, before it is dereferenced
    // below.
    const std::optional<render::Image> image = scene.draw(renderer);
    ASSERT_TRUE(image);
    // Written before the comparison, so a picture that does not match its reference is still in
    // the working folder to look at.
    ASSERT_TRUE(render::write_png("model_" + name + "_screen.png", *image).has_value());
    EXPECT_TRUE(vornhall::test::matches_reference(
        *image, "client/wc3/tests/data/model_" + name + ".png", 8));
}

/// A held animation: sequence `sequence` at `time` ms.
Wc3Animation held_at(std::uint64_t sequence, float time) {
    Wc3Animation animation;
    animation.sequence = sequence;
    animation.time = time;
    // Paused, so the frames that run before the picture do not carry the pose past `time`.
    animation.paused = true;
    return animation;
}

// The index found here goes into Wc3Animation::sequence, so art::figure_sequences must list the
// names in the order of the model's own sequences.
std::uint64_t figure_sequence(std::string_view name) {
    for (std::size_t i = 0; i < art::figure_sequences.size(); ++i) {
        if (art::figure_sequences[i] == name) {
            return i;
        }
    }
    // A non-fatal failure, because gtest's fatal checks need a function that returns void. The
    // caller goes on with sequence 0 and the test is still reported as failed.
    ADD_FAILURE() << "the figure has no " << name;
    return 0;
}

// One model is drawn twice in one picture at different moments, 500 ms and 250 ms, so instances
// that shared a pose would not match the reference. The second one also has its own scale and team
// colour.
TEST_F(ModelRender, TheSkinnedFixtureBentHalfWayThroughItsStand) {
    ModelScene scene(art::skinned_pack(), {1.1f, 1.3f, 2.4f}, {0.0f, 0.6f, 0.0f});
    scene.request_playing(std::string(art::skinned_model_path), {-0.45f, 0.0f, 0.0f},
                          held_at(0, 500.0f));
    scene.request_playing(std::string(art::skinned_model_path), {0.55f, 0.0f, -0.3f},
                          held_at(0, 250.0f), 0.8f,
                          TeamColor{render::srgb_color(0.1f, 0.35f, 1.0f, 1.0f)});
    ASSERT_TRUE(scene.settle());
    expect_reference(scene, *renderer, "skinned_bent");
}

TEST_F(ModelRender, TheFigureAtTwoMomentsOfItsWalk) {
    ModelScene scene(art::figure_pack(), {2.6f, 1.4f, 3.0f}, {0.0f, 0.9f, 0.0f});
    // Looked up by name, so the test does not depend on where "Walk" stands in the list.
    const std::uint64_t walk = figure_sequence("Walk");
    scene.request_playing(std::string(art::figure_model_path), {-0.6f, 0.0f, 0.0f},
                          held_at(walk, 0.0f));
    scene.request_playing(std::string(art::figure_model_path), {0.6f, 0.0f, 0.0f},
                          held_at(walk, 500.0f));
    ASSERT_TRUE(scene.settle());
    expect_reference(scene, *renderer, "figure_walk");
}

// One entity goes through three states under the same camera: no cloak, a cloak of 0 and a cloak
// of 0.5. The first picture is the baseline for both comparisons.
TEST_F(ModelRender, ACloakOfZeroDrawsAsNoneAndHalfACloakShimmers) {
    ModelScene scene(art::figure_pack(), {3.0f, 1.2f, 0.8f}, {0.0f, 0.9f, 0.0f});
    const Entity figure = scene.request(std::string(art::figure_model_path), {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(scene.settle());
    const std::optional<render::Image> plain = scene.draw(*renderer);
    scene.world().insert(figure, Cloak{0.0f});
    // The inserted component needs a frame to reach what is drawn. Without it the next picture
    // could still show the state before the insert.
    scene.app.frame();
    const std::optional<render::Image> zero = scene.draw(*renderer);
    ASSERT_TRUE(plain && zero);
    // An exact comparison of all bytes, with no tolerance. `data` is optional and two empty ones
    // would be equal as well, which the later check of plain->data rules out.
    EXPECT_EQ(plain->data, zero->data) << "a cloak of 0 draws exactly as no cloak";

    scene.world().insert(figure, Cloak{0.5f});
    scene.app.frame();
    const std::optional<render::Image> cloaked = scene.draw(*renderer);
    ASSERT_TRUE(cloaked);
    std::size_t changed = 0;
    ASSERT_TRUE(plain->data && cloaked->data);
    const std::vector<std::uint8_t>& before = *plain->data;
    const std::vector<std::uint8_t>& after = *cloaked->data;
    // The loop indexes both buffers with one counter, so a difference in size has to stop the test
    // here.
    ASSERT_EQ(before.size(), after.size());
    for (std::size_t i = 0; i < before.size(); ++i) {
        // Counts bytes, not pixels: a pixel that changes in three channels adds 3. A difference of
        // 8 is not counted, one of 9 is.
        changed += std::abs(int(before[i]) - int(after[i])) > 8 ? 1 : 0;
    }
    EXPECT_GT(changed, 2000u) << "half a cloak changes the figure's look";
    expect_reference(scene, *renderer, "figure_cloak");
}

TEST_F(ModelRender, HalfOpacityShowsTheBackgroundThroughABox) {
    ModelScene scene(art::minimal_pack(), {0.0f, 0.5f, 2.2f}, {0.0f, 0.5f, 0.0f});
    // Set before the first picture, so the opaque and the half-opaque one have the same colour
    // behind the box.
    for (ecs::Mut<render::Camera> camera : scene.world().query<render::Camera&>()) {
        camera->clear_color = render::srgb_color(0.2f, 0.45f, 0.9f, 1.0f);
    }
    const Entity box = scene.request(std::string(art::minimal_model_path), {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(scene.settle());
    const std::optional<render::Image> opaque = scene.draw(*renderer);
    scene.world().insert(box, Opacity{0.5f});
    scene.app.frame();
    const std::optional<render::Image> half = scene.draw(*renderer);
    ASSERT_TRUE(opaque && half);
    // The corner pixel stands for the clear colour and the one at (320, 200) for the box. Both
    // come from the opaque picture and give the two ends between which the blended pixel must lie.
    const glm::u8vec4 background = client::test::pixel_at(*opaque, 20, 20);
    const glm::u8vec4 solid = client::test::pixel_at(*opaque, 320, 200);
    const glm::u8vec4 seen = client::test::pixel_at(*half, 320, 200);
    for (int c = 0; c < 3; ++c) {
        // Channels where box and background are close are skipped, as the margins of 4 would leave
        // almost no room: with 100 and 110 just 105 would pass.
        if (std::abs(int(solid[c]) - int(background[c])) < 24) {
            continue;
        }
        // The blend must lie clearly inside the two ends. With a box at 200 over a background of
        // 50, `seen` must be from 55 to 195, so neither an opaque nor an invisible box passes.
        EXPECT_GT(seen[c], std::min(solid[c], background[c]) + 4) << "channel " << c;
        EXPECT_LT(seen[c], std::max(solid[c], background[c]) - 4) << "channel " << c;
    }
    expect_reference(scene, *renderer, "box_half");
}

}  // namespace
}  // namespace vornhall::wc3
