// The death notice: when it shows, how it fades in, what its hint says and how it lists the
// recap. The death state runs for real (the camera fixture's hero 1 with teammates 2 and 3
// and enemy 4); the notice is found by its markers.

#include "client/play/death/death_notice.hpp"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/ui/picking.hpp"

#include "client/play/death/death.hpp"
#include "client/play/death/recap.hpp"
#include "client/play/orbit/tests/camera_fixture.hpp"

namespace vornhall::play {
namespace {
namespace death_notice_test {

using namespace ecs;
using test::CameraApp;
using Mode = transform::Visibility::Mode;

// Puts a living hero into an open match, so that each test brings about the death itself. A test
// changes the fixture's state, pushes it as a snapshot and runs a frame before it reads the
// notice.
class DeathNoticeTest : public ::testing::Test {
protected:
    DeathNoticeTest() {
        c.play_as(1, {3.0f, 4.0f}, {0.0f, 1.0f});
        c.unit(1, 0, {3.0f, 4.0f});
        c.unit(2, 0, {5.0f, 0.0f});
        c.unit(3, 0, {-5.0f, 0.0f});
        c.unit(4, 1, {0.0f, 10.0f});
        c.phase(protocol::phase::Open{900});
        c.push();
        // Only the resource is put in, as the tests write the recap's lines by hand.
        c.world().init_resource<Recap>();
        c.go(AppState::Match);
    }
    // The notice does not change until the next frame; several calls before one frame are seen
    // together.
    void set_health(std::uint16_t unit, std::uint16_t health) {
        c.state(unit).health = health;
        c.push();
    }
    // Finds the entity by its marker, which is expected on exactly one entity.
    template <class Marker>
    Entity node() {
        return c.world().query<Entity, With<Marker>>().single();
    }
    // Reads the mode set on the notice's root alone, so a notice that is transparent but not
    // hidden counts as shown.
    bool is_shown() {
        return c.world().get<transform::Visibility>(node<DeathNotice>())->mode != Mode::Hidden;
    }
    float title_alpha() { return c.world().get<ui::TextColor>(node<DeathTitle>())->color.a; }
    std::string hint() { return c.world().get<ui::Text>(node<DeathHint>())->value; }
    std::string recap() { return c.world().get<ui::Text>(node<DeathRecap>())->value; }

    CameraApp c;
};

TEST_F(DeathNoticeTest, ItIsBuiltHiddenAndIgnoredByThePointer) {
    EXPECT_FALSE(is_shown());
    EXPECT_EQ(c.world().get<ui::Text>(node<DeathTitle>())->value, "You died");
    EXPECT_EQ(c.world().get<ui::TextFont>(node<DeathTitle>())->font_size, 52.0f);
    for (const Entity e : {node<DeathNotice>(), node<DeathTitle>(), node<DeathHint>(),
                           node<DeathRecap>()}) {
        EXPECT_TRUE(c.world().has<ui::Pickable>(e));
    }
}

TEST_F(DeathNoticeTest, ItFadesInOverOnePointTwoSeconds) {
    set_health(1, 0);
    // A frame of no length takes the death at the current clock, so the frames below measure the
    // fade from its very start: 600 of 1200 ms give an alpha of 0.5.
    c.frame(0);
    EXPECT_TRUE(is_shown());
    EXPECT_FLOAT_EQ(title_alpha(), 0.0f) << "visible but fully transparent at the death";
    c.frame(600);
    EXPECT_NEAR(title_alpha(), 0.5f, 1e-4f);
    EXPECT_NEAR(c.world().get<ui::TextColor>(node<DeathHint>())->color.a, 0.5f, 1e-4f)
        << "the hint fades with the title";
    c.frame(600);
    EXPECT_FLOAT_EQ(title_alpha(), 1.0f);
    // Long after the fade the alpha must stay at 1 and not grow with the time.
    c.frame(2000);
    EXPECT_FLOAT_EQ(title_alpha(), 1.0f);
}

TEST_F(DeathNoticeTest, TheHintFollowsTheLivingTeammatesAndTheWatch) {
    // Both teammates die in the same frame as the hero, so the first hint has nobody to offer for
    // watching.
    set_health(2, 0);
    set_health(3, 0);
    set_health(1, 0);
    c.frame();
    EXPECT_EQ(hint(), "You walk as a ghost.");
    set_health(2, 100);
    c.frame();
    EXPECT_EQ(hint(), "You walk as a ghost. Press a party frame to watch a teammate.");
    // Index 1 is unit 2, the second unit the fixture added; the hint must take the new name from
    // the roster.
    c.session().match.roster->units[1].name = "Ayla";
    c.spectating().watched = 2;
    c.frame();
    EXPECT_EQ(hint(), "Watching Ayla. Move to walk as a ghost again.");
}

// Calls the text function directly, without a frame. Unit 7 is in no roster, so a session that
// lacks it and a null session must give the same numbered name.
TEST(DeathHint, NamesAWatchedUnitByRosterNameOrNumber) {
    CameraApp c;
    c.play_as(1);
    c.unit(1, 0, {0.0f, 0.0f});
    c.push();
    EXPECT_EQ(death_hint(&c.session(), 7), "Watching Unit 7. Move to walk as a ghost again.");
    EXPECT_EQ(death_hint(nullptr, 7), "Watching Unit 7. Move to walk as a ghost again.");
    EXPECT_EQ(death_hint(nullptr, std::nullopt), "You walk as a ghost.");
}

TEST_F(DeathNoticeTest, TheEndOfTheFightHidesItAtOnce) {
    set_health(1, 0);
    c.frame();
    ASSERT_TRUE(is_shown());
    c.phase(protocol::phase::Over{});
    c.push();
    c.frame();
    EXPECT_FALSE(is_shown());
    // The death time outlasts the fight, so hiding the notice must depend on the phase as well as
    // on the death.
    EXPECT_TRUE(c.spectating().died_at);
}

TEST_F(DeathNoticeTest, TheRecapIsListedFrontFirstOneLineEach) {
    Recap& lines = c.res<Recap>();
    // The texts are free-form on purpose of the check: the notice must print them unchanged,
    // joined by line breaks with none after the last, and without a trace of their kind.
    lines.lines = {{"Ayla hits you with Strike for 120", RecapKind::Blow},
                   {"You are stunned by Hammer", RecapKind::CrowdControl},
                   {"Ayla hits you with Strike for 1,210", RecapKind::Blow}};
    set_health(1, 0);
    c.frame();
    EXPECT_EQ(recap(),
              "Ayla hits you with Strike for 120\nYou are stunned by Hammer\n"
              "Ayla hits you with Strike for 1,210");
    EXPECT_EQ(c.world().get<ui::TextLayout>(node<DeathRecap>())->justify, ui::Justify::Center);
    // The hero is still dead here, so the shown list must follow the resource and not keep what it
    // held at the death.
    lines.lines.clear();
    c.frame();
    EXPECT_EQ(recap(), "");
}

TEST_F(DeathNoticeTest, ASteadyNoticeWritesNothing) {
    set_health(1, 0);
    // 1.5 s is past the fade of 1.2 s, so the alpha has settled. From then on a write of an equal
    // value would also be counted, which is what the zeros rule out.
    c.run_for(1.5f);
    const FrameWrites writes = count_idle_writes(c.app());
    EXPECT_EQ(writes.by_type.count("Text"), 0u) << writes.describe();
    EXPECT_EQ(writes.by_type.count("TextColor"), 0u) << writes.describe();
    EXPECT_EQ(writes.by_type.count("Visibility"), 0u) << writes.describe();
}

}  // namespace death_notice_test
}  // namespace
}  // namespace vornhall::play
