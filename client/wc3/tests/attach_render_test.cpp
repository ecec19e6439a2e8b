// Attached models drawn for real under a display: the placeholder figure, held at the start of
// its Stand, with a small figure over its head and a smaller one hanging 0.45 m below its right
// hand (a negative lift, along the hand's up axis). Kept as
// "model_attached_screen.png" in the working folder for a look.

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/png_io.hpp"
#include "engine/tests/support/reference_image.hpp"

#include "client/art/fixtures.hpp"
#include "client/wc3/model/attach.hpp"
#include "client/wc3/tests/model_scene.hpp"

namespace vornhall::wc3 {
namespace {

using testing::ModelRender;
using testing::ModelScene;

TEST_F(ModelRender, FiguresHangOverTheHeadAndInTheHandOfAFigure) {
    ModelScene scene(art::figure_pack(), {2.6f, 1.6f, 3.0f}, {0.0f, 1.3f, 0.3f});
    const std::string path(art::figure_model_path);
    const ecs::Entity unit = scene.request(path, {0.0f, 0.0f, 0.0f});
    const ecs::Entity overhead = scene.request(
        path, {0.0f, 0.0f, 0.0f}, 0.3f, TeamColor{render::srgb_color(0.1f, 0.35f, 1.0f, 1.0f)});
    scene.world().insert(overhead, AttachedTo{"overhead", unit, 1.0f, 0.05f});
    const ecs::Entity in_hand = scene.request(
        path, {0.0f, 0.0f, 0.0f}, 0.25f, TeamColor{render::srgb_color(0.2f, 0.9f, 0.3f, 1.0f)});
    scene.world().insert(in_hand, AttachedTo{"hand right", unit, 1.0f, -0.45f});
    ASSERT_TRUE(scene.settle());
    ASSERT_TRUE(scene.world().has<Attached>(overhead));
    ASSERT_TRUE(scene.world().has<Attached>(in_hand));

    const std::optional<render::Image> attached = scene.draw(*renderer);
    ASSERT_TRUE(attached);
    ASSERT_TRUE(render::write_png("model_attached_screen.png", *attached).has_value());

    // Without the hanging figures the picture loses them, and nothing else.
    scene.world().insert(overhead, transform::Visibility{transform::Visibility::Mode::Hidden});
    scene.world().insert(in_hand, transform::Visibility{transform::Visibility::Mode::Hidden});
    scene.app.frame();
    const std::optional<render::Image> alone = scene.draw(*renderer);
    ASSERT_TRUE(alone);
    const vornhall::test::ImageDifference difference =
        vornhall::test::compare_images(*attached, *alone, 8);
    EXPECT_GT(difference.pixels_over_tolerance, 400u) << "the hanging figures are drawn";
}

}  // namespace
}  // namespace vornhall::wc3
