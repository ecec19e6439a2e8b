// Forms: a unit's form aura swaps its model, keeping the old one on show until the new
// instance exists, moving its attached models over, resetting its animation memory, puffing
// and morphing; leaving the form swaps back. Units stand in hand-made snapshots; no manifest
// is loaded, so a swap happens at once unless the test gives the unit a preload.

#include "client/play/scene/shapeshift.hpp"

#include <chrono>
#include <functional>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/art/fixtures.hpp"
#include "client/play/scene/tests/scene_fixture.hpp"
#include "client/play/shared/effect_life.hpp"
#include "client/wc3/sound/sound.hpp"

namespace vornhall::play {
namespace {
namespace shapeshift_test {

using namespace test;
using namespace std::chrono_literals;

class Forms : public ::testing::Test {
public:
    Forms() {
        s.hero(1, 0, scene_classes::warrior).hero(2, 1, scene_classes::mage);
        s.sync();
        s.go(AppState::Match);
        model = s.world().resource<asset::Assets<wc3::ModelAsset>>().add(
            art::scene_unit_model("unit"));
        show_model(1);
    }
    /// Gives `unit` a shown instance whose root is a fresh entity; returns the root.
    ecs::Entity show_model(std::uint16_t unit) {
        const ecs::Entity root = s.world().spawn(ecs::Name{"model space"});
        wc3::ModelInstance instance;
        instance.model = model;
        instance.model_space = root;
        s.world().insert(s.entity(unit), std::move(instance));
        return root;
    }
    /// Pushes a snapshot of units 1 and 2 wearing `auras` (unit 1) and runs a frame.
    void wear(std::vector<std::uint16_t> auras, bool with_unit_1 = true) {
        protocol::Snapshot snapshot;
        snapshot.tick = ++tick;
        for (const std::uint16_t id : {1, 2}) {
            if (id == 1 && !with_unit_1) {
                continue;
            }
            protocol::UnitState unit;
            unit.id = id;
            unit.health = 100;
            if (id == 1) {
                for (const std::uint16_t aura : auras) {
                    unit.auras.push_back({aura});
                }
            }
            snapshot.units.push_back(unit);
        }
        s.live().match.snapshots.push(std::move(snapshot));
        s.frame();
    }
    /// Preloaded: unit 1 holds the loaded model as its pending form model of `aura`.
    void preloaded(std::uint16_t aura) {
        ZizorUnit& unit = *s.world().get_mut<ZizorUnit>(s.entity(1));
        unit.pending_model = model;
        unit.pending_state = 1;
        unit.pending_aura = aura;
    }
    const ZizorUnit& shown() { return s.get<ZizorUnit>(1); }
    const wc3::Wc3Model& request() { return s.get<wc3::Wc3Model>(1); }
    std::size_t puffs() {
        std::size_t count = 0;
        for (auto [name, life] : s.world().query<const ecs::Name&, const EffectLife&>()) {
            count += name.value == form_puff_path ? 1 : 0;
        }
        return count;
    }

    SceneApp s;
    asset::Handle<wc3::ModelAsset> model;
    std::uint64_t tick = 1000;
};

TEST_F(Forms, AFormAuraSwapsTheModelAndKeepsTheOldOneUntilTheNewShows) {
    const ecs::Entity old_root = s.get<wc3::ModelInstance>(1).model_space;
    // A model hanging on the unit moves over to the unit itself.
    const ecs::Entity hat = s.world().spawn(wc3::AttachedTo{"overhead", s.entity(1)},
                                            wc3::Attached{std::nullopt});
    ZizorUnit& before = *s.world().get_mut<ZizorUnit>(s.entity(1));
    before.shown_kind = 0;
    before.sequence_cache[0] = 0;
    before.rng = 77;
    before.speed = 3.0f;
    preloaded(auras::wolf_form);
    wear({auras::wolf_form});

    EXPECT_EQ(request().path, wolf_model);
    EXPECT_FLOAT_EQ(request().scale, 1.1f);
    EXPECT_EQ(s.get<wc3::Wc3Animation>(1).blend, 150.0f);
    EXPECT_FALSE(s.world().has<wc3::ModelInstance>(s.entity(1)));
    ASSERT_TRUE(s.world().has<Outgoing>(s.entity(1)));
    EXPECT_EQ(s.get<Outgoing>(1).model, old_root);
    EXPECT_TRUE(s.world().is_alive(old_root));
    EXPECT_TRUE(shown().morphed);
    EXPECT_EQ(shown().morph_aura, auras::wolf_form);
    EXPECT_TRUE(shown().alternate);
    EXPECT_EQ(shown().form_spell_sequence, "Attack 2");
    EXPECT_EQ(shown().shown_kind, ZizorUnit::no_kind);
    EXPECT_TRUE(shown().sequence_cache.empty());
    EXPECT_EQ(shown().rng, unit_seed(1));
    EXPECT_EQ(shown().pending_state, 2);
    EXPECT_TRUE(shown().swap_pending);
    EXPECT_FALSE(shown().clip.has_value()) << "a unit running at 3 m/s does not morph";
    EXPECT_EQ(puffs(), 1u);
    for (auto [puff, tint, name] :
         s.world().query<ecs::Entity, const wc3::Tint&, const ecs::Name&>()) {
        EXPECT_EQ(tint.color, glm::vec3(0.75f, 1.2f, 0.8f));
        EXPECT_TRUE(s.world().has<wc3::Silent>(puff));
    }
    EXPECT_FALSE(s.world().has<wc3::Attached>(hat));
    EXPECT_EQ(s.world().parent_of(hat), s.entity(1));

    // The refreshed aura swaps nothing; the new instance retires the old model.
    wear({auras::wolf_form});
    EXPECT_EQ(puffs(), 1u);
    show_model(1);
    s.frame();
    EXPECT_FALSE(s.world().is_alive(old_root));
    EXPECT_FALSE(s.world().has<Outgoing>(s.entity(1)));
}

TEST_F(Forms, WhichAuraDecidesTheForm) {
    struct Case {
        const char* what;
        std::vector<std::uint16_t> auras;
        std::string_view path;
    };
    const Case cases[] = {
        {"a polymorph without a form record leaves the model alone", {auras::polymorph},
         warrior_model},
        {"the first of two form auras decides", {auras::grow, auras::bat_form, auras::wolf_form},
         bat_model},
        {"an aura the content lacks is passed over", {999, auras::wolf_form}, wolf_model},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wear({});
        wear(c.auras);
        EXPECT_EQ(request().path, c.path);
    }
}

TEST_F(Forms, LeavingAFormReturnsToTheBaseModelWithItsMorph) {
    wear({auras::bat_form});
    ASSERT_EQ(request().path, bat_model);
    show_model(1);
    s.frame();
    // Standing still, with the base model preloaded: its "morph alternate" plays.
    ZizorUnit& unit = *s.world().get_mut<ZizorUnit>(s.entity(1));
    unit.pending_model = model;
    unit.pending_state = 0;
    wear({});
    EXPECT_EQ(request().path, warrior_model);
    EXPECT_FLOAT_EQ(request().scale, 1.0f);
    EXPECT_FALSE(shown().morphed);
    EXPECT_FALSE(shown().alternate);
    ASSERT_TRUE(shown().clip.has_value());
    EXPECT_EQ(shown().clip->sequence_name, "morph alternate");
    EXPECT_TRUE(shown().clip->hold);
    EXPECT_EQ(shown().clip->kind, AnimKind::Spell);
    EXPECT_EQ(shown().clip->end - shown().clip->start, 800ms);
    EXPECT_EQ(puffs(), 2u);
}

TEST_F(Forms, AModelNeverShownSwapsAtOnceWithoutPuffAndAnUnseenUnitWaits) {
    // Unit 2's model never appeared: swapped at once, no outgoing model, no puff.
    protocol::Snapshot snapshot;
    snapshot.tick = ++tick;
    protocol::UnitState mage;
    mage.id = 2;
    mage.health = 100;
    mage.auras.push_back({auras::bat_form});
    snapshot.units.push_back(mage);
    s.live().match.snapshots.push(std::move(snapshot));
    s.frame();
    EXPECT_EQ(s.get<wc3::Wc3Model>(2).path, bat_model);
    EXPECT_FALSE(s.world().has<Outgoing>(s.entity(2)));
    EXPECT_FALSE(s.get<ZizorUnit>(2).swap_pending);
    EXPECT_EQ(puffs(), 0u);

    // Unit 1 waits for a preload that has not arrived; missing from the snapshot it keeps
    // both its model and the preload.
    const asset::Handle<wc3::ModelAsset> coming =
        s.world().resource<asset::Assets<wc3::ModelAsset>>().reserve_handle();
    ZizorUnit& unit = *s.world().get_mut<ZizorUnit>(s.entity(1));
    unit.pending_model = coming;
    unit.pending_state = 1;
    unit.pending_aura = auras::wolf_form;
    wear({auras::wolf_form});
    EXPECT_EQ(request().path, warrior_model) << "waits for the preload";
    wear({}, false);
    EXPECT_EQ(request().path, warrior_model);
    EXPECT_EQ(shown().pending_model, coming);
    EXPECT_EQ(shown().pending_state, 1);
    // Seen again without the form, the preload is let go.
    wear({});
    EXPECT_FALSE(shown().pending_model.has_value());
    EXPECT_EQ(shown().pending_state, 2);
    EXPECT_EQ(request().path, warrior_model);
}

TEST_F(Forms, AnEffectModelIsSpawnedAsItsPartsAsk) {
    ecs::CommandQueue queue;
    ecs::Commands cmds(s.world(), queue);
    const ecs::Entity plain = spawn_model_entity(cmds, "fx/splash.mdx", {1, 2, 3}, 0.5f, {});
    const ecs::Entity tinted =
        spawn_model_entity(cmds, "fx/splash.mdx", {0, 0, 0}, 1.0f, glm::vec3(0.5f, 1, 1));
    queue.apply(s.world());
    EXPECT_EQ(s.world().get<ecs::Name>(plain)->value, "fx/splash.mdx");
    EXPECT_EQ(*s.world().get<wc3::Wc3Model>(plain), (wc3::Wc3Model{"fx/splash.mdx", 1.0f, 1.0f}));
    EXPECT_EQ(s.world().get<wc3::Wc3Animation>(plain)->blend, 0.0f);
    EXPECT_EQ(*s.world().get<EffectLife>(plain), EffectLife{});
    EXPECT_EQ(s.world().get<transform::Transform>(plain)->translation, glm::vec3(1, 2, 3));
    EXPECT_EQ(s.world().get<transform::Transform>(plain)->scale, glm::vec3(0.5f));
    EXPECT_FALSE(s.world().has<wc3::Tint>(plain));
    EXPECT_EQ(s.world().get<wc3::Tint>(tinted)->color, glm::vec3(0.5f, 1, 1));
    s.go(AppState::Lobby);
    EXPECT_FALSE(s.world().is_alive(plain)) << "gone with the world";
}

}  // namespace shapeshift_test
}  // namespace
}  // namespace vornhall::play
