// Event decals: the splat's phases, texture cells and blending, the square's placement under
// scaled, turned and mirrored models, decals left by the served event model through the model
// plugin (their material, height and refused textures), footprints under the planted foot and
// the dropped footprint requests, and the fading that writes a material only when it changes.

#include "client/wc3/effects/decals.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/render/render_plugin.hpp"

#include "client/wc3/tests/event_model.hpp"

namespace vornhall::wc3 {
namespace {

using ecs::Entity;
using testing::EventApp;
using testing::foot_node;
using testing::hand_node;
using testing::plain_splat;
using testing::sound_event;
using testing::splat_event;
using testing::stand;
using testing::walk;

using Color = std::array<std::uint8_t, 4>;

/// A splat of 1 s birth through cells 2..6, 2 s hold, 1 s decay through cells 10..8, from
/// clear white over opaque red to clear blue.
Splat phased_splat() {
    Splat splat = plain_splat();
    splat.lifespan = 1.0f;
    splat.pause = 2.0f;
    splat.decay = 1.0f;
    splat.lifespan_frames = {2, 6, 1};
    splat.decay_frames = {10, 8, 1};
    // Three RGBA colours in a row: the birth blends from the first to the second, the hold shows
    // the second and the decay blends from the second to the third.
    splat.colors = {255, 255, 255, 0, 255, 0, 0, 255, 0, 0, 255, 0};
    return splat;
}

TEST(DecalFrames, TheSplatRunsThroughBirthHoldAndDecay) {
    const Splat splat = phased_splat();
    // A phase of length 0 is skipped at age 0 rather than divided by. The second copy builds on
    // the first, so it has neither birth nor hold and starts in its decay.
    Splat no_birth = splat;
    no_birth.lifespan = 0.0f;
    Splat no_hold = no_birth;
    no_hold.pause = 0.0f;
    struct Case {
        const char* what;
        const Splat* splat;
        float age;
        std::optional<DecalFrame> frame;
    };
    // A phase includes its start and excludes its end: age 1 is already the hold, 3 the decay, and
    // 4 has no frame at all. Colours round to the nearest byte: a quarter into the birth, green is
    // 255 * 0.75 = 191.25, so 191, and alpha is 63.75, so 64. The hold keeps the last birth cell,
    // 6, even when the birth is skipped.
    const Case cases[] = {
        {"the start", &splat, 0.0f, DecalFrame{{255, 255, 255, 0}, 2}},
        {"a quarter into the birth", &splat, 0.25f, DecalFrame{{255, 191, 191, 64}, 3}},
        {"half way through the birth", &splat, 0.5f, DecalFrame{{255, 128, 128, 128}, 4}},
        {"the end of the birth is the hold", &splat, 1.0f, DecalFrame{{255, 0, 0, 255}, 6}},
        {"late in the hold", &splat, 2.99f, DecalFrame{{255, 0, 0, 255}, 6}},
        {"the decay's start", &splat, 3.0f, DecalFrame{{255, 0, 0, 255}, 10}},
        {"half way through the decay: its cells run backwards, so stay", &splat, 3.5f,
         DecalFrame{{128, 0, 128, 128}, 10}},
        {"the decay's end", &splat, 4.0f, std::nullopt},
        {"no birth starts in the hold", &no_birth, 0.0f, DecalFrame{{255, 0, 0, 255}, 6}},
        {"no birth or hold starts in the decay", &no_hold, 0.0f,
         DecalFrame{{255, 0, 0, 255}, 10}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decal_frame(*c.splat, c.age), c.frame) << c.what;
    }
}

TEST(DecalCells, TheCellPicksItsPartOfTheGrid) {
    struct Case {
        std::uint32_t rows;
        std::uint32_t columns;
        std::uint32_t cell;
        glm::vec2 scale;
        glm::vec2 offset;
    };
    // Cells count along a row first and wrap at the end of the grid. In 2 rows of 4, cell 5 is
    // column 1 of row 1, offset (0.25, 0.5); cell 9 wraps to cell 1, offset (0.25, 0). A count of
    // 0 works as 1, so 4 by 0 is a single column. The 65536 by 65536 grid would have a 32-bit cell
    // count of 0, leaving nothing to wrap by.
    const Case cases[] = {
        {0, 0, 0, {1.0f, 1.0f}, {0.0f, 0.0f}},
        {0, 0, 7, {1.0f, 1.0f}, {0.0f, 0.0f}},
        {2, 4, 5, {0.25f, 0.5f}, {0.25f, 0.5f}},
        {2, 4, 9, {0.25f, 0.5f}, {0.25f, 0.0f}},
        {4, 0, 3, {1.0f, 0.25f}, {0.0f, 0.75f}},
        // 2³² cells: more than 32 bits can count.
        {65536, 65536, 0xFFFFFFFFu, {1.0f / 65536.0f, 1.0f / 65536.0f},
         {65535.0f / 65536.0f, 65535.0f / 65536.0f}},
        {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, {1.0f / 4294967295.0f, 1.0f / 4294967295.0f},
         {0.0f, 1.0f / 4294967295.0f}},
    };
    for (const Case& c : cases) {
        // GLM matrices are indexed by column first, so m[2] holds the offset and the two zero
        // checks rule out any turn or shear of the texture.
        const glm::mat3 m = cell_transform(c.rows, c.columns, c.cell);
        EXPECT_EQ(glm::vec2(m[0][0], m[1][1]), c.scale) << c.rows << "x" << c.columns;
        EXPECT_EQ(glm::vec2(m[2][0], m[2][1]), c.offset) << c.rows << "x" << c.columns;
        EXPECT_EQ(m[0][1], 0.0f);
        EXPECT_EQ(m[1][0], 0.0f);
    }
}

TEST(DecalBlends, EachSplatBlendHasItsMaterialBlending) {
    using render::AlphaModeKind;
    // Indexed by the splat's blend number, so it needs one entry for each of the eight values in
    // the loop. The numbers 5 to 7 fall back to Blend.
    const AlphaModeKind expected[] = {AlphaModeKind::Blend,    AlphaModeKind::Add,
                                      AlphaModeKind::Multiply, AlphaModeKind::Multiply,
                                      AlphaModeKind::Add,      AlphaModeKind::Blend,
                                      AlphaModeKind::Blend,    AlphaModeKind::Blend};
    for (std::uint8_t blend = 0; blend < 8; ++blend) {
        // Widened to int for the message, because a uint8_t would be streamed as a character.
        EXPECT_EQ(decal_alpha_mode(blend), expected[blend]) << int{blend};
    }
}

TEST(DecalPlacement, TheSquareLiesOnTheGroundTurnedAndSizedWithTheModel) {
    const glm::vec3 up(0.0f, 1.0f, 0.0f);
    // A model root as the instance builder makes it: Z up turned to Y up, 1/64 m a unit.
    const auto root = [](float scale, float yaw, glm::vec3 mirror) {
        // A turn of -90 degrees about x, written w first, which takes +z to +y. The factors apply
        // from right to left: mirror in model space, then this turn, the scale and last the yaw.
        const glm::quat z_up{0.70710677f, -0.70710677f, 0.0f, 0.0f};
        return glm::mat4_cast(glm::angleAxis(yaw, glm::vec3(0.0f, 1.0f, 0.0f))) *
               glm::scale(glm::mat4(1.0f), glm::vec3(scale / 64.0f)) * glm::mat4_cast(z_up) *
               glm::scale(glm::mat4(1.0f), mirror);
    };
    // The ground point is given as world x and z, with the height apart. The square lies 0.02
    // above that height, so 1.5 gives 1.52, and 32 units at 1/64 m give a scale of 0.5. The y
    // scale stays 1 because the square is flat.
    const glm::vec3 plain(1.0f);
    const transform::Transform at_rest =
        decal_transform({3.0f, -4.0f}, 1.5f, root(1.0f, 0.0f, plain), 32.0f);
    EXPECT_EQ(at_rest.translation, glm::vec3(3.0f, 1.52f, -4.0f));
    EXPECT_NEAR(at_rest.scale.x, 0.5f, 1e-6f);
    EXPECT_EQ(at_rest.scale.y, 1.0f);
    EXPECT_NEAR(at_rest.scale.z, 0.5f, 1e-6f);
    // The model faces +x; the square turns with it.
    EXPECT_NEAR(glm::angle(at_rest.rotation), std::numbers::pi_v<float> / 2.0f, 1e-5f);
    const transform::Transform turned =
        decal_transform({0.0f, 0.0f}, 0.0f, root(1.0f, 0.7f, plain), 32.0f);
    // The yaw goes on the left because it turns the resting square about the world's up axis. The
    // absolute dot product is compared because q and -q are the same rotation.
    EXPECT_NEAR(std::abs(glm::dot(turned.rotation,
                                  glm::angleAxis(0.7f, up) * at_rest.rotation)),
                1.0f, 1e-5f);

    const transform::Transform doubled =
        decal_transform({0.0f, 0.0f}, 0.0f, root(2.0f, 0.0f, plain), 32.0f);
    EXPECT_NEAR(doubled.scale.x, 1.0f, 1e-6f) << "a model scaled by 2 leaves a decal twice as wide";
    EXPECT_NEAR(doubled.scale.z, 1.0f, 1e-6f);

    const transform::Transform mirrored =
        decal_transform({0.0f, 0.0f}, 0.0f, root(1.0f, 0.0f, {1.0f, -1.0f, 1.0f}), 32.0f);
    EXPECT_LT(glm::determinant(mirrored.to_matrix()), 0.0f) << "a mirrored model mirrors it";
    EXPECT_GT(glm::determinant(at_rest.to_matrix()), 0.0f);
    // Only the size is fixed here: the determinant shows that one axis is flipped, without saying
    // which one carries the minus sign.
    EXPECT_NEAR(std::abs(mirrored.scale.x), 0.5f, 1e-6f);

    // A root whose forward axis points straight up gives no turn.
    const glm::mat4 on_its_back =
        glm::mat4_cast(glm::angleAxis(1.5707964f, glm::vec3(0.0f, 0.0f, 1.0f)));
    // A quarter turn about z sends +x to +y, so almost nothing of the forward axis is left on the
    // ground to take a heading from. The result is the identity, written w first.
    EXPECT_EQ(decal_transform({0.0f, 0.0f}, 0.0f, on_its_back, 1.0f).rotation,
              glm::quat(1.0f, 0.0f, 0.0f, 0.0f));
}

/// The decal entities' names, sorted.
std::vector<std::string> decal_names(EventApp& events) {
    // Sorting makes a comparison independent of the order in which decals are found. Each decal
    // must carry a Name; the number of names also serves as the decal count in the footprint test.
    std::vector<std::string> names;
    for (const Entity decal : events.decals()) {
        names.push_back(events.world().get<ecs::Name>(decal)->value);
    }
    std::ranges::sort(names);
    return names;
}

TEST(EventDecals, ASplatLiesAtTheUnitsGroundUnderItsNodeWithAMaterialOfItsOwn) {
    Splat additive = plain_splat();
    additive.blend_mode = EmitterFilterMode::Additive;
    EventApp events(
        {splat_event("SPLblood", {0}), splat_event("SPLglow", {0}, foot_node, additive)});
    // Both events sit at time 0, so spawning the unit is enough to leave the two decals. The unit
    // stands off the origin, at a height of 1.5, so a missing offset would show.
    const Entity e = events.spawn(transform::Transform::from_xyz(2.0f, 1.5f, -1.0f));
    std::optional<Entity> blood;
    std::optional<Entity> glow;
    for (auto [decal, name] : events.world().query<Entity, const ecs::Name&>()) {
        if (name.value == "decal SPLblood") {
            blood = decal;
        } else if (name.value == "decal SPLglow") {
            glow = decal;
        }
    }
    ASSERT_TRUE(blood && glow);
    // The hand is 3 m up, yet its splat lies on the unit's ground.
    const transform::Transform& placed = *events.world().get<transform::Transform>(*blood);
    EXPECT_NEAR(glm::distance(placed.translation, glm::vec3(2.0f, 1.52f, -1.0f)), 0.0f, 1e-5f);
    EXPECT_NEAR(placed.scale.x, 0.5f, 1e-6f) << "32 model units on each side";
    const transform::Transform& under_foot = *events.world().get<transform::Transform>(*glow);
    // The foot is at (20, 10, 0) model units. At 1/64 m a unit, with model y running along world
    // -z, that is x = 2 + 20 / 64 = 2.3125 and z = -1 - 10 / 64 = -1.15625.
    EXPECT_NEAR(glm::distance(under_foot.translation, glm::vec3(2.3125f, 1.52f, -1.15625f)), 0.0f,
                1e-5f);

    const Decal& decal = *events.world().get<Decal>(*blood);
    EXPECT_EQ(decal.age, 0.0f);
    EXPECT_EQ(decal.splat, plain_splat());
    EXPECT_EQ(events.world().get<render::Mesh3d>(*blood)->mesh,
              events.world().resource<DecalMesh>().mesh);
    EXPECT_TRUE(events.world().has<render::NotShadowCaster>(*blood));
    EXPECT_TRUE(events.world().has<render::NotShadowReceiver>(*blood));
    EXPECT_FALSE(events.world().has<ecs::Parent>(*blood)) << "it stays where it was left";
    render::RenderWorld& stores = events.world().resource<render::RenderWorld>();
    const render::StandardMaterial* lit = stores.materials.get(decal.material);
    ASSERT_NE(lit, nullptr);
    EXPECT_EQ(lit->base_color, render::srgb_color(1.0f, 1.0f, 1.0f, 0.0f))
        << "the splat's start colour from the first fade on";
    EXPECT_TRUE(lit->unlit);
    EXPECT_TRUE(lit->double_sided);
    EXPECT_EQ(lit->cull_mode, render::CullMode::None);
    EXPECT_FALSE(lit->fog_enabled);
    EXPECT_EQ(lit->depth_bias, 10.0f);
    EXPECT_EQ(lit->alpha_mode.kind, render::AlphaModeKind::Blend);
    EXPECT_EQ(lit->uv_transform, glm::mat3(1.0f));
    EXPECT_EQ(std::optional(lit->base_color_texture),
              events.world().resource<render::LoadedImages>().find(decal.image.id()))
        << "the listed texture, through its render image";
    const Decal& other = *events.world().get<Decal>(*glow);
    // Each decal fades by writing to its material, so a shared one would make decals of different
    // ages change together. The image is not changed and can be shared.
    EXPECT_NE(other.material, decal.material);
    EXPECT_EQ(stores.materials.get(other.material)->alpha_mode.kind, render::AlphaModeKind::Add);
    EXPECT_EQ(other.image.id(), decal.image.id());
    (void)e;
}

TEST(EventDecals, ATextureThatIsNoListedFileLeavesNoDecal) {
    Splat replaceable = plain_splat();
    replaceable.texture = testing::team_slot;
    Splat unlisted = plain_splat();
    unlisted.texture = testing::unlisted_slot;
    EventApp events({splat_event("SPLteam", {1100}, hand_node, replaceable),
                     splat_event("SPLgone", {1100}, hand_node, unlisted),
                     splat_event("SPLpast", {1100}), splat_event("SPLgood", {1100})});
    const Entity e = events.spawn();
    ModelAsset& model = *events.world().resource<asset::Assets<ModelAsset>>().get_mut(
        events.world().get<ModelInstance>(e)->model);
    // Index 2 is "SPLpast", whose splat was built with a good texture. It is changed in the loaded
    // asset, before the walk is shown and its event fires.
    std::get<Splat>(model.events[2].effect).texture = 40;
    // Capturing starts after the spawn, so only messages from showing the walk count. The good
    // splat comes last in the list, which shows that a refused one does not end the pass over the
    // events.
    ecs::LogCapture log;
    events.show(e, walk, 0.0f);
    EXPECT_EQ(decal_names(events), std::vector<std::string>{"decal SPLgood"});
    EXPECT_EQ(log.text(), "") << "silently";
}

TEST(EventDecals, AFootprintLandsUnderThePlantedFootAndBadRequestsAreDropped) {
    EventApp events({splat_event("FPT1L", {5000}), sound_event("step", {5000})});
    const Entity e = events.spawn(transform::Transform::from_xyz(2.0f, 0.5f, -1.0f));
    const Entity stranger = events.world().spawn(transform::Transform{});
    const Entity gone = events.world().spawn(transform::Transform{});
    // Leaves an id that was once valid but has no entity any more, unlike the stranger, which is
    // alive but has no model.
    events.world().despawn(gone);
    // Sends one request, runs one frame of no length and returns the number of all decals so far.
    // The count adds up over the calls: a refused request leaves it as it was.
    const auto print = [&](Entity model, std::uint64_t event, std::uint64_t foot) {
        events.world().resource<ecs::Messages<Footprint>>().write(Footprint{model, event, foot});
        events.app.frame(0.0);
        return decal_names(events).size();
    };
    EXPECT_EQ(print(e, 0, foot_node), 1u);
    const Entity made = events.decals().front();
    // Under the foot at (20, 10, 0) model units, not under the event's node, the hand.
    EXPECT_NEAR(glm::distance(events.world().get<transform::Transform>(made)->translation,
                              glm::vec3(2.3125f, 0.52f, -1.15625f)),
                0.0f, 1e-5f);
    EXPECT_EQ(print(stranger, 0, foot_node), 1u) << "not a model";
    EXPECT_EQ(print(gone, 0, foot_node), 1u) << "no entity";
    // The model has two events, 0 the splat and 1 the sound, so 2 is the first index past the end.
    EXPECT_EQ(print(e, 2, foot_node), 1u) << "past the events";
    EXPECT_EQ(print(e, 1, foot_node), 1u) << "not a splat";
    EXPECT_EQ(print(e, 0, 3), 1u) << "past the nodes";
    // The largest index guards against a range test that adds 1 first: the sum would wrap to 0 and
    // pass.
    EXPECT_EQ(print(e, 0, std::numeric_limits<std::uint64_t>::max()), 1u);
    auto& models = events.world().resource<asset::Assets<ModelAsset>>();
    const asset::AssetId<ModelAsset> id = events.world().get<ModelInstance>(e)->model.id();
    // The asset is taken out and later put back under the same id, so the unit's handle finds it
    // again without a new spawn.
    std::optional<ModelAsset> away = models.remove(id);
    EXPECT_EQ(print(e, 0, foot_node), 1u) << "the model is not loaded";
    models.insert(id, std::move(*away));
    // Exactly one more decal: the request made while the model was away was dropped, and had it
    // been kept, the count would now be 3.
    EXPECT_EQ(print(e, 0, foot_node), 2u);
}

TEST(EventDecals, FadingWritesTheMaterialOnlyWhenItChangesAndEndsTheDecal) {
    Splat splat = phased_splat();
    // Sixteen cells give each cell that the phases use, up to 10, a place of its own, so a change
    // of cell shows in uv_transform.
    splat.rows = 4;
    splat.columns = 4;
    EventApp events({splat_event("SPLblood", {0}, hand_node, splat)});
    events.spawn();
    ASSERT_EQ(events.decals().size(), 1u);
    const Entity decal = events.decals().front();
    const render::Handle<render::StandardMaterial> material =
        events.world().get<Decal>(decal)->material;
    render::RenderWorld& stores = events.world().resource<render::RenderWorld>();
    // Age 0.5 is half way through the birth: green, blue and alpha are at 128, and the cell is 4.
    events.app.frame(0.5);
    EXPECT_EQ(stores.materials.get(material)->base_color,
              render::srgb_color(1.0f, 128 / 255.0f, 128 / 255.0f, 128 / 255.0f));
    EXPECT_EQ(stores.materials.get(material)->uv_transform, cell_transform(4, 4, 4));
    // Age 1.1 is inside the hold. The revision is read after this frame because entering the hold
    // still has to write its colour and cell once.
    events.app.frame(0.6);
    const std::uint64_t held = stores.materials.revision(material);
    events.app.frame(0.5);
    events.app.frame(0.5);
    EXPECT_EQ(stores.materials.revision(material), held) << "the hold writes nothing";
    EXPECT_NEAR(events.world().get<Decal>(decal)->age, 2.1f, 1e-5f);

    // A decal whose material went is still aged and ends on time.
    stores.materials.remove(material);
    events.app.frame(1.0);
    EXPECT_TRUE(events.world().is_alive(decal));
    events.app.frame(1.0);
    EXPECT_FALSE(events.world().is_alive(decal));
}

TEST(EventDecals, ADecalsMaterialGoesWithIt) {
    EventApp events({splat_event("SPLblood", {0})});
    events.spawn();
    ASSERT_EQ(events.decals().size(), 1u);
    const Entity decal = events.decals().front();
    // The handle is copied first because the Decal component goes with the entity.
    const render::Handle<render::StandardMaterial> material =
        events.world().get<Decal>(decal)->material;
    events.world().despawn(decal);
    // No frame runs in between, so the despawn itself has to remove the material; the copied
    // handle does not keep it alive.
    EXPECT_EQ(events.world().resource<render::RenderWorld>().materials.get(material), nullptr);
}

}  // namespace
}  // namespace vornhall::wc3
