// The spell overlays drawn for real under a display, each at a fixed age, over a grey floor
// as a player sees them from the world camera: a frost ray's beam between two units (its
// caster's cast telegraph under it), the bandage's strand to the friend it binds as the
// built-in visuals write it, a nova's ring sweeping out and a fire cone fanning in
// front of its caster (each with the went-off flash of its caster's ring), a cast telegraph
// under a caster, and the glowing puffs a missile leaves. Kept as "overlay_*.png" in the
// working folder for a look, and compared with the reference pictures.

#include <algorithm>
#include <cmath>
#include <expected>
#include <functional>
#include <ostream>
#include <string>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/render/png_io.hpp"
#include "engine/render/render_plugin.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/tests/support/test_screen.hpp"
#include "engine/transform/transform.hpp"

#include "client/play/overlays/tests/overlay_world.hpp"
#include "client/play/play_plugin.hpp"
#include "content/builtin/builtin_texts.hpp"
#include "content/visuals/visuals_file.hpp"

namespace vornhall::play {
namespace {

using overlay::test::OverlayWorld;
namespace event = protocol::event;

constexpr glm::ivec2 screen_size{480, 360};
constexpr std::uint16_t shown_caster = 1;
constexpr std::uint16_t target = 2;

/// The transform and render plugins, so that the overlays reach the render world.
void drawn(ecs::App& app) { app.add_plugins(transform::TransformPlugin{}, render::RenderPlugin{}); }

/// The world camera at `eye` looking at `at`, over a 40 m grey floor at height 0.
void stage(OverlayWorld& w, glm::vec3 eye, glm::vec3 at) {
    render::Camera camera;
    camera.clear = render::ClearKind::Custom;
    camera.clear_color = render::srgb_color(0.05f, 0.05f, 0.06f, 1.0f);
    transform::Transform placed;
    placed.translation = eye;
    placed.rotation = glm::quat_cast(glm::mat3(render::look_at(eye, at)));
    w.app.world().spawn(camera, WorldCamera{}, placed);
    render::RenderWorld& store = w.stores();
    render::StandardMaterial floor;
    floor.base_color = render::srgb_color(0.25f, 0.25f, 0.25f, 1.0f);
    floor.unlit = true;
    w.app.world().spawn(render::Mesh3d{store.meshes.add(render::make_plane(40.0f))},
                        render::MeshMaterial3d{store.materials.add(floor)}, transform::Transform{});
}

/// Draws the frame and keeps it as `file` in the working folder.
render::Image shot(vornhall::test::TestScreen& screen, OverlayWorld& w, const std::string& file) {
    std::expected<render::Image, std::string> actual = screen.draw(w.stores(), screen_size);
    EXPECT_TRUE(actual.has_value()) << (actual ? "" : actual.error());
    if (!actual) {
        return {};
    }
    EXPECT_TRUE(render::write_png(file, *actual).has_value());
    return *actual;
}

glm::u8vec4 pixel(const render::Image& image, int x, int y) {
    const std::vector<std::uint8_t>& bytes = *image.data;
    const std::size_t at = (static_cast<std::size_t>(y) * image.width + x) * 4;
    return {bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
}

/// How a picture adds to the bare floor's: whether any pixel is darker (the blending only
/// adds light), and the largest gain of a channel.
struct Gain {
    bool darker = false;
    int most = 0;
};
Gain gain_over(const render::Image& image, const render::Image& bare) {
    Gain gain;
    for (int y = 0; y < static_cast<int>(image.height); ++y) {
        for (int x = 0; x < static_cast<int>(image.width); ++x) {
            const glm::u8vec4 p = pixel(image, x, y);
            const glm::u8vec4 b = pixel(bare, x, y);
            for (int c = 0; c < 3; ++c) {
                const int more = int{p[c]} - int{b[c]};
                gain.darker = gain.darker || more < -2;
                gain.most = std::max(gain.most, more);
            }
        }
    }
    return gain;
}

/// One overlay's picture: its looks, its cast, the frames to its age and what it shows.
struct Scene {
    std::string name;
    glm::vec3 eye;
    std::function<void(OverlayWorld&)> cast;
};

void PrintTo(const Scene& scene, std::ostream* out) { *out << scene.name; }

class OverlaysScreenshot : public ::testing::TestWithParam<Scene> {};

TEST_P(OverlaysScreenshot, ShowsTheOverlayAddedOverTheFloorAtItsAge) {
    VORNHALL_REQUIRE_DISPLAY();
    std::expected<vornhall::test::TestScreen, std::string> screen =
        vornhall::test::open_test_screen("overlay test");
    ASSERT_TRUE(screen.has_value()) << screen.error();
    const Scene& scene = GetParam();
    OverlayWorld bare(drawn);
    bare.start();
    stage(bare, scene.eye, glm::vec3(0.0f));
    bare.frame();
    const render::Image floor = shot(*screen, bare, "overlay_" + scene.name + "_floor.png");

    OverlayWorld w(drawn);
    scene.cast(w);
    const render::Image picture = shot(*screen, w, "overlay_" + scene.name + ".png");
    ASSERT_EQ(picture.width, static_cast<std::uint32_t>(screen_size.x));
    ASSERT_EQ(floor.width, picture.width);
    const Gain gain = gain_over(picture, floor);
    EXPECT_FALSE(gain.darker) << "additive: nothing is darker than the bare floor";
    EXPECT_GT(gain.most, 40) << "and it shows";
    EXPECT_TRUE(vornhall::test::matches_reference(
        picture, "client/play/overlays/tests/data/overlay_" + scene.name + ".png", 8));
}

const Scene beam_scene{"beam", {0.0f, 7.0f, 9.0f}, [](OverlayWorld& w) {
                           const content::SpellId ray = w.add_spell(
                               "ray", content::School::Frost, content::SpellCast::Kind::Channel);
                           content::visuals::Beam look;
                           look.texture = "ray.blp";
                           look.width = 0.6f;
                           look.tint = content::visuals::Color{0.55f, 0.85f, 1.0f};
                           w.looks(ray).channel = content::visuals::ChannelLook{
                               content::visuals::channel_look::Beam{look}};
                           w.list_textures({{"ray.blp", 128, 32}});
                           w.start();
                           stage(w, {0.0f, 7.0f, 9.0f}, glm::vec3(0.0f));
                           w.add_unit(shown_caster, {-3.0f, 0.0f, 0.0f});
                           w.add_unit(target, {3.0f, 0.0f, 0.0f});
                           w.step_seconds(0.05);
                           w.send({event::CastStart{shown_caster, ray, target, 30}});
                           w.frames(8);
                       }};

// The built-in look, read from the visuals text: a thin pale strand over the same floor.
const Scene bandage_scene{"bandage", {0.0f, 7.0f, 9.0f}, [](OverlayWorld& w) {
    const content::SpellId bandage =
        w.add_spell("bandage", content::School::Physical, content::SpellCast::Kind::Channel);
    const auto file = content::visuals::read_visuals_file(content::builtin_visuals_text());
    ASSERT_TRUE(file.has_value());
    const std::optional<content::visuals::ChannelLook>& look =
        file->spells.at("zizor.bandage").channel;
    ASSERT_TRUE(look.has_value());
    const auto* strand = std::get_if<content::visuals::channel_look::Beam>(&*look);
    ASSERT_NE(strand, nullptr);
    w.looks(bandage).channel = *look;
    w.list_textures({{strand->beam.texture, 128, 32}});
    w.start();
    stage(w, {0.0f, 7.0f, 9.0f}, glm::vec3(0.0f));
    w.add_unit(shown_caster, {-2.0f, 0.0f, 0.0f});
    w.add_unit(target, {2.0f, 0.0f, 0.0f});
    w.step_seconds(0.05);
    w.send({event::CastStart{shown_caster, bandage, target, 60}});
    w.frames(8);
}};

const Scene nova_scene{"nova", {0.0f, 9.0f, 7.0f}, [](OverlayWorld& w) {
    const content::SpellId blast = w.add_spell("blast", content::School::Frost);
    w.looks(blast).nova = 4.0f;
    w.start();
    stage(w, {0.0f, 9.0f, 7.0f}, glm::vec3(0.0f));
    w.add_unit(shown_caster, {0.0f, 0.0f, 0.0f});
    w.step_seconds(0.1);
    w.send({event::CasterEvent<2>{shown_caster, blast, std::nullopt}});
    w.frames(2);
}};

const Scene cone_scene{"cone", {0.0f, 9.0f, 7.0f}, [](OverlayWorld& w) {
    const content::SpellId breath = w.add_spell("breath", content::School::Fire);
    content::visuals::SpellCone cone;
    cone.radius = 5.0f;
    cone.half_angle_degrees = 45.0f;
    cone.cos_half_angle = std::cos(glm::radians(45.0f));
    w.looks(breath).cone = cone;
    w.start();
    stage(w, {0.0f, 9.0f, 7.0f}, glm::vec3(0.0f));
    w.add_unit(shown_caster, {-2.0f, 0.0f, 0.0f});
    w.step_seconds(0.1);
    w.send({event::CasterEvent<2>{shown_caster, breath, std::nullopt}});
    w.frames(3);
}};

const Scene telegraph_scene{"telegraph", {0.0f, 3.0f, 2.5f}, [](OverlayWorld& w) {
                                const content::SpellId smite =
                                    w.add_spell("smite", content::School::Holy,
                                                content::SpellCast::Kind::CastTime);
                                w.start();
                                stage(w, {0.0f, 3.0f, 2.5f}, glm::vec3(0.0f));
                                w.add_unit(shown_caster, {0.0f, 0.0f, 0.0f});
                                w.step_seconds(0.1);
                                w.send({event::CastStart{shown_caster, smite, std::nullopt, 30}});
                                w.frames(5);
                            }};

const Scene trail_scene{"trail", {0.0f, 6.0f, 5.0f}, [](OverlayWorld& w) {
    w.start();
    stage(w, {0.0f, 6.0f, 5.0f}, glm::vec3(0.0f));
    const ecs::Entity missile =
        w.app.world().spawn(transform::Transform::from_xyz(-3.0f, 0.04f, 0.0f),
                            trails::Trail{{0.62f, 0.28f, 0.9f}, 0.0f});
    w.step_seconds(0.02);
    for (int i = 0; i < 15; ++i) {
        w.app.world().get_mut<transform::Transform>(missile)->translation.x += 0.3f;
        w.frame();
    }
}};

INSTANTIATE_TEST_SUITE_P(Overlays, OverlaysScreenshot,
                         ::testing::Values(beam_scene, bandage_scene, nova_scene, cone_scene,
                                           telegraph_scene, trail_scene),
                         [](const ::testing::TestParamInfo<Scene>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace vornhall::play
