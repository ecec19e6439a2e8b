// A predicted swing drawn for real under a display: a warrior whose model carries a long arm on
// its hand node swings at the target beside it and freezes 50 ms before its blow, the arm
// raised partway, while the server's blow has not come. Compared with a reference picture,
// and kept as "wind_up_screen.png" in the working folder for a look.

#include <chrono>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/platform/window.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/gl_window.hpp"
#include "engine/tests/support/reference_image.hpp"

#include "client/art/builders.hpp"
#include "client/art/fixtures.hpp"
#include "client/art/pack.hpp"
#include "client/art/textures.hpp"
#include "client/play/scene/blows.hpp"
#include "client/play/scene/tests/fight_stage.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::play {
namespace {
namespace wind_up_screenshot_test {

using namespace test;

constexpr glm::ivec2 wind_up_screen_size{640, 480};

TEST(WindUpScreenshot, ASwingHeldAtItsWindUpMatchesTheReference) {
    VORNHALL_REQUIRE_DISPLAY();
    std::string why;
    std::optional<platform::Window> window = vornhall::test::open_hidden_gl_window(&why, "wind up");
    ASSERT_TRUE(window.has_value()) << why;
    std::expected<render::Renderer, std::string> renderer =
        render::Renderer::create(render::ShaderStore::with_builtin_shaders());
    ASSERT_TRUE(renderer.has_value()) << renderer.error();

    // The unit model with an arm 40 units long on "Hand Right", so the swing shows.
    wc3::ModelAsset armed = art::scene_unit_model(std::string(warrior_model));
    art::GeosetBuilder arm(0);
    arm.add_box({20.0f, -6.0f, 40.0f}, {60.0f, 6.0f, 52.0f}, 1);
    armed.geosets.push_back(std::move(arm).finish(armed.sequences.size()));
    art::PackBuilder pack;
    ASSERT_TRUE(pack.add_model(std::string(warrior_model), std::move(armed)).has_value());
    ASSERT_TRUE(pack.add_model(std::string(mage_model), art::scene_unit_model("mage")).has_value());
    pack.add_texture(std::string(art::scene_texture_path),
                     art::draw_texture({.kind = art::TextureKind::Swatch, .tint = {120, 160, 90}}));

    SceneApp s(SceneApp::Drawing::Extracted);
    s.hero(3, 0, scene_classes::warrior).hero(2, 1, scene_classes::mage);
    s.stand(3, {0.0f, 0.0f}, 0.0f, {1.0f, 0.0f}).stand(2, {1.5f, 0.0f}, 0.0f, {-1.0f, 0.0f});
    s.record_moves(990, 1100, {});
    s.sync();
    s.serve(std::move(pack).finish());
    s.go(AppState::Match);
    // NOTE: the picture needs the models' texture too, not only their instances.
    ASSERT_TRUE(settle_unit_models(s));
    ASSERT_TRUE(s.world().has<wc3::ModelInstance>(s.entity(3)));
    ASSERT_TRUE(s.world().has<wc3::ModelInstance>(s.entity(2)));
    spawn_sand_floor(s);

    // A swing this client predicted, whose blow the server has not answered.
    ZizorUnit& warrior = *s.world().get_mut<ZizorUnit>(s.entity(3));
    warrior.clip = event_clip(s.now(), AnimKind::Attack);
    warrior.swing_start = warrior.clip->start;
    warrior.swing_blow_at = s.now() + std::chrono::seconds(30);
    warrior.swing_open = true;
    for (int i = 0; i < 45; ++i) {
        s.frame();
    }
    const wc3::Wc3Animation& held = s.get<wc3::Wc3Animation>(3);
    EXPECT_EQ(held.time, 300.0f) << "frozen 50 ms before the blow at 350 ms";
    EXPECT_EQ(held.rate, 0.0f);

    for (auto [marker, at] : s.world().query<const WorldCamera&, transform::Transform&>()) {
        *at = transform::Transform::from_xyz(0.75f, 1.6f, 4.5f);
        at->rotation = glm::quat_cast(
            glm::mat3(render::look_at(at->translation, glm::vec3(0.75f, 1.0f, 0.0f))));
    }
    s.frame();
    render::RenderWorld& pixels = s.world().resource<render::RenderWorld>();
    renderer->render(pixels, wind_up_screen_size);
    std::expected<render::Image, std::string> actual =
        renderer->read_target(pixels, render::WindowTarget{});
    ASSERT_TRUE(actual.has_value()) << actual.error();
    ASSERT_TRUE(render::write_png("wind_up_screen.png", *actual).has_value());
    EXPECT_TRUE(vornhall::test::matches_reference(
        *actual, "client/play/scene/tests/data/wind_up.png", 8));
}

}  // namespace wind_up_screenshot_test
}  // namespace
}  // namespace vornhall::play
