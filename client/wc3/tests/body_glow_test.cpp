/*
 * Runs the body glow on a small model in a test world and checks the entities, meshes and
 * materials it leaves behind. GlowingBody spawns the unit, inserts the BodyGlow component and
 * steps one frame, after which BodyGlowParts lists what was built, or is absent if nothing was.
 * Tests then change the component, the model or the entities and step another frame, since the
 * glow reacts during frames. A last group calls the horn and pattern helpers directly and checks
 * their numbers without a world.
 */
#include "client/wc3/effects/body_glow.hpp"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ecs/hierarchy.hpp"
#include "engine/ui/color.hpp"

#include "client/wc3/tests/glow_model.hpp"
#include "client/wc3/tests/layer_world.hpp"

namespace vornhall::wc3 {
namespace {

using testing::glow_model;
using testing::LayerWorld;
namespace nodes = testing::glow_nodes;

// Leaves strength, trunk, pattern and horns at their defaults, so a test sets just the field it is
// about.
BodyGlow glow_of(float fade = 1.0f) {
    BodyGlow glow;
    glow.color = {0.3f, 0.6f, 1.0f};
    glow.fade = fade;
    return glow;
}

/// The swordsman in the layer world with a glowing body.
struct GlowingBody {
    // The frame at the end already builds the glow, so a test that needs an unusual model or glow
    // must pass it in here; a later change shows what an update does instead.
    explicit GlowingBody(ModelAsset model = glow_model(), BodyGlow glow = glow_of())
        : world(std::move(model)) {
        unit = world.spawn_instance(TeamColor{}.color);
        world.world().insert(unit, glow);
        // A step of zero seconds runs the systems without moving game time on.
        world.app.frame(0.0);
    }
    // Null while no glow is built. The pointer leads into the world's storage, so tests copy the
    // parts before a frame that may replace or remove them.
    [[nodiscard]] const BodyGlowParts* parts() { return world.world().get<BodyGlowParts>(unit); }
    [[nodiscard]] BodyGlow& glow() { return *world.world().get_mut<BodyGlow>(unit); }
    // Dereferences the lookup unchecked, so the shell's material must still exist; after a
    // teardown, ask the material store directly.
    [[nodiscard]] const render::StandardMaterial& material(const GlowShell& shell) {
        return *world.render().materials.get(shell.material);
    }
    [[nodiscard]] const render::Mesh& mesh(ecs::Entity e) {
        return *world.render().meshes.get(world.world().get<render::Mesh3d>(e)->mesh);
    }
    // Finds entities by their label over the whole world, which also shows leftovers that
    // BodyGlowParts no longer lists.
    [[nodiscard]] std::vector<ecs::Entity> named(std::string_view name) {
        std::vector<ecs::Entity> found;
        for (auto [e, label] : world.world().query<ecs::Entity, const ecs::Name&>()) {
            if (label.value == name) {
                found.push_back(e);
            }
        }
        return found;
    }
    LayerWorld world;
    ecs::Entity unit;
};

TEST(BodyGlow, LaysAnInnerAndAnOuterShellOnEverySolidGeoset) {
    GlowingBody body;
    const BodyGlowParts* parts = body.parts();
    ASSERT_NE(parts, nullptr);
    // Two solid geosets with two shells each. The list runs geoset by geoset, inner shell before
    // outer, which the fixed indices in these tests rely on.
    ASSERT_EQ(parts->shells.size(), 4u);
    EXPECT_TRUE(parts->horn_parts.empty());
    EXPECT_EQ(body.named("body glow geoset 0").size(), 2u);
    EXPECT_EQ(body.named("body glow geoset 1").size(), 2u);
    const GlowShell& inner = parts->shells[0];
    const GlowShell& outer = parts->shells[1];
    EXPECT_EQ(inner.brightness, 0.85f);
    EXPECT_FALSE(inner.scrolls);
    EXPECT_EQ(outer.brightness, 0.9f);
    EXPECT_EQ(outer.scroll_speed, glm::vec2(0.0f, 0.55f));
    EXPECT_EQ(body.material(outer).base_color_texture,
              body.world.world().resource<GlowNoise>().image);
    // Only the outer shell carries the noise texture, which matches the inner one not scrolling.
    EXPECT_FALSE(body.material(inner).base_color_texture.is_valid());
    // The shell is skinned like the body, so it follows the animation instead of staying in the
    // rest pose.
    EXPECT_NE(body.world.world().get<render::SkinnedMesh>(outer.entity), nullptr);
    EXPECT_EQ(body.material(outer).depth_bias, 400.0f);
}

TEST(BodyGlow, ModelsWithOnlyAdditiveGeosetsGetNothingAndAreTriedAgain) {
    ModelAsset model = glow_model();
    for (Material& material : model.materials) {
        material.layers[0].filter_mode = FilterMode::Additive;
    }
    // Horns are requested too, to show that they are held back as well while no geoset is solid.
    BodyGlow horned = glow_of();
    horned.horns = HornKind::Demon;
    GlowingBody body(std::move(model), horned);
    // The constructor's frame found nothing to build; this second one must also leave no parts.
    body.world.app.frame(0.0);
    EXPECT_EQ(body.parts(), nullptr);
    EXPECT_TRUE(body.named("horn").empty());
    // Once a geoset is drawn solid, the next frame builds.
    body.world.world().resource<asset::Assets<ModelAsset>>().get_mut(body.world.handle)
        ->materials[0].layers[0].filter_mode = FilterMode::Blend;
    body.world.app.frame(0.0);
    ASSERT_NE(body.parts(), nullptr);
    // Horn glows are stored in the same list as the shells, after them, so code that walks the
    // shells meets both kinds.
    EXPECT_EQ(body.parts()->shells.size(), 2u + 2u);  // two shells and two horn glows
}

TEST(BodyGlow, TheTrunkKeepsItsShareNearTheChestAndTheLimbsGlowFully) {
    struct Case {
        const char* what;
        float trunk;
        bool has_chest;
    };
    for (const Case& c : {Case{"even", 1.0f, true}, Case{"dark chest", 0.0f, true},
                          Case{"no chest point", 0.0f, false}}) {
        SCOPED_TRACE(c.what);
        ModelAsset model = glow_model();
        if (!c.has_chest) {
            // The chest point is the last attachment of the model, so removing the last one leaves
            // the others at their indices.
            model.attachments.pop_back();
        }
        // Height 72 from the feet to the top of the head.
        const glm::vec3 centre = c.has_chest ? glm::vec3(0.0f, 0.0f, 46.0f)
                                             : glm::vec3(0.5f, -6.5f, 0.62f * 72.0f);
        // Copied first because the model is moved into the fixture below.
        const Geoset body_geoset = model.geosets[0];
        BodyGlow glow = glow_of();
        glow.trunk = c.trunk;
        GlowingBody body(std::move(model), glow);
        ASSERT_NE(body.parts(), nullptr);
        const render::Mesh& inner = body.mesh(body.parts()->shells[0].entity);
        ASSERT_EQ(inner.colors.size(), body_geoset.positions.size());
        for (std::size_t v = 0; v < body_geoset.positions.size(); ++v) {
            const Vec3& p = body_geoset.positions[v];
            // Distances count in body heights, so the falloff scales with the model's size.
            const float d = glm::distance(glm::vec3(p[0], p[1], p[2]), centre) / 72.0f;
            float expected = 1.0f;
            if (c.trunk < 1.0f) {
                // A smoothstep from 0.18 to 0.5 heights, here 12.96 to 36 units from the centre.
                // At 0.34 heights s is 0.5 and the alpha 0.5; nearer than 0.18 it is 0 and beyond
                // 0.5 it is 1. The formula has no trunk term because 0 is the one value below 1 in
                // the table.
                const float s = std::clamp((d - 0.18f) / 0.32f, 0.0f, 1.0f);
                expected = s * s * (3.0f - 2.0f * s);
            }
            EXPECT_NEAR(inner.colors[v].a, expected, 1e-5f) << v;
        }
    }
}

TEST(BodyGlow, AStrongGlowBrightensItsColourInLinearLightInWholeSteps) {
    BodyGlow glow = glow_of();
    glow.strength = 2.0f;
    GlowingBody body(glow_model(), glow);
    body.world.app.frame(0.0);
    const GlowShell inner = body.parts()->shells[0];
    // The pulse below makes 0.9 cycles a second, so 3000 seconds hold exactly 2700 whole cycles.
    // Wrapping there causes no jump and keeps the float argument small enough to stay precise.
    const double t = std::fmod(body.world.world().resource<ecs::Time>().elapsed_secs(), 3000.0);
    // 1.7 is the inner brightness 0.85 times the strength 2. The cosine term lowers it by up to a
    // fifth, so k swings between 1.7 and 1.36.
    const float k =
        1.7f * (1.0f - 0.1f * (1.0f - std::cos(6.2831855f * 0.9f * static_cast<float>(t))));
    const glm::vec4 shown = body.material(inner).base_color;
    EXPECT_EQ(shown.a, 1.0f);
    for (int i = 0; i < 3; ++i) {
        const float srgb = ui::linear_to_srgb(shown[i]);
        // The shown colour must lie on a whole 1/255 step in sRGB, although the material stores
        // linear values.
        EXPECT_NEAR(srgb * 255.0f, std::round(srgb * 255.0f), 1e-2f) << i;
        // The factor is applied to the linear colour and the result converted back. With the
        // standard sRGB curve and k at 1.7, the red 0.3 becomes about 0.388, which is 98.9 steps
        // and rounds to 99/255.
        const float wanted = ui::linear_to_srgb(ui::srgb_to_linear(glow.color[i]) * k);
        EXPECT_NEAR(srgb, std::round(wanted * 255.0f) / 255.0f, 1e-4f) << i;
    }
}

TEST(BodyGlow, AColourChangeReTintsButAPatternChangeRebuilds) {
    GlowingBody body;
    // A copy, because the frames below may change the component in place or replace it.
    const BodyGlowParts first = *body.parts();
    body.glow().color = {1.0f, 0.2f, 0.2f};
    body.world.app.frame(0.0);
    // Equal shells mean the same entities, meshes and materials: the colour is written into the
    // existing materials.
    EXPECT_EQ(body.parts()->shells, first.shells);
    // The inner brightness of 0.85 does not darken the base colour here; full red stays 1.0.
    EXPECT_EQ(glm::vec3(body.material(first.shells[0]).base_color).r, 1.0f);

    body.glow().pattern = GlowPattern::Stars;
    body.world.app.frame(0.0);
    ASSERT_NE(body.parts(), nullptr);
    // The new pattern gives new entities, and the next check makes sure the old ones did not stay
    // in the world.
    EXPECT_NE(body.parts()->shells[0].entity, first.shells[0].entity);
    EXPECT_FALSE(body.world.world().is_alive(first.shells[0].entity));
    EXPECT_TRUE(body.parts()->shells[1].twinkles);
    EXPECT_EQ(body.parts()->shells[1].scroll_speed, glm::vec2(0.12f, 0.28f));
}

TEST(BodyGlow, AHiddenGeosetHidesItsShellsAndAFadeOfZeroTearsTheGlowDown) {
    GlowingBody body;
    body.world.app.frame(0.0);
    const BodyGlowParts first = *body.parts();
    // Index 2 is the inner shell of the second geoset; its source is the geoset entity whose
    // visibility the shell follows.
    const ecs::Entity blade = *first.shells[2].source;
    body.world.world().get_mut<transform::Visibility>(blade)->mode =
        transform::Visibility::Mode::Hidden;
    body.world.app.frame(0.0);
    const auto mode = [&](ecs::Entity e) {
        return body.world.world().get<transform::Visibility>(e)->mode;
    };
    // The first geoset is untouched, so its shell keeps inheriting while both shells of the hidden
    // one switch off.
    EXPECT_EQ(mode(first.shells[0].entity), transform::Visibility::Mode::Inherited);
    EXPECT_EQ(mode(first.shells[2].entity), transform::Visibility::Mode::Hidden);
    EXPECT_EQ(mode(first.shells[3].entity), transform::Visibility::Mode::Hidden);

    body.glow().fade = 0.0f;
    body.world.app.frame(0.0);
    EXPECT_EQ(body.parts(), nullptr);
    EXPECT_FALSE(body.world.world().is_alive(first.shells[0].entity));
    // Any fade above zero builds the glow again from nothing, with the full set of four shells.
    body.glow().fade = 0.2f;
    body.world.app.frame(0.0);
    ASSERT_NE(body.parts(), nullptr);
    EXPECT_EQ(body.parts()->shells.size(), 4u);
}

/// The meshes and materials a body glow's parts own.
struct OwnedByParts {
    std::vector<render::Handle<render::Mesh>> meshes;
    std::vector<render::Handle<render::StandardMaterial>> materials;
};

// Horn glows sit among the shells, so the two lists together cover everything. For the standard
// model with horns that is six shells and two horns, eight meshes in all.
OwnedByParts owned_by(const BodyGlowParts& parts) {
    OwnedByParts owned;
    for (const GlowShell& shell : parts.shells) {
        owned.meshes.push_back(shell.mesh);
        owned.materials.push_back(shell.material);
    }
    for (const HornPart& horn : parts.horn_parts) {
        owned.meshes.push_back(horn.mesh);
        owned.materials.push_back(horn.material);
    }
    return owned;
}

TEST(BodyGlow, ShellsAndHornsWhoseEntitiesWentFirstLeaveNoMeshOrMaterialBehind) {
    BodyGlow glow = glow_of();
    glow.horns = HornKind::Demon;
    for (const bool rebuilt : {true, false}) {
        SCOPED_TRACE(rebuilt ? "a rebuilt instance" : "the glowing unit despawned");
        GlowingBody body(glow_model(), glow);
        ASSERT_NE(body.parts(), nullptr);
        // The copied handles are needed later to ask the stores about objects whose owner is gone.
        const BodyGlowParts first = *body.parts();
        ASSERT_EQ(first.horn_parts.size(), 2u);
        const OwnedByParts owned = owned_by(first);
        // Counted after the build and before the damage, so the later comparison shows whether old
        // objects were released and not merely replaced by new ones.
        const std::size_t meshes = body.world.render().meshes.size();
        const std::size_t materials = body.world.render().materials.size();
        if (rebuilt) {
            // As a rebuild does: the parts go with the old model space before the glow sees it.
            for (const GlowShell& shell : first.shells) {
                body.world.world().despawn(shell.entity);
            }
            for (const HornPart& horn : first.horn_parts) {
                body.world.world().despawn(horn.entity);
            }
            const ecs::Entity space =
                body.world.world().spawn(transform::Transform{}, transform::Visibility{});
            // The instance now points at a different model space, which is how the glow can tell
            // that its parts belong to the old one.
            body.world.world().get_mut<ModelInstance>(body.unit)->model_space = space;
        } else {
            // BodyGlowParts disappears together with the unit, so the cleanup cannot read the
            // handles from the component any more.
            body.world.world().despawn(body.unit);
        }
        body.world.app.frame(0.0);
        for (const render::Handle<render::Mesh> mesh : owned.meshes) {
            // In the rebuilt case new meshes were added during the same frame, yet the old handles
            // must still find nothing.
            EXPECT_EQ(body.world.render().meshes.get(mesh), nullptr) << "slot " << mesh.index;
        }
        for (const render::Handle<render::StandardMaterial> material : owned.materials) {
            EXPECT_EQ(body.world.render().materials.get(material), nullptr)
                << "slot " << material.index;
        }
        if (rebuilt) {
            ASSERT_NE(body.parts(), nullptr);
            EXPECT_EQ(body.parts()->horn_parts.size(), 2u);
            // Releasing the old set and building an equal one must balance out; a higher count
            // would mean a leak with each rebuild.
            EXPECT_EQ(body.world.render().meshes.size(), meshes);
            EXPECT_EQ(body.world.render().materials.size(), materials);
        } else {
            // The subtraction holds because no two shells or horns share a mesh, so each listed
            // handle frees one slot.
            EXPECT_EQ(body.world.render().meshes.size(), meshes - owned.meshes.size());
            EXPECT_EQ(body.named("horn").size(), 0u);
        }
    }
}

TEST(BodyGlow, StreamedIndicesPastTheVerticesDropTheirTriangle) {
    ModelAsset model = glow_model();
    // 60000 fits a 16-bit index but lies beyond the vertices. The whole triangle must go, as
    // leaving out one index would shift the grouping of those after it.
    model.geosets[0].indices.insert(model.geosets[0].indices.end(), {0, 1, 60000});
    // A joint number beyond the model's nodes. Antlers are requested so that the search for head
    // vertices meets it as well.
    model.geosets[0].joints[0] = {900, 0, 0, 0};
    BodyGlow glow = glow_of();
    glow.horns = HornKind::Antlers;
    GlowingBody body(std::move(model), glow);
    ASSERT_NE(body.parts(), nullptr);
    const render::Mesh& inner = body.mesh(body.parts()->shells[0].entity);
    // std::get throws unless the mesh kept 16-bit indices. The count equals the original model's,
    // so just the added triangle was dropped.
    EXPECT_EQ(std::get<std::vector<std::uint16_t>>(inner.indices).size(),
              glow_model().geosets[0].indices.size());
}

TEST(GlowPatterns, StarsAndSmokeTileAndStayInRange) {
    const render::Image stars = make_pattern_image(GlowPattern::Stars);
    const render::Image smoke = make_pattern_image(GlowPattern::Smoke);
    ASSERT_EQ(stars.data->size(), 64u * 64u * 4u);
    // The pattern scrolls over the shell, so coordinates leave the 0 to 1 range and have to wrap.
    EXPECT_EQ(stars.sampler->address_u, render::AddressMode::Repeat);
    // A dot's centre is bright: dot 8 at (7.47, 12.53), intensity 0.9863.
    EXPECT_GT(stars_value(7, 12), 0.8f);
    // Dot 1 sits on the seam at x 63.1 and wraps onto column 0.
    EXPECT_GT(stars_value(0, 23), 0.2f);
    // The smoke tiles: the left column continues the right one.
    EXPECT_NEAR(smoke_value(0, 10), smoke_value(63, 10), 0.08f);
    for (std::size_t i = 0; i < smoke.data->size(); i += 4) {
        // The first channel and the alpha carry the same smoke value.
        EXPECT_EQ((*smoke.data)[i], (*smoke.data)[i + 3]);
    }
}

// --- Horns ---

TEST(BodyGlowHorns, GrowFromTheRootWithAnOvershoot) {
    EXPECT_FLOAT_EQ(horn_growth(1.0f), 1.0f);
    // The four expected values fit 1 + 2.2u^3 + 1.2u^2 with u = t - 1. That curve peaks at t =
    // 7/11, where the horn is about 5% over its full size, before it settles at 1.
    EXPECT_NEAR(horn_growth(7.0f / 11.0f), 1.0529f, 1e-4f);
    EXPECT_NEAR(horn_growth(0.5f), 1.025f, 1e-6f);
    EXPECT_FLOAT_EQ(horn_growth(0.0f), 0.0f);

    // The fade drives the growth: 0.5 gives the scale 1.025 checked below.
    BodyGlow glow = glow_of(0.5f);
    glow.horns = HornKind::Demon;
    GlowingBody body(glow_model(), glow);
    body.world.app.frame(0.0);
    ASSERT_NE(body.parts(), nullptr);
    ASSERT_EQ(body.parts()->horn_parts.size(), 2u);
    const HornPart horn = body.parts()->horn_parts[0];
    const transform::Transform& placed = *body.world.world().get<transform::Transform>(horn.entity);
    EXPECT_NEAR(placed.scale.x, 1.025f, 1e-5f);
    // Scaling by s about the root needs the offset root * (1 - s). With s = 1.025 that is root *
    // -0.025, which keeps the root in place on the head while the rest grows.
    EXPECT_NEAR(glm::distance(placed.translation, horn.root * -0.025f), 0.0f, 1e-4f);
    // The horn hangs from the head point, its glow from the horn.
    EXPECT_EQ(body.world.world().get<ecs::Parent>(horn.entity)->entity,
              body.world.instance(body.unit).nodes[nodes::head_ref]);
    EXPECT_EQ(body.named("horn glow").size(), 2u);
    // The last entry is a horn glow, with full brightness instead of the 0.85 and 0.9 of the body
    // shells.
    EXPECT_EQ(body.parts()->shells.back().brightness, 1.0f);
}

TEST(BodyGlowHorns, NoUsableHeadPointGivesNoHornsButTheShellsStay) {
    for (const bool parentless : {false, true}) {
        SCOPED_TRACE(parentless ? "parentless head point" : "no head point");
        ModelAsset model = glow_model();
        if (parentless) {
            // The attachment is still there, but its node has no parent, so there is no bone above
            // it to take as the head.
            model.nodes[nodes::head_ref].parent.reset();
        } else {
            model.attachments.erase(model.attachments.begin() + 1);
        }
        BodyGlow glow = glow_of();
        glow.horns = HornKind::Antlers;
        GlowingBody body(std::move(model), glow);
        ASSERT_NE(body.parts(), nullptr);
        EXPECT_TRUE(body.parts()->horn_parts.empty());
        // Four shells and no horn glows: the missing head costs the horns and leaves the body glow
        // complete.
        EXPECT_EQ(body.parts()->shells.size(), 4u);
    }
}

TEST(BodyGlowHorns, TheHeadBoxComesFromTheHeadsVerticesOrAroundThePoint) {
    const std::vector<std::size_t> geosets = {0, 1};
    // The last argument is the instance's node count; the last check below lowers it to 6 so that
    // the head point falls outside.
    const std::optional<HeadBox> box = head_box(glow_model(), geosets, 8);
    ASSERT_TRUE(box.has_value());
    EXPECT_EQ(box->low, glm::vec3(-7.0f, -7.0f, 56.0f));
    EXPECT_EQ(box->high, glm::vec3(7.0f, 7.0f, 72.0f));

    // The head's vertices skinned to the chest, or to a bone past the nodes: the 24³ box.
    ModelAsset model = glow_model();
    for (std::array<std::uint16_t, 4>& joints : model.geosets[0].joints) {
        if (joints[0] == nodes::head) {
            joints[0] = 4000;
        }
    }
    const std::optional<HeadBox> around = head_box(model, geosets, 8);
    ASSERT_TRUE(around.has_value());
    // The corners lie 12 units to each side of (0, 0, 72), where the head point is.
    EXPECT_EQ(around->low, glm::vec3(-12.0f, -12.0f, 60.0f));
    EXPECT_EQ(around->high, glm::vec3(12.0f, 12.0f, 84.0f));
    // The point's node must lie within the instance's nodes.
    EXPECT_FALSE(head_box(glow_model(), geosets, 6).has_value());
}

TEST(BodyGlowHorns, TheTwoHornsMirrorAndAntlerTinesLeanInward) {
    // The y range is off centre on purpose: its middle is (-5 + 9) / 2 = 2, so horns mirrored
    // about y = 0 would fail.
    const HeadBox box{nodes::head_ref, glm::vec3(-7.0f, -5.0f, 60.0f),
                      glm::vec3(7.0f, 9.0f, 72.0f)};
    for (const HornKind kind : {HornKind::Demon, HornKind::Antlers}) {
        SCOPED_TRACE(kind == HornKind::Demon ? "demon" : "antlers");
        const std::array<SweptHorn, 2> horns = sweep_horns(kind, box);
        // A demon horn is one tube of 14 rings. Antlers have a beam of 17 rings and five tines of
        // 17 each, 102 in all.
        const std::size_t rings = kind == HornKind::Demon ? 14 : 17 + 5 * 17;
        ASSERT_EQ(horns[0].buffers.positions.size(), rings * 9);
        ASSERT_EQ(horns[1].buffers.positions.size(), rings * 9);
        const float cy = 2.0f;
        for (std::size_t ring = 0; ring < rings; ++ring) {
            glm::vec3 a{0.0f};
            glm::vec3 b{0.0f};
            // A ring stores nine vertices for eight sides. Just the first eight are averaged, so
            // the extra one does not pull the centre to one side.
            for (std::size_t k = 0; k < 8; ++k) {
                a += horns[0].buffers.positions[ring * 9 + k] / 8.0f;
                b += horns[1].buffers.positions[ring * 9 + k] / 8.0f;
            }
            EXPECT_NEAR(a.x, b.x, 1e-3f) << ring;
            EXPECT_NEAR(a.z, b.z, 1e-3f) << ring;
            EXPECT_NEAR(a.y - cy, cy - b.y, 1e-3f) << ring;
        }
        // A tube joins neighbouring rings, so it has one band fewer than rings, each of 8 quads
        // with 6 indices. Demon: 13 * 48 = 624. Antlers are six tubes: (102 - 6) * 48 = 4608.
        EXPECT_EQ(horns[0].buffers.indices.size(),
                  (rings - (kind == HornKind::Demon ? 1 : 6)) * 8 * 6);
        if (kind == HornKind::Antlers) {
            // On the +y side each tine ends nearer the middle than it starts.
            const auto centre = [&](std::size_t ring) {
                glm::vec3 sum{0.0f};
                for (std::size_t k = 0; k < 8; ++k) {
                    sum += horns[0].buffers.positions[ring * 9 + k] / 8.0f;
                }
                return sum;
            };
            for (std::size_t tine = 0; tine < 5; ++tine) {
                // The beam takes rings 0 to 16 and the tines follow in blocks of 17, so the first
                // tine compares ring 30 with ring 17.
                const std::size_t first = 17 + tine * 17;
                EXPECT_LT(centre(first + 13).y, centre(first).y) << tine;
            }
        }
    }
}

TEST(BodyGlowHorns, HornTexturesAreOpaqueAndShaded) {
    for (const HornKind kind : {HornKind::Demon, HornKind::Antlers}) {
        const render::Image image = make_horn_image(kind);
        EXPECT_EQ(image.width, 32u);
        EXPECT_EQ(image.height, 64u);
        ASSERT_EQ(image.data->size(), 32u * 64u * 4u);
        for (std::size_t i = 0; i < image.data->size(); i += 4) {
            // ASSERT stops at the first bad pixel, where EXPECT could print up to 2048 failures.
            ASSERT_EQ((*image.data)[i + 3], 255);
            // Red is at least as strong as blue, so the horn is neutral or warm and not bluish.
            ASSERT_GE((*image.data)[i], (*image.data)[i + 2]);
        }
    }
}

}  // namespace
}  // namespace vornhall::wc3
