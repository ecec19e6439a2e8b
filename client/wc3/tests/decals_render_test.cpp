// Event decals drawn for real under a display and compared with a reference picture: the box
// of the event model stands in the middle of a dark red ring mark that its event left on a
// grey floor at the model's own ground height, seen from a camera half a metre above the
// floor, so the mark must win its depth ties with the floor without flicker or stripes. The
// picture is kept in the working folder as "event_decal_screen.png" for a look.

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/mesh.hpp"
#include "engine/render/png_io.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/tests/support/reference_image.hpp"

#include "client/wc3/effects/decals.hpp"
#include "client/wc3/tests/event_model.hpp"
#include "client/wc3/tests/model_scene.hpp"

namespace vornhall::wc3 {
namespace {

using testing::ModelRender;
using testing::ModelScene;

TEST_F(ModelRender, AnEventDecalLiesOnTheFloorWithoutFightingItFromALowAngle) {
    Splat ring = testing::plain_splat(128.0f);
    ring.lifespan = 0.0f;
    ring.pause = 100.0f;
    ring.colors = {150, 30, 20, 255, 150, 30, 20, 255, 150, 30, 20, 0};
    ModelScene scene(
        testing::event_pack({testing::splat_event("SPLring", {0}, testing::foot_node, ring)},
                            art::TextureKind::Decal),
        {4.0f, 0.5f, 2.2f}, {0.0f, 0.0f, 0.0f});
    render::RenderWorld& stores = scene.world().resource<render::RenderWorld>();
    render::StandardMaterial floor;
    floor.base_color = render::srgb_color(0.45f, 0.45f, 0.42f, 1.0f);
    floor.perceptual_roughness = 0.9f;
    scene.world().spawn(render::Mesh3d{stores.meshes.add(render::make_plane(24.0f))},
                        render::MeshMaterial3d{stores.materials.add(std::move(floor))},
                        transform::Transform{});
    scene.request(std::string(testing::event_model_path), {0.0f, 0.0f, 0.0f});
    ASSERT_TRUE(scene.settle());
    std::optional<ecs::Entity> mark;
    for (auto [e, decal] : scene.world().query<ecs::Entity, const Decal&>()) {
        mark = e;
    }
    ASSERT_TRUE(mark);
    const asset::AssetServer& server = scene.world().resource<asset::AssetServer>();
    ASSERT_TRUE(asset::testing::update_until(scene.app.app, [&] {
        return server.is_loaded(scene.world().get<Decal>(*mark)->image);
    }));
    scene.app.frame(0.1);
    const std::optional<render::Image> image = scene.draw(*renderer);
    ASSERT_TRUE(image);
    ASSERT_TRUE(render::write_png("event_decal_screen.png", *image).has_value());
    EXPECT_TRUE(
        vornhall::test::matches_reference(*image, "client/wc3/tests/data/event_decal.png", 8));
}

}  // namespace
}  // namespace vornhall::wc3
