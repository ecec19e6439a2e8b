// Plate placement: over the head through the world camera with the bottom edge centred and the
// corner snapped to physical pixels, hostile plates smaller unless targeted, nearer plates
// over farther ones and the target's over all, the plate settings and units out of the
// server's view hidden, and units the camera cannot see parked off screen.

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/plates/tests/plates_fixture.hpp"

namespace vornhall::play {
namespace {
namespace plate_placement_test {

using namespace test;
using ecs::Entity;

constexpr std::uint16_t placed_stranger = 17;

TEST(PlatePlacement, DepthByDistance) {
    EXPECT_EQ(plate_depth(12.34f), -125);
    EXPECT_EQ(plate_depth(20000.0f), -100002);
    EXPECT_EQ(plate_depth(0.0f), -2);
    EXPECT_EQ(plate_depth(std::numeric_limits<float>::quiet_NaN()), -2);
    EXPECT_EQ(plate_depth(std::numeric_limits<float>::infinity()), -100002);
}

TEST(PlatePlacement, TheCornerSnapsToPhysicalPixels) {
    ui::ComputedNode node;
    node.size = {200.0f, 40.0f};
    node.inverse_scale_factor = 0.5f;
    const glm::vec2 corner = label_corner({300.2f, 150.7f}, 0.0f, false, node, glm::vec2(1.0f));
    EXPECT_FLOAT_EQ(corner.x, 250.0f);
    EXPECT_FLOAT_EQ(corner.y, 130.5f);
    // Without a usable factor the corner is left as computed.
    node.inverse_scale_factor = 0.0f;
    const glm::vec2 loose = label_corner({300.2f, 150.7f}, 0.0f, false, node, glm::vec2(1.0f));
    EXPECT_FLOAT_EQ(loose.x, 300.2f);
    EXPECT_FLOAT_EQ(loose.y, 150.7f);
}

class PlacedPlates : public ::testing::Test {
protected:
    void SetUp() override {
        m.match.add_unit(units::enemy, {3.0f, 0.0f}, 1);
        m.match.add_unit(units::ally, {0.0f, 3.0f}, 0);
        m.match.add_unit(placed_stranger, {5.0f, 5.0f}, 1);
        m.match.roster.units.pop_back();
        m.start();
        m.look({0.0f, 2.0f, 10.0f}, {0.0f, 2.0f, 0.0f});
        // NOTE: the player stands near the camera, so that its plate stands high above the
        // others and none of the enemy's and the ally's meets another one and is stacked.
        m.put(units::me, {0.0f, 0.0f, 7.0f});
        m.put(units::enemy, {-2.0f, 0.0f, 0.0f});
        m.put(units::ally, {2.0f, 0.0f, 0.0f});
        m.put(placed_stranger, {0.0f, 0.0f, -5.0f});
        // NOTE: the plates need two layouts before they are placed.
        for (int i = 0; i < 3; ++i) {
            m.frame();
        }
    }
    const ui::UiTransform& moved(std::uint16_t unit) {
        return m.get<ui::UiTransform>(m.plate(unit));
    }
    int depth(std::uint16_t unit) { return m.get<ui::GlobalZIndex>(m.plate(unit)).value; }
    bool hidden(std::uint16_t unit) { return m.is_hidden(m.plate(unit)); }
    /// Where the plate of `unit` standing at `at` with height 2.6 must be.
    glm::vec2 expected_corner(std::uint16_t unit, glm::vec3 at) {
        const Entity root = m.plate(unit);
        const ui::ComputedNode& node = m.get<ui::ComputedNode>(root);
        const transform::Transform& eye = m.get<transform::Transform>(m.camera);
        const std::optional<ScreenCamera> screen =
            screen_camera(m.get<render::Camera>(m.camera), eye.to_matrix(),
                          &m.world().resource<ui::UiSurface>(), nullptr);
        const std::optional<glm::vec2> point = screen->project(at + glm::vec3(0.0f, 2.6f, 0.0f));
        return label_corner(point.value_or(glm::vec2(-1000.0f)), 0.0f, false, node,
                            glm::vec2(1.0f));
    }

    PlatesMatch m;
};

TEST_F(PlacedPlates, PlatesStandOverTheHeadsScaledAndOrdered) {
    const glm::vec2 enemy = expected_corner(units::enemy, {-2.0f, 0.0f, 0.0f});
    EXPECT_EQ(moved(units::enemy).translation, (ui::Val2{ui::px(enemy.x), ui::px(enemy.y)}));
    EXPECT_GT(enemy.x, 0.0f);
    EXPECT_LT(enemy.x, 640.0f);
    EXPECT_EQ(moved(units::enemy).scale, glm::vec2(0.8f));
    EXPECT_EQ(moved(units::ally).scale, glm::vec2(1.0f));
    EXPECT_EQ(moved(placed_stranger).scale, glm::vec2(1.0f));
    const float distance =
        glm::distance(glm::vec3(0.0f, 2.0f, 10.0f), glm::vec3(-2.0f, 2.6f, 0.0f));
    EXPECT_EQ(depth(units::enemy), plate_depth(distance));
    // Nearer plates draw over farther ones.
    EXPECT_GT(depth(units::me), depth(units::ally));
    EXPECT_GT(depth(units::ally), depth(placed_stranger));

    m.target(units::enemy);
    m.frame();
    EXPECT_EQ(moved(units::enemy).scale, glm::vec2(1.0f));
    EXPECT_EQ(depth(units::enemy), -1);
    m.target(units::ally);
    m.frame();
    EXPECT_EQ(moved(units::enemy).scale, glm::vec2(0.8f));
    EXPECT_EQ(depth(units::enemy), plate_depth(distance));

    // A model's measured height lifts the plate.
    m.world().resource_mut<PlateHeights>()->heights[units::enemy] = 1.0f;
    m.frame();
    EXPECT_GT(moved(units::enemy).translation.y.value, enemy.y);
}

TEST_F(PlacedPlates, FarPlatesAtOnePlaceStackInsteadOfCoveringEachOther) {
    // Four units far off across the arena, a step apart: their plates would stand on one
    // another.
    const std::vector<std::pair<std::uint16_t, glm::vec3>> far = {
        {units::me, {0.0f, 0.0f, -40.0f}},
        {units::ally, {0.4f, 0.0f, -40.5f}},
        {units::enemy, {-0.4f, 0.0f, -41.0f}},
        {placed_stranger, {0.0f, 0.0f, -41.5f}},
    };
    for (const auto& [unit, at] : far) {
        m.put(unit, at);
    }
    for (int i = 0; i < 2; ++i) {
        m.frame();
    }
    const auto drawn = [&](std::uint16_t unit) {
        const ui::ComputedNode& node = m.get<ui::ComputedNode>(m.plate(unit));
        const ui::UiTransform& placed = moved(unit);
        const glm::vec2 size = node.size * node.inverse_scale_factor;
        const glm::vec2 middle =
            glm::vec2(placed.translation.x.value, placed.translation.y.value) + size * 0.5f;
        return ui::Rect{middle - size * placed.scale * 0.5f, middle + size * placed.scale * 0.5f};
    };
    for (std::size_t i = 0; i < far.size(); ++i) {
        for (std::size_t j = i + 1; j < far.size(); ++j) {
            EXPECT_TRUE(drawn(far[i].first).intersect(drawn(far[j].first)).is_empty())
                << "the plates of " << far[i].first << " and " << far[j].first << " meet";
        }
    }
    // The nearest keeps its place over its head; the farther stand above it, farthest
    // highest.
    const glm::vec2 nearest = expected_corner(units::me, far[0].second);
    EXPECT_EQ(moved(units::me).translation, (ui::Val2{ui::px(nearest.x), ui::px(nearest.y)}));
    EXPECT_LT(drawn(units::ally).max.y, drawn(units::me).min.y);
    EXPECT_LT(drawn(units::enemy).max.y, drawn(units::ally).min.y);
    EXPECT_LT(drawn(placed_stranger).max.y, drawn(units::enemy).min.y);
    // Moved apart, each stands over its own head again.
    m.put(units::ally, {20.0f, 0.0f, -40.5f});
    m.frame();
    const glm::vec2 alone = expected_corner(units::ally, {20.0f, 0.0f, -40.5f});
    EXPECT_EQ(moved(units::ally).translation, (ui::Val2{ui::px(alone.x), ui::px(alone.y)}));
}

TEST_F(PlacedPlates, SettingsAndTheServersViewHidePlates) {
    EXPECT_FALSE(hidden(units::enemy));
    m.settings().interface.enemy_plates = false;
    m.frame();
    EXPECT_TRUE(hidden(units::enemy));
    EXPECT_FALSE(hidden(units::ally));
    EXPECT_FALSE(hidden(placed_stranger));

    m.settings().interface.enemy_plates = true;
    m.settings().interface.friendly_plates = false;
    m.frame();
    EXPECT_FALSE(hidden(units::enemy));
    EXPECT_TRUE(hidden(units::ally));
    EXPECT_TRUE(hidden(units::me));
    EXPECT_TRUE(hidden(placed_stranger));

    m.settings().interface.friendly_plates = true;
    const auto out_of_view = [&](std::uint16_t unit) {
        auto& units = m.match.newest.units;
        units.erase(units.begin() + (&m.match.unit(unit) - units.data()));
    };
    out_of_view(units::enemy);
    out_of_view(placed_stranger);
    m.frame();
    EXPECT_TRUE(hidden(units::enemy));
    EXPECT_FALSE(hidden(placed_stranger));
}

TEST_F(PlacedPlates, InASavedVideoPlatesStandOverTheHeadsTheVideoShows) {
    // The world camera and the interface draw into a 1920 x 1080 image, the interface at 1.5
    // times the window's 1280 x 720, as a saved video has them.
    const glm::vec2 size{1920.0f, 1080.0f};
    const float factor = 1.5f;
    render::RenderWorld& stores = m.world().resource<render::RenderWorld>();
    const render::Handle<render::Image> image =
        stores.images.add(render::make_render_target_image(1920, 1080));
    m.world().get_mut<render::Camera>(m.camera)->target = image;
    std::vector<Entity> roots;
    for (const Entity root :
         m.world().query<Entity, ecs::With<ui::Node>, ecs::Without<ecs::Parent>>()) {
        roots.push_back(root);
    }
    for (const Entity root : roots) {
        m.world().insert(root, ui::UiTargetImage{image, size, factor});
    }
    for (int i = 0; i < 3; ++i) {
        m.frame();
    }
    const ui::ComputedNode& node = m.get<ui::ComputedNode>(m.plate(units::ally));
    ASSERT_FLOAT_EQ(node.inverse_scale_factor, 1.0f / factor);
    // NOTE: where the head shows in the image's own pixels.
    const std::optional<glm::vec2> head = render::world_to_viewport(
        m.get<render::Camera>(m.camera), m.get<transform::Transform>(m.camera).to_matrix(),
        glm::ivec2(1920, 1080), {2.0f, 2.6f, 0.0f});
    ASSERT_TRUE(head);
    const glm::vec2 ally = label_corner(*head / factor, 0.0f, false, node, glm::vec2(1.0f));
    EXPECT_EQ(moved(units::ally).translation, (ui::Val2{ui::px(ally.x), ui::px(ally.y)}));
}

TEST_F(PlacedPlates, UnitsTheCameraCannotSeeParkOffScreen) {
    m.put(units::enemy, {0.0f, 0.0f, 20.0f});
    m.frame();
    const Entity root = m.plate(units::enemy);
    const ui::ComputedNode& node = m.get<ui::ComputedNode>(root);
    const glm::vec2 parked = label_corner({-1000.0f, -1000.0f}, 0.0f, false, node, glm::vec2(1.0f));
    EXPECT_EQ(moved(units::enemy).translation, (ui::Val2{ui::px(parked.x), ui::px(parked.y)}));
}

TEST_F(PlacedPlates, WithoutASessionPlatesStillFollowTheirUnits) {
    m.net().session.reset();
    m.put(units::enemy, {-1.0f, 0.0f, 0.0f});
    m.app.update();
    const glm::vec2 enemy = expected_corner(units::enemy, {-1.0f, 0.0f, 0.0f});
    EXPECT_EQ(moved(units::enemy).translation, (ui::Val2{ui::px(enemy.x), ui::px(enemy.y)}));
    EXPECT_EQ(moved(units::enemy).scale, glm::vec2(1.0f));
    m.settings().interface.enemy_plates = false;
    m.app.update();
    EXPECT_FALSE(hidden(units::enemy));
    m.settings().interface.friendly_plates = false;
    m.app.update();
    EXPECT_TRUE(hidden(units::enemy));
}

}  // namespace plate_placement_test
}  // namespace
}  // namespace vornhall::play
