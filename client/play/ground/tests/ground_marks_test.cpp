// Ground marks, thrown traps and the aiming circle through the ground plugin: snapshots of
// scripted matches (the socket-free outlet) handed to a session of a chosen seat, looks and
// sounds given by each test.

#include <cmath>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/play/effects/effects.hpp"
#include "client/play/ground/dome.hpp"
#include "client/play/ground/tests/ground_world.hpp"
#include "client/play/input/ground_aim.hpp"
#include "client/play/shared/effect_life.hpp"
#include "client/play/shared/spell_light.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::play {
namespace {
namespace ground_marks_test {

using namespace test;
using ecs::Entity;
using protocol::ground::Area;
using protocol::ground::Trap;

constexpr std::string_view trap_model = "war3.w3mod/abilities/spells/other/trap/trap.mdx";
constexpr std::string_view gate_model = "war3.w3mod/doodads/gate/gate.mdx";
constexpr std::string_view thrown_model = "war3.w3mod/abilities/weapons/mortar/mortarmissile.mdx";

content::visuals::CheckedGroundLook model_look(std::string_view path) {
    return content::visuals::CheckedGroundLook{std::string(path), 1.2f, std::nullopt, 1.0f};
}

/// The player plays `me` in a match (not quiet) with both heroes in the roster.
session::GameSession playing_me() {
    return scripted::SessionState{}.playing(me).hero(me, 0, "Ana").hero(foe, 1, "Bo").build();
}

glm::vec4 ring(glm::vec3 color, float alpha) { return glm::vec4(color, alpha); }

void expect_near(glm::vec4 got, glm::vec4 want, const std::string& what) {
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(got[i], want[i], 1e-5f) << what << " channel " << i;
    }
}

// --- Marks ---

TEST(GroundMarks, ATrapIsSeeThroughUntilArmedThenShowsFully) {
    const content::TrapId freezing = trap_named("hunter.freezing_trap");
    const content::TrapId tar = trap_named("hunter.tar_trap");
    // Placed at 20 and armed at 50; the first snapshot that shows them is 21 (too late to
    // throw), so the marks are made at once.
    const ScriptedSnapshots played = scripted_snapshots([&](scripted::ScenarioBuilder& b) {
        b.at(20, [&](scripted::ScriptRun& run) {
            run.add_ground(ground_item(7, Trap{freezing}, me, 4.0f, 3.0f, run.server_tick() + 30));
            run.add_ground(ground_item(8, Trap{tar}, foe, 6.0f, -2.0f, run.server_tick() + 30));
        });
    });
    content::visuals::Visuals looks;
    looks.traps[freezing] = content::visuals::TrapLook{model_look(trap_model), {}};
    GroundWorld g(playing_me(), looks);
    g.receive(played.at(21));

    ASSERT_EQ(g.marks().by_key.size(), 2u);
    expect_near(g.ring_color(7), ring(friendly_mark_ring, 0.35f * 0.4f), "own trap with a model");
    expect_near(g.ring_color(8), ring(hostile_mark_ring, 0.35f), "enemy trap without a model");
    EXPECT_FALSE(g.mark(8).model.has_value());
    ASSERT_TRUE(g.mark(7).model.has_value());
    const Entity model = *g.mark(7).model;
    ASSERT_NE(g.world().get<wc3::Opacity>(model), nullptr);
    EXPECT_FLOAT_EQ(g.world().get<wc3::Opacity>(model)->value, 0.4f);
    EXPECT_EQ(g.world().get<wc3::Wc3Model>(model)->path, trap_model);
    EXPECT_EQ(g.world().get<wc3::TeamColor>(model)->color,
              render::srgb_color(0.1f, 0.85f, 0.2f, 1.0f));

    const transform::Transform* placed = g.world().get<transform::Transform>(g.mark(7).circle);
    EXPECT_NEAR(placed->translation.x, 4.0f, 1e-4f);
    EXPECT_NEAR(placed->translation.y, 0.05f, 1e-4f);
    EXPECT_NEAR(placed->translation.z, -3.0f, 1e-4f);
    EXPECT_NEAR(placed->scale.x, 2.0f * 2.0f / 0.88f, 1e-4f) << "the band's edge on the radius";

    g.receive(played.at(49));
    EXPECT_FALSE(g.world().get<Mark>(g.mark(7).circle)->armed);
    const Entity circle = g.mark(7).circle;
    g.receive(played.at(50));
    EXPECT_TRUE(g.world().get<Mark>(circle)->armed);
    expect_near(g.ring_color(7), ring(friendly_mark_ring, 0.4f), "armed, with a model");
    expect_near(g.ring_color(8), ring(hostile_mark_ring, 1.0f), "armed");
    EXPECT_EQ(g.world().get<wc3::Opacity>(model), nullptr) << "the model shows fully";
    EXPECT_EQ(g.mark(7).circle, circle) << "the same mark";

    g.frame();
    const ecs::FrameWrites steady = ecs::count_idle_writes(g.app());
    EXPECT_EQ(steady.total, 0u) << "steady marks write nothing: " << steady.describe();
}

TEST(GroundMarks, AreasRingSoundDomeAndGlowAndAForeignOneIsQuieter) {
    const content::AreaId zone = area_named("death_knight.anti_magic_zone");
    const ScriptedSnapshots played = scripted_snapshots([&](scripted::ScenarioBuilder& b) {
        b.at(20, [&](scripted::ScriptRun& run) {
            run.add_ground(ground_item(3, Area{zone}, me, 2.0f, 2.0f, run.server_tick()));
            run.add_ground(ground_item(4, Area{zone}, foe, 8.0f, 2.0f, run.server_tick()));
        });
    });
    content::visuals::Visuals looks;
    content::visuals::AreaLook look;
    look.circle = false;
    look.light = content::visuals::Color{0.6f, 0.3f, 1.0f};
    look.dome = content::visuals::Dome{{0.65f, 0.35f, 1.0f}, 0.35f, 0.7f, std::nullopt};
    looks.areas[zone] = look;
    content::sounds::ResolvedSounds sounds;
    sounds.areas[zone] = content::sounds::FileSound{"Sound\\Ambient\\AntiMagicZone.wav", 0.8f};
    // In the town, other players' things are shown quieter.
    GroundWorld g(scripted::SessionState{}
                      .playing(me)
                      .in_town()
                      .hero(me, 0, "Ana")
                      .hero(foe, 1, "Bo")
                      .build(),
                  looks, sounds);
    (void)g.cues();
    g.receive(played.at(20));

    expect_near(g.ring_color(3), ring(friendly_mark_ring, 0.0f), "no circle: a clear ring");
    expect_near(g.ring_color(4), ring(hostile_mark_ring, 0.0f), "no circle: a clear ring");
    const std::vector<wc3::SoundCue> cues = g.cues();
    ASSERT_EQ(cues.size(), 2u);
    for (const wc3::SoundCue& cue : cues) {
        EXPECT_EQ(cue.name, "sound/ambient/antimagiczone.wav");
        EXPECT_TRUE(cue.looping);
        ASSERT_TRUE(cue.held_by.has_value());
    }
    EXPECT_EQ(*cues[0].held_by, g.mark(3).circle) << "the clear ring holds the loop";
    EXPECT_FLOAT_EQ(cues[0].volume, 0.8f);
    EXPECT_FLOAT_EQ(cues[1].volume, 0.8f * 0.35f) << "a foreign area's loop";
    ASSERT_TRUE(cues[1].position.has_value());
    EXPECT_NEAR(cues[1].position->x, 8.0f, 1e-4f);
    EXPECT_NEAR(cues[1].position->z, -2.0f, 1e-4f);

    ASSERT_TRUE(g.mark(3).dome.has_value());
    EXPECT_FALSE(g.mark(4).dome.has_value()) << "a foreign area has no dome";
    const Entity dome = *g.mark(3).dome;
    const transform::Transform* placed = g.world().get<transform::Transform>(dome);
    EXPECT_NEAR(placed->scale.x, 6.0f * 0.7f, 1e-4f);
    EXPECT_FLOAT_EQ(placed->scale.y, 0.0f) << "spawned flat";
    ASSERT_NE(g.world().get<Breathing>(dome), nullptr);

    for (const std::uint32_t key : {3u, 4u}) {
        ASSERT_TRUE(g.mark(key).glow.has_value()) << key;
        const Entity glow = *g.mark(key).glow;
        EXPECT_TRUE(g.world().has<SpellLight>(glow));
        ASSERT_NE(g.world().get<Rising>(glow), nullptr);
        EXPECT_FLOAT_EQ(g.world().get<Rising>(glow)->peak, 20000.0f);
        EXPECT_FLOAT_EQ(g.world().get<render::PointLight>(glow)->range, 6.0f + 2.5f);
        EXPECT_NEAR(g.world().get<transform::Transform>(glow)->translation.y, 1.4f, 1e-4f);
    }
}

TEST(GroundMarks, ADecalLiesFlatOverTheAreaWhenTheManifestHasItsTexture) {
    const content::AreaId zone = area_named("death_knight.anti_magic_zone");
    const content::AreaId fury = area_named("warlock.shadowfury");
    const ScriptedSnapshots played = scripted_snapshots([&](scripted::ScenarioBuilder& b) {
        b.at(20, [&](scripted::ScriptRun& run) {
            run.add_ground(ground_item(71, Area{zone}, me, 2.0f, 2.0f, run.server_tick()));
            run.add_ground(ground_item(72, Area{fury}, me, 8.0f, 2.0f, run.server_tick()));
        });
    });
    content::visuals::Visuals looks;
    content::visuals::AreaLook rune;
    rune.decal = "war3.w3mod/textures/rune.blp";
    rune.opacity = 0.6f;
    rune.tint = content::visuals::Color{0.5f, 1.0f, 0.5f};
    looks.areas[zone] = rune;
    content::visuals::AreaLook missing;
    missing.decal = "War3.w3mod/Textures/Rune.blp";
    looks.areas[fury] = missing;
    ecs::LogCapture log;
    GroundWorld g(playing_me(), looks);
    g.load_manifest({"war3.w3mod/textures/rune.blp"});
    g.receive(played.at(20));

    ASSERT_TRUE(g.mark(71).decal.has_value());
    const Entity decal = *g.mark(71).decal;
    EXPECT_EQ(g.world().get<ecs::Name>(decal)->value, "decal on the ground");
    EXPECT_NEAR(g.world().get<transform::Transform>(decal)->translation.y, 0.1f, 1e-5f);
    const render::RenderWorld& store = g.world().resource<render::RenderWorld>();
    const render::StandardMaterial* material =
        store.materials.get(g.world().get<render::MeshMaterial3d>(decal)->material);
    ASSERT_NE(material, nullptr);
    expect_near(material->base_color, render::srgb_color(0.5f, 1.0f, 0.5f, 0.6f), "tint");
    EXPECT_TRUE(material->base_color_texture.is_valid());
    EXPECT_TRUE(material->unlit);
    EXPECT_TRUE(material->double_sided);
    EXPECT_EQ(material->cull_mode, render::CullMode::None);
    EXPECT_EQ(material->alpha_mode.kind, render::AlphaModeKind::Blend);
    const render::Mesh* square = store.meshes.get(g.world().get<render::Mesh3d>(decal)->mesh);
    ASSERT_NE(square, nullptr);
    ASSERT_TRUE(square->aabb.has_value());
    EXPECT_NEAR(square->aabb->half_extents.x, 6.0f, 1e-4f) << "2r across";
    EXPECT_TRUE(g.world().has<KeptTexture>(decal));

    EXPECT_FALSE(g.mark(72).decal.has_value()) << "a path differing in case is not found";
    EXPECT_EQ(log.count("decal texture War3.w3mod/Textures/Rune.blp is not in the manifest"), 1);
}

TEST(GroundMarks, TwoGatesFaceEachOtherAndOnlyTheSmallerKeyTakesTheNearTint) {
    const content::AreaId gateway = area_named("warlock.demonic_gateway");
    const ScriptedSnapshots played = scripted_snapshots([&](scripted::ScenarioBuilder& b) {
        b.at(20, [&](scripted::ScriptRun& run) {
            run.add_ground(ground_item(11, Area{gateway}, foe, 0.0f, 0.0f, run.server_tick()));
            run.add_ground(ground_item(12, Area{gateway}, foe, 6.0f, 6.0f, run.server_tick()));
            run.add_ground(ground_item(13, Area{gateway}, me, -5.0f, 0.0f, run.server_tick()));
        });
    });
    content::visuals::Visuals looks;
    content::visuals::AreaLook look;
    look.model = model_look(gate_model);
    look.model->tint = content::visuals::Color{1.0f, 1.0f, 1.0f};
    look.near_tint = content::visuals::Color{0.2f, 1.0f, 0.3f};
    looks.areas[gateway] = look;
    GroundWorld g(playing_me(), looks);
    g.receive(played.at(20));

    const Entity near = *g.mark(11).model;
    const Entity far = *g.mark(12).model;
    const glm::quat near_turn = g.world().get<transform::Transform>(near)->rotation;
    const glm::quat far_turn = g.world().get<transform::Transform>(far)->rotation;
    const glm::vec3 toward_far = glm::normalize(glm::vec3(6.0f, 0.0f, -6.0f));
    const glm::vec3 near_faces = near_turn * glm::vec3(1.0f, 0.0f, 0.0f);
    const glm::vec3 far_faces = far_turn * glm::vec3(1.0f, 0.0f, 0.0f);
    EXPECT_LT(glm::length(near_faces - toward_far), 1e-4f);
    EXPECT_LT(glm::length(far_faces + toward_far), 1e-4f);
    EXPECT_NEAR(g.world().get<transform::Transform>(near)->scale.x, 1.2f, 1e-5f);
    EXPECT_EQ(g.world().get<wc3::Tint>(near)->color, glm::vec3(0.2f, 1.0f, 0.3f));
    EXPECT_EQ(g.world().get<wc3::Tint>(far)->color, glm::vec3(1.0f));

    const Entity lone = *g.mark(13).model;
    const transform::Transform* lone_placed = g.world().get<transform::Transform>(lone);
    EXPECT_EQ(lone_placed->rotation, glm::quat(1.0f, 0.0f, 0.0f, 0.0f)) << "a lone gate";
    EXPECT_NEAR(lone_placed->translation.x, -5.0f, 1e-4f);
    EXPECT_EQ(g.world().get<wc3::Tint>(lone)->color, glm::vec3(1.0f));
}

TEST(GroundMarks, AKeyThatReturnsGetsANewMarkWhileTheOldOneEnds) {
    const content::AreaId zone = area_named("death_knight.anti_magic_zone");
    const ScriptedSnapshots played = scripted_snapshots([&](scripted::ScenarioBuilder& b) {
        b.at(20,
             [&](scripted::ScriptRun& run) {
                 run.add_ground(ground_item(5, Area{zone}, me, 0.0f, 4.0f, run.server_tick()));
             })
            .at(30, [](scripted::ScriptRun& run) { run.remove_ground(5); })
            .at(40, [&](scripted::ScriptRun& run) {
                run.add_ground(ground_item(5, Area{zone}, me, 0.0f, 4.0f, run.server_tick()));
            });
    });
    content::visuals::Visuals looks;
    content::visuals::AreaLook look;
    look.model = model_look(trap_model);
    look.light = content::visuals::Color{0.6f, 0.3f, 1.0f};
    look.dome = content::visuals::Dome{{0.65f, 0.35f, 1.0f}, 0.35f, 0.7f, std::nullopt};
    looks.areas[zone] = look;
    GroundWorld g(playing_me(), looks);
    g.receive(played.at(20));
    const MarkParts first = g.mark(5);
    g.receive(played.at(30));
    EXPECT_TRUE(g.marks().by_key.empty());
    EXPECT_FALSE(g.world().is_alive(first.circle));
    EXPECT_FALSE(g.world().is_alive(*first.dome));
    EXPECT_TRUE(g.world().has<fx::EndEffect>(*first.model)) << "the model plays its end";
    ASSERT_NE(g.world().get<Dying>(*first.glow), nullptr);
    EXPECT_FLOAT_EQ(g.world().get<Dying>(*first.glow)->fade, 0.5f);
    EXPECT_FALSE(g.world().has<Rising>(*first.glow));

    g.receive(played.at(40));
    const MarkParts second = g.mark(5);
    EXPECT_NE(second.circle, first.circle);
    EXPECT_NE(*second.model, *first.model);
    EXPECT_NE(*second.glow, *first.glow);
}

TEST(GroundMarks, AllegianceFollowsTheSeatAndTheRoster) {
    const content::TrapId tar = trap_named("hunter.tar_trap");
    const ScriptedSnapshots played = scripted_snapshots([&](scripted::ScenarioBuilder& b) {
        b.at(20, [&](scripted::ScriptRun& run) {
            run.add_ground(ground_item(21, Trap{tar}, me, 0.0f, 4.0f, run.server_tick()));
            run.add_ground(ground_item(22, Trap{tar}, foe, 0.0f, 8.0f, run.server_tick()));
        });
    });
    struct Case {
        std::string name;
        session::GameSession session;
        glm::vec3 own;
        glm::vec3 foes;
    };
    std::vector<Case> cases;
    cases.push_back({"playing team 0", playing_me(), friendly_mark_ring, hostile_mark_ring});
    cases.push_back(
        {"playing team 1",
         scripted::SessionState{}.playing(foe).hero(me, 0, "Ana").hero(foe, 1, "Bo").build(),
         hostile_mark_ring, friendly_mark_ring});
    cases.push_back(
        {"watching: team 0 is friendly",
         scripted::SessionState{}.watching().hero(me, 0, "Ana").hero(foe, 1, "Bo").build(),
         friendly_mark_ring, hostile_mark_ring});
    cases.push_back({"no roster",
                     scripted::SessionState{}
                         .playing(me)
                         .hero(me, 0, "Ana")
                         .hero(foe, 1, "Bo")
                         .without_roster()
                         .build(),
                     friendly_mark_ring, friendly_mark_ring});
    for (Case& c : cases) {
        GroundWorld g(std::move(c.session));
        g.receive(played.at(21));
        expect_near(g.ring_color(21), ring(c.own, 1.0f), c.name + ": the player's trap");
        expect_near(g.ring_color(22), ring(c.foes, 1.0f), c.name + ": the enemy's trap");
    }
}

TEST(GroundMarks, IdsOutsideThePackAreSkippedWithOneWarningEach) {
    const ScriptedSnapshots played = scripted_snapshots([&](scripted::ScenarioBuilder& b) {
        b.at(20, [&](scripted::ScriptRun& run) {
            run.add_ground(ground_item(31, Trap{60000}, me, 0.0f, 4.0f, run.server_tick()));
            run.add_ground(ground_item(32, Area{60000}, me, 0.0f, 8.0f, run.server_tick()));
            run.add_ground(ground_item(33, Trap{60000}, foe, 2.0f, 8.0f, run.server_tick()));
        });
    });
    ecs::LogCapture log;
    GroundWorld g(playing_me());
    g.receive(played.at(20));
    g.receive(played.at(25));
    EXPECT_TRUE(g.marks().by_key.empty());
    EXPECT_TRUE(g.world().resource<Throws>().by_key.empty());
    EXPECT_EQ(log.count("names trap 60000, which the pack lacks"), 1);
    EXPECT_EQ(log.count("names area 60000, which the pack lacks"), 1);
}

// --- Thrown traps ---

/// A match where `me` places a trap `distance` m east at 20 (armed after the pack's arming
/// time), and takes it away at `gone` when given.
ScriptedSnapshots trap_thrown(float east, std::optional<std::uint64_t> gone = std::nullopt) {
    const content::TrapId freezing = trap_named("hunter.freezing_trap");
    return scripted_snapshots([&](scripted::ScenarioBuilder& b) {
        b.at(20, [=](scripted::ScriptRun& run) {
            const content::Ticks arm = run.pack().traps[freezing].arm;
            run.add_ground(
                ground_item(41, Trap{freezing}, me, east, 0.0f, run.server_tick() + arm));
        });
        if (gone) {
            b.at(*gone, [](scripted::ScriptRun& run) { run.remove_ground(41); });
        }
    });
}

content::visuals::Visuals trap_looks() {
    content::visuals::Visuals looks;
    looks.traps[trap_named("hunter.freezing_trap")] =
        content::visuals::TrapLook{model_look(trap_model), {}};
    return looks;
}

TEST(ThrownTraps, FlyFromTheHandOnAnArcAndLandAsAMark) {
    struct Case {
        float east;  // metres from the thrower, whose hand is 1.2 m up
        float height;
        float duration;
    };
    // 2 m from the hand: 0.4 m and 0.067 s clamped up; 30 m: 6 m and 1 s clamped down.
    const Case cases[] = {{1.6f, 0.5f, 0.2f}, {29.976f, 4.0f, 0.8f}};
    for (const Case& c : cases) {
        const ScriptedSnapshots played = trap_thrown(c.east);
        ASSERT_EQ(protocol::find_snapshot_unit(played.at(20), me)->height, 0);
        GroundWorld g(playing_me(), trap_looks());
        g.receive(played.at(20));
        ASSERT_EQ(g.world().resource<Throws>().by_key.count(41), 1u) << c.east;
        EXPECT_TRUE(g.marks().by_key.empty()) << "no mark while it flies";
        const Entity flying = g.world().resource<Throws>().by_key.at(41).model;
        const Thrown* thrown = g.world().get<Thrown>(flying);
        ASSERT_NE(thrown, nullptr);
        EXPECT_NEAR(thrown->height, c.height, 1e-4f) << c.east;
        EXPECT_NEAR(thrown->duration, c.duration, 1e-4f) << c.east;
        EXPECT_EQ(g.world().get<EffectLife>(flying)->birth_speed, 5.0f);
        EXPECT_EQ(g.world().get<wc3::TeamColor>(flying)->color,
                  render::srgb_color(0.25f, 0.25f, 0.28f, 1.0f));

        // Half-way the model is at the middle of the line, the peak lift above it.
        g.now = thrown->start + std::chrono::duration_cast<net::Clock::duration>(
                                    std::chrono::duration<float>(c.duration / 2.0f));
        g.frame(0.0);
        const glm::vec3 at = g.world().get<transform::Transform>(flying)->translation;
        const float spot = std::trunc(c.east * 100.0f) / 100.0f;
        EXPECT_NEAR(at.x, spot / 2.0f, 1e-3f);
        EXPECT_NEAR(at.y, 0.6f + c.height, 1e-3f);

        g.now = g.world().resource<Throws>().by_key.at(41).lands_at;
        g.frame(0.0);
        EXPECT_TRUE(g.world().resource<Throws>().by_key.empty());
        EXPECT_FALSE(g.world().is_alive(flying)) << "the flying model goes when it lands";
        EXPECT_EQ(g.marks().by_key.count(41), 1u) << "the mark comes the same frame";
    }
}

TEST(ThrownTraps, ALateOrVanishingTrapMakesNoThrowOrNoMark) {
    const ScriptedSnapshots played = trap_thrown(6.0f, 23);
    const ScriptedSnapshots lying = trap_thrown(6.0f);
    {
        GroundWorld g(playing_me(), trap_looks());
        g.receive(lying.at(36));
        EXPECT_TRUE(g.world().resource<Throws>().by_key.empty()) << "16 ticks after placing";
        EXPECT_EQ(g.marks().by_key.count(41), 1u) << "the mark at once";
    }
    {
        GroundWorld g(playing_me(), trap_looks());
        g.receive(played.at(20));
        const Entity flying = g.world().resource<Throws>().by_key.at(41).model;
        g.receive(played.at(23));
        EXPECT_FALSE(g.world().is_alive(flying));
        EXPECT_TRUE(g.world().resource<Throws>().by_key.empty());
        EXPECT_TRUE(g.marks().by_key.empty());
    }
}

TEST(ThrownTraps, TheThrownLookOverridesEveryTrapsOwn) {
    const content::TrapId freezing = trap_named("hunter.freezing_trap");
    const content::TrapId tar = trap_named("hunter.tar_trap");
    const ScriptedSnapshots played = scripted_snapshots([&](scripted::ScenarioBuilder& b) {
        b.at(20, [&](scripted::ScriptRun& run) {
            run.add_ground(ground_item(51, Trap{freezing}, me, 3.0f, 0.0f, run.server_tick() + 45));
            run.add_ground(ground_item(52, Trap{tar}, foe, 7.0f, 0.0f, run.server_tick() + 45));
        });
    });
    content::visuals::Visuals looks = trap_looks();
    looks.thrown_trap = model_look(thrown_model);
    GroundWorld g(playing_me(), looks);
    g.receive(played.at(20));
    ASSERT_EQ(g.world().resource<Throws>().by_key.size(), 2u) << "a trap without a look flies too";
    for (const auto& [key, flight] : g.world().resource<Throws>().by_key) {
        EXPECT_EQ(g.world().get<wc3::Wc3Model>(flight.model)->path, thrown_model) << key;
    }
}

// --- Aiming circle ---

TEST(AimingCircle, OneHiddenCirclePerStayAndAimingZeroedOnLeaving) {
    GroundWorld g(playing_me());
    g.go(AppState::Lobby);
    g.go(AppState::Town);
    g.go(AppState::Lobby);
    g.world().resource<Aiming>() = Aiming{true, 12, false};
    g.go(AppState::Match);
    int circles = 0;
    for (auto [shown, name] :
         g.world().query<const transform::Visibility&, const ecs::Name&, ecs::With<Reticle>>()) {
        ++circles;
        EXPECT_EQ(shown.mode, transform::Visibility::Mode::Hidden);
        EXPECT_EQ(name.value, "aiming circle");
    }
    EXPECT_EQ(circles, 1);
    g.go(AppState::Lobby);
    EXPECT_EQ(g.world().resource<Aiming>(), Aiming{});
}

TEST(AimingCircle, EveryStayDrawsTheSamePictureAndLeavesTheStoresAsTheFirstDid) {
    GroundWorld g(playing_me());
    const render::RenderWorld& stores = g.world().resource<render::RenderWorld>();
    const auto circle = [&] {
        for (auto [mesh, material] :
             g.world().query<const render::Mesh3d&, const render::MeshMaterial3d&,
                             ecs::With<Reticle>>()) {
            return std::pair{mesh.mesh, material.material};
        }
        return std::pair<render::Handle<render::Mesh>, render::Handle<render::StandardMaterial>>{};
    };
    const auto first = circle();
    ASSERT_NE(stores.meshes.get(first.first), nullptr);
    const render::StandardMaterial* look = stores.materials.get(first.second);
    ASSERT_NE(look, nullptr);
    ASSERT_NE(stores.images.get(look->base_color_texture), nullptr);
    // Out of range on the first stay: the next one starts in range again.
    g.world().resource<render::RenderWorld>().materials.get_mut(first.second)->base_color =
        reticle_out_of_range;
    const std::size_t images = stores.images.size();
    const std::size_t meshes = stores.meshes.size();
    const std::size_t materials = stores.materials.size();
    for (const AppState stay : {AppState::Town, AppState::Match, AppState::Town}) {
        SCOPED_TRACE(stay == AppState::Town ? "town" : "match");
        g.go(AppState::Lobby);
        g.go(stay);
        EXPECT_EQ(circle(), first);
        EXPECT_EQ(stores.images.size(), images);
        EXPECT_EQ(stores.meshes.size(), meshes);
        EXPECT_EQ(stores.materials.size(), materials);
        EXPECT_EQ(stores.materials.get(first.second)->base_color, reticle_in_range);
    }
}

}  // namespace ground_marks_test
}  // namespace
}  // namespace vornhall::play
