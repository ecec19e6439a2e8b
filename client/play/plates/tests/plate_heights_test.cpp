// Plate heights: the standing pose's top from the model's sequences, scaled and kept within
// limits, eased when the model changes, taken from the stand-in while a unit is transformed,
// and forgotten when the unit goes.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/asset/assets.hpp"

#include "client/play/plates/tests/plates_fixture.hpp"

namespace vornhall::play {
namespace {
namespace plate_heights_test {

using namespace test;
using ecs::Entity;

/// A model whose sequences have these names and extent tops (model units).
wc3::ModelAsset model_of(const std::vector<std::pair<std::string, float>>& sequences) {
    wc3::ModelAsset model;
    for (const auto& [name, top] : sequences) {
        wc3::Sequence sequence;
        sequence.name = name;
        sequence.extent.max = {10.0f, 10.0f, top};
        model.sequences.push_back(sequence);
    }
    return model;
}

TEST(PlateHeight, StandingSequenceNames) {
    struct Case {
        std::string_view name;
        bool exact;
        bool prefix;
    };
    const Case cases[] = {
        {"Stand", true, true},          {"Stand 2", true, true},
        {"  stand - 1\t", true, true},  {"STAND\u00a03", true, true},
        {"Stand Ready", false, true},   {"Standing", false, true},
        {"Stan", false, false},         {"Walk Stand", false, false},
        {"", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(is_stand_sequence_name(true, c.name), c.exact) << c.name;
        EXPECT_EQ(is_stand_sequence_name(false, c.name), c.prefix) << c.name;
    }
}

TEST(PlateHeight, TheLeastStandingTopScaledAndKeptWithinLimits) {
    struct Case {
        std::vector<std::pair<std::string, float>> sequences;
        float model_scale;
        float vertical_scale;
        std::optional<float> height;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const Case cases[] = {
        // Exact names win over names that only begin with "stand".
        {{{"Stand", 96.0f}, {"Stand 2", 128.0f}, {"Stand Ready", 64.0f}}, 1.0f, 1.0f, 1.75f},
        {{{"Stand Ready", 64.0f}, {"Stand Victory", 80.0f}}, 1.0f, 1.0f, 1.25f},
        // Tops that are not positive finite numbers do not count.
        {{{"stand", 0.0f}, {"Stand 1", 128.0f}, {"Stand 3", nan}, {"Stand 4", -5.0f}},
         1.0f, 1.0f, 2.25f},
        {{{"Stand", 16.0f}}, 1.0f, 1.0f, 0.8f},
        {{{"Stand", 512.0f}}, 1.5f, 1.0f, 6.0f},
        {{{"Stand", 96.0f}}, 1.0f, 0.0f, 0.8f},
        {{{"Stand", 96.0f}}, inf, 1.0f, 2.6f},
        {{{"Walk", 96.0f}, {"Stand", inf}}, 1.0f, 1.0f, std::nullopt},
    };
    asset::Assets<wc3::ModelAsset> models;
    for (const Case& c : cases) {
        wc3::ModelInstance instance;
        instance.model = models.add(model_of(c.sequences));
        wc3::Wc3Model request;
        request.scale = c.model_scale;
        transform::Transform placed;
        placed.scale = glm::vec3(1.0f, c.vertical_scale, 1.0f);
        const std::optional<float> height =
            model_stand_height(request, &instance, {placed.to_matrix()}, models);
        ASSERT_EQ(height.has_value(), c.height.has_value()) << c.sequences.front().first;
        if (height) {
            EXPECT_FLOAT_EQ(*height, *c.height) << c.sequences.front().first;
        }
    }
    // Not spawned yet, or the model gone from the store: nothing to measure.
    EXPECT_EQ(model_stand_height({}, nullptr, {}, models), std::nullopt);
    wc3::ModelInstance stale;
    EXPECT_EQ(model_stand_height({}, &stale, {}, models), std::nullopt);
}

class PlateHeights_ : public ::testing::Test {
protected:
    void SetUp() override {
        m.app.init_resource<asset::Assets<wc3::ModelAsset>>();
        m.match.add_unit(units::enemy, {3.0f, 0.0f}, 1);
        m.start();
    }
    /// A model giving a plate height of `height` (no clamping in the tests' range).
    asset::Handle<wc3::ModelAsset> model_at(float height) {
        return m.world().resource<asset::Assets<wc3::ModelAsset>>().add(
            model_of({{"Stand", (height - 0.25f) * 64.0f}}));
    }
    /// Gives `entity` a spawned model of plate height `height`.
    void show(Entity entity, float height) {
        wc3::ModelInstance instance;
        instance.model = model_at(height);
        m.world().insert(entity, wc3::Wc3Model{}, std::move(instance));
    }
    std::optional<float> height_of(std::uint16_t unit) {
        const auto& heights = m.world().resource<PlateHeights>().heights;
        const auto found = heights.find(unit);
        return found != heights.end() ? std::optional(found->second) : std::nullopt;
    }

    PlatesMatch m;
};

TEST_F(PlateHeights_, HeightsEaseTowardsANewModelAndLeaveWithTheUnit) {
    const Entity enemy = m.put(units::enemy, {0.0f, 0.0f, 0.0f});
    m.put(units::me, {0.0f, 0.0f, 0.0f});
    m.frame();
    EXPECT_EQ(height_of(units::enemy), std::nullopt);

    show(enemy, 2.0f);
    m.frame();
    ASSERT_TRUE(height_of(units::enemy).has_value());
    EXPECT_FLOAT_EQ(*height_of(units::enemy), 2.0f);

    show(enemy, 3.0f);
    m.frame(0.12);
    EXPECT_NEAR(*height_of(units::enemy), 2.0f + (1.0f - std::exp(-1.0f)), 1e-5f);

    m.drop(units::enemy);
    m.frame();
    EXPECT_EQ(height_of(units::enemy), std::nullopt);
}

TEST_F(PlateHeights_, ATransformedUnitTakesItsStandInsHeight) {
    const Entity enemy = m.put(units::enemy, {0.0f, 0.0f, 0.0f});
    show(enemy, 2.0f);
    m.frame();
    m.world().insert(enemy, Transformed{});
    m.frame(1.0);
    // The stand-in has not spawned its model yet: the old height holds.
    const Entity stand_in = m.world().spawn(wc3::Wc3Model{}, StandIn{units::enemy});
    m.frame(1.0);
    EXPECT_FLOAT_EQ(*height_of(units::enemy), 2.0f);

    show(stand_in, 1.0f);
    for (int i = 0; i < 20; ++i) {
        m.frame(1.0);
    }
    EXPECT_NEAR(*height_of(units::enemy), 1.0f, 1e-4f);
}

}  // namespace plate_heights_test
}  // namespace
}  // namespace vornhall::play
