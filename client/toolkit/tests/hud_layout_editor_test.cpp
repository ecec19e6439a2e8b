/*
 * Checks moving HUD parts in the layout editor: handles, picking, dragging with snapping,
 * arrow-key nudges, centre guides and what reaches the settings. A press sets Picked. Drag events
 * build a DragRecord whose raw offset adds up the moves and whose shown offset is snapped; the
 * part's translation follows the shown one, and the end of the drag stores it in the settings.
 * LayoutEditor triggers pointer events straight on handles, while LayoutEditorLaidOut sends input
 * events through layout and picking.
 */
#include "client/toolkit/hud_layout_editor.hpp"

#include <limits>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/keyboard.hpp"
#include "engine/input/mouse.hpp"
#include "engine/transform/transform.hpp"

#include "client/toolkit/tests/hud_layout_fixtures.hpp"

namespace vornhall::toolkit {
namespace {
namespace hud_layout_editor_test {

using namespace ecs;
using test::HudWorld;
using ui::PointerButton;

// An unusable stored offset: it counts as 0 when its part is moved, and stays in the settings when
// another part is.
constexpr float editor_nan = std::numeric_limits<float>::quiet_NaN();

// The pointer helpers run no frame. The editor reacts within the trigger call, so Picked, Dragged
// and the settings can be checked at once, while translations, colours, guides and saves are
// checked after a frame().
class LayoutEditor : public HudWorld {
protected:
    void press(Entity handle, PointerButton button = PointerButton::Primary) {
        world().trigger_target(ui::Pointer<ui::Press>{{}, ui::Press{button}}, handle);
    }
    // The delta is the move since the last drag event, in window pixels, so calls in a row add up.
    // At UI scale 2 a delta of 10 moves the part by 5.
    void drag(Entity handle, glm::vec2 delta, PointerButton button = PointerButton::Primary) {
        world().trigger_target(ui::Pointer<ui::Drag>{{}, ui::Drag{button, delta, {}}}, handle);
    }
    void drag_end(Entity handle, PointerButton button = PointerButton::Primary) {
        world().trigger_target(ui::Pointer<ui::DragEnd>{{}, ui::DragEnd{button, {}}}, handle);
    }
    // The keys go down within one frame, so their effects combine, and are lifted afterwards so
    // that the next tap() is a fresh press.
    void tap(const std::vector<input::KeyCode>& keys) {
        for (input::KeyCode key : keys) {
            world().resource<input::InputState>().keys.press(key);
        }
        frame();
        for (input::KeyCode key : keys) {
            world().resource<input::InputState>().keys.release(key);
        }
    }
    void hold(input::KeyCode key) { world().resource<input::InputState>().keys.press(key); }
    // No value means no entry, which differs from an entry of (0, 0): putting a part back stores
    // the latter.
    std::optional<glm::vec2> stored(settings::HudPart part) {
        auto entry = settings().hud.find(part);
        if (entry == settings().hud.end()) {
            return std::nullopt;
        }
        return glm::vec2(entry->second.first, entry->second.second);
    }
    ui::Color border_of(Entity handle) { return world().get<ui::BorderColor>(handle)->left; }
    std::vector<std::pair<bool, ui::Color>> guides() {
        std::vector<std::pair<bool, ui::Color>> out;
        for (auto [guide, colour] : world().query<const Guide&, const ui::BackgroundColor&>()) {
            out.emplace_back(guide.is_vertical, colour.color);
        }
        return out;
    }
};

TEST_F(LayoutEditor, HandlesCoverEveryPartOnlyWhileEditing) {
    const Entity player = spawn_part(settings::HudPart::Player, {200, 500}, {240, 60});
    const Entity tot = spawn_part(settings::HudPart::TargetOfTarget, {700, 400}, {120, 30});
    frame();
    EXPECT_EQ(handle_count(), 0u);

    set_editing(true);
    frame();
    ASSERT_EQ(handle_count(), 2u);
    const Entity handle = handle_of(settings::HudPart::TargetOfTarget);
    EXPECT_EQ(world().parent_of(handle), tot);
    EXPECT_EQ(world().parent_of(handle_of(settings::HudPart::Player)), player);
    EXPECT_EQ(world().get<ui::GlobalZIndex>(handle)->value, 45);
    EXPECT_EQ(world().get<transform::Visibility>(handle)->mode,
              transform::Visibility::Mode::Visible);
    EXPECT_EQ(*world().get<ui::BackgroundColor>(handle),
              ui::BackgroundColor{ui::srgba(0.25f, 0.55f, 1.0f, 0.28f)});
    EXPECT_EQ(*world().get<ui::BorderColor>(handle),
              ui::BorderColor::all(ui::srgba(0.0f, 0.45f, 0.75f, 0.9f)));
    const ui::Node& node = *world().get<ui::Node>(handle);
    EXPECT_EQ(node.position_type, ui::PositionType::Absolute);
    // Pinned at the bottom left with top and right on auto, so the minimum size extends a small
    // part's handle upwards and to the right.
    EXPECT_EQ(node.left, ui::px(0));
    EXPECT_EQ(node.bottom, ui::px(0));
    EXPECT_TRUE(node.top.is_auto());
    EXPECT_TRUE(node.right.is_auto());
    EXPECT_EQ(node.min_width, ui::px(96));
    EXPECT_EQ(node.min_height, ui::px(28));
    EXPECT_EQ(node.border, ui::UiRect::all(ui::px(2)));
    ASSERT_EQ(world().children_of(handle).size(), 1u);
    const Entity label = world().children_of(handle)[0];
    EXPECT_EQ(world().get<ui::Text>(label)->value, "Target of Target");
    EXPECT_EQ(world().get<ui::TextFont>(label)->font_size, 13.0f);
    EXPECT_EQ(*world().get<ui::Pickable>(label), ui::Pickable::ignore());

    frame();
    EXPECT_EQ(handle_count(), 2u) << "an open editor keeps its handles";

    // Leaves a drag open across the closing, which has to discard the record and the pick rather
    // than finish the move.
    press(handle);
    drag(handle, {20, 0});
    ASSERT_TRUE(dragged().record);
    set_editing(false);
    frame();
    EXPECT_EQ(handle_count(), 0u);
    EXPECT_FALSE(world().is_alive(label));
    EXPECT_EQ(dragged(), Dragged{});
    EXPECT_EQ(picked(), Picked{});
    EXPECT_EQ(translation(tot), glm::vec2(0.0f)) << "a drag cut off by closing is not stored";
    EXPECT_TRUE(settings().hud.empty());
}

// Handles are made when an open editor has none, not as each part appears. Chat gets one, and
// CombatLog, spawned while that handle exists, does not. Despawning Chat takes its child handle
// along, the count falls to 0, and the next frame makes a handle for CombatLog.
TEST_F(LayoutEditor, WaitsForPartsWhileEditingWithoutHandles) {
    set_editing(true);
    frame();
    EXPECT_EQ(handle_count(), 0u);
    const Entity chat = spawn_part(settings::HudPart::Chat, {200, 400}, {300, 150});
    frame();
    EXPECT_EQ(handle_count(), 1u);
    spawn_part(settings::HudPart::CombatLog, {800, 400}, {300, 150});
    frame();
    EXPECT_EQ(handle_count(), 1u) << "a part spawned under an open editor waits for reopening";
    world().despawn(chat);
    frame();
    EXPECT_EQ(handle_count(), 1u);
    EXPECT_FALSE(handle_of(settings::HudPart::CombatLog).is_null());
}

/// A press on a handle and what it leaves behind.
struct PressCase {
    std::string name;
    PointerButton button;
    // hud and drag are the state before the press; chat_entry, drag_after and saves are what it
    // should lead to.
    settings::HudLayout hud;
    std::optional<DragRecord> drag;
    std::optional<glm::vec2> chat_entry;
    std::optional<DragRecord> drag_after;
    int saves = 0;
};

// All three buttons pick, but of these the secondary one alone changes the settings. It stores (0,
// 0) even where there was no entry, and drops the drag record if that belongs to the pressed part.
TEST_F(LayoutEditor, PressesPickAndTheSecondaryButtonPutsBack) {
    spawn_part(settings::HudPart::Chat, {200, 400}, {300, 150});
    spawn_part(settings::HudPart::Target, {700, 200}, {200, 50});
    set_editing(true);
    frame();
    const DragRecord target_drag{{30, 0}, {32, 0}, settings::HudPart::Target, false, false};
    const DragRecord chat_drag{{30, 0}, {32, 0}, settings::HudPart::Chat, false, false};
    const std::vector<PressCase> cases = {
        {"primary picks",
         PointerButton::Primary,
         {{settings::HudPart::Chat, {8, 8}}},
         {},
         glm::vec2(8, 8),
         {},
         0},
        {"middle only picks", PointerButton::Middle, {}, {}, std::nullopt, {}, 0},
        {"secondary adds a (0, 0) entry", PointerButton::Secondary, {}, {}, glm::vec2(0, 0), {}, 1},
        {"secondary replaces the entry",
         PointerButton::Secondary,
         {{settings::HudPart::Chat, {40, -16}}},
         {},
         glm::vec2(0, 0),
         {},
         1},
        {"another part's drag goes on",
         PointerButton::Secondary,
         {},
         target_drag,
         glm::vec2(0, 0),
         target_drag,
         1},
        {"the part's own drag is dropped",
         PointerButton::Secondary,
         {},
         chat_drag,
         glm::vec2(0, 0),
         {},
         1},
    };
    for (const PressCase& c : cases) {
        SCOPED_TRACE(c.name);
        settings().hud = c.hud;
        dragged().record = c.drag;
        // Starts from another part's pick, so the press has to change it for the check to pass.
        picked().part = settings::HudPart::Target;
        // Runs before the count is read, so a save caused by the setup is not put down to the
        // press.
        frame();
        const int saves_before = saves();
        press(handle_of(settings::HudPart::Chat), c.button);
        EXPECT_EQ(picked().part, settings::HudPart::Chat);
        EXPECT_EQ(stored(settings::HudPart::Chat), c.chat_entry);
        EXPECT_EQ(dragged().record, c.drag_after);
        frame();
        EXPECT_EQ(saves() - saves_before, c.saves);
    }
}

// The first drag starts from the stored 64 and reaches 64 + 16 = 80. Putting the part back stores
// 0 and drops the record, so the next move gives 0 + 16 = 16; a record that lived on would give
// 96.
TEST_F(LayoutEditor, ADragRestartsFromThePutBackPlace) {
    spawn_part(settings::HudPart::Chat, {200, 400}, {300, 150});
    settings().hud = {{settings::HudPart::Chat, {64, 0}}};
    set_editing(true);
    frame();
    const Entity handle = handle_of(settings::HudPart::Chat);
    press(handle);
    drag(handle, {16, 0});
    EXPECT_EQ(dragged().record->raw, glm::vec2(80, 0));
    press(handle, PointerButton::Secondary);
    EXPECT_FALSE(dragged().record);
    drag(handle, {16, 0});
    EXPECT_EQ(dragged().record->raw, glm::vec2(16, 0));
}

TEST_F(LayoutEditor, ThePickedHandleTurnsAmber) {
    spawn_part(settings::HudPart::Player, {200, 500}, {240, 60});
    spawn_part(settings::HudPart::Focus, {700, 400}, {120, 30});
    set_editing(true);
    frame();
    const Entity player = handle_of(settings::HudPart::Player);
    const Entity focus = handle_of(settings::HudPart::Focus);
    const ui::Color amber = ui::srgba(1.0f, 0.85f, 0.3f, 0.95f);
    const ui::Color blue = ui::srgba(0.0f, 0.45f, 0.75f, 0.9f);
    EXPECT_EQ(border_of(player), blue);
    press(player);
    frame();
    EXPECT_EQ(border_of(player), amber);
    EXPECT_EQ(border_of(focus), blue);
    // The middle button moves the pick too, and the old handle has to turn blue in the same frame
    // as the new one turns amber.
    press(focus, PointerButton::Middle);
    frame();
    EXPECT_EQ(border_of(player), blue);
    EXPECT_EQ(border_of(focus), amber);

    // Pressing the picked handle again marks the pick changed but rewrites no border.
    press(focus);
    world().increment_change_tick();
    const FrameWrites writes = count_frame_writes(app);
    EXPECT_EQ(border_of(focus), amber);
    EXPECT_FALSE(writes.by_type.contains("BorderColor")) << writes.describe();

    set_editing(false);
    frame();
    set_editing(true);
    frame();
    EXPECT_EQ(border_of(handle_of(settings::HudPart::Focus)), blue)
        << "the editor opens with no pick";
}

/// One drag of a part along x in a window of `window` (UI pixels), from its stored offset.
struct SnapCase {
    std::string name;
    // The part's centre in UI pixels without any offset. With half its width in the next field,
    // the left edge starts at base - half.
    float base;
    float half;
    std::vector<float> moves;
    // The summed offset, kept inside the window but not snapped; the next field is the same offset
    // after snapping.
    float raw;
    float shown;
    bool on_middle = false;
    std::optional<float> stored = std::nullopt;
    float window = 1000.0f;
    float ui_scale = 1.0f;
};

TEST_F(LayoutEditor, DraggingSnapsToTheGridAndTheMiddle) {
    // The window's edge outranks the grid. At width 1003 the left edge stops at 903; rounding it
    // to 904 would push the right edge out, so shown stays 803. A part wider than the window keeps
    // its left edge at 0 whichever way it is dragged.
    const std::vector<SnapCase> cases = {
        {"worked example: edge 113 goes to 112", 150, 50, {13}, 13, 12},
        {"worked example: near the middle", 480, 40, {15}, 15, 20, true},
        {"exactly 8 from the middle snaps to it", 480, 40, {12}, 12, 20, true},
        {"8.01 from the middle snaps to the grid", 480, 40, {11.99f}, 11.99f, 8},
        {"edge at 20 rounds up to 24", 10, 10, {20}, 20, 24},
        {"edge at 19.9 rounds down to 16", 10, 10, {19.9f}, 19.9f, 16},
        {"far left stops at the left edge", 150, 100, {-1000}, -50, -50},
        {"wider than the window: pinned left", 500, 600, {-300}, 100, 100},
        {"wider than the window, dragged right", 500, 600, {300}, 100, 100},
        {"flush with the right edge, off the grid", 150, 50, {2000}, 803, 803, false,
         std::nullopt, 1003},
        {"UI scale 2 follows the pointer", 150, 50, {10}, 5, 4, false, std::nullopt, 1000, 2},
        {"starts from the stored offset", 150, 50, {3}, 43, 44, false, 40.0f},
        {"a stored NaN starts from 0", 150, 50, {13}, 13, 12, false, editor_nan},
        {"moves accumulate unsnapped", 150, 50, {3, 3, 3}, 9, 12},
    };
    for (const SnapCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The size is multiplied by the scale, so the window stays c.window by 600 in UI pixels
        // and the expected numbers need no scaling.
        set_window(glm::vec2(c.window, 600.0f) * c.ui_scale, c.ui_scale);
        settings().hud.clear();
        if (c.stored) {
            settings().hud[settings::HudPart::Hotbar] = {*c.stored, 0.0f};
        }
        // The top edge (108 − 12) sits on the grid, so y stays put.
        const Entity part = spawn_part(settings::HudPart::Hotbar, {c.base, 108.0f},
                                       {c.half * 2.0f, 24.0f}, c.ui_scale);
        set_editing(true);
        frame();
        // Snapping the running offset itself would lose small moves: 3 would become 4, and 4 + 3 =
        // 7 would become 4 again. Kept apart, raw reaches 9, and the edge 109 goes to 112, shown
        // 12.
        for (float move : c.moves) {
            drag(handle_of(settings::HudPart::Hotbar), {move, 0.0f});
        }
        ASSERT_TRUE(dragged().record);
        const DragRecord& record = *dragged().record;
        EXPECT_FLOAT_EQ(record.raw.x, c.raw);
        EXPECT_FLOAT_EQ(record.shown.x, c.shown);
        EXPECT_EQ(record.shown.y, 0.0f);
        EXPECT_EQ(record.on_middle_x, c.on_middle);
        EXPECT_FALSE(record.on_middle_y);
        EXPECT_EQ(picked().part, settings::HudPart::Hotbar);
        frame();
        EXPECT_FLOAT_EQ(translation(part).x, c.shown) << "the part follows the drag live";
        // Closing drops the open record, so the next case starts from its own stored offset and
        // not from this drag.
        set_editing(false);
        frame();
        world().despawn(part);
    }
}

TEST_F(LayoutEditor, DroppingStoresTheShownOffsetOnce) {
    const Entity part = spawn_part(settings::HudPart::Party, {150, 300}, {100, 200});
    // NaN is unequal to itself, so comparing settings by value would find a change in each frame.
    // The last save count below would show such repeats.
    settings().hud = {{settings::HudPart::Player, {editor_nan, 0}}};
    set_editing(true);
    frame();
    const Entity handle = handle_of(settings::HudPart::Party);
    const int before = saves();
    // Each move gets a frame of its own, so saving per move would show up in the count.
    for (int i = 0; i < 5; ++i) {
        drag(handle, {3, 0});
        frame();
    }
    EXPECT_EQ(saves(), before) << "a drag in progress changes no settings";
    EXPECT_FALSE(stored(settings::HudPart::Party));
    drag_end(handle);
    EXPECT_FALSE(dragged().record);
    // raw 15: the left edge 115 goes to 112.
    EXPECT_EQ(stored(settings::HudPart::Party), glm::vec2(12, 0));
    frame();
    EXPECT_EQ(saves(), before + 1);
    EXPECT_EQ(translation(part), glm::vec2(12, 0));
    EXPECT_TRUE(settings().hud.contains(settings::HudPart::Player)) << "a NaN entry is kept";
    frame();
    EXPECT_EQ(saves(), before + 1);
}

TEST_F(LayoutEditor, OnlyThePrimaryButtonDrags) {
    spawn_part(settings::HudPart::Party, {150, 300}, {100, 200});
    spawn_part(settings::HudPart::Focus, {700, 300}, {100, 40});
    set_editing(true);
    frame();
    const Entity party = handle_of(settings::HudPart::Party);
    drag(party, {40, 0}, PointerButton::Secondary);
    drag(party, {40, 0}, PointerButton::Middle);
    EXPECT_FALSE(dragged().record);
    drag_end(party, PointerButton::Secondary);
    EXPECT_TRUE(settings().hud.empty()) << "a drag end without record stores nothing";

    // A drag end of any button on any handle ends a primary drag in progress.
    drag(party, {40, 0});
    // The offset goes to the part named in the record, Party, and not to Focus, whose handle got
    // the event.
    drag_end(handle_of(settings::HudPart::Focus), PointerButton::Middle);
    EXPECT_FALSE(dragged().record);
    // The left edge 140 rounds up to 144.
    EXPECT_EQ(stored(settings::HudPart::Party), glm::vec2(44, 0));
}

/// Arrow keys pressed in one frame and where they leave the picked part.
struct NudgeCase {
    std::string name;
    std::vector<input::KeyCode> keys;
    bool shift = false;
    std::optional<glm::vec2> from;
    glm::vec2 to;
    int saves = 1;
};

// A press moves the part by 1, or by 8 with shift, starting from its stored offset. The result is
// clamped but not snapped: 5 + 8 = 13 stops at 10. Opposite keys cancel on their axis, and with no
// move left nothing is saved. One NaN coordinate resets both, so (NaN, 7) nudged down gives (0,
// 1), not (0, 8).
TEST_F(LayoutEditor, ArrowKeysNudgeThePickedPart) {
    using input::KeyCode;
    // Base centre (500, 570), half (50, 20): the bottom edge is 10 px away.
    spawn_part(settings::HudPart::CastBar, {500, 570}, {100, 40});
    set_editing(true);
    frame();
    const std::vector<NudgeCase> cases = {
        {"left", {KeyCode::ArrowLeft}, false, std::nullopt, {-1, 0}},
        {"right from the stored offset", {KeyCode::ArrowRight}, false, glm::vec2(5, 3), {6, 3}},
        {"left and right cancel",
         {KeyCode::ArrowLeft, KeyCode::ArrowRight},
         false,
         glm::vec2(5, 3),
         {5, 3},
         0},
        {"left, right and up: up only",
         {KeyCode::ArrowLeft, KeyCode::ArrowRight, KeyCode::ArrowUp},
         false,
         glm::vec2(5, 3),
         {5, 2}},
        {"shift moves 8", {KeyCode::ArrowUp}, true, glm::vec2(0, 0), {0, -8}},
        {"shift down stops at the bottom edge",
         {KeyCode::ArrowDown},
         true,
         glm::vec2(0, 5),
         {0, 10}},
        {"a NaN offset starts from 0",
         {KeyCode::ArrowDown},
         false,
         glm::vec2(editor_nan, 7),
         {0, 1}},
        {"nudging does not snap", {KeyCode::ArrowRight}, false, glm::vec2(-0.5f, 0), {0.5f, 0}},
    };
    for (const NudgeCase& c : cases) {
        SCOPED_TRACE(c.name);
        settings().hud.clear();
        if (c.from) {
            settings().hud[settings::HudPart::CastBar] = {c.from->x, c.from->y};
        }
        picked().part = settings::HudPart::CastBar;
        if (c.shift) {
            hold(KeyCode::ShiftRight);
        }
        const int before = saves();
        tap(c.keys);
        // A shift left down would make the next case move by 8 instead of 1.
        world().resource<input::InputState>().keys.release(KeyCode::ShiftRight);
        EXPECT_EQ(stored(settings::HudPart::CastBar), c.to);
        EXPECT_EQ(saves() - before, c.saves);
    }
}

TEST_F(LayoutEditor, NudgingNeedsAPickAnOpenEditorAndNoDrag) {
    using input::KeyCode;
    spawn_part(settings::HudPart::CastBar, {500, 300}, {100, 40});
    frame();
    picked().part = settings::HudPart::CastBar;
    tap({KeyCode::ArrowLeft});
    EXPECT_TRUE(settings().hud.empty()) << "editor closed";

    set_editing(true);
    frame();
    picked().part.reset();
    tap({KeyCode::ArrowLeft});
    EXPECT_TRUE(settings().hud.empty()) << "nothing picked";

    // Dragging also picks CastBar, so the open drag is what blocks the key. The left edge 450 + 24
    // = 474 goes to 472, hence the shown 22, which the key must not change.
    drag(handle_of(settings::HudPart::CastBar), {24, 0});
    tap({KeyCode::ArrowLeft});
    EXPECT_TRUE(settings().hud.empty()) << "during a drag";
    EXPECT_EQ(dragged().record->shown.x, 22.0f);

    // No Player part was spawned, so the pick names something the editor cannot move.
    picked().part = settings::HudPart::Player;
    dragged().record.reset();
    tap({KeyCode::ArrowLeft});
    EXPECT_TRUE(settings().hud.empty()) << "the picked part has no node";

    picked().part = settings::HudPart::CastBar;
    hold(KeyCode::ArrowLeft);
    // Ends the fresh press but leaves the key down, so the two frames below see a held key.
    world().resource<input::InputState>().keys.clear();
    frame();
    frame();
    EXPECT_TRUE(settings().hud.empty()) << "a held key is no press";
}

TEST_F(LayoutEditor, GuidesShowWhileDraggingAndLightWhenCentred) {
    const ui::Color lit = ui::srgba(1.0f, 0.85f, 0.3f, 0.9f);
    const ui::Color unlit = ui::srgba(0.0f, 0.45f, 0.75f, 0.3f);
    // Centred horizontally once moved 20 px; its top edge stays off the middle row.
    spawn_part(settings::HudPart::Zizor, {480, 100}, {80, 40});
    set_editing(true);
    frame();
    EXPECT_TRUE(guides().empty());
    const Entity handle = handle_of(settings::HudPart::Zizor);
    // The centre at 495 is 5 from the middle at 500, so x snaps to it. The guides spawn unlit all
    // the same and light up in the frame after, hence the second frame() further down.
    drag(handle, {15, 0});
    frame();
    using Lines = std::vector<std::pair<bool, ui::Color>>;
    EXPECT_EQ(guides(), (Lines{{true, unlit}, {false, unlit}})) << "spawned unlit";
    for (auto [node, guide] : world().query<const ui::Node&, const Guide&>()) {
        EXPECT_EQ(guide.is_vertical ? node.left : node.top, ui::percent(50));
    }
    frame();
    EXPECT_EQ(guides(), (Lines{{true, lit}, {false, unlit}}));
    // The centre's y becomes 100 + 195 = 295, within 8 of 300, while x keeps its 15, so both lines
    // light. The next move takes x to 15 - 100 = -85 and puts out the vertical one.
    drag(handle, {0, 195});
    frame();
    EXPECT_EQ(guides(), (Lines{{true, lit}, {false, lit}}));
    drag(handle, {-100, 0});
    frame();
    EXPECT_EQ(guides(), (Lines{{true, unlit}, {false, lit}}));
    drag_end(handle);
    frame();
    EXPECT_TRUE(guides().empty());

    // Brings the guides back with a new drag, so that closing the editor has something to remove.
    drag(handle, {15, 0});
    frame();
    EXPECT_EQ(guides().size(), 2u);
    set_editing(false);
    frame();
    frame();
    EXPECT_TRUE(guides().empty()) << "closing the editor removes them";
}

TEST_F(LayoutEditor, AnIdleOpenEditorWritesNothing) {
    spawn_part(settings::HudPart::Player, {200, 500}, {240, 60});
    spawn_part(settings::HudPart::Chat, {200, 300}, {240, 100});
    settings().hud = {{settings::HudPart::Chat, {8, -16}}};
    set_editing(true);
    frame();
    // A pick, a drag and a drop come first, so the zero holds for an editor that has been used and
    // not just for a fresh one. The two frames after them let the save and the new offset settle
    // before counting.
    press(handle_of(settings::HudPart::Chat));
    drag(handle_of(settings::HudPart::Chat), {9, 0});
    drag_end(handle_of(settings::HudPart::Chat));
    frame();
    frame();
    const FrameWrites writes = count_frame_writes(app, 3);
    EXPECT_EQ(writes.total, 0u) << writes.describe();
}

TEST_F(LayoutEditor, LeavingTheWorldMidDragClearsEverything) {
    spawn_part(settings::HudPart::Zizor, {480, 100}, {80, 40});
    set_editing(true);
    frame();
    drag(handle_of(settings::HudPart::Zizor), {15, 0});
    frame();
    ASSERT_EQ(guides().size(), 2u);
    // The drag is not ended and the editor is not closed; the change of state alone has to clear
    // guides, record and pick without storing the offset.
    world().resource<NextState<base::AppState>>().set(base::AppState::Lobby);
    frame();
    EXPECT_TRUE(guides().empty());
    EXPECT_EQ(dragged(), Dragged{});
    EXPECT_EQ(picked(), Picked{});
    EXPECT_TRUE(settings().hud.empty());
}

/// The editor driven through the UI layer's real layout and picking.
class LayoutEditorLaidOut : public HudWorld {
protected:
    LayoutEditorLaidOut() : HudWorld(true) {}
    // Queues the event; unlike the triggers in LayoutEditor, it has no effect until a frame runs.
    void send(input::InputEvent event) {
        world().resource<input::PendingInput>().events.push_back(std::move(event));
    }
    void move_to(glm::vec2 at) {
        send(input::CursorMoved{at});
        frame();
    }
    void mouse(bool down) {
        send(input::MouseButtonInput{input::mouse_buttons::left, down});
        frame();
    }
    Entity spawn_box(settings::HudPart part, float left, float top, float width, float height) {
        ui::Node box;
        box.position_type = ui::PositionType::Absolute;
        box.left = ui::px(left);
        box.top = ui::px(top);
        box.width = ui::px(width);
        box.height = ui::px(height);
        return world().spawn(box, HudMovable{part});
    }
    ui::Rect rect_of(Entity e) { return world().get<ui::ComputedNode>(e)->rect(); }
};

TEST_F(LayoutEditorLaidOut, HandlesAreAtLeast96By28FromTheBottomLeft) {
    const Entity empty = spawn_box(settings::HudPart::Focus, 300, 200, 0, 0);
    const Entity bar = spawn_box(settings::HudPart::Hotbar, 300, 500, 400, 48);
    // The handle is a child of the bar and would inherit its hidden state; its own Visible mode
    // keeps it showing.
    world().insert(bar, transform::Visibility{transform::Visibility::Mode::Hidden});
    set_editing(true);
    frame();
    // The handles exist after the first frame; the second lets layout settle before their rects
    // are read.
    frame();
    const ui::Rect small = rect_of(handle_of(settings::HudPart::Focus));
    // A part without size still needs something to grab: the handle runs 96 right and 28 up from
    // (300, 200), so y goes from 172 to 200. The bar, 400 by 48, exceeds the minimum and its
    // handle matches it exactly.
    EXPECT_EQ(small.min, glm::vec2(300, 200 - 28));
    EXPECT_EQ(small.max, glm::vec2(300 + 96, 200));
    EXPECT_EQ(rect_of(handle_of(settings::HudPart::Hotbar)).min, rect_of(bar).min);
    EXPECT_EQ(rect_of(handle_of(settings::HudPart::Hotbar)).max, rect_of(bar).max);
    EXPECT_FALSE(world().get<ui::ComputedNode>(bar)->is_visible);
    EXPECT_TRUE(world().get<ui::ComputedNode>(handle_of(settings::HudPart::Hotbar))->is_visible)
        << "a hidden part's handle still shows";
    (void)empty;
}

TEST_F(LayoutEditorLaidOut, APointerDragMovesAndStoresThePart) {
    const Entity bar = spawn_box(settings::HudPart::Hotbar, 296, 500, 400, 48);
    set_editing(true);
    frame();
    frame();
    move_to({400, 520});
    mouse(true);
    EXPECT_EQ(world().resource<Picked>().part, settings::HudPart::Hotbar);
    // Two moves in a row: (13, 0) and (7, 3) must add up to the raw (20, 3).
    move_to({413, 520});
    move_to({420, 523});
    ASSERT_TRUE(dragged().record);
    EXPECT_EQ(dragged().record->raw, glm::vec2(20, 3));
    // Left edge 316 → 320, top edge 503 → 504; the centre is 20 px from the middle.
    EXPECT_EQ(dragged().record->shown, glm::vec2(24, 4));
    EXPECT_EQ(translation(bar), glm::vec2(24, 4));
    // Lifting the button ends the drag, which stores the shown (24, 4) and not the raw offset.
    mouse(false);
    EXPECT_FALSE(dragged().record);
    EXPECT_EQ(settings().hud, (settings::HudLayout{{settings::HudPart::Hotbar, {24.0f, 4.0f}}}));
}

}  // namespace hud_layout_editor_test
}  // namespace
}  // namespace vornhall::toolkit
