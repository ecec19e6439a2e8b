// The target circle: a ring that grows in under the target, follows it on the floor, tilts
// with a ramp, fades out when the target changes or goes, and frees its own material; none
// for spectators. Also the ring's size per unit and the ring image.

#include "client/play/scene/target_circle.hpp"

#include <chrono>
#include <cmath>
#include <vector>

#include <gtest/gtest.h>

#include "engine/render/render_plugin.hpp"

#include "client/play/shared/ring_texel.hpp"
#include "client/play/scene/tests/scene_fixture.hpp"

namespace vornhall::play {
namespace {
namespace target_circle_test {

using namespace test;
using namespace std::chrono_literals;
using ecs::Entity;

// A copy of one ring as it stood when read; later frames don't change it, so a test can compare it
// with what comes after.
struct Ring {
    Entity entity;
    TargetCircle circle;
    transform::Transform at;
};

/// The rings alive, oldest first.
std::vector<Ring> rings(SceneApp& s) {
    std::vector<Ring> found;
    for (auto [e, circle, at] :
         s.world().query<Entity, const TargetCircle&, const transform::Transform&>()) {
        found.push_back(Ring{e, circle, at});
    }
    // The tests tell rings apart by position (shown[0] the older, shown[1] the newer), so the
    // order must not hang on the order of the query. Two rings of equal age would come in no fixed
    // order; here each new ring is spawned in a frame of its own.
    std::sort(found.begin(), found.end(),
              [](const Ring& a, const Ring& b) { return a.circle.age > b.circle.age; });
    return found;
}

// Null once the material has left the store, which is how the tests see that a ring freed it.
const render::StandardMaterial* material_of(SceneApp& s, const Ring& ring) {
    return s.world().resource<render::RenderWorld>().materials.get(ring.circle.material);
}

// Only the resource changes here; rings react in the next `frame()`. An empty `unit` clears the
// target.
void aim(SceneApp& s, std::optional<std::uint16_t> unit) {
    s.world().resource<Target>().unit = unit;
}

/// The player's hero 1 and a friend 3 on team 0, an enemy warrior 2 on team 1.
class TargetRing : public ::testing::Test {
protected:
    TargetRing() {
        s.hero(1, 0, scene_classes::warrior)
            .hero(2, 1, scene_classes::warrior)
            .hero(3, 0, scene_classes::mage);
        s.stand(2, {2.0f, 3.0f}).stand(3, {-2.0f, -1.0f});
        s.record_moves(990, 1100, {});
    }
    // Kept out of the constructor, so that each test decides when the match starts.
    void enter() {
        s.sync();
        s.go(AppState::Match);
    }
    SceneApp s;
};

// Follows one ring from spawn to removal. State 0 is a ring growing in or at rest, state 1 one
// that fades. Both phases take 120 ms, and the steps of 40 and 100 ms land a third of the way in
// and then past the end.
TEST_F(TargetRing, GrowsInUnderTheTargetAndFadesWhenTheTargetChanges) {
    enter();
    aim(s, 2);
    s.frame();
    std::vector<Ring> shown = rings(s);
    ASSERT_EQ(shown.size(), 1u);
    const Ring first = shown[0];
    EXPECT_EQ(s.world().get<ecs::Name>(first.entity)->value, "target circle");
    EXPECT_EQ(first.circle.unit, 2);
    EXPECT_EQ(first.circle.state, 0u);
    EXPECT_FLOAT_EQ(first.circle.base_scale, 2.9f);
    EXPECT_FLOAT_EQ(first.at.scale.x, 1.25f * 2.9f);
    // glm's constructor takes w first, so this is no rotation: the ring lies flat.
    EXPECT_EQ(first.at.rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_TRUE(s.world().has<render::NotShadowCaster>(first.entity));
    EXPECT_TRUE(s.world().has<render::NotShadowReceiver>(first.entity));
    // The ring draws its own copy of the hostile material (freed with it, below).
    ASSERT_NE(material_of(s, first), nullptr);
    EXPECT_EQ(material_of(s, first)->base_color, hostile_ring_color);
    // The fade is read through `circle.material`, so the mesh must draw that same handle, or the
    // picture would not change with it.
    EXPECT_EQ(s.world().get<render::MeshMaterial3d>(first.entity)->material,
              first.circle.material);

    // 40 ms in: a third of the grow-in, eased out.
    s.frame(40ms);
    // The spawning frame adds no age, so t = 40 / 120 = 1/3 and e = 1 - (2/3)² = 5/9. The scale is
    // then (1.25 - 0.139) × 2.9 = 3.22 and the opacity 0.556.
    const float e = 1.0f - (2.0f / 3.0f) * (2.0f / 3.0f);
    shown = rings(s);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NEAR(shown[0].at.scale.x, (1.25f - 0.25f * e) * 2.9f, 1e-5f);
    EXPECT_NEAR(material_of(s, shown[0])->base_color.a, e, 1e-5f);
    // Ground (2, 3) becomes world (2, height, -3): ground north is world -z. The ring floats 0.05
    // m above the floor.
    EXPECT_NEAR(glm::length(shown[0].at.translation - glm::vec3(2.0f, 0.05f, -3.0f)), 0.0f,
                1e-5f);
    // 140 ms in all, past the 120 ms, so size and opacity must stop at exactly their final values.
    s.frame(100ms);
    shown = rings(s);
    EXPECT_FLOAT_EQ(shown[0].at.scale.x, 2.9f);
    EXPECT_FLOAT_EQ(material_of(s, shown[0])->base_color.a, 1.0f);

    // A friend: the old ring fades at full size while a green one grows in.
    aim(s, 3);
    s.frame(40ms);
    shown = rings(s);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].entity, first.entity);
    EXPECT_EQ(shown[0].circle.state, 1u);
    EXPECT_FLOAT_EQ(shown[0].at.scale.x, 2.9f);
    // The fade starts in the very frame that sees the new target, so it is already 40 ms old: 1 -
    // (1/3)² = 8/9. The new ring is spawned in that same frame and still has its untouched colour.
    const float fading = 1.0f - (1.0f / 3.0f) * (1.0f / 3.0f);
    EXPECT_NEAR(material_of(s, shown[0])->base_color.a, fading, 1e-5f);
    EXPECT_EQ(shown[1].circle.unit, 3);
    // Twice the mage's radius of 0.6 times 2.9, which is 3.48.
    EXPECT_NEAR(shown[1].circle.base_scale, 2.0f * 0.6f * 2.9f, 1e-5f);
    EXPECT_EQ(material_of(s, shown[1])->base_color, friendly_ring_color);

    // Faded out: the ring and its material are gone.
    const render::Handle<render::StandardMaterial> old_material = first.circle.material;
    s.frame(100ms);
    shown = rings(s);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].circle.unit, 3);
    EXPECT_FALSE(s.world().is_alive(first.entity));
    // The test still holds copies of this handle, so null means that the material was removed from
    // the store, not merely that nobody refers to it.
    EXPECT_EQ(s.world().resource<render::RenderWorld>().materials.get(old_material), nullptr);

    // Leaving the world takes the last ring and its material too.
    const render::Handle<render::StandardMaterial> last = shown[0].circle.material;
    // The friend's ring is 100 ms old and still growing, so leaving has to clear a ring in
    // mid-animation.
    s.go(AppState::Lobby);
    EXPECT_TRUE(rings(s).empty());
    EXPECT_EQ(s.world().resource<render::RenderWorld>().materials.get(last), nullptr);
}

// A fading ring is never revived. When unit 2 is targeted again the old ring is 80 ms into its
// fade and a new one starts at age 0; 50 ms later the old one is at 130 ms, past its 120, and only
// the new one is left.
TEST_F(TargetRing, TargetingTheSameUnitAgainDuringTheFadeSpawnsASecondRing) {
    enter();
    aim(s, 2);
    s.frame();
    s.frame(200ms);
    aim(s, std::nullopt);
    s.frame(40ms);
    aim(s, 2);
    s.frame(40ms);
    std::vector<Ring> shown = rings(s);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].circle.state, 1u);
    EXPECT_EQ(shown[1].circle.state, 0u);
    EXPECT_EQ(shown[1].circle.unit, 2);
    s.frame(50ms);
    shown = rings(s);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].circle.state, 0u);
}

TEST_F(TargetRing, ATargetWithoutAnEntityGetsNoRingAndLosingItsEntityFadesTheRing) {
    enter();
    // No roster entry has unit 99. The ring for unit 2 below also shows that a target without an
    // entity blocks nothing later.
    aim(s, 99);
    s.frame();
    s.frame();
    EXPECT_TRUE(rings(s).empty());

    aim(s, 2);
    s.frame();
    // Lets the grow-in finish, so the ring is at rest when its place is noted.
    s.frame(200ms);
    const glm::vec3 was = rings(s)[0].at.translation;
    // Unit 2 leaves the roster: its entity goes in the same frame and its ring starts fading
    // where it was.
    std::erase_if(s.live().match.roster->units,
                  [](const protocol::RosterEntry& entry) { return entry.unit == 2; });
    // Shorter than the fade, so the ring is still there to look at.
    s.frame(40ms);
    const std::vector<Ring> shown = rings(s);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].circle.state, 1u);
    EXPECT_EQ(shown[0].at.translation, was);
}

// Builds its own scenes, because the fixture's roster already holds the player's hero. One pass
// has that hero but spectates, the other leaves it out of the roster.
TEST_F(TargetRing, SpectatorsAndPlayersOutsideTheRosterGetNoRing) {
    for (const bool spectating : {true, false}) {
        SCOPED_TRACE(spectating);
        SceneApp watcher;
        watcher.hero(2, 1, scene_classes::warrior).hero(3, 0, scene_classes::mage);
        if (spectating) {
            watcher.hero(1, 0, scene_classes::warrior);
            watcher.spectate();
        }
        watcher.sync();
        watcher.go(AppState::Match);
        aim(watcher, 2);
        // In the first test a ring appears with the first frame after aiming; five leave room for
        // a late one.
        for (int i = 0; i < 5; ++i) {
            watcher.frame();
        }
        EXPECT_TRUE(rings(watcher).empty());
    }
}

// A hero's ring is 2 × radius × 2.9. Pets get 2.9 whatever their radius (0.7 and 0.4 alike), as do
// the dummy and a hero whose class is not in the pack.
TEST(TargetRingSize, HeroesBySizePetsAndTheDummyAlike) {
    const content::Pack pack = scene_pack();
    struct Row {
        const char* what;
        protocol::RosterEntry entry;
        float size;
    };
    const auto hero = [](std::uint8_t class_id) {
        protocol::RosterEntry entry;
        entry.class_id = class_id;
        return entry;
    };
    // The owner is what makes an entry a pet; an entry with neither owner nor class is the dummy.
    const auto pet = [](std::uint8_t kind) {
        protocol::RosterEntry entry;
        entry.owner = protocol::RosterOwner{1, kind, false};
        return entry;
    };
    for (const Row& row : {Row{"a hero of radius 0.5", hero(scene_classes::warrior), 2.9f},
                           Row{"a hero of radius 0.6", hero(scene_classes::mage), 3.48f},
                           Row{"a pet of radius 0.7", pet(pets::wolf), 2.9f},
                           Row{"a pet of radius 0.4", pet(pets::bat), 2.9f},
                           Row{"the dummy", protocol::RosterEntry{}, 2.9f},
                           Row{"a class the content lacks", hero(40), 2.9f}}) {
        EXPECT_NEAR(ring_base_scale(pack, row.entry), row.size, 1e-5f) << row.what;
    }
}

// The ring takes its height from the floor and its tilt from the slope, while the unit keeps its
// own height. On the ramp the 0.05 m offset runs along the slope's normal (-0.447, 0.894, 0),
// which puts the ring at about (5.978, 1.045, 0).
TEST(TargetRingPlace, TiltsOnARampLiesFlatElsewhereAndStaysOnTheFloor) {
    const glm::vec3 flat{0.0f, 1.0f, 0.0f};
    // The ramp rises 2 m eastwards over 4 m: its floor leans back toward the west.
    const glm::vec3 ramp = glm::normalize(glm::vec3(-0.5f, 1.0f, 0.0f));
    struct Row {
        const char* what;
        glm::vec2 at;
        float height;
        bool in_arena;
        glm::vec3 up;
        float floor;
    };
    for (const Row& row :
         {Row{"on the ramp", {6.0f, 0.0f}, 1.0f, true, ramp, 1.0f},
          Row{"on the ramp outside an arena map", {6.0f, 0.0f}, 1.0f, false, flat, 1.0f},
          Row{"on flat ground", {0.0f, 1.0f}, 0.0f, true, flat, 0.0f},
          Row{"2 m above flat ground", {0.0f, 1.0f}, 2.0f, true, flat, 0.0f}}) {
        SCOPED_TRACE(row.what);
        SceneApp s;
        s.hero(1, 0, scene_classes::warrior).hero(2, 1, scene_classes::warrior);
        s.stand(2, row.at, row.height);
        s.record_moves(990, 1100, {});
        s.sync();
        // Without a map index there is no slope to read: the ring lies flat at the unit's own
        // height and the lift is 0.
        if (row.in_arena) {
            s.world().resource<MatchMap>().index = 0;
        }
        s.go(AppState::Match);
        // NOTE: past the dip of a unit first seen in the air.
        s.frame(200ms);
        aim(s, 2);
        s.frame();
        s.frame();
        const std::vector<Ring> shown = rings(s);
        ASSERT_EQ(shown.size(), 1u);
        // Compares the direction the ring faces rather than the quaternion, so a turn about that
        // axis would not matter.
        const glm::vec3 up = shown[0].at.rotation * glm::vec3(0.0f, 1.0f, 0.0f);
        EXPECT_NEAR(glm::length(up - row.up), 0.0f, 1e-5f);
        const glm::vec3 ground{row.at.x, row.floor, -row.at.y};
        EXPECT_NEAR(glm::length(shown[0].at.translation - (ground + 0.05f * row.up)), 0.0f,
                    1e-5f);
        EXPECT_NEAR(s.get<transform::Transform>(2).translation.y, row.height, 1e-5f);
        EXPECT_NEAR(s.get<ZizorUnit>(2).lift, row.height - row.floor, 1e-5f);
    }
}

TEST(RingImage, TheBandTicksFillAndGlowOfTheRing) {
    struct Row {
        float r;
        float theta;
        float brightness;
        float alpha;
    };
    // At radius 0.78 the band is opaque, with a dark tick just above angle 0 but not just below
    // it. Radius 0.68 is the half-opaque inner edge, and by 1.2 the glow has run out.
    for (const Row& row : {Row{0.78f, 0.5f, 0.72f, 1.0f}, Row{0.78f, 0.02f, 0.35f, 1.0f},
                           Row{0.78f, -0.01f, 0.72f, 1.0f}, Row{0.5f, 2.0f, 1.0f, 0.14f},
                           Row{0.94f, 1.0f, 1.0f, 0.1375f}, Row{1.2f, 1.0f, 1.0f, 0.0f},
                           Row{0.68f, 1.0f, 1.0f, 0.5f}}) {
        const auto [brightness, alpha] = target_ring_texel(row.r, row.theta);
        EXPECT_NEAR(brightness, row.brightness, 1e-5f) << row.r << ", " << row.theta;
        EXPECT_NEAR(alpha, row.alpha, 1e-5f) << row.r << ", " << row.theta;
    }

    const render::Image image = make_ring_image();
    ASSERT_EQ(image.width, 256u);
    ASSERT_EQ(image.height, 256u);
    EXPECT_EQ(image.format, render::PixelFormat::Rgba8UnormSrgb);
    const std::vector<std::uint8_t>& bytes = *image.data;
    const auto texel = [&](int column, int row) {
        // Rows follow one another, four bytes a texel: (128, 128) starts at (128 × 256 + 128) × 4
        // = 131584.
        const std::size_t at = static_cast<std::size_t>((row * 256 + column) * 4);
        return std::array<std::uint8_t, 4>{bytes[at], bytes[at + 1], bytes[at + 2], bytes[at + 3]};
    };
    // The middle: the faint fill; a corner: clear; the band east of the middle: opaque grey.
    EXPECT_EQ(texel(128, 128), (std::array<std::uint8_t, 4>{255, 255, 255, 36}));
    EXPECT_EQ(texel(0, 0)[3], 0);
    // Brightness is stored as it is, without sRGB encoding: 0.72 × 255 rounds to 184, as the
    // fill's alpha 0.14 × 255 rounds to 36.
    EXPECT_EQ(texel(128 + 99, 128 + 30), (std::array<std::uint8_t, 4>{184, 184, 184, 255}));
}

}  // namespace target_circle_test
}  // namespace
}  // namespace vornhall::play
