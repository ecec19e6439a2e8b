/*
 * Feeds raw pointer, wheel and keyboard events into a small interface and checks what they hit,
 * which observers they reach and how focus, dragging and scrolling respond. Events are queued in
 * PendingInput and take effect when a frame runs, sometimes spread over several frames, so the
 * number of frame() calls between steps is part of each test. Observers append lines to a shared
 * Trail resource, whose order is the order in which they ran. Layout and stacking reach picking
 * one frame late, which is why several tests run two frames after changing a node.
 */
#include <string>
#include <vector>

#include <fmt/format.h>
#include <glm/trigonometric.hpp>
#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/ui_plugin.hpp"

namespace vornhall::ui {
namespace {
namespace events_test {

using namespace vornhall::ecs;

// Holds what the observers have seen, oldest first. A test clears it between phases, since
// observers stay registered and go on writing.
struct Trail {
    std::vector<std::string> steps;
};

// Absolute placement takes the box out of the flex flow, so siblings can overlap and keep the
// exact coordinates the tests aim at. The position is relative to the parent.
Node box(float x, float y, float w, float h) {
    Node n;
    n.position_type = PositionType::Absolute;
    n.left = px(x);
    n.top = px(y);
    n.width = px(w);
    n.height = px(h);
    return n;
}

// Builds the shared scene in window pixels: the panel covers 0..200 in both directions, the button
// inside it 50..150 × 50..100, and the overlay 100..300 × 0..200.
class UiEvents : public ::testing::Test {
protected:
    UiEvents() {
        app.add_plugins(input::InputPlugin{}, UiPlugin{});
        world().insert_resource(UiSurface{glm::vec2(400.0f, 300.0f), 1.0f});
        world().init_resource<Trail>();
        root = spawn("root", Node{}, Entity::null());
        // The root would otherwise be hit wherever nothing else is, and no point of the window
        // would count as empty.
        world().insert(root, Pickable::ignore());
        panel = spawn("panel", box(0, 0, 200, 200), root);
        button = spawn("button", box(50, 50, 100, 50), panel);
        overlay = spawn("overlay", box(100, 0, 200, 200), root);
        // The overlay is spawned after the panel and would lie above it, so it is pushed below for
        // the start.
        world().insert(overlay, ZIndex{-1});
        // Lays the scene out once, so that the first pointer move in a test already has nodes to
        // be picked against.
        frame();
    }

    World& world() { return app.world(); }
    // A null parent leaves the entity as a root. The name is what the recorded trail lines print.
    Entity spawn(const char* name, Node node, Entity parent) {
        Entity e = world().spawn(std::move(node), Name{name});
        if (!parent.is_null()) {
            EXPECT_TRUE(world().set_parent(e, parent));
        }
        return e;
    }
    // Only queues the event; nothing reacts until the next frame().
    void send(input::InputEvent event) {
        world().resource<input::PendingInput>().events.push_back(std::move(event));
    }
    void move_to(float x, float y) { send(input::CursorMoved{glm::vec2(x, y)}); }
    void mouse(bool pressed) { send(input::MouseButtonInput{input::mouse_buttons::left, pressed}); }
    // Queues a press and its release together, so one call is a complete keystroke. Observers that
    // count keys have to look at the state, or they see each one twice.
    void key(input::KeyCode code, input::NamedKey named = input::NamedKey::Unidentified) {
        send(input::KeyboardInput{code, input::named_key(named), input::ButtonState::Pressed});
        send(input::KeyboardInput{code, input::named_key(named), input::ButtonState::Released});
    }
    void frame() {
        world().increment_change_tick();
        app.update();
        // NOTE: writes made between frames then count as newer than every system's last run.
        world().increment_change_tick();
    }
    // Returns a copy, topmost entity first, whereas trail() hands out the live list, which a test
    // can hold on to across frames.
    std::vector<Entity> hits() { return world().resource<HoverMap>().hits; }
    std::vector<std::string>& trail() { return world().resource<Trail>().steps; }
    /// Records `what` for every `Pointer<E>` reaching `e`.
    template <class E>
    void record(Entity e, std::string what, bool stop = false) {
        // The text is captured by value because the observer outlives this call. The name comes
        // from the trigger's target, so a bubbling event prints the entity it has reached, not the
        // one under the pointer.
        world().observe(e, [what, stop](Trigger<Pointer<E>> t, World& w) {
            w.resource<Trail>().steps.push_back(
                fmt::format("{} at {}", what, w.get<Name>(t.target())->value));
            // Stops the event from climbing to the parents. Other observers on the same entity
            // still run.
            if (stop) {
                t.propagate(false);
            }
        });
    }

    /// Records the button's drags ("drag <delta> <distance>", across) and their end ("end
    /// <distance>").
    void record_drags() {
        world().observe(button, [](Trigger<Pointer<Drag>> t, ResMut<Trail> trail) {
            // Delta is the movement since the previous drag event and distance the total since the
            // press, so distance is the running sum of the deltas.
            trail->steps.push_back(
                fmt::format("drag {} {}", t->event.delta.x, t->event.distance.x));
        });
        world().observe(button, [](Trigger<Pointer<DragEnd>> t, ResMut<Trail> trail) {
            trail->steps.push_back(fmt::format("end {}", t->event.distance.x));
        });
    }

    App app;
    Entity root;
    Entity panel;
    Entity button;
    Entity overlay;
};

TEST_F(UiEvents, PickingHonoursStackOrderAndPickFlags) {
    move_to(60, 60);
    frame();
    // The button blocks what lies below it by default, so the panel is missing although it also
    // covers this point.
    EXPECT_EQ(hits(), (std::vector<Entity>{button}));
    EXPECT_TRUE(world().resource<HoverMap>().is_over_interface);

    // The first flag is whether the node blocks those below, the second whether it can be hit
    // itself. With blocking off, the panel appears behind the button.
    world().insert(button, Pickable{false, true});
    frame();
    EXPECT_EQ(hits(), (std::vector<Entity>{button, panel}));

    // The overlay is below the panel until its z-index lifts it.
    move_to(150, 150);
    // Here the panel and the overlay both cover the point, and the button ends above it at y =
    // 100, so the stack order decides.
    frame();
    EXPECT_EQ(hits(), (std::vector<Entity>{panel}));
    // NOTE: picking uses the stack of the frame before (stacking runs after Update).
    world().insert(overlay, ZIndex{1});
    frame();
    frame();
    EXPECT_EQ(hits(), (std::vector<Entity>{overlay}));
    // Unlike the z-index, the pick flags apply in the very next frame, since they don't pass
    // through the stack.
    world().insert(overlay, Pickable::ignore());
    frame();
    EXPECT_EQ(hits(), (std::vector<Entity>{panel}));

    // Only the ignored root is under the cursor here.
    move_to(350, 250);
    frame();
    EXPECT_TRUE(hits().empty());
    EXPECT_FALSE(world().resource<HoverMap>().is_over_interface);

    // Hidden nodes and nodes clipped away are not picked.
    world().insert(overlay, Pickable{}, transform::Visibility{transform::Visibility::Mode::Hidden});
    // At this point the overlay is the only node besides the ignored root. Its flags were reset to
    // the default above, so only its being hidden keeps it out of the hits.
    move_to(250, 100);
    frame();
    frame();
    EXPECT_TRUE(hits().empty());
}

TEST_F(UiEvents, PickingFollowsTheUiTransform) {
    // The button (50..150 × 50..100) turned a quarter about its centre covers 75..125 × 25..125.
    UiTransform turn;
    turn.rotation = glm::radians(90.0f);
    world().insert(button, turn);
    // Inside the button's layout box but left of the turned shape, which starts at x = 75. The
    // next point, at y = 30, is the reverse: outside the box and inside the shape.
    move_to(60, 60);
    frame();
    frame();
    EXPECT_EQ(hits(), (std::vector<Entity>{panel}));
    move_to(100, 30);
    frame();
    EXPECT_EQ(hits(), (std::vector<Entity>{button}));
    turn.rotation = 0.0f;
    turn.translation = Val2{px(100), px(0)};
    world().insert(button, turn);
    // Moved by 100 pixels, the button covers 150..250 × 50..100. This point lies outside its old
    // box, which ended at x = 150.
    move_to(160, 60);
    frame();
    frame();
    EXPECT_EQ(hits(), (std::vector<Entity>{button}));
}

TEST_F(UiEvents, WorldHitsFollowTheInterfaceUnlessItBlocks) {
    const Entity unit = world().spawn(Name{"unit"});
    // The unit has no node. It stands for something in the world that was hit by other means, and
    // is appended below the interface's own hits.
    world().insert_resource(WorldHits{{unit}});
    move_to(350, 250);
    frame();
    EXPECT_EQ(hits(), (std::vector<Entity>{unit}));
    EXPECT_FALSE(world().resource<HoverMap>().is_over_interface);
    // Both nodes let the hit through, so the unit is reached behind them, yet the pointer still
    // counts as being over the interface.
    world().insert(button, Pickable{false, true});
    world().insert(panel, Pickable{false, true});
    move_to(60, 60);
    frame();
    EXPECT_EQ(hits(), (std::vector<Entity>{button, panel, unit}));
    EXPECT_TRUE(world().resource<HoverMap>().is_over_interface);
    // Blocking without being hit itself: the panel drops out of the list and still cuts off the
    // unit below it.
    world().insert(panel, Pickable{true, false});
    frame();
    EXPECT_EQ(hits(), (std::vector<Entity>{button}));
}

TEST_F(UiEvents, PointerEventsBubbleUntilStopped) {
    record<Click>(button, "button click");
    record<Click>(panel, "panel click");
    // The root ignores picking and yet receives the click, because bubbling follows the parent
    // links and not the list of hits.
    record<Click>(root, "root click");
    // The panel is not among the hits while the button covers it; its Over and Out events arrive
    // by way of the button.
    record<Over>(panel, "panel over");
    record<Out>(panel, "panel out");
    move_to(60, 60);
    mouse(true);
    frame();
    mouse(false);
    frame();
    EXPECT_EQ(trail(), (std::vector<std::string>{"panel over at panel", "button click at button",
                                                 "panel click at panel", "root click at root"}));
    trail().clear();
    // Added beside the observers from before, which remain. The button's first observer still
    // runs, and the panel and root no longer hear of the click.
    record<Click>(button, "stopper", true);
    mouse(true);
    frame();
    mouse(false);
    frame();
    EXPECT_EQ(trail(), (std::vector<std::string>{"button click at button", "stopper at button"}));
    trail().clear();
    // Press on the button, release elsewhere: no click.
    mouse(true);
    frame();
    move_to(350, 250);
    mouse(false);
    frame();
    EXPECT_EQ(trail(), (std::vector<std::string>{"panel out at panel"}));
}

TEST_F(UiEvents, APickableSpanIsHitOnItsOwnGlyphsAndItsClicksReachTheText) {
    const Entity text = spawn("text", box(0, 220, 390, 40), root);
    world().insert(text, Text{"plain "}, ZIndex{5});
    // The spans have no node of their own and are laid out as sections of the text: 0 is the text
    // itself, 1 the link and 2 the tail, in child order. Only the link is given a Pickable.
    const Entity link = world().spawn(TextSpan{"link"}, Name{"link"}, Pickable{});
    const Entity tail = world().spawn(TextSpan{" tail"}, Name{"tail"});
    ASSERT_TRUE(world().set_parent(link, text));
    ASSERT_TRUE(world().set_parent(tail, text));
    frame();
    const TextLayoutInfo& info = *world().get<TextLayoutInfo>(text);
    const ComputedNode& node = *world().get<ComputedNode>(text);
    // NOTE: a glyph's middle: a little right of its pen, a little above its baseline.
    auto middle_of = [&](std::uint32_t section) {
        for (const PositionedGlyph& glyph : info.glyphs) {
            if (glyph.section == section) {
                // Adds up the node's corner, its border and padding, and the glyph's pen to get
                // window coordinates. Y grows downwards, so going above the baseline means
                // subtracting.
                return node.top_left() +
                       glm::vec2(node.border.left + node.padding.left,
                                 node.border.top + node.padding.top) +
                       glyph.pen + glm::vec2(glyph.size * 0.2f, -glyph.size * 0.3f);
            }
        }
        // Reports the failure without leaving the lambda, which still has to return a point.
        ADD_FAILURE() << "no glyph of section " << section;
        return glm::vec2(0.0f);
    };
    struct Case {
        std::uint32_t section;
        std::vector<Entity> hits;
    };
    // The tail without a Pickable gives just the text, while the link is listed in front of the
    // text it belongs to and doesn't block it.
    for (const Case& c : {Case{0, {text}}, Case{1, {link, text}}, Case{2, {text}}}) {
        const glm::vec2 at = middle_of(c.section);
        move_to(at.x, at.y);
        frame();
        EXPECT_EQ(hits(), c.hits) << "over section " << c.section;
    }
    // Registered after the loop above, whose pass over the link would otherwise leave its own
    // entries in the trail. The pointer rests on the tail now, so moving to the link is a fresh
    // Over.
    record<Click>(link, "link click");
    record<Click>(text, "text click");
    record<Over>(link, "link over");
    record<Out>(link, "link out");
    const glm::vec2 on_link = middle_of(1);
    move_to(on_link.x, on_link.y);
    frame();
    mouse(true);
    frame();
    mouse(false);
    frame();
    const glm::vec2 on_tail = middle_of(2);
    move_to(on_tail.x, on_tail.y);
    frame();
    EXPECT_EQ(trail(), (std::vector<std::string>{"link over at link", "link click at link",
                                                 "text click at text", "link out at link"}));
}

TEST_F(UiEvents, DragsReportMovementAndDrops) {
    // A reference to the live list, so the check at the end sees what was added in between.
    std::vector<std::string>& steps = trail();
    record_drags();
    world().observe(overlay, [](Trigger<Pointer<DragDrop>> t, World& w) {
        w.resource<Trail>().steps.push_back(
            fmt::format("drop {} on overlay", w.get<Name>(t->event.dragged)->value));
    });
    world().insert(overlay, ZIndex{1});
    move_to(60, 60);
    frame();
    mouse(true);
    frame();
    // From 60 to 80 is a delta of 20. The next move to 250 adds 170, for a distance of 190 from
    // the press. Each move has its own frame, which gives each its own drag event.
    move_to(80, 60);
    frame();
    move_to(250, 100);
    frame();
    mouse(false);
    frame();
    // The drop is reported to the overlay under the pointer before the button hears that its drag
    // has ended.
    EXPECT_EQ(steps, (std::vector<std::string>{"drag 20 20", "drag 170 190",
                                               "drop button on overlay", "end 190"}));
}

TEST_F(UiEvents, ASlowFramesClicksAndDragsAreEachReadWhereTheyHappened) {
    record<Click>(button, "click");
    world().observe(button, [](Trigger<Pointer<DragEnd>> t, ResMut<Trail> trail) {
        trail->steps.push_back(fmt::format("drag end {}", t->event.distance.x));
    });
    // Everything below comes between two frames, as it does at 3 frames a second.
    move_to(60, 60);
    mouse(true);
    mouse(false);
    mouse(true);
    mouse(false);
    move_to(350, 250);
    frame();
    EXPECT_TRUE(trail().empty()) << "the move first, laid out before the clicks are read";
    // Both clicks are read in this frame. They sit on the button because the final move is still
    // waiting in the queue behind them.
    frame();
    EXPECT_EQ(trail(), (std::vector<std::string>{"click at button", "click at button"}));
    frame();
    EXPECT_TRUE(hits().empty()) << "the move after the clicks comes in the next frame";
    trail().clear();
    move_to(60, 60);
    mouse(true);
    move_to(80, 60);
    mouse(false);
    // Move, press, move and release alternate, so each needs a frame of its own: four in all.
    for (int i = 0; i < 4; ++i) {
        frame();
    }
    // The pointer is still over the button at x = 80, so the release counts as a click as well as
    // the end of a drag of 20.
    EXPECT_EQ(trail(), (std::vector<std::string>{"click at button", "drag end 20"}))
        << "pressed where the drag began, not only clicked where it ended";
    // Nothing may be left waiting, or it would leak into later frames.
    EXPECT_TRUE(world().resource<input::PendingInput>().events.empty());
}

TEST_F(UiEvents, AFocusLossEndsAHeldPressAndItsDrag) {
    record_drags();
    move_to(60, 60);
    frame();
    mouse(true);
    frame();
    move_to(80, 60);
    frame();
    // The window loses focus with the button held: its release never comes.
    world().write_message(input::InputFocusLost{});
    frame();
    move_to(120, 60);
    frame();
    // The end reports 20, the distance reached before the focus was lost. The later move to 120
    // would have made it 60.
    EXPECT_EQ(trail(), (std::vector<std::string>{"drag 20 20", "end 20"}))
        << "the drag ends at the focus loss and follows the pointer no further";
}

TEST_F(UiEvents, WheelScrollsTheHoveredScrollArea) {
    Node list = box(0, 0, 100, 100);
    list.flex_direction = FlexDirection::Column;
    list.overflow = Overflow::scroll_y();
    Entity area = spawn("list", list, root);
    // Lifts the list above the panel and the button, which share this corner of the window.
    world().insert(area, ZIndex{5});
    for (int i = 0; i < 5; ++i) {
        Node row;
        row.height = px(50);
        // Without this the five rows would shrink to fit the 100 pixel list, and there would be
        // nothing to scroll.
        row.flex_shrink = 0;
        spawn("row", row, area);
    }
    move_to(50, 50);
    frame();
    // A negative y scrolls towards the end. Two lines give an offset of 40, so one line is 20
    // pixels.
    send(input::MouseWheel{input::ScrollUnit::Line, glm::vec2(0.0f, -2.0f)});
    frame();
    // The second frame lets the layout pick up the new offset, which is compared in ComputedNode
    // as well.
    frame();
    ASSERT_NE(world().get<ScrollPosition>(area), nullptr);
    EXPECT_EQ(world().get<ScrollPosition>(area)->offset, glm::vec2(0.0f, 40.0f));
    EXPECT_EQ(world().get<ComputedNode>(area)->scroll, glm::vec2(0.0f, 40.0f));
    for (int i = 0; i < 10; ++i) {
        send(input::MouseWheel{input::ScrollUnit::Line, glm::vec2(0.0f, -3.0f)});
        frame();
    }
    // The content is 5 × 50 = 250 pixels high in a list of 100, so the offset stops at 150,
    // although the wheel asked for another 10 × 60.
    EXPECT_EQ(world().get<ScrollPosition>(area)->offset, glm::vec2(0.0f, 150.0f));
}

TEST_F(UiEvents, KeysGoToTheFocusedEntityAndBubble) {
    // The tab index is what makes the button focusable; without it the press below would leave the
    // focus empty.
    world().insert(button, TabIndex{0});
    world().observe(button, [](Trigger<FocusedInput<input::KeyboardInput>> t, ResMut<Trail> trail) {
        if (t->input.state == input::ButtonState::Pressed) {
            trail->steps.push_back("button key");
        }
    });
    world().observe(panel, [](Trigger<FocusedInput<input::KeyboardInput>> t, ResMut<Trail> trail) {
        if (t->input.state == input::ButtonState::Pressed) {
            trail->steps.push_back("panel key");
        }
    });
    // Nothing has the focus yet, so this key reaches neither observer.
    key(input::KeyCode::KeyA);
    frame();
    EXPECT_TRUE(trail().empty());
    // A press on the button focuses it (the nearest focusable hit).
    move_to(60, 60);
    frame();
    mouse(true);
    frame();
    // Queued but not yet read when the focus is checked: the press alone moves it, without waiting
    // for a click. The release is then read together with the key.
    mouse(false);
    EXPECT_EQ(world().resource<InputFocus>().entity, button);
    key(input::KeyCode::KeyA);
    frame();
    EXPECT_EQ(trail(), (std::vector<std::string>{"button key", "panel key"}));
    trail().clear();
    // Registered last, after the observer that records the key, so the button still logs it and
    // just the panel goes without.
    world().observe(button,
                    [](Trigger<FocusedInput<input::KeyboardInput>> t) { t.propagate(false); });
    key(input::KeyCode::KeyA);
    frame();
    EXPECT_EQ(trail(), (std::vector<std::string>{"button key"}));
    // A press on nothing focusable clears the focus.
    move_to(350, 250);
    frame();
    mouse(true);
    frame();
    EXPECT_TRUE(world().resource<InputFocus>().entity.is_null());
}

TEST_F(UiEvents, TabVisitsIndicesInOrderAndStaysInModalGroups) {
    auto field = [&](const char* name, int index, Entity parent) {
        Entity e = spawn(name, Node{}, parent);
        world().insert(e, TabIndex{index});
        return e;
    };
    Entity form = spawn("form", Node{}, root);
    world().insert(form, TabGroup{0, false});
    // Spawned first but with the highest index, to show that the index outranks the spawn order.
    // The two fields with index 0 fall back on the order they were added, and -1 is left out
    // altogether.
    Entity c = field("c", 2, form);
    Entity a = field("a", 0, form);
    Entity b = field("b", 0, form);
    field("skipped", -1, form);
    Entity dialog = spawn("dialog", Node{}, root);
    // The first value orders the groups, which puts the dialog after the form; the second makes it
    // modal.
    world().insert(dialog, TabGroup{1, true});
    Entity ok = field("ok", 0, dialog);
    Entity cancel = field("cancel", 0, dialog);
    frame();
    std::vector<Entity> visited;
    for (int i = 0; i < 5; ++i) {
        // The first Tab starts from an empty focus and lands on the first field of the first
        // group.
        key(input::KeyCode::Tab, input::NamedKey::Tab);
        frame();
        visited.push_back(world().resource<InputFocus>().entity);
    }
    // The dialog is modal: once inside, Tab cycles through its own fields.
    EXPECT_EQ(visited, (std::vector<Entity>{a, b, c, ok, cancel}));
    EXPECT_TRUE(world().resource<InputFocus>().is_visible);
    key(input::KeyCode::Tab, input::NamedKey::Tab);
    frame();
    // From the dialog's last field Tab wraps to its first, not back to the form.
    EXPECT_EQ(world().resource<InputFocus>().entity, ok);
    input::Modifiers shift;
    shift.shift_left = true;
    // The modifier state is an event of its own and has to be queued before the key it applies to.
    // Going back from the first field wraps to the last one in the dialog.
    send(input::ModifiersChanged{shift});
    key(input::KeyCode::Tab, input::NamedKey::Tab);
    frame();
    EXPECT_EQ(world().resource<InputFocus>().entity, cancel);
}

TEST_F(UiEvents, InteractionAndRelativeCursorFollowThePointer) {
    world().insert(panel, Interaction::None);
    world().insert(button, RelativeCursorPosition{});
    move_to(75, 60);
    frame();
    // The pointer is on the button, and the panel counts as hovered because its child is.
    EXPECT_EQ(*world().get<Interaction>(panel), Interaction::Hovered);
    const RelativeCursorPosition& cursor = *world().get<RelativeCursorPosition>(button);
    EXPECT_TRUE(cursor.is_over);
    ASSERT_TRUE(cursor.normalized.has_value());
    // The position is a fraction of the button's box from its top left corner: (75 - 50) / 100 =
    // 0.25 and (60 - 50) / 50 = 0.2.
    EXPECT_NEAR(cursor.normalized->x, 0.25f, 1e-5f);
    EXPECT_NEAR(cursor.normalized->y, 0.2f, 1e-5f);
    mouse(true);
    frame();
    EXPECT_EQ(*world().get<Interaction>(panel), Interaction::Pressed);
    mouse(false);
    move_to(350, 250);
    // The move after the release waits for the next frame.
    frame();
    EXPECT_EQ(*world().get<Interaction>(panel), Interaction::Hovered);
    frame();
    EXPECT_EQ(*world().get<Interaction>(panel), Interaction::None);
    EXPECT_FALSE(world().get<RelativeCursorPosition>(button)->is_over);
    // The fraction is kept and not clamped outside the node: (350 - 50) / 100 = 3. Code that wants
    // to know whether the pointer is inside has to read is_over.
    EXPECT_NEAR(world().get<RelativeCursorPosition>(button)->normalized->x, 3.0f, 1e-5f);
}

TEST_F(UiEvents, RelativeCursorCountsDescendantsInTheSubtreeFlag) {
    world().insert(panel, RelativeCursorPosition{});
    world().insert(button, RelativeCursorPosition{});
    // Over the button, which blocks its parent: only the panel's subtree flag holds.
    move_to(75, 60);
    frame();
    // Used for this frame's checks alone; after the next frame the component is looked up again.
    const RelativeCursorPosition* over_panel = world().get<RelativeCursorPosition>(panel);
    EXPECT_FALSE(over_panel->is_over);
    EXPECT_TRUE(over_panel->is_over_subtree);
    EXPECT_TRUE(world().get<RelativeCursorPosition>(button)->is_over_subtree);
    // Over the panel beside the button: both of the panel's flags, neither of the button's.
    move_to(20, 20);
    frame();
    EXPECT_TRUE(world().get<RelativeCursorPosition>(panel)->is_over);
    EXPECT_TRUE(world().get<RelativeCursorPosition>(panel)->is_over_subtree);
    EXPECT_FALSE(world().get<RelativeCursorPosition>(button)->is_over_subtree);
    // Outside the window: nothing.
    send(input::CursorLeft{});
    frame();
    EXPECT_FALSE(world().get<RelativeCursorPosition>(panel)->is_over_subtree);
}

TEST_F(UiEvents, AutoFocusTakesTheFocusWhenSpawned) {
    Entity field = spawn("field", Node{}, root);
    // AutoFocus goes together with a TabIndex here, and one frame without any input is enough for
    // the field to take the focus.
    world().insert(field, TabIndex{0}, AutoFocus{});
    frame();
    EXPECT_EQ(world().resource<InputFocus>().entity, field);
    world().despawn(field);
    frame();
    // Despawning the focused entity clears the focus within a frame, so it doesn't go on naming an
    // entity that no longer exists.
    EXPECT_TRUE(world().resource<InputFocus>().entity.is_null());
}

}  // namespace events_test
}  // namespace
}  // namespace vornhall::ui
