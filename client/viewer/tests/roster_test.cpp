// What the pages put into the world: the roster's ten heroes in their grid and the five
// spell showcases' entities, spawned through the real start-up and page keys.

#include "client/viewer/roster.hpp"

#include <algorithm>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "engine/transform/transform.hpp"

#include "client/viewer/tests/viewer_fixture.hpp"
#include "client/wc3/model/attach.hpp"

namespace vornhall::viewer {
namespace {

using input::KeyCode;
using test::ViewerApp;

TEST(HeroRoster, StandsTenHeroesInAGridOfThreeColumns) {
    ViewerApp v;
    v.frame();
    ASSERT_EQ(v.with<Displayed>().size(), 10u);
    // Equal counts of both marks mean that the page adds nothing to the showcase besides the
    // heroes.
    EXPECT_EQ(v.with<Showcase>().size(), 10u) << "the roster is all the page spawns";
    for (std::uint64_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        const ecs::Entity hero = v.hero(i);
        // The lookup gives a null entity when no hero has this index, so the test stops here
        // before the component pointers are dereferenced.
        ASSERT_FALSE(hero.is_null());
        ecs::World& world = v.world();
        EXPECT_EQ(world.get<wc3::Wc3Model>(hero)->path, roster_paths[i]);
        EXPECT_EQ(world.get<wc3::Wc3Model>(hero)->scale, 1.0f);
        EXPECT_EQ(world.get<wc3::Wc3Model>(hero)->texture_scale, 1.0f);
        ASSERT_NE(world.get<wc3::PlaySequence>(hero), nullptr);
        EXPECT_EQ(world.get<wc3::PlaySequence>(hero)->name, "Stand");
        EXPECT_EQ(world.get<wc3::Wc3Animation>(hero)->blend, 150.0f);
        // Colours repeat after six: rows 6 to 9 wear the colours of rows 0 to 3.
        EXPECT_EQ(world.get<wc3::TeamColor>(hero)->color, team_color(i % 6));
        const transform::Transform& at = *world.get<transform::Transform>(hero);
        // The column is i % 3 and the row i / 3, both centred on the origin with 2.6 between
        // neighbours. For i = 5 that is column 2 and row 1: x = (2 - 1) * 2.6 = 2.6 and z = (1 -
        // 1.5) * 2.6 = -1.3. The cast comes before the subtraction because the index is unsigned
        // and 0 - 1 would wrap around.
        EXPECT_NEAR(at.translation.x, (static_cast<float>(i % 3) - 1.0f) * 2.6f, 1e-6f);
        EXPECT_EQ(at.translation.y, 0.0f);
        EXPECT_NEAR(at.translation.z, (static_cast<float>(i / 3) - 1.5f) * 2.6f, 1e-6f);
        EXPECT_NEAR(at.rotation.x, 0.0f, 1e-7f);
        // With x and z at zero this is a turn about the y axis alone: 2 * asin(-0.2332302) is
        // about -0.471 radians, or -27 degrees. The parts are compared one by one, so the negated
        // quaternion, which is the same rotation, would fail.
        EXPECT_NEAR(at.rotation.y, -0.2332302f, 1e-6f);
        EXPECT_NEAR(at.rotation.z, 0.0f, 1e-7f);
        EXPECT_NEAR(at.rotation.w, 0.9724215f, 1e-6f);
        EXPECT_EQ(at.scale, glm::vec3(1.0f));
    }
    const transform::Transform& last = *v.world().get<transform::Transform>(v.hero(9));
    EXPECT_NEAR(last.translation.x, -2.6f, 1e-6f);
    EXPECT_NEAR(last.translation.z, 3.9f, 1e-6f) << "row 9 stands alone in the fourth row";
    EXPECT_EQ(team_color(0), wc3::TeamColor{}.color) << "the table starts at the default red";
}

// One app walks through all five pages, so each count also proves that the page before it was
// cleared. Had Frost Nova's two entities stayed, the Fireball page would show three instead of
// one.
TEST(SpellShowcase, EachPageSpawnsItsOwnEntities) {
    struct Case {
        KeyCode key;
        std::size_t entities;
        std::size_t replayed;
        std::size_t circling;
    };
    // Each row gives the key, then the numbers of entities with the showcase mark, with a replay
    // timer and with an orbit. The last two need not add up to the first: Frost Nova's king has
    // neither.
    const Case cases[] = {{KeyCode::Digit1, 2, 1, 0},
                          {KeyCode::Digit2, 1, 0, 1},
                          {KeyCode::Digit3, 2, 1, 0},
                          {KeyCode::Digit4, 2, 2, 0},
                          {KeyCode::Digit5, 4, 2, 1}};
    ViewerApp v;
    v.frame();
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.key));
        v.frame({c.key});
        EXPECT_EQ(v.with<Showcase>().size(), c.entities);
        EXPECT_EQ(v.with<Displayed>().size(), 0u);
        EXPECT_EQ(v.with<Replay>().size(), c.replayed);
        EXPECT_EQ(v.with<Orbit>().size(), c.circling);
        for (const ecs::Entity e : v.with<Showcase>()) {
            const wc3::Wc3Model* model = v.world().get<wc3::Wc3Model>(e);
            ASSERT_NE(model, nullptr);
            EXPECT_EQ(model->scale, 1.0f);
            EXPECT_EQ(model->texture_scale, 1.0f);
        }
    }
}

/// The showcase entities by model path.
std::map<std::string, ecs::Entity> by_path(ViewerApp& v) {
    // The path is the key, so two entities sharing a model would leave only the later one. The
    // tests look entities up with at(), which throws on an absent path and so fails the test
    // instead of yielding a null entity.
    std::map<std::string, ecs::Entity> out;
    for (const ecs::Entity e : v.with<Showcase>()) {
        out[v.world().get<wc3::Wc3Model>(e)->path] = e;
    }
    return out;
}

TEST(SpellShowcase, FrostNovaHangsItsEffectOnABlueMountainKing) {
    ViewerApp v;
    v.frame({KeyCode::Digit1});
    std::map<std::string, ecs::Entity> shown = by_path(v);
    const ecs::Entity king =
        shown.at("war3.w3mod/units/human/heromountainking/heromountainking.mdx");
    const ecs::Entity nova =
        shown.at("war3.w3mod/abilities/spells/undead/frostnova/frostnovatarget.mdx");
    ecs::World& world = v.world();
    EXPECT_EQ(world.get<wc3::TeamColor>(king)->color, team_color(1));
    EXPECT_EQ(world.get<wc3::PlaySequence>(king), nullptr) << "a figure asks for no sequence";
    const transform::Transform& at = *world.get<transform::Transform>(king);
    EXPECT_EQ(at.translation, glm::vec3(0.0f));
    // The pair -0.7071068 and 0.7071068 is a quarter turn of -90 degrees about the y axis.
    EXPECT_NEAR(at.rotation.y, -0.7071068f, 1e-6f);
    EXPECT_NEAR(at.rotation.w, 0.7071068f, 1e-6f);
    // The whole record is compared, including the entity it hangs on. The 1 and 0 at its end are
    // also what spawn_attached_wc3_model fills in.
    EXPECT_EQ(*world.get<wc3::AttachedTo>(nova), (wc3::AttachedTo{"origin", king, 1.0f, 0.0f}));
    EXPECT_EQ(world.get<wc3::PlaySequence>(nova)->name, "Birth");
    EXPECT_EQ(*world.get<Replay>(nova), (Replay{2.5f, 0.0f}));
}

// The effect is tied to its caster by time, not by attachment: equal replay records restart both
// together, and the clap stands in the world by its own transform.
TEST(SpellShowcase, ThunderClapsCasterAndEffectReplayTogether) {
    ViewerApp v;
    v.frame({KeyCode::Digit4});
    std::map<std::string, ecs::Entity> shown = by_path(v);
    const ecs::Entity king =
        shown.at("war3.w3mod/units/human/heromountainking/heromountainking.mdx");
    const ecs::Entity clap =
        shown.at("war3.w3mod/abilities/spells/human/thunderclap/thunderclapcaster.mdx");
    ecs::World& world = v.world();
    EXPECT_EQ(world.get<wc3::PlaySequence>(king)->name, "Spell Slam");
    EXPECT_EQ(world.get<wc3::PlaySequence>(clap)->name, "stand");
    EXPECT_EQ(*world.get<Replay>(king), *world.get<Replay>(clap));
    EXPECT_EQ(world.get<wc3::TeamColor>(king)->color, team_color(0)) << "the default red";
    // The glm constructor takes w first, so this is the identity rotation.
    EXPECT_EQ(world.get<transform::Transform>(clap)->rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
    EXPECT_EQ(world.get<wc3::AttachedTo>(clap), nullptr);
}

TEST(SpellShowcase, StormBoltHangsADruidAboveTheArchmage) {
    ViewerApp v;
    v.frame({KeyCode::Digit5});
    std::map<std::string, ecs::Entity> shown = by_path(v);
    const ecs::Entity mage = shown.at("war3.w3mod/units/human/heroarchmage/heroarchmage.mdx");
    const ecs::Entity druid =
        shown.at("war3.w3mod/units/nightelf/druidofthetalon/druidofthetalon.mdx");
    const ecs::Entity bolt =
        shown.at("war3.w3mod/abilities/spells/human/stormbolt/stormboltmissile.mdx");
    const ecs::Entity struck =
        shown.at("war3.w3mod/abilities/spells/human/stormbolt/stormbolttarget.mdx");
    ecs::World& world = v.world();
    // The druid has values of its own here, 0.6 and 0.75, where a plain attached effect has 1 and
    // 0.
    EXPECT_EQ(*world.get<wc3::AttachedTo>(druid), (wc3::AttachedTo{"overhead", mage, 0.6f, 0.75f}));
    EXPECT_EQ(world.get<wc3::PlaySequence>(druid)->name, "Spell Alternate");
    // The druid replays every 1.5 seconds and the struck effect every 4, so unlike the Thunder
    // Clap pair these two run on separate periods.
    EXPECT_EQ(world.get<Replay>(druid)->every, 1.5f);
    EXPECT_EQ(world.get<wc3::AttachedTo>(struck)->point, "overhead");
    EXPECT_EQ(world.get<Replay>(struck)->every, 4.0f);
    EXPECT_EQ(world.get<wc3::PlaySequence>(bolt)->name, "Birth");
    EXPECT_EQ(world.get<wc3::TeamColor>(mage)->color, team_color(1));
}

TEST(SpellShowcase, AnIndexAboveFourShowsStormBolt) {
    // Index 4 is the page's regular index; 5 and 99 lie beyond the last spell and must show the
    // same four models. Each index gets a fresh app, so models spawned for an earlier one cannot
    // be counted.
    for (const std::uint64_t index : {4u, 5u, 99u}) {
        ecs::App app;
        app.add_plugins(ecs::MinimalPlugins{});
        ecs::CommandQueue queue;
        ecs::Commands cmds(app.world(), queue);
        spawn_spell_showcase(cmds, index);
        // The spawns wait in the queue until it is applied; without this step the query below
        // would find no models.
        queue.apply(app.world());
        std::set<std::string> paths;
        for (const wc3::Wc3Model& model : app.world().query<const wc3::Wc3Model&>()) {
            paths.insert(model.path);
        }
        EXPECT_EQ(paths.size(), 4u) << index;
        EXPECT_TRUE(paths.contains("war3.w3mod/units/human/heroarchmage/heroarchmage.mdx"));
    }
}

TEST(SpellShowcase, ThePlaceholderPackIsAskedForEveryPathThePagesShow) {
    const std::vector<std::string> paths = viewer_model_paths();
    std::set<std::string> asked(paths.begin(), paths.end());
    // A set drops duplicates, so equal sizes mean that no path is listed twice.
    EXPECT_EQ(asked.size(), paths.size()) << "each once";
    ViewerApp v;
    // The first 0 leaves the Heroes page as start-up built it, while the last one comes from Storm
    // Bolt and makes the roster spawn again. The check runs one way: each path shown must be
    // listed, but a listed path that no page shows would go unnoticed.
    for (const KeyCode key : {KeyCode::Digit0, KeyCode::Digit1, KeyCode::Digit2, KeyCode::Digit3,
                              KeyCode::Digit4, KeyCode::Digit5, KeyCode::Digit0}) {
        v.frame({key});
        for (const wc3::Wc3Model& model : v.world().query<const wc3::Wc3Model&>()) {
            EXPECT_TRUE(asked.contains(model.path)) << model.path;
        }
    }
}

}  // namespace
}  // namespace vornhall::viewer
