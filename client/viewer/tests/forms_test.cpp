// The form looks: the G key's steps, the looks built from the game's own content, and the
// heroes easing into a look and out of it again.

#include "client/viewer/forms.hpp"

#include <chrono>
#include <expected>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "content/builtin/builtin_texts.hpp"
#include "content/pack/build.hpp"
#include "content/pack/lookups.hpp"
#include "content/visuals/lookups.hpp"
#include "content/visuals/visuals.hpp"

#include "client/viewer/tests/viewer_fixture.hpp"

namespace vornhall::viewer {
namespace {
namespace forms_test {

using namespace std::chrono_literals;
using input::KeyCode;
using test::ViewerApp;

/// A glowing look at 1.2 times the size, and a second glow of other settings.
Look glowing(glm::vec3 color, float scale) {
    wc3::BodyGlow glow;
    glow.color = color;
    glow.strength = 2.0f;
    return Look{.tint = std::nullopt, .body_glow = glow, .scale = scale};
}

/// The viewer with three looks of its own: a tint, a glow, another glow.
class FormLooks : public ::testing::Test {
protected:
    // The first look alone changes the size, to 2, and alone has a tint. The looks are in place
    // before the first frame, while `hero` can be looked up only after that frame has spawned the
    // roster.
    void SetUp() override {
        v.res<FormLook>().looks = std::vector<Look>{
            Look{.tint = glm::vec3(0.5f, 0.6f, 0.7f), .body_glow = std::nullopt, .scale = 2.0f},
            glowing(glm::vec3(1.0f, 0.0f, 0.0f), 1.0f), glowing(glm::vec3(0.0f, 1.0f, 0.0f), 1.0f)};
        v.frame();
        hero = v.hero(2);
    }
    // Null while the hero has no such component. It is looked up anew on each call because a frame
    // may add or remove the component.
    const wc3::Tint* tint() { return v.world().get<wc3::Tint>(hero); }
    const wc3::BodyGlow* glow() { return v.world().get<wc3::BodyGlow>(hero); }
    // One axis stands for the size, as the scale is uniform.
    float scale() { return v.world().get<transform::Transform>(hero)->scale.x; }

    ViewerApp v;
    ecs::Entity hero;
};

TEST_F(FormLooks, FourPressesOfGComeBackToTheHeroesOwnLook) {
    // `shown` runs from none through 0, 1 and 2 and back to none, which takes four presses for
    // three looks.
    v.frame_60({KeyCode::KeyG});
    EXPECT_EQ(v.res<FormLook>().shown, 0u);
    ASSERT_NE(tint(), nullptr) << "the tint at once";
    EXPECT_EQ(tint()->color, glm::vec3(0.5f, 0.6f, 0.7f));
    // From 1 toward 2 the first frame gives 1 + 0.1 · 1 = 1.1, and the next 1.1 + 0.1 · 0.9 =
    // 1.19.
    EXPECT_NEAR(scale(), 1.1f, 1e-5f) << "a 1/60 s frame closes 10 % of the gap";
    v.frame_60();
    EXPECT_NEAR(scale(), 1.19f, 1e-5f);
    for (std::size_t shown : {1u, 2u}) {
        v.frame_60({KeyCode::KeyG});
        EXPECT_EQ(v.res<FormLook>().shown, shown);
        EXPECT_EQ(tint(), nullptr) << "a look without a tint removes it";
    }
    // Forty frames are 0.667 s, longer than the fade of 0.6 s, so the glow has reached its full
    // level before it is switched off.
    for (int i = 0; i < 40; ++i) {
        v.frame_60();
    }
    ASSERT_NE(glow(), nullptr);
    EXPECT_EQ(glow()->fade, 1.0f);
    v.frame_60({KeyCode::KeyG});
    EXPECT_EQ(v.res<FormLook>().shown, std::nullopt);
    ASSERT_NE(glow(), nullptr) << "the glow fades out over 0.6 s";
    // The frame of the key press already counts: 1 − 0.0278 = 0.9722.
    EXPECT_NEAR(glow()->fade, 1.0f - (1.0f / 60.0f) / 0.6f, 1e-5f);
    // With the frame of the press these make 36 frames, exactly 0.6 s. The glow component is then
    // removed, not left behind at level 0.
    for (int i = 0; i < 35; ++i) {
        v.frame_60();
    }
    EXPECT_EQ(glow(), nullptr);
    EXPECT_NEAR(scale(), 1.0f, 1e-3f) << "the size eases back";
}

TEST_F(FormLooks, TheSizeJumpsToTheTargetOnAFrameOfASixthOfASecond) {
    // The gap closes at a rate of 6 per second, so a frame just over 1/6 s closes all of it.
    v.frame({KeyCode::KeyG}, std::chrono::nanoseconds(166'666'667));
    EXPECT_EQ(scale(), 2.0f);
    EXPECT_EQ(v.world().get<transform::Transform>(hero)->scale, glm::vec3(2.0f));
    // Here 6 · 0.25 = 1.5 would carry the size from 2 past 1 down to 0.5; the step is limited to
    // the whole gap.
    v.frame({KeyCode::KeyG}, 250ms);
    EXPECT_EQ(scale(), 1.0f) << "no overshoot";
}

TEST_F(FormLooks, TheGlowFadesInAndSwitchesBetweenTwoGlowsWithoutFading) {
    v.frame_60({KeyCode::KeyG});
    v.frame_60({KeyCode::KeyG});
    ASSERT_NE(glow(), nullptr);
    // The level rises by the frame time over 0.6 s, here 0.0278 after one frame of 1/60 s.
    EXPECT_NEAR(glow()->fade, (1.0f / 60.0f) / 0.6f, 1e-6f);
    EXPECT_EQ(glow()->color, glm::vec3(1.0f, 0.0f, 0.0f));
    v.frame_60();
    const float level = glow()->fade;
    v.frame_60({KeyCode::KeyG});
    EXPECT_EQ(glow()->color, glm::vec3(0.0f, 1.0f, 0.0f)) << "the settings switch at once";
    EXPECT_GT(glow()->fade, level) << "and the level keeps rising";
    // A tiny first frame still starts the glow at 0.01.
    v.world().remove<wc3::BodyGlow>(hero);
    v.frame({}, 0ms);
    EXPECT_EQ(glow()->fade, 0.01f);
}

TEST_F(FormLooks, ASteadyLookWritesNothing) {
    v.frame_60({KeyCode::KeyG});
    // This frame closes the rest of the size gap and the one after it finds nothing to change, so
    // the count starts from a settled look.
    v.frame({}, 250ms);
    v.frame({}, 250ms);
    const ecs::FrameWrites idle = ecs::count_idle_writes(v.app, 2);
    EXPECT_EQ(idle.total, 0u) << idle.describe();
}

TEST(FormLookBuild, TakesTheThreeFormsLooksFromTheBuiltInContent) {
    ViewerApp v(/*build_looks=*/true);
    v.frame();
    const std::optional<std::vector<Look>>& looks = v.res<FormLook>().looks;
    ASSERT_TRUE(looks.has_value());
    ASSERT_EQ(looks->size(), 3u);
    // Each look is its aura's tint and body glow in the built-in visuals and the product of
    // its scale modifiers in the pack.
    const std::expected<content::Pack, content::ContentError> pack =
        content::assemble_builtin_content();
    ASSERT_TRUE(pack.has_value());
    const auto visuals = content::visuals::parse_visuals(content::builtin_visuals_text(), *pack);
    ASSERT_TRUE(visuals.has_value());
    for (std::size_t i = 0; i < form_names.size(); ++i) {
        SCOPED_TRACE(form_names[i]);
        const std::optional<content::AuraId> id = content::find_aura_by_name(*pack, form_names[i]);
        ASSERT_TRUE(id.has_value());
        // Null means that the aura has no visuals; the look is then expected to have neither tint
        // nor glow.
        const content::visuals::AuraVisuals* seen = content::visuals::aura_visuals(*visuals, *id);
        const std::optional<content::visuals::Color> tint =
            seen != nullptr ? seen->tint : std::nullopt;
        ASSERT_EQ((*looks)[i].tint.has_value(), tint.has_value());
        if (tint) {
            EXPECT_EQ(*(*looks)[i].tint, glm::vec3((*tint)[0], (*tint)[1], (*tint)[2]));
        }
        EXPECT_EQ((*looks)[i].body_glow.has_value(), seen != nullptr && seen->body_glow);
        EXPECT_EQ((*looks)[i].scale, 1.0f) << "no form of the three changes the size";
    }
    ASSERT_TRUE((*looks)[1].tint.has_value()) << "Shadowform tints its bearer";
    // Copied by value, as the frames below run the viewer on.
    const glm::vec3 shadow = *(*looks)[1].tint;
    // Two presses lead from no look to index 1.
    v.frame({KeyCode::KeyG});
    v.frame({KeyCode::KeyG});
    EXPECT_EQ(v.world().get<wc3::Tint>(v.hero(7))->color, shadow);
    const ecs::FrameWrites next = ecs::count_frame_writes(v.app, 1);
    EXPECT_EQ(next.by_type.count("Tint"), 0u) << "an equal tint is not put again";
    v.frame({KeyCode::KeyG});
    EXPECT_EQ(v.res<FormLook>().shown, 2u);
    EXPECT_EQ(v.world().get<wc3::Tint>(v.hero(7)), nullptr) << "Moonkin Form has no tint";
}

TEST(FormLookBuild, AFailedBuildLeavesNoLooksAndGStillSteps) {
    // A text that does not parse gives an empty list, not a partly built one.
    EXPECT_TRUE(build_form_looks("this is no visuals text").empty());
    EXPECT_EQ(build_form_looks(content::builtin_visuals_text()).size(), 3u);
    ViewerApp v;
    v.frame();
    // The key steps through the same three positions without any look to apply, and the hero keeps
    // its size and stays untinted.
    for (std::size_t shown : {0u, 1u, 2u}) {
        v.frame({KeyCode::KeyG});
        EXPECT_EQ(v.res<FormLook>().shown, shown);
        EXPECT_EQ(v.world().get<wc3::Tint>(v.hero(0)), nullptr);
        EXPECT_EQ(v.world().get<transform::Transform>(v.hero(0))->scale, glm::vec3(1.0f));
    }
}

}  // namespace forms_test
}  // namespace
}  // namespace vornhall::viewer
