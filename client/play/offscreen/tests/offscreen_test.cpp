// Off-screen pointers: the two images drawn at start-up, the edge point on the inset viewport,
// the arrows' sizes and which units get one, and the target marker's showing, pulse and tint,
// and the arrows' and the marker's giving way to a kept-clear panel as the floating labels do.

#include <cmath>
#include <numbers>
#include <optional>

#include <gtest/gtest.h>

#include "client/play/shared/ring_texel.hpp"
#include "client/play/offscreen/offscreen.hpp"
#include "client/play/plates/tests/plates_fixture.hpp"

namespace vornhall::play {
namespace {
namespace offscreen_test {

using namespace test;
using ecs::Entity;

TEST(OffscreenArt, ArrowTexels) {
    EXPECT_EQ(arrow_texel(32, 32), (std::array<std::uint8_t, 2>{255, 255}));
    EXPECT_EQ(arrow_texel(10, 32)[1], 0);
    EXPECT_EQ(arrow_texel(23, 32), (std::array<std::uint8_t, 2>{26, 255}));
    // Outside the dart, and beyond its tip.
    EXPECT_EQ(arrow_texel(0, 0)[1], 0);
    EXPECT_EQ(arrow_texel(63, 32)[1], 0);
    const render::Image arrow = make_arrow_image();
    EXPECT_EQ(arrow.width, 64u);
    EXPECT_EQ(arrow.data->size(), 64u * 64u * 4u);
    const std::size_t at = (32u * 64u + 23u) * 4u;
    EXPECT_EQ((*arrow.data)[at], 26);
    EXPECT_EQ((*arrow.data)[at + 1], 26);
    EXPECT_EQ((*arrow.data)[at + 3], 255);
    EXPECT_EQ(arrow.format, render::PixelFormat::Rgba8UnormSrgb);
}

TEST(OffscreenArt, RingSamples) {
    struct Case {
        float r;
        float theta;
        float brightness;
        float alpha;
    };
    const Case cases[] = {
        {0.78f, 0.5f, 0.72f, 1.0f},     {0.78f, 0.02f, 0.35f, 1.0f},
        {0.5f, 1.0f, 1.0f, 0.14f},      {0.94f, 2.0f, 1.0f, 0.1375f},
        {1.2f, 0.3f, 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        const auto [brightness, alpha] = target_ring_texel(c.r, c.theta);
        EXPECT_NEAR(brightness, c.brightness, 1e-5f) << c.r << " " << c.theta;
        EXPECT_NEAR(alpha, c.alpha, 1e-5f) << c.r << " " << c.theta;
    }
    const render::Image ring = make_marker_ring_image();
    EXPECT_EQ(ring.width, 128u);
    // The centre texel lies in the faint inner disc: white at alpha 0.14.
    const std::size_t centre = (64u * 128u + 64u) * 4u;
    EXPECT_EQ((*ring.data)[centre], 255);
    EXPECT_EQ((*ring.data)[centre + 3], 36);
}

TEST(OffscreenArt, SizesAndPulse) {
    EXPECT_FLOAT_EQ(arrow_scale(0.0f), 1.2f);
    EXPECT_FLOAT_EQ(arrow_scale(9.0f), 1.2f);
    EXPECT_NEAR(arrow_scale(21.0f), 1.0f, 1e-6f);
    EXPECT_FLOAT_EQ(arrow_scale(39.0f), 0.7f);
    EXPECT_FLOAT_EQ(arrow_scale(60.0f), 0.7f);
    EXPECT_EQ(marker_pulse(0.0f), 1.0f);
    EXPECT_NEAR(marker_pulse(0.25f / 1.4f), 1.09f, 1e-6f);
    EXPECT_NEAR(0.25f / 1.4f, 0.179f, 0.001f);
}

/// A camera at the origin looking down −z over a viewport of `size` logical pixels.
struct EdgeCase {
    explicit EdgeCase(glm::vec2 size) : surface{size, 1.0f} {
        lens.projection = render::PerspectiveProjection{1.2217305f, 0.1f, 1000.0f};
        camera = *screen_camera(lens, glm::mat4(1.0f), &surface, nullptr);
    }
    render::Camera lens;
    ui::UiSurface surface;
    ScreenCamera camera;
};

TEST(OffscreenEdge, PointsOnTheInsetViewport) {
    EdgeCase wide({1280.0f, 720.0f});
    // Ahead on screen: nothing.
    EXPECT_EQ(offscreen_edge_point(wide.camera, {0.0f, 0.0f, -10.0f}, 1.0f, 26.0f), std::nullopt);
    // Straight to the right: the right inset edge at half height, pointing right.
    const std::optional<EdgePoint> right =
        offscreen_edge_point(wide.camera, {10.0f, 0.0f, 0.0f}, 1.0f, 26.0f);
    ASSERT_TRUE(right.has_value());
    EXPECT_NEAR(right->position.x, 1280.0f - 26.0f, 1e-3f);
    EXPECT_NEAR(right->position.y, 360.0f, 1e-3f);
    EXPECT_FLOAT_EQ(std::atan2(right->direction.y, right->direction.x), 0.0f);
    // Behind and to the left: pointed to the left side.
    const std::optional<EdgePoint> behind =
        offscreen_edge_point(wide.camera, {-3.0f, 0.0f, 10.0f}, 1.0f, 26.0f);
    ASSERT_TRUE(behind.has_value());
    EXPECT_NEAR(behind->position.x, 26.0f, 1e-3f);
    // Above the top: the top inset edge.
    const std::optional<EdgePoint> above =
        offscreen_edge_point(wide.camera, {0.0f, 50.0f, -10.0f}, 1.0f, 26.0f);
    ASSERT_TRUE(above.has_value());
    EXPECT_NEAR(above->position.y, 26.0f, 1e-3f);
    EXPECT_NEAR(above->position.x, 640.0f, 1e-3f);
    // Straight behind: no direction on screen.
    EXPECT_EQ(offscreen_edge_point(wide.camera, {0.0f, 0.0f, 10.0f}, 1.0f, 26.0f), std::nullopt);
    // A UI scale of 2 halves the room.
    const std::optional<EdgePoint> scaled =
        offscreen_edge_point(wide.camera, {10.0f, 0.0f, 0.0f}, 2.0f, 26.0f);
    ASSERT_TRUE(scaled.has_value());
    EXPECT_NEAR(scaled->position.x, 640.0f - 26.0f, 1e-3f);

    // A viewport narrower than two margins stops the ray at the centre.
    EdgeCase narrow({40.0f, 720.0f});
    const std::optional<EdgePoint> squeezed =
        offscreen_edge_point(narrow.camera, {10.0f, 1.0f, 0.0f}, 1.0f, 26.0f);
    ASSERT_TRUE(squeezed.has_value());
    EXPECT_NEAR(squeezed->position.x, 20.0f, 1e-3f);
    EXPECT_NEAR(squeezed->position.y, 360.0f, 1e-3f);
}

TEST(OffscreenEdge, APointOnTheViewportsBorderCountsAsOnScreen) {
    EdgeCase wide({1280.0f, 720.0f});
    // Find the world point that projects onto the right border at half height.
    const float half_width = std::tan(1.2217305f / 2.0f) * 10.0f * 1280.0f / 720.0f;
    glm::vec3 point{half_width, 0.0f, -10.0f};
    const std::optional<glm::vec2> seen = wide.camera.project(point);
    ASSERT_TRUE(seen.has_value());
    if (seen->x > 1280.0f) {
        point.x = std::nextafter(point.x, 0.0f);
    }
    ASSERT_LE(wide.camera.project(point)->x, 1280.0f);
    EXPECT_EQ(offscreen_edge_point(wide.camera, point, 1.0f, 26.0f), std::nullopt);
}

TEST(OffscreenEdge, InAVideosPictureTheViewportIsThatOfTheInterfaceLaidOutInIt) {
    // NOTE: a 1080p video saved from a window of 1280 x 720: the world camera draws into the
    // picture, the interface is laid out in it at 1.5.
    render::RenderWorld stores;
    const render::Handle<render::Image> picture =
        stores.images.add(render::make_render_target_image(1920, 1080));
    stores.ui_targets.push_back(render::UiTargetDrawList{picture, {}, 1.5f});
    render::Camera lens;
    lens.projection = render::PerspectiveProjection{1.2217305f, 0.1f, 1000.0f};
    lens.target = picture;
    const std::optional<ScreenCamera> camera =
        screen_camera(lens, glm::mat4(1.0f), nullptr, &stores);
    ASSERT_TRUE(camera.has_value());
    EXPECT_NEAR(camera->viewport().x, 1280.0f, 1e-3f);
    EXPECT_NEAR(camera->viewport().y, 720.0f, 1e-3f);
    const std::optional<glm::vec2> ahead = camera->project({0.0f, 0.0f, -10.0f});
    ASSERT_TRUE(ahead.has_value());
    EXPECT_NEAR(ahead->x, 640.0f, 1e-3f) << "the middle of the interface, as in the window";
    EXPECT_NEAR(ahead->y, 360.0f, 1e-3f);
    const std::optional<EdgePoint> right =
        offscreen_edge_point(*camera, {10.0f, 0.0f, 0.0f}, 1.0f, 26.0f);
    ASSERT_TRUE(right.has_value());
    EXPECT_NEAR(right->position.x, 1280.0f - 26.0f, 1e-3f);
    EXPECT_NEAR(right->position.y, 360.0f, 1e-3f);
}

class Pointers : public ::testing::Test {
protected:
    void SetUp() override {
        m.match.add_unit(units::enemy, {3.0f, 0.0f}, 1);
        m.match.add_unit(5, {3.0f, 3.0f}, 1);
        m.match.add_unit(units::ally, {0.0f, 3.0f}, 0);
        m.match.add_unit(stranger, {5.0f, 5.0f}, 1);
        m.match.roster.units.pop_back();
    }
    void start() {
        m.start();
        m.look({0.0f, 2.0f, 0.0f}, {0.0f, 2.0f, -10.0f});
        // Everyone stands to the right, out of view, 9 m away (the arrow's largest size).
        m.put(units::me, {9.0f, 1.0f, 0.0f});
        m.put(units::enemy, {9.0f, 1.0f, 0.0f});
        m.put(5, {0.0f, 1.0f, -50.0f});
        m.put(units::ally, {9.0f, 1.0f, 0.0f});
        m.put(stranger, {9.0f, 1.0f, 0.0f});
        for (int i = 0; i < 3; ++i) {
            m.frame();
        }
    }
    Entity arrow(std::uint16_t unit) { return m.with_unit<OffscreenArrow>(unit); }
    bool shown(std::uint16_t unit) { return !m.is_hidden(arrow(unit)); }
    Entity marker() {
        const std::vector<Entity> found = m.all_with<TargetMarker>();
        return found.size() == 1 ? found.front() : Entity::null();
    }
    bool marker_shown() { return !m.is_hidden(marker()); }
    ui::Color marker_tint() {
        return m.get<ui::ImageNode>(m.all_with<MarkerPart>().front()).color;
    }

    static constexpr std::uint16_t stranger = 17;
    PlatesMatch m;
};

TEST_F(Pointers, OnlyLivingEnemiesOutOfViewGetArrows) {
    start();
    ASSERT_EQ(m.all_with<OffscreenArrow>().size(), 5u);
    EXPECT_TRUE(shown(units::enemy));
    EXPECT_FALSE(shown(5));  // on screen, ahead
    EXPECT_FALSE(shown(units::me));
    EXPECT_FALSE(shown(units::ally));
    EXPECT_FALSE(shown(stranger));  // not in the roster

    const ui::UiTransform& moved = m.get<ui::UiTransform>(arrow(units::enemy));
    EXPECT_NEAR(moved.rotation, 0.0f, 1e-3f);
    EXPECT_FLOAT_EQ(moved.scale.x, 1.2f);
    EXPECT_NEAR(moved.translation.x.value, 1280.0f - 26.0f - 11.0f, 1.0f);
    EXPECT_EQ(m.get<ui::ImageNode>(arrow(units::enemy)).color, offscreen_look::arrow_tint);

    // The target's arrow gives way to the marker; the dead get none; the setting hides all.
    m.target(units::enemy);
    m.frame();
    EXPECT_FALSE(shown(units::enemy));
    m.target(std::nullopt);
    m.match.unit(units::enemy).health = 0;
    m.frame();
    EXPECT_FALSE(shown(units::enemy));
    m.match.unit(units::enemy).health = 10;
    m.settings().interface.offscreen_arrows = false;
    m.frame();
    EXPECT_FALSE(shown(units::enemy));
    m.settings().interface.offscreen_arrows = true;
    m.frame();
    EXPECT_TRUE(shown(units::enemy));

    // Arrows come and go with the units even while hidden.
    m.settings().interface.offscreen_arrows = false;
    m.drop(units::enemy);
    m.frame();
    EXPECT_EQ(arrow(units::enemy), Entity::null());
    EXPECT_EQ(m.all_with<OffscreenArrow>().size(), 4u);
}

TEST_F(Pointers, AWatcherOrAPlayerWithoutRosterSeesNoArrows) {
    m.match.session.match.world->seat = protocol::BystanderSeat{};
    start();
    EXPECT_FALSE(shown(units::enemy));
    m.net().session->match.world->seat = protocol::HeroSeat{units::me, std::nullopt, {}};
    m.match.with_roster = false;
    m.frame();
    EXPECT_FALSE(shown(units::enemy));
}

TEST_F(Pointers, TheMarkerPointsAtALivingTargetOutOfView) {
    start();
    ASSERT_NE(marker(), Entity::null());
    EXPECT_FALSE(marker_shown());
    m.target(units::enemy);
    m.frame();
    EXPECT_TRUE(marker_shown());
    EXPECT_EQ(marker_tint(), offscreen_look::enemy_tint);
    const ui::UiTransform& moved = m.get<ui::UiTransform>(marker());
    EXPECT_NEAR(moved.rotation, 0.0f, 1e-3f);
    EXPECT_NEAR(moved.translation.x.value, 1280.0f - 96.0f - 46.0f, 1.0f);

    // The arrows' setting does not touch it; a friend is green; the own unit, a unit on
    // screen and the dead get none.
    m.settings().interface.offscreen_arrows = false;
    m.target(units::ally);
    m.frame();
    EXPECT_TRUE(marker_shown());
    EXPECT_EQ(marker_tint(), offscreen_look::friendly_tint);
    m.target(units::me);
    m.frame();
    EXPECT_FALSE(marker_shown());
    m.target(5);
    m.frame();
    EXPECT_FALSE(marker_shown());
    m.target(units::enemy);
    m.match.unit(units::enemy).health = 0;
    m.frame();
    EXPECT_FALSE(marker_shown());
}

TEST_F(Pointers,
       TheMarkerHidesFromItsFirstFrameWhereItWouldMeetAKeptClearPanelAndAPlateRisesClear) {
    start();
    // A panel the labels keep clear of, on the right edge where the marker stands.
    ui::Node panel_node;
    panel_node.position_type = ui::PositionType::Absolute;
    panel_node.left = ui::px(1180.0f);
    panel_node.top = ui::px(330.0f);
    panel_node.width = ui::px(90.0f);
    panel_node.height = ui::px(60.0f);
    const Entity panel =
        m.world().spawn(panel_node, ui::BackgroundColor{ui::black}, KeepsPlatesClear{});
    m.frame();
    m.target(units::enemy);
    m.frame();
    EXPECT_FALSE(marker_shown()) << "hidden in the frame it would first be drawn";
    m.world().despawn(panel);
    m.frame();
    EXPECT_TRUE(marker_shown());

    // A plate whose unit's head shows just under the marker's middle rises clear of it, and
    // stands at its home again once the marker has gone.
    m.put(5, {9.69f, 0.83f - 2.6f, -10.0f});
    m.frame();
    m.frame();
    const FloatingLabel& plate = m.get<FloatingLabel>(m.plate(5));
    ASSERT_TRUE(plate.anchor.has_value());
    EXPECT_NEAR(plate.anchor->y, 420.0f, 2.0f);
    EXPECT_GT(plate.lift, 100.0f);
    m.target(std::nullopt);
    m.frame();
    m.frame();
    EXPECT_FALSE(marker_shown());
    EXPECT_EQ(m.get<FloatingLabel>(m.plate(5)).lift, 0.0f);
}

TEST_F(Pointers, AnArrowHidesFromItsFirstFrameWhereItWouldMeetAKeptClearPanelAndDoesNotFadeOver) {
    start();
    m.settings().interface.offscreen_arrows = false;
    m.frame();
    ASSERT_FALSE(shown(units::enemy));
    // A frame the labels keep clear of, on the right edge where the enemy's arrow stands.
    ui::Node panel_node;
    panel_node.position_type = ui::PositionType::Absolute;
    panel_node.left = ui::px(1200.0f);
    panel_node.top = ui::px(340.0f);
    panel_node.width = ui::px(80.0f);
    panel_node.height = ui::px(40.0f);
    const auto spawn_panel = [&] {
        return m.world().spawn(panel_node, ui::BackgroundColor{ui::black}, KeepsPlatesClear{});
    };
    Entity panel = spawn_panel();
    m.frame();
    m.settings().interface.offscreen_arrows = true;
    m.frame();
    EXPECT_FALSE(shown(units::enemy)) << "hidden in the frame it would first be drawn";
    m.frame();
    EXPECT_FALSE(shown(units::enemy));

    m.world().despawn(panel);
    m.frame();
    m.frame();
    EXPECT_TRUE(shown(units::enemy)) << "shown again once they part";
    for (int i = 0; i < 4; ++i) {
        m.frame();
    }
    ASSERT_TRUE(shown(units::enemy));
    // Meeting it again while shown, the arrow hides at once and stays hidden rather than
    // fading out over the frame.
    panel = spawn_panel();
    m.frame();
    EXPECT_FALSE(shown(units::enemy));
    m.frame();
    EXPECT_FALSE(shown(units::enemy)) << "no fade-out over the frame";
    m.world().despawn(panel);
    for (int i = 0; i < 6; ++i) {
        m.frame();
    }
    EXPECT_TRUE(shown(units::enemy));
    EXPECT_EQ(m.get<ui::ImageNode>(arrow(units::enemy)).color, offscreen_look::arrow_tint)
        << "its fade ran to the end and gave its tint back";
}

TEST_F(Pointers, ArrowsThatMeetKeepTheirPlacesApartFromEachOther) {
    start();
    // A second enemy just behind the first: their arrows stand on the same edge and meet,
    // where two plates would rise clear of each other.
    m.put(5, {9.0f, 1.0f, 0.4f});
    m.frame();
    m.frame();
    ASSERT_TRUE(shown(units::enemy));
    ASSERT_TRUE(shown(5));
    for (const std::uint16_t unit : {units::enemy, std::uint16_t{5}}) {
        SCOPED_TRACE(unit);
        const FloatingLabel& label = m.get<FloatingLabel>(arrow(unit));
        ASSERT_TRUE(label.anchor.has_value());
        EXPECT_EQ(label.lift, 0.0f);
        const ui::UiTransform& moved = m.get<ui::UiTransform>(arrow(unit));
        const glm::vec2 corner = label_corner(*label.anchor, 0.0f, false,
                                              m.get<ui::ComputedNode>(arrow(unit)), moved.scale);
        EXPECT_EQ(moved.translation, (ui::Val2{ui::px(corner.x), ui::px(corner.y)}))
            << "on its anchor";
    }
    EXPECT_NEAR(m.get<FloatingLabel>(arrow(units::enemy)).anchor->y,
                m.get<FloatingLabel>(arrow(5)).anchor->y, 20.0f)
        << "the two meet";
}

TEST_F(Pointers, AWatchersMarkerIsRedForTeamsOtherThanZero) {
    m.match.session.match.world->seat = protocol::BystanderSeat{};
    start();
    m.target(units::enemy);
    m.frame();
    EXPECT_TRUE(marker_shown());
    EXPECT_EQ(marker_tint(), offscreen_look::enemy_tint);
    m.target(units::me);
    m.frame();
    EXPECT_TRUE(marker_shown());
    EXPECT_EQ(marker_tint(), offscreen_look::friendly_tint);
    m.target(stranger);
    m.frame();
    EXPECT_TRUE(marker_shown());
    EXPECT_EQ(marker_tint(), offscreen_look::friendly_tint);
}

TEST_F(Pointers, AStillFightWritesNothing) {
    start();
    m.frame();
    m.frame();
    const ecs::FrameWrites writes = ecs::count_idle_writes(m.app, 3);
    EXPECT_EQ(writes.total, 0u) << writes.describe();
}

}  // namespace offscreen_test
}  // namespace
}  // namespace vornhall::play
