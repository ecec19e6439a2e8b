// The NPCs' name plates in a headless town: which NPCs get one and what it holds, the news
// mark, distance, stacking and placement, the fade behind the built-in town's walls with the
// start-point search, hovering, the colour bases, and that a still town writes nothing.

#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/ui/decoration.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"

#include "client/play/lobby/npcs/plates.hpp"
#include "client/play/lobby/npcs/tests/npcs_fixture.hpp"
#include "client/play/lobby/npcs/tests/plates_fixture.hpp"
#include "client/play/lobby/patch_notes.hpp"
#include "client/play/shared/floating_labels.hpp"
#include "client/toolkit/ui.hpp"
#include "sim/geometry.hpp"

namespace vornhall::play::test {
namespace {

using ecs::Entity;
using transform::Visibility;

/// The plate of `npc` (its root).
Entity plate_of(ecs::World& world, Entity npc) {
    // The link runs from plate to NPC through `NpcPlate::npc`, so the plate is found by searching
    // all of them.
    for (auto [entity, plate] : world.query<Entity, const NpcPlate&>()) {
        if (plate.npc == npc) {
            return entity;
        }
    }
    // Marks the test as failed but lets it run on, because gtest's ASSERT macros cannot be used in
    // a function that returns a value. The caller then gets a default entity.
    ADD_FAILURE() << "no plate";
    return Entity{};
}

/// The texts of a plate's children, in order.
std::vector<std::string> plate_texts(ecs::World& world, Entity plate) {
    // Each child is read as a text without a check, so this holds only while a plate's direct
    // children all carry `ui::Text`.
    std::vector<std::string> texts;
    for (const Entity child : world.get<ecs::Children>(plate)->list) {
        texts.push_back(world.get<ui::Text>(child)->value);
    }
    return texts;
}

/// The child of `plate` whose text is `text`.
Entity plate_line(ecs::World& world, Entity plate, std::string_view text) {
    // The match is exact and takes the text as shown: a title is looked up with its angle
    // brackets, as "<Smith>".
    for (const Entity child : world.get<ecs::Children>(plate)->list) {
        if (world.get<ui::Text>(child)->value == text) {
            return child;
        }
    }
    ADD_FAILURE() << "no line " << text;
    return Entity{};
}

/// Where a plate laid out at `size` (physical px, `inverse_scale` logical px each) and drawn
/// at `scale` stands for its bottom centre at `point`: the labels' corner of a box that stands
/// on its anchor as scaled.
glm::vec2 plate_corner_at(glm::vec2 point, glm::vec2 size, float scale, float inverse_scale) {
    // Goes through the same `label_corner` the labels use, on a node made up for the purpose. The
    // scale works about the box's centre, so the corner is that of the unscaled box: 40 x 20 at
    // scale 0.5 on (100, 50) gives (80, 35), whose centre at y = 45 puts the drawn bottom at 45 +
    // 5 = 50.
    ui::ComputedNode node;
    node.size = size;
    node.inverse_scale_factor = inverse_scale;
    return label_corner(point, 0.0f, true, node, glm::vec2(scale));
}

/// A town NPC record of `role` with a title.
Npc titled(NpcRole role, std::string name, std::string title) {
    Npc npc = npc_record(role, std::move(name));
    npc.title = std::move(title);
    return npc;
}

/// The town with its plates: the NPC fixture with the news flag, UI write counting and the
/// built-in town's shapes for the session.
class Plates : public ::testing::Test {
protected:
    Plates()
        : t([](ecs::App& app) {
              // Unread news is the starting state, so a crier's mark shows until a test clears the
              // flag. The write counter runs in Last, after the frame's Update systems have made
              // their changes.
              app.insert_resource(NewsUnread{true})
                  .init_resource<UiWrites>()
                  .add_systems(ecs::Last, count_ui_writes);
          }) {}

    // The member hides the free function of the same name, so the call needs its `test::`
    // qualifier to compile.
    void seat_in_walled_town(glm::vec2 at) { test::seat_in_walled_town(t, at); }
    /// A round obstacle of the town, 0.4 to 3 m across in radius, that hides things and
    /// has clear, mutually visible ground 2 m beyond it on its east and west sides.
    [[nodiscard]] std::optional<sim::CollisionCircle> town_pillar() {
        // Reads the session's shapes, so a test must seat itself in the walled town before it asks
        // for a pillar.
        const sim::ZizorShapes& shapes = t.net().session->shapes;
        for (const sim::ObstacleShape& obstacle : shapes.obstacles) {
            const auto* circle = std::get_if<sim::CollisionCircle>(&obstacle.shape);
            // The pillar must start within 0.5 m of the ground and reach at least 3 m, so that a
            // sight line between those heights cannot slip under or over it. One that spans 0.6 to
            // 5 m is passed over.
            if (circle == nullptr || !obstacle.blocks_sight || obstacle.bottom > 0.5f ||
                obstacle.top < 3.0f || circle->radius < 0.4f || circle->radius > 3.0f) {
                continue;
            }
            // Measured from the centre: a pillar of radius 1 puts the side points 3 m out, 2 m
            // clear of its edge.
            const float out = circle->radius + 2.0f;
            const sim::Vec2 east{circle->center.x + out, circle->center.y};
            const sim::Vec2 west{circle->center.x - out, circle->center.y};
            const sim::Vec2 north{circle->center.x + out, circle->center.y + out};
            // The sight check runs from the east point to one `out` metres north of it, past the
            // pillar's side; the straight line from east to west would cross the pillar itself.
            const bool is_open =
                sim::position_is_clear(shapes, east, 0.5f, 0.0f, 0.0f, true) &&
                sim::position_is_clear(shapes, west, 0.5f, 0.0f, 0.0f, true) &&
                sim::line_of_sight_clear(shapes, {east.x, east.y, 1.5f},
                                         {north.x, north.y, 1.5f}, true);
            if (is_open) {
                return *circle;
            }
        }
        return std::nullopt;
    }
    /// The plate's alpha as its name text shows it.
    [[nodiscard]] float name_alpha(Entity plate) {
        // Only the name line is asked, since the other lines may have base alphas of their own.
        // Alphas run from 0 to 1, so -1 stands for a plate without a name line and not for one
        // faded out.
        for (const Entity child : t.world().get<ecs::Children>(plate)->list) {
            if (t.world().get<NpcName>(child) != nullptr) {
                return t.world().get<ui::TextColor>(child)->color.a;
            }
        }
        return -1.0f;
    }
    [[nodiscard]] Visibility::Mode shown_mode(Entity plate) {
        return t.world().get<Visibility>(plate)->mode;
    }

    // gtest builds a new fixture for each test, so NPCs, news flag and write count never carry
    // over.
    TownNpcs t;
};

// Four NPCs and three plates: the townsfolk has none. The two odd titles show that spaces matter
// only in deciding whether a title is blank; "  Smith  " keeps its outer spaces between the
// brackets.
TEST_F(Plates, EveryNpcButTheTownsfolkGetsItsPlate) {
    const Entity samuro = t.npc(battlemaster(), {0.0f, 6.0f});
    t.npc(npc_record(NpcRole::Townsfolk, "Peasant"), {2.0f, 6.0f});
    const Entity crier = t.npc(titled(NpcRole::PatchNotes, "Hollis", "   "), {4.0f, 6.0f});
    const Entity smith = t.npc(titled(NpcRole::Vendor, "Brann", "  Smith  "), {-4.0f, 6.0f});
    t.enter_town();
    t.frame();
    EXPECT_EQ(t.count<NpcPlate>(), 3u);

    ecs::World& world = t.world();
    const Entity bm_plate = plate_of(world, samuro);
    EXPECT_EQ(plate_texts(world, bm_plate),
              (std::vector<std::string>{"Samuro", "<Zizor Battlemaster>"}));
    EXPECT_EQ(world.get<ui::TextFont>(plate_line(world, bm_plate, "Samuro"))->font_size, 17.0f);
    EXPECT_EQ(*world.get<Backdrop>(bm_plate), Backdrop{22.0f});
    // A plate hangs over its NPC, so it must let the pointer through: a pointer over the interface
    // hovers no NPC.
    EXPECT_EQ(*world.get<ui::Pickable>(bm_plate), ui::Pickable::ignore());
    // Absolute, because each plate is moved to its own place by its transform and must not push
    // others about.
    EXPECT_EQ(world.get<ui::Node>(bm_plate)->position_type, ui::PositionType::Absolute);

    const Entity crier_plate = plate_of(world, crier);
    EXPECT_EQ(plate_texts(world, crier_plate), (std::vector<std::string>{"!", "Hollis"}))
        << "a blank title shows no line";
    EXPECT_EQ(world.get<ui::TextFont>(plate_line(world, crier_plate, "Hollis"))->font_size,
              15.0f);
    EXPECT_EQ(plate_texts(world, plate_of(world, smith)),
              (std::vector<std::string>{"Brann", "<  Smith  >"}));

    // The same entity is checked before and after the flag changes: the mark stays a child of the
    // plate and is switched by its display mode, not spawned and despawned.
    const Entity mark = plate_line(world, crier_plate, "!");
    EXPECT_EQ(world.get<ui::Node>(mark)->display, ui::Display::Flex) << "news unread";
    t.res<NewsUnread>().is_unread = false;
    t.frame();
    EXPECT_EQ(world.get<ui::Node>(mark)->display, ui::Display::None);
}

// The factors are alpha, then scale. The scale falls in a straight line by 0.3 over 22 m starting
// at 8 m, so 10 m gives 1 - 0.3 * 2 / 22 = 0.973, and 40 m is past the end, at 0.7. Depth counts
// tenths of a metre down from -2: 12.34 m gives -125. NaN counts as distance 0, and huge distances
// stop at 100000 steps.
TEST_F(Plates, DistanceShrinksAndDimsAllButTheBattlemaster) {
    EXPECT_EQ(plate_factors(40.0f, false), (PlateFactors{0.6f, 0.7f}));
    EXPECT_EQ(plate_factors(10.0f, false).alpha, 1.0f);
    EXPECT_NEAR(plate_factors(10.0f, false).scale, 1.0f - 0.3f * 2.0f / 22.0f, 1e-6f);
    EXPECT_EQ(plate_factors(400.0f, true), (PlateFactors{1.0f, 1.0f}));
    EXPECT_EQ(npc_plate_depth(12.34f), -2 - 123);
    EXPECT_EQ(npc_plate_depth(std::nanf("")), -2);
    EXPECT_EQ(npc_plate_depth(1e9f), -2 - 100000);

    // NOTE: no session, so only distance dims the plates; the camera stands 10 m south.
    const Entity far = t.npc(titled(NpcRole::Vendor, "Far", ""), {1.0f, 31.0f});
    const Entity near = t.npc(titled(NpcRole::Vendor, "Near", ""), {-1.0f, 0.0f});
    const Entity bm = t.npc(battlemaster(), {3.0f, 31.0f});
    t.enter_town();
    t.run_for(0.1);
    ecs::World& world = t.world();
    for (const Entity npc : {far, near, bm}) {
        const TownNpc& at = *world.get<TownNpc>(npc);
        // The plate's anchor is 3.2 m above the NPC's floor, and its distance is taken from the
        // camera to this point, not to the feet. On a floor at 0 the far NPC's is about 41 m, past
        // the range where the factors still change.
        const glm::vec3 anchor(at.point.x, at.elevation + 3.2f, -at.point.y);
        const float d = glm::distance(glm::vec3(0.0f, 1.3f, 10.0f), anchor);
        const PlateFactors wanted = plate_factors(d, npc == bm);
        const Entity plate = plate_of(world, npc);
        EXPECT_NEAR(world.get<ui::UiTransform>(plate)->scale.x, wanted.scale, 1e-5f);
        EXPECT_NEAR(name_alpha(plate), wanted.alpha, 1e-4f);
        // The battlemaster's plate keeps full size and alpha but is still stacked by its distance
        // like the others.
        EXPECT_EQ(world.get<ui::GlobalZIndex>(plate)->value, npc_plate_depth(d));
    }
    EXPECT_NEAR(name_alpha(plate_of(world, far)), 0.6f, 1e-4f) << "40 m away";
    EXPECT_EQ(world.get<ui::UiTransform>(plate_of(world, far))->scale, glm::vec2(0.7f));
    EXPECT_EQ(world.get<ui::UiTransform>(plate_of(world, bm))->scale, glm::vec2(1.0f));
    // Farther means more negative: about 41 m gives -412 and about 10.2 m gives -104, so the near
    // plate is on top.
    EXPECT_LT(world.get<ui::GlobalZIndex>(plate_of(world, far))->value,
              world.get<ui::GlobalZIndex>(plate_of(world, near))->value)
        << "nearer plates draw over farther ones";
}

TEST_F(Plates, StandsOnTheHeadPointAndParksBehindTheCamera) {
    EXPECT_EQ(plate_corner_at({100.0f, 50.0f}, {40.0f, 20.0f}, 1.0f, 1.0f),
              glm::vec2(80.0f, 30.0f));
    EXPECT_EQ(plate_corner_at({100.0f, 50.0f}, {40.0f, 20.0f}, 0.5f, 1.0f),
              glm::vec2(80.0f, 35.0f));
    // 80 x 40 physical pixels are 40 x 20 logical ones, so the corner would be (80.3, 30.2). A
    // physical pixel is half a logical one, which rounds it to (80.5, 30).
    EXPECT_EQ(plate_corner_at({100.3f, 50.2f}, {80.0f, 40.0f}, 1.0f, 0.5f), glm::vec2(80.5f, 30.0f))
        << "snapped to physical pixels";

    const Entity ahead = t.npc(titled(NpcRole::Vendor, "Ahead", ""), {2.0f, 4.0f});
    const Entity behind = t.npc(titled(NpcRole::Vendor, "Behind", ""), {0.0f, -20.0f});
    t.enter_town();
    t.frame();
    ecs::World& world = t.world();
    for (const Entity npc : {ahead, behind}) {
        // The corner depends on the plate's size, so both get a known one by hand. The frame after
        // this loop places them with it.
        ui::ComputedNode& laid = *world.get_mut<ui::ComputedNode>(plate_of(world, npc));
        laid.size = glm::vec2(120.0f, 40.0f);
    }
    t.frame();
    const TownNpc& at = *world.get<TownNpc>(ahead);
    const glm::vec2 head =
        t.screen_of(glm::vec3(at.point.x, at.elevation + 3.2f, -at.point.y));
    // Taken from the plate itself, because the distance has already shrunk it and the corner's y
    // depends on the scale.
    const float s = world.get<ui::UiTransform>(plate_of(world, ahead))->scale.x;
    const glm::vec2 corner = plate_corner_at(head, {120.0f, 40.0f}, s, 1.0f);
    EXPECT_EQ(world.get<ui::UiTransform>(plate_of(world, ahead))->translation,
              (ui::Val2{ui::px(corner.x), ui::px(corner.y)}));
    const float s_behind = world.get<ui::UiTransform>(plate_of(world, behind))->scale.x;
    // At y = -20 the NPC stands at z = 20, behind the camera at z = 10, and has no screen point.
    // Its plate is not hidden but stood on (-1000, -1000), well off the window, by the same corner
    // rule.
    const glm::vec2 parked = plate_corner_at({-1000.0f, -1000.0f}, {120.0f, 40.0f}, s_behind, 1.0f);
    EXPECT_EQ(world.get<ui::UiTransform>(plate_of(world, behind))->translation,
              (ui::Val2{ui::px(parked.x), ui::px(parked.y)}));
}

TEST_F(Plates, AWallFadesThePlateAndHoveringBringsItBack) {
    t.enter_town();
    seat_in_walled_town({0.0f, 0.0f});
    const std::optional<sim::CollisionCircle> pillar = town_pillar();
    ASSERT_TRUE(pillar) << "the built-in town has no round pillar to hide behind";
    const float out = pillar->radius + 2.0f;
    const glm::vec2 centre(pillar->center.x, pillar->center.y);
    // Hidden NPC and player stand on opposite sides, west and east, so the straight line between
    // them runs through the pillar's centre.
    const Entity hidden = t.npc(titled(NpcRole::Vendor, "Hidden", ""), centre - glm::vec2(out, 0));
    const Entity inside = t.npc(titled(NpcRole::Leaderboard, "Inside", ""), centre);
    t.stand(centre + glm::vec2(out, 0.0f));
    t.frame();
    const Entity hidden_plate = plate_of(t.world(), hidden);
    const Entity inside_plate = plate_of(t.world(), inside);
    EXPECT_EQ(shown_mode(hidden_plate), Visibility::Mode::Inherited) << "a new plate shows";
    // Checked part way: at 0.45 s the plate may be fainter but must still be drawn. The next 0.3 s
    // take it past the end of the fade.
    t.run_for(0.45);
    EXPECT_EQ(shown_mode(hidden_plate), Visibility::Mode::Inherited);
    t.run_for(0.3);
    EXPECT_EQ(shown_mode(hidden_plate), Visibility::Mode::Hidden) << "gone within 0.7 s";
    // The plate may be taken off the screen while `shown` is still slightly above 0, hence a bound
    // and not an exact 0.
    EXPECT_LE(t.world().get<NpcPlate>(hidden_plate)->shown, 0.01f);
    // NOTE: the NPC inside the pillar looks out from the first clear point towards the
    // player, which sees it.
    EXPECT_EQ(shown_mode(inside_plate), Visibility::Mode::Inherited);
    EXPECT_GT(name_alpha(inside_plate), 0.9f);

    // NOTE: hovered from a camera in front of it, the hidden NPC's plate is back at once.
    const TownNpc& at = *t.world().get<TownNpc>(hidden);
    // Only the camera moves, to 4 m west of the NPC on the side away from the pillar. The player
    // stays behind the pillar, so it is the hover and not a cleared view that brings the plate
    // back.
    t.look_from(glm::vec3(at.point.x - 4.0f, at.elevation + 1.3f, -at.point.y),
                glm::vec3(at.point.x, at.elevation + 1.3f, -at.point.y));
    t.point_at(hidden);
    ASSERT_EQ(t.talking().hovered, hidden);
    // A single frame and no `run_for`: the return is immediate, not a fade in.
    t.frame();
    EXPECT_EQ(shown_mode(hidden_plate), Visibility::Mode::Inherited);
    EXPECT_EQ(name_alpha(hidden_plate), 1.0f);
    EXPECT_EQ(t.world().get<ui::TextColor>(plate_line(t.world(), hidden_plate, "Hidden"))->color,
              ui::srgba(1.0f, 0.93f, 0.55f, 1.0f))
        << "the hovered NPC's name in light gold";
}

TEST_F(Plates, AColourChangedByOtherCodeBecomesTheNewBase) {
    InkSlot slot;
    EXPECT_EQ(fade_ink(slot, false, 0.9f, 0.5f), 0.45f);
    EXPECT_EQ(slot, (InkSlot{1, 0.9f, 0.45f}));
    EXPECT_EQ(fade_ink(slot, true, 0.45f, 0.2f), 0.9f * 0.2f) << "its own write";
    EXPECT_EQ(fade_ink(slot, true, 0.5f, 0.2f), 0.1f) << "someone else's";

    const Entity far = t.npc(titled(NpcRole::Vendor, "Far", "Smith"), {0.0f, 31.0f});
    t.enter_town();
    t.run_for(0.1);
    ecs::World& world = t.world();
    const Entity plate = plate_of(world, far);
    const Entity title = plate_line(world, plate, "<Smith>");
    const float a = name_alpha(plate);
    // The plate must really be dimmed, or a base alpha and a faded one would look alike in the
    // checks below.
    ASSERT_LT(a, 0.7f);
    world.get_mut<ui::TextColor>(title)->color = ui::srgba(0.0f, 1.0f, 0.0f, 0.5f);
    t.frame();
    EXPECT_NEAR(world.get<ui::TextColor>(title)->color.a, 0.5f * a, 1e-5f);
    EXPECT_EQ(glm::vec3(world.get<ui::TextColor>(title)->color), glm::vec3(0.0f, 1.0f, 0.0f));
    // With a plate alpha of 0.6 the title shows 0.3. If the fade took its own output for a new
    // base, each frame would multiply again: 0.18, then 0.108.
    t.run_for(0.1);
    EXPECT_NEAR(world.get<ui::TextColor>(title)->color.a, 0.5f * a, 1e-5f) << "and stays";
    // The shadow has a base of its own, 0.9, which the new text colour leaves alone.
    EXPECT_NEAR(world.get<ui::TextShadow>(title)->color.a, 0.9f * a, 1e-5f);
}

// The three plates cover full strength, the news mark and distance fading, each of which must
// write only when its value changes.
TEST_F(Plates, AStillTownWritesNoInterfaceComponent) {
    t.npc(battlemaster(), {0.0f, 6.0f});
    t.npc(titled(NpcRole::PatchNotes, "Hollis", "Crier"), {4.0f, 12.0f});
    t.npc(titled(NpcRole::Vendor, "Far", ""), {-3.0f, 31.0f});
    t.enter_town();
    t.run_for(0.2);
    // Spawning and the first placement do write, so the count starts again once the town has
    // settled.
    t.res<UiWrites>().count = 0;
    t.run_for(0.5);
    EXPECT_EQ(t.res<UiWrites>().count, 0u);
}

}  // namespace
}  // namespace vornhall::play::test
