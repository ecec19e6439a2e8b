// Model instances drawn for real under a display, requested through `Wc3Model` and resolved
// through the served manifest: the skinned fixture in its bind pose, held at the start of
// Stand (its team-coloured column under the blended skin, and the glowing ground square), and
// the placeholder figure among one of each placeholder prop. Compared with reference pictures, and
// kept as "model_skinned_screen.png" and "model_props_screen.png" in the working folder for a look.

#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/png_io.hpp"
#include "engine/tests/support/reference_image.hpp"

#include "client/art/development.hpp"
#include "client/art/fixtures.hpp"
#include "client/art/props.hpp"
#include "client/wc3/tests/model_scene.hpp"

namespace vornhall::wc3 {
namespace {

using testing::ModelRender;
using testing::ModelScene;

TEST_F(ModelRender, TheSkinnedFixtureInItsBindPoseMatchesTheReference) {
    ModelScene scene(art::skinned_pack(), {1.1f, 1.3f, 2.4f}, {0.0f, 0.6f, 0.0f});
    scene.request(std::string(art::skinned_model_path), {-0.45f, 0.0f, 0.0f});
    scene.request(std::string(art::skinned_model_path), {0.55f, 0.0f, -0.3f}, 0.8f,
                  TeamColor{render::srgb_color(0.1f, 0.35f, 1.0f, 1.0f)});
    ASSERT_TRUE(scene.settle());
    const std::optional<render::Image> image = scene.draw(*renderer);
    ASSERT_TRUE(image);
    ASSERT_TRUE(render::write_png("model_skinned_screen.png", *image).has_value());
    EXPECT_TRUE(
        vornhall::test::matches_reference(*image, "client/wc3/tests/data/model_skinned.png", 8));
}

TEST_F(ModelRender, TheFigureAmongOneOfEachPropMatchesTheReference) {
    art::PackRequest wanted;
    wanted.paths.emplace_back(art::figure_model_path);
    for (const art::PropKind kind : art::all_props()) {
        wanted.paths.push_back(kind == art::PropKind::Wall
                                   ? std::string("placeholder/buildings/wall.mdx")
                                   : "placeholder/models/" + std::string(art::prop_word(kind)) +
                                         ".mdx");
    }
    std::expected<art::AssetPack, std::vector<std::string>> pack = art::build_pack(wanted);
    ASSERT_TRUE(pack.has_value()) << pack.error().front();

    ModelScene scene(*pack, {0.0f, 4.2f, 9.5f}, {0.0f, 1.2f, -4.0f});
    scene.request(wanted.paths[0], {-1.4f, 0.0f, 2.2f}, 1.0f,
                  TeamColor{render::srgb_color(0.1f, 0.35f, 1.0f, 1.0f)});
    // The props in rows of five, 3.6 m apart, behind the figure; the first row farthest,
    // so the tall tower stands at the back.
    for (std::size_t i = 1; i < wanted.paths.size(); ++i) {
        const float column = float((i - 1) % 5) - 2.0f;
        const float rows_ahead = float(3 - (i - 1) / 5);
        scene.request(wanted.paths[i], {column * 3.6f, 0.0f, -rows_ahead * 3.6f});
    }
    ASSERT_TRUE(scene.settle());
    const std::optional<render::Image> image = scene.draw(*renderer);
    ASSERT_TRUE(image);
    ASSERT_TRUE(render::write_png("model_props_screen.png", *image).has_value());
    EXPECT_TRUE(
        vornhall::test::matches_reference(*image, "client/wc3/tests/data/model_props.png", 8));
}

}  // namespace
}  // namespace vornhall::wc3
