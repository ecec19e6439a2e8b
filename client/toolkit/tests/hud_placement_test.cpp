/*
 * Runs the layout plugin in a small world and checks where movable HUD parts end up. The placement
 * tests put offsets into the settings map or a live drag into `Dragged`, run a frame and read back
 * the node's translation, often along with which component types were written. The geometry tests
 * build a `PartPlacement` over hand-set boxes and query it directly. The last fixture lets the UI
 * layer compute the boxes, to check how offsets behave under interface scaling. Writes to settings
 * and drag state have to come before the frame that should act on them.
 */
#include "client/toolkit/hud_placement.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/toolkit/tests/hud_layout_fixtures.hpp"

namespace vornhall::toolkit {
namespace {
namespace hud_placement_test {

using namespace ecs;
using test::HudWorld;

// NaN never equals itself, so maps holding this value are compared with `same_entries` instead of
// `==`.
constexpr float placement_nan = std::numeric_limits<float>::quiet_NaN();
constexpr float inf = std::numeric_limits<float>::infinity();

// Labels are texts of their own, not enumerator names: `Hotbar` reads "Action Bar" and `Zizor`
// reads "Zizor Enemies".
TEST(HudPartLabels, NameEveryPart) {
    EXPECT_EQ(part_label(settings::HudPart::Player), "Player");
    EXPECT_EQ(part_label(settings::HudPart::TargetOfTarget), "Target of Target");
    EXPECT_EQ(part_label(settings::HudPart::Zizor), "Zizor Enemies");
    EXPECT_EQ(part_label(settings::HudPart::Hotbar), "Action Bar");
    EXPECT_EQ(part_label(settings::HudPart::TownMeter), "Damage Meter (town)");
    EXPECT_EQ(part_label(settings::HudPart::UtilityBar), "Utility Bar");
}

// Uses the default `HudWorld`, without the UI layer, so a box keeps the position and size the test
// gave it while frames run.
class HudPlacement : public HudWorld {};

/// Map equality that counts NaN as equal to NaN.
bool same_entries(const settings::HudLayout& a, const settings::HudLayout& b) {
    const auto same = [](float x, float y) { return x == y || (std::isnan(x) && std::isnan(y)); };
    // Given both end iterators, `std::equal` also fails on different lengths, so an added or
    // dropped entry counts as a difference.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [&](const auto& l, const auto& r) {
        return l.first == r.first && same(l.second.first, r.second.first) &&
               same(l.second.second, r.second.second);
    });
}

/// One node's translation before and after a frame of placement.
struct PlaceCase {
    std::string name;
    settings::HudLayout hud;
    // Empty means no drag is in progress; otherwise the record may belong to a part other than the
    // node under test.
    std::optional<DragRecord> drag;
    ui::Val2 before;
    ui::Val2 after;
    /// Whether the frame writes the node's transform.
    bool is_written = true;
};

TEST_F(HudPlacement, PutsEachPartAtItsTargetOffset) {
    // The two pairs differ on purpose: the drag case expects (32, 40), so placement must use the
    // second pair, not (33, 41).
    const DragRecord chat_drag{
        {33.0f, 41.0f}, {32.0f, 40.0f}, settings::HudPart::Chat, false, false};
    const DragRecord other_drag{
        {5.0f, 5.0f}, {8.0f, 8.0f}, settings::HudPart::Player, false, false};
    const std::vector<PlaceCase> cases = {
        {"empty map", {}, {}, {ui::px(7), ui::px(3)}, {ui::px(0), ui::px(0)}},
        {"empty map, already at base",
         {},
         {},
         {ui::px(0), ui::px(0)},
         {ui::px(0), ui::px(0)},
         false},
        {"stored offset",
         {{settings::HudPart::Chat, {12.5f, -4.0f}}},
         {},
         {},
         {ui::px(12.5f), ui::px(-4)}},
        {"put back: (0, 0) entry",
         {{settings::HudPart::Chat, {0.0f, 0.0f}}},
         {},
         {ui::px(9), ui::px(9)},
         {ui::px(0), ui::px(0)}},
        {"NaN entry",
         {{settings::HudPart::Chat, {placement_nan, 5.0f}}},
         {},
         {ui::px(2), ui::px(2)},
         {ui::px(0), ui::px(0)}},
        {"infinite entry",
         {{settings::HudPart::Chat, {3.0f, -inf}}},
         {},
         {ui::px(2), ui::px(2)},
         {ui::px(0), ui::px(0)}},
        {"another part's entry",
         {{settings::HudPart::Player, {50.0f, 50.0f}}},
         {},
         {},
         {ui::px(0), ui::px(0)},
         false},
        {"live drag beats the stored offset",
         {{settings::HudPart::Chat, {100.0f, 0.0f}}},
         chat_drag,
         {},
         {ui::px(32), ui::px(40)}},
        {"another part's drag",
         {{settings::HudPart::Chat, {100.0f, 0.0f}}},
         other_drag,
         {},
         {ui::px(100), ui::px(0)}},
        {"0 % equals 0 px",
         {},
         {},
         {ui::percent(0), ui::px(0)},
         {ui::percent(0), ui::px(0)},
         false},
        {"5 % is replaced", {}, {}, {ui::percent(5), ui::px(0)}, {ui::px(0), ui::px(0)}},
        {"auto is replaced", {}, {}, {ui::Val::automatic(), ui::px(0)}, {ui::px(0), ui::px(0)}},
    };
    // Each round overwrites both the map and the drag record, so no case inherits them from the
    // one before.
    for (const PlaceCase& c : cases) {
        SCOPED_TRACE(c.name);
        settings().hud = c.hud;
        dragged().record = c.drag;
        ui::UiTransform start;
        start.translation = c.before;
        const Entity chat = world().spawn(HudMovable{settings::HudPart::Chat}, start);
        // `count_frame_writes` stands in for `frame()` here, so the tick is advanced by hand to
        // make the setup above count as newer than the systems' last run.
        world().increment_change_tick();
        const FrameWrites writes = count_frame_writes(app);
        EXPECT_EQ(world().get<ui::UiTransform>(chat)->translation, c.after);
        EXPECT_EQ(writes.by_type.contains("UiTransform"), c.is_written) << writes.describe();
        // Unusable entries are ignored, not repaired: the NaN and infinite cases place the node at
        // (0, 0) yet leave the stored values as they were.
        EXPECT_TRUE(same_entries(settings().hud, c.hud)) << "placement never changes the map";
        // Writes are counted by type, not by entity, so a leftover node would spoil later cases.
        // The one from "another part's drag" stands at (100, 0) and would move to (0, 0) in "0 %
        // equals 0 px", which expects no write.
        world().despawn(chat);
    }
}

TEST_F(HudPlacement, FollowsKeyChangesAndSharedKeys) {
    settings().hud = {{settings::HudPart::DamageMeter, {10.0f, 0.0f}},
                      {settings::HudPart::TownMeter, {-20.0f, 6.0f}}};
    const Entity meter = world().spawn(HudMovable{settings::HudPart::DamageMeter});
    const Entity twin = world().spawn(HudMovable{settings::HudPart::DamageMeter});
    frame();
    EXPECT_EQ(translation(meter), glm::vec2(10.0f, 0.0f));
    EXPECT_EQ(translation(twin), glm::vec2(10.0f, 0.0f));
    // Only the key changes here, not the map, so placement has to notice a changed `HudMovable`
    // too. The twin keeps the old key and must stay put.
    world().get_mut<HudMovable>(meter)->part = settings::HudPart::TownMeter;
    frame();
    EXPECT_EQ(translation(meter), glm::vec2(-20.0f, 6.0f));
    EXPECT_EQ(translation(twin), glm::vec2(10.0f, 0.0f));
}

TEST_F(HudPlacement, ADragThatEndsWithoutRecordReturnsToTheStoredOffset) {
    settings().hud = {{settings::HudPart::Target, {16.0f, 8.0f}}};
    const Entity target = world().spawn(HudMovable{settings::HudPart::Target});
    dragged().record = DragRecord{{}, {-40.0f, 0.0f}, settings::HudPart::Target, false, false};
    frame();
    EXPECT_EQ(translation(target), glm::vec2(-40.0f, 0.0f));
    // The stored entry was never touched by the drag, so clearing the record alone has to bring
    // the part back from (-40, 0) to (16, 8).
    dragged().record.reset();
    frame();
    EXPECT_EQ(translation(target), glm::vec2(16.0f, 8.0f));
}

TEST_F(HudPlacement, ASteadyFrameWritesNothing) {
    settings().hud = {{settings::HudPart::Hotbar, {24.0f, -8.0f}}};
    world().spawn(HudMovable{settings::HudPart::Hotbar});
    world().spawn(HudMovable{settings::HudPart::Player});
    // Lets the hotbar move to (24, -8) first, so that this one expected write falls outside the
    // count.
    frame();
    const FrameWrites writes = count_frame_writes(app, 3);
    EXPECT_FALSE(writes.by_type.contains("UiTransform")) << writes.describe();
    // A needless change mark on `Settings` would matter beyond this test, since savers treat a
    // changed resource as something to save.
    EXPECT_FALSE(writes.by_type.contains("Settings")) << writes.describe();
}

TEST_F(HudPlacement, LeavingTheWorldEmptiesDragAndPick) {
    dragged().record = DragRecord{{}, {}, settings::HudPart::Chat, false, false};
    picked().part = settings::HudPart::Chat;
    world().resource<NextState<base::AppState>>().set(base::AppState::Lobby);
    frame();
    // Comparing with default values covers the whole resource, not just the field set above.
    EXPECT_EQ(dragged(), Dragged{});
    EXPECT_EQ(picked(), Picked{});
}

/// Geometry of a part with a hand-set laid-out box.
struct GeometryCase {
    std::string name;
    float ui_scale = 1.0f;
    // In physical pixels, while the centre, size and offsets below are in UI pixels.
    glm::vec2 window{1000.0f, 600.0f};
    glm::vec2 centre;
    glm::vec2 size;
    glm::vec2 offset;
    // The offset expected from `keep_on_screen` when `offset` is asked for.
    glm::vec2 kept;
};

// The centre may range from half the size to the window minus that half. At the right edge, 150 +
// 999 is cut to 1000 - 100 = 900, giving offset 750. A part wider than the window cannot fit, and
// its left edge wins: half is 600, so the centre goes from 500 to 600, offset 100. At UI scale 2
// the 2000 pixel window counts as 1000, so the limit is 950 and the offset 800.
TEST_F(HudPlacement, MeasuresPartsAndKeepsThemOnScreen) {
    const std::vector<GeometryCase> cases = {
        {"inside stays", 1.0f, {1000, 600}, {150, 100}, {100, 40}, {13, -20}, {13, -20}},
        {"left edge", 1.0f, {1000, 600}, {150, 100}, {200, 40}, {-999, 0}, {-50, 0}},
        {"right edge", 1.0f, {1000, 600}, {150, 100}, {200, 40}, {999, 0}, {750, 0}},
        {"bottom edge", 1.0f, {1000, 600}, {150, 100}, {100, 40}, {0, 999}, {0, 480}},
        {"wider than the window", 1.0f, {1000, 600}, {500, 100}, {1200, 40}, {-300, 0}, {100, 0}},
        {"UI scale 2", 2.0f, {2000, 1200}, {150, 100}, {100, 40}, {999, 0}, {800, 0}},
    };
    for (const GeometryCase& c : cases) {
        SCOPED_TRACE(c.name);
        set_window(c.window, c.ui_scale);
        const Entity part = spawn_part(settings::HudPart::Focus, c.centre, c.size, c.ui_scale);
        // Built after `set_window` and the spawn, so it sees this case's window and part.
        const PartPlacement placement{c.ui_scale, &world().resource<ui::UiSurface>(),
                                      world().query<const HudMovable&, const ui::ComputedNode&>()};
        const std::optional<PartGeometry> g = part_geometry(placement, settings::HudPart::Focus);
        ASSERT_TRUE(g);
        EXPECT_EQ(g->base, c.centre);
        EXPECT_EQ(g->half, c.size * 0.5f);
        EXPECT_EQ(g->window, c.window / c.ui_scale);
        EXPECT_EQ(keep_on_screen(*g, c.offset), c.kept);
        EXPECT_FALSE(part_geometry(placement, settings::HudPart::Party))
            << "no node carries the key";
        // Without a surface there is no window to measure against, so even an existing part yields
        // no geometry.
        const PartPlacement windowless{c.ui_scale, nullptr, placement.parts};
        EXPECT_FALSE(part_geometry(windowless, settings::HudPart::Focus));
        // The next case spawns `Focus` again; two nodes with that key would make the lookup
        // ambiguous.
        world().despawn(part);
    }
}

TEST_F(HudPlacement, TheBaseIgnoresTheCurrentTranslation) {
    const Entity part = spawn_part(settings::HudPart::Focus, {150.0f, 100.0f}, {100.0f, 40.0f});
    settings().hud = {{settings::HudPart::Focus, {64.0f, 0.0f}}};
    frame();
    // Has to hold first: with no translation applied, the base check below would pass without
    // proving anything.
    ASSERT_EQ(translation(part), glm::vec2(64.0f, 0.0f));
    const PartPlacement placement{1.0f, &world().resource<ui::UiSurface>(),
                                  world().query<const HudMovable&, const ui::ComputedNode&>()};
    // The base stays at x = 150 rather than 214, so an offset is not counted twice when a new one
    // is worked out from it.
    EXPECT_EQ(part_geometry(placement, settings::HudPart::Focus)->base, glm::vec2(150.0f, 100.0f));
}

/// The same parts laid out by the UI layer.
class HudPlacementLaidOut : public HudWorld {
protected:
    HudPlacementLaidOut() : HudWorld(true) {}
};

TEST_F(HudPlacementLaidOut, OffsetsScaleWithTheInterface) {
    ui::Node box;
    box.position_type = ui::PositionType::Absolute;
    box.left = ui::px(100);
    box.top = ui::px(50);
    box.width = ui::px(80);
    box.height = ui::px(20);
    const Entity part = world().spawn(box, HudMovable{settings::HudPart::CastBar});
    settings().hud = {{settings::HudPart::CastBar, {10.0f, 0.0f}}};
    for (float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        world().insert_resource(ui::UiScale{scale});
        // Two frames run before the checks, so they do not demand that a new scale reach both the
        // layout and the drawn transform within a single frame.
        frame();
        frame();
        // The laid-out position leaves the translation out and the global transform includes it,
        // so their difference is the offset as drawn: 10 pixels at scale 1, 20 at scale 2.
        const ui::ComputedNode& laid = *world().get<ui::ComputedNode>(part);
        const ui::UiGlobalTransform& drawn = *world().get<ui::UiGlobalTransform>(part);
        // One logical window pixel is one physical pixel here.
        EXPECT_FLOAT_EQ(drawn.translation.x - laid.position.x, 10.0f * scale);
        EXPECT_FLOAT_EQ(drawn.translation.y - laid.position.y, 0.0f);
        // The position is the box's centre: left 100 plus half of width 80 gives 140, or 280 at
        // scale 2.
        EXPECT_FLOAT_EQ(laid.position.x, (100.0f + 40.0f) * scale);
    }
}

}  // namespace hud_placement_test
}  // namespace
}  // namespace vornhall::toolkit
