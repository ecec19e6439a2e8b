/*
 * Checks how key, mouse button and wheel input becomes a game action, first through the bare
 * lookups and then through a running app. The lookup tests fill a Frame by hand, pass it to the
 * gather function with a set of bindings and compare the list of pressed actions. The app tests
 * build a KeysApp around a match fixture, queue input events or set a bar click, run a frame and
 * read the cast left in the player's intent. Events wait until the next update, and a key must be
 * released in a frame of its own before it can be pressed anew. The last tests cover state that
 * must be reset or left untouched between frames.
 */
#include "client/play/input/action_keys.hpp"

#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/input/input_state.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/input/input_plugin.hpp"
#include "client/play/input/tests/support/match_fixture.hpp"
#include "client/play/menu/menu.hpp"
#include "client/play/replay/export.hpp"
#include "client/play/replay/replay.hpp"
#include "client/play/shared/bar_state.hpp"
#include "client/play/shared/cast_feedback.hpp"
#include "client/play/shared/input_links.hpp"
#include "client/play/shared/kit.hpp"
#include "client/play/shared/shared.hpp"
#include "client/settings/settings.hpp"
#include "client/settings/settings_plugin.hpp"
#include "client/toolkit/menu_state.hpp"

namespace vornhall::play {
namespace {

using input::KeyCode;
using test::MatchFixture;

// --- Lookups ---

Binding key(KeyCode code, bool ctrl = false, bool alt = false, bool shift = false) {
    // The flags default to off, so key(Digit3) is the plain key and key(Digit3, false, false,
    // true) is Shift+3.
    return Binding{bind_input::Keyboard{code}, ctrl, alt, shift};
}

/// One frame's inputs for the lookups.
struct Frame {
    input::ButtonInput<KeyCode> keys;
    input::ButtonInput<input::MouseButton> buttons;
    Wheel wheel;

    // Leaves the key both held and newly pressed, which is the state that triggers a binding.
    Frame& press(KeyCode code) {
        keys.press(code);
        return *this;
    }
    Frame& hold(KeyCode code) {
        // The clear that follows drops the newly pressed mark and leaves the key down, as on a
        // later frame of a long press. It takes no key, so it also affects keys pressed earlier:
        // call hold before press when building a chord.
        keys.press(code);
        keys.clear();
        return *this;
    }
    Frame& click(input::MouseButton button) {
        buttons.press(button);
        return *this;
    }
    [[nodiscard]] ActionInputs inputs() const { return ActionInputs{keys, buttons, wheel}; }
};

std::vector<PressedAction> gather(const KeyBindings& bindings, const Frame& frame) {
    return gather_action_bindings(bindings, frame.inputs());
}

// Slots count from zero, so the hotbar key Digit3 is expected as slot 2. The focus flag says
// whether the action is meant for the focus instead of the target.
PressedAction pressed(BoundKind kind, std::uint8_t slot = 0, bool focus = false) {
    return PressedAction{KeyAction{kind, slot}, focus};
}

TEST(ActionBindings, TheFirstActionInTheSearchOrderWins) {
    KeyBindings bindings = default_key_bindings();
    // Jump and the third hotbar slot now share Digit3. One action comes out, not two: the search
    // stops at Jump, which it reaches before the hotbar.
    bindings.jump = key(KeyCode::Digit3);
    EXPECT_EQ(gather(bindings, Frame{}.press(KeyCode::Digit3)),
              (std::vector{pressed(BoundKind::Jump)}));
    // With Jump on another key the same press reaches the hotbar slot, so the earlier result came
    // from the shared key alone.
    bindings.jump = key(KeyCode::Space);
    EXPECT_EQ(gather(bindings, Frame{}.press(KeyCode::Digit3)),
              (std::vector{pressed(BoundKind::HotbarSlot, 2)}));
}

TEST(ActionBindings, ModifiersPickTheFocusTheTargetOrAnotherBinding) {
    KeyBindings bindings = default_key_bindings();
    struct Case {
        const char* name;
        std::vector<KeyCode> held;
        std::vector<PressedAction> expected;
    };
    // No default binding uses these chords, so the lookup falls back to the plain Digit3. The
    // modifiers then choose the recipient: either Shift sets the focus flag, Ctrl leaves it off,
    // and Alt does not cancel Shift.
    const std::vector<Case> cases = {
        {"3 alone", {}, {pressed(BoundKind::HotbarSlot, 2)}},
        {"Shift+3 at the focus", {KeyCode::ShiftLeft}, {pressed(BoundKind::HotbarSlot, 2, true)}},
        {"right Shift+3 at the focus", {KeyCode::ShiftRight},
         {pressed(BoundKind::HotbarSlot, 2, true)}},
        {"Ctrl+3 at the target", {KeyCode::ControlLeft}, {pressed(BoundKind::HotbarSlot, 2)}},
        {"Alt+Shift+3 at the focus", {KeyCode::AltLeft, KeyCode::ShiftLeft},
         {pressed(BoundKind::HotbarSlot, 2, true)}},
    };
    for (const Case& c : cases) {
        Frame frame;
        // Modifiers go in before the digit, because hold would turn an earlier press into a merely
        // held key and nothing would trigger.
        for (KeyCode held : c.held) {
            frame.hold(held);
        }
        frame.press(KeyCode::Digit3);
        EXPECT_EQ(gather(bindings, frame), c.expected) << c.name;
    }
    // Now an exact Shift+3 binding exists. It is preferred to the fallback on plain 3, and since
    // Shift is part of the chord itself, the expected focus flag is off.
    bindings.target_self = key(KeyCode::Digit3, false, false, true);
    EXPECT_EQ(gather(bindings, Frame{}.hold(KeyCode::ShiftLeft).press(KeyCode::Digit3)),
              (std::vector{pressed(BoundKind::TargetSelf)}))
        << "a bound Shift+3 wins";
}

TEST(ActionBindings, OnlyBindableInputsTrigger) {
    KeyBindings bindings = default_key_bindings();
    // Slots 0 to 4 and slot 6 get inputs that must not trigger even when a binding names them: F4,
    // Escape, Enter, the left and right buttons and a lone Shift. Slot 5 gets the back button,
    // which is allowed.
    bindings.hotbar[0] = key(KeyCode::F4);
    bindings.hotbar[1] = key(KeyCode::Escape);
    bindings.hotbar[2] = key(KeyCode::Enter);
    bindings.hotbar[3] = Binding{bind_input::Mouse{input::mouse_buttons::left}};
    bindings.hotbar[4] = Binding{bind_input::Mouse{input::mouse_buttons::right}};
    bindings.hotbar[5] = Binding{bind_input::Mouse{input::mouse_buttons::back}};
    bindings.hotbar[6] = key(KeyCode::ShiftLeft);
    Frame frame;
    // Shift is pressed here as a bound key, but it also counts as a held modifier. That is why
    // both results further down carry the focus flag.
    frame.press(KeyCode::F4).press(KeyCode::Escape).press(KeyCode::Enter).press(KeyCode::ShiftLeft);
    frame.click(input::mouse_buttons::left).click(input::mouse_buttons::right);
    EXPECT_TRUE(gather(bindings, frame).empty());
    frame.click(input::mouse_buttons::back).click(input::mouse_buttons::middle);
    EXPECT_EQ(gather(bindings, frame),
              (std::vector{pressed(BoundKind::HotbarSlot, 5, true),
                           pressed(BoundKind::FocusMouseover, 0, true)}))
        << "Shift is still held";
}

TEST(ActionBindings, KeysComeFirstThenButtonsThenTheWheel) {
    const KeyBindings bindings = default_key_bindings();
    Frame frame;
    // The inputs are added in the reverse of the expected order, so the order of the result must
    // come from the lookup and not from the order of arrival.
    frame.wheel.step = WheelStep::Down;
    frame.click(input::mouse_buttons::middle);
    frame.press(KeyCode::KeyE);
    EXPECT_EQ(gather(bindings, frame),
              (std::vector{pressed(BoundKind::Opener), pressed(BoundKind::FocusMouseover),
                           pressed(BoundKind::ZoomOut)}));
    // The wheel step is still Down. The flag alone keeps it from zooming, while the key and the
    // button are unaffected.
    frame.wheel.over_ui = true;
    EXPECT_EQ(gather(bindings, frame),
              (std::vector{pressed(BoundKind::Opener), pressed(BoundKind::FocusMouseover)}))
        << "a taken wheel triggers nothing";
}

TEST(ActionBindings, OnlyTheFrameAKeyWentDownCounts) {
    const KeyBindings bindings = default_key_bindings();
    EXPECT_TRUE(gather(bindings, Frame{}.hold(KeyCode::Digit1)).empty());
    // The same key gives opposite answers depending on whether it went down in this frame or was
    // already held, so binding_is_active follows the same rule as the gathered list.
    EXPECT_TRUE(binding_is_active(bindings, Frame{}.press(KeyCode::Digit1).inputs(),
                                  BoundKind::HotbarSlot, 0));
    EXPECT_FALSE(binding_is_active(bindings, Frame{}.hold(KeyCode::Digit1).inputs(),
                                   BoundKind::HotbarSlot, 0));
}

TEST(ActionBindings, SlotsMatterOnlyForKindsWithSlots) {
    const KeyBindings bindings = default_key_bindings();
    // Digit2 belongs to slot 1, so asking about slot 0 has to fail although the kind matches.
    const Frame two = Frame{}.press(KeyCode::Digit2);
    EXPECT_TRUE(binding_is_active(bindings, two.inputs(), BoundKind::HotbarSlot, 1));
    EXPECT_FALSE(binding_is_active(bindings, two.inputs(), BoundKind::HotbarSlot, 0));
    const Frame sheet = Frame{}.press(KeyCode::KeyN);
    // Sheet has no slots, so the 5 passed here is ignored and the key alone decides.
    EXPECT_TRUE(binding_is_active(bindings, sheet.inputs(), BoundKind::Sheet, 5));
    // Shift+F2 is the chord for the second enemy. Asking for the first enemy fails on the slot,
    // and asking for the second teammate fails on the kind.
    const Frame enemy = Frame{}.hold(KeyCode::ShiftLeft).press(KeyCode::F2);
    EXPECT_TRUE(binding_is_active(bindings, enemy.inputs(), BoundKind::TargetEnemy, 1));
    EXPECT_FALSE(binding_is_active(bindings, enemy.inputs(), BoundKind::TargetEnemy, 0));
    EXPECT_FALSE(binding_is_active(bindings, enemy.inputs(), BoundKind::TargetTeammate, 1));
}

// --- The action keys ---

constexpr std::uint16_t local_hero = MatchFixture::local;
constexpr std::uint16_t enemy = 2;
constexpr std::uint16_t focused = 3;

/// A cast written into the intent: the spell and its target.
using Sent = std::pair<content::SpellId, std::optional<std::uint16_t>>;

/// A headless app with the input plugin, the hero seated with a bar of four spells in a
/// match, an enemy targeted and another enemy focused.
class KeysApp {
public:
    /// How the hero stands: plainly, or stealthed with swaps of the second spell and the
    /// class ability for the first spell.
    enum class Hero : std::uint8_t { Plain, Stealthed };

    // Fills the fixture first and moves it into the app afterwards. The spell indices used by the
    // tests are fixed here: 0 to 3 are the plain bar spells, 4 the class ability, 5 the opener, 6
    // the utility and 7 the spell with a range of 1 m.
    explicit KeysApp(Hero stance = Hero::Plain) {
        for (const char* name : {"one", "two", "three", "four", "ability", "opener", "utility"}) {
            spells.push_back(m.add_spell(m.spell(name)));
        }
        // Both enemies stand 5 m away, so this spell is out of range for either. It gives the
        // tests a key whose spell is refused.
        content::SpellEntry far = m.spell("far", 1.0f);
        spells.push_back(m.add_spell(far));
        m.innate = {spells[4]};
        m.opener = spells[5];
        m.utilities = {spells[6]};
        m.add_unit(enemy, {5.0f, 0.0f}, 1);
        m.add_unit(focused, {0.0f, 5.0f}, 1);
        // The short-range spell takes the fifth place of the bar, under Digit5. Digit6 and later
        // have no spell.
        std::get<protocol::HeroSeat>(m.session.match.world->seat).loadout = {
            spells[0], spells[1], spells[2], spells[3], spells[7]};
        content::ResolvedBuild hero = m.kit();
        if (stance == Hero::Stealthed) {
            const content::AuraId hidden = m.add_aura({content::checked_modifier::Stealth{}});
            hero = m.kit();
            hero.in_stealth = {{spells[1], spells[0]}, {spells[4], spells[0]}};
            m.put_aura(MatchFixture::local, hidden, MatchFixture::local);
        }
        // The pack is moved out of the fixture here, so spells or auras added to the fixture later
        // do not reach the app.
        app_.add_plugins(ecs::MinimalPlugins{}, input::InputPlugin{})
            .insert_non_send_resource(online::make_net_state(nullptr))
            .insert_resource(Content{std::make_shared<const content::Pack>(std::move(m.pack))})
            .insert_resource(Kit{std::make_shared<const content::ResolvedBuild>(hero)})
            .insert_resource(Settings{})
            .init_resource<Wheel>()
            .insert_resource(Target{enemy})
            .insert_resource(Focus{focused})
            .init_resource<online::PlayerIntent>();
        add_app_states(app_);
        // Input runs before the session and presentation sets, and it is skipped while no InWorld
        // state exists. Without entering a match or the town the keys would do nothing.
        app_.configure_sets(ecs::Update,
                            ecs::chain_sets(PlaySet::Input, PlaySet::Session, PlaySet::Present))
            .configure_sets(ecs::Update,
                            ecs::sets(PlaySet::Input).run_if(ecs::state_exists<InWorld>()));
        app_.add_plugins(InputPlugin{});
        // The session is moved as well. Tests that change it afterwards must go through net(), not
        // through the fixture.
        net().session = std::move(m.sync());
        // The network clock stands still at the fixture's time, so cooldowns and message times do
        // not drift while a test runs many frames.
        net().clocks.monotonic = [now = m.now] { return now; };
        go(AppState::Match);
    }

    void go(AppState state) {
        // The new state is only requested here. The update applies it and also runs one whole
        // frame.
        app_.world().resource<ecs::NextState<AppState>>().set(state);
        app_.update();
    }
    void send(input::InputEvent event) {
        // Events pile up until the next update, so several calls in a row arrive in the same
        // frame.
        app_.world().resource<input::PendingInput>().events.push_back(std::move(event));
    }
    void down(KeyCode code) { send(input::KeyboardInput{code, {}, input::ButtonState::Pressed}); }
    void up(KeyCode code) { send(input::KeyboardInput{code, {}, input::ButtonState::Released}); }
    /// Runs a frame from an empty intent; the spell cast in it, if any.
    std::optional<Sent> frame() {
        // Clearing the intent first means that a cast found afterwards was written in this very
        // frame and is not left from an earlier one.
        intent().action.reset();
        app_.update();
        if (!intent().action) {
            return std::nullopt;
        }
        // An action of another kind makes std::get throw, which fails the test instead of passing
        // for a missing cast.
        const auto& sent = std::get<protocol::action::CastSpell>(*intent().action);
        return Sent{sent.spell, sent.target};
    }
    /// Presses `code` (with the held keys), runs a frame and lets it go.
    std::optional<Sent> tap(KeyCode code) {
        // The release is sent after the first frame and needs the second update to take effect.
        // Without it, a second tap of the same key would look like a held key and cast nothing.
        // Modifiers sent with down stay held across the tap.
        down(code);
        std::optional<Sent> cast = frame();
        up(code);
        app_.update();
        return cast;
    }

    [[nodiscard]] ecs::World& world() { return app_.world(); }
    [[nodiscard]] online::PlayerIntent& intent() { return get<online::PlayerIntent>(); }
    [[nodiscard]] SlotClick& bar() { return get<SlotClick>(); }
    [[nodiscard]] CastFeedback& feedback() { return get<CastFeedback>(); }
    [[nodiscard]] online::NetState& net() { return get<online::NetState>(); }
    template <class T>
    [[nodiscard]] T& get() {
        return app_.world().resource<T>();
    }
    [[nodiscard]] ecs::App& app() { return app_; }

    MatchFixture m;
    std::vector<content::SpellId> spells;

private:
    ecs::App app_;
};

Sent cast(content::SpellId spell, std::optional<std::uint16_t> target) {
    return Sent{spell, target};
}

TEST(PressActionKeys, KeysCastAtTheTargetOrWithShiftAtTheFocus) {
    KeysApp app;
    EXPECT_EQ(app.tap(KeyCode::Digit1), cast(app.spells[0], enemy));
    // The modifier is merely queued. It arrives in the same frame as the digit, and the cast must
    // already go to the focus.
    app.down(KeyCode::ShiftLeft);
    EXPECT_EQ(app.tap(KeyCode::Digit2), cast(app.spells[1], focused));
    app.up(KeyCode::ShiftLeft);
    app.down(KeyCode::ControlLeft);
    EXPECT_EQ(app.tap(KeyCode::Digit2), cast(app.spells[1], enemy));
    app.up(KeyCode::ControlLeft);
    EXPECT_EQ(app.tap(KeyCode::KeyR), cast(app.spells[4], enemy)) << "class ability 1";
    EXPECT_EQ(app.tap(KeyCode::KeyE), cast(app.spells[5], enemy)) << "the opener";
    EXPECT_EQ(app.tap(KeyCode::KeyT), cast(app.spells[6], enemy)) << "utility 1";
    EXPECT_EQ(app.tap(KeyCode::KeyV), std::nullopt) << "no second utility";
    EXPECT_EQ(app.tap(KeyCode::Digit7), std::nullopt) << "past the bar";
}

TEST(PressActionKeys, HoldingAKeyDoesNotRepeat) {
    KeysApp app;
    app.down(KeyCode::Digit1);
    // The key is never released, so the first frame holds the only press and the later ones see a
    // held key.
    EXPECT_EQ(app.frame(), cast(app.spells[0], enemy));
    EXPECT_EQ(app.frame(), std::nullopt);
    EXPECT_EQ(app.frame(), std::nullopt);
}

TEST(PressActionKeys, OneCastAttemptAFrame) {
    KeysApp app;
    // Slot 5 is out of range, slot 1 is fine: either is tried, never both.
    app.down(KeyCode::Digit5);
    app.down(KeyCode::Digit1);
    const std::optional<Sent> sent = app.frame();
    // Exactly one of the two must be present. If slot 5 is tried first there is a refusal message
    // and no cast; if slot 1 is tried first there is a cast and no message.
    EXPECT_NE(sent.has_value(), app.feedback().message.has_value());
    // A key without a spell passes the turn to the next key.
    app.up(KeyCode::Digit5);
    app.up(KeyCode::Digit1);
    // This frame takes in the releases, so the Digit5 and Digit1 presses cannot affect the next
    // attempt.
    app.app().update();
    app.down(KeyCode::KeyV);
    app.down(KeyCode::Digit2);
    EXPECT_EQ(app.frame(), cast(app.spells[1], enemy));
}

TEST(PressActionKeys, ABarClickWinsOverKeys) {
    KeysApp app;
    // Cells count from zero, so 2 is the third spell of the bar. Digit1 goes down in the same
    // frame and must lose.
    app.bar().clicked = 2;
    app.down(KeyCode::Digit1);
    EXPECT_EQ(app.frame(), cast(app.spells[2], enemy));
    EXPECT_FALSE(app.bar().clicked.has_value()) << "taken";
    app.up(KeyCode::Digit1);
    app.down(KeyCode::ShiftLeft);
    // Cells beyond the hotbar belong to the other groups: 8 and 9 are class abilities, 11 is the
    // first utility and 13 the opener.
    app.bar().clicked = 8;
    EXPECT_EQ(app.frame(), cast(app.spells[4], focused)) << "Shift-click: at the focus";
    app.up(KeyCode::ShiftLeft);
    app.down(KeyCode::ControlLeft);
    app.bar().clicked = 11;
    EXPECT_EQ(app.frame(), cast(app.spells[6], enemy)) << "Ctrl-click: at the target";
    app.bar().clicked = 13;
    EXPECT_EQ(app.frame(), cast(app.spells[5], enemy)) << "the opener's cell";
    app.bar().clicked = 40;
    EXPECT_EQ(app.frame(), std::nullopt) << "no such cell";
}

TEST(PressActionKeys, TheSheetDropsClicksAndTheMenuEverything) {
    KeysApp app;
    // With the sheet open the click is consumed without a cast, so it cannot go off once the sheet
    // closes.
    app.world().insert_resource(menu::SheetPanel{.open = 1});
    app.bar().clicked = 0;
    app.bar().pressed = 0;
    EXPECT_EQ(app.frame(), std::nullopt);
    EXPECT_FALSE(app.bar().clicked.has_value());
    EXPECT_FALSE(app.bar().pressed.has_value()) << "the left button is up";
    EXPECT_EQ(app.tap(KeyCode::Digit2), cast(app.spells[1], enemy)) << "keys still cast";
    app.world().insert_resource(menu::SheetPanel{});
    // Each pass sets one reason alone: an open menu, chat typing, then the capture of a new key.
    // Any one of them is enough to stop both keys and clicks.
    for (int busy = 0; busy < 3; ++busy) {
        toolkit::menu::MenuState state;
        state.open = busy == 0;
        state.chat_typing = busy == 1;
        if (busy == 2) {
            state.capturing = KeyAction{BoundKind::Jump, 0};
        }
        app.app().world().insert_resource(state);
        app.bar().clicked = 0;
        EXPECT_EQ(app.tap(KeyCode::Digit2), std::nullopt);
        EXPECT_FALSE(app.bar().clicked.has_value()) << "a click in such a frame is lost";
    }
    app.app().world().insert_resource(toolkit::menu::MenuState{});
    EXPECT_EQ(app.tap(KeyCode::Digit2), cast(app.spells[1], enemy)) << "a closed menu";
}

TEST(PressActionKeys, NothingWithoutTheLocalHero) {
    KeysApp app;
    protocol::server::EnterWorld watching;
    // A bystander has a world but no hero. The click is still taken, so it does not wait for a
    // hero to appear.
    watching.seat = protocol::BystanderSeat{};
    app.net().session->match.world = watching;
    app.bar().clicked = 0;
    EXPECT_EQ(app.tap(KeyCode::Digit1), std::nullopt);
    EXPECT_FALSE(app.bar().clicked.has_value());
    app.net().session.reset();
    EXPECT_EQ(app.tap(KeyCode::Digit1), std::nullopt);
}

TEST(PressActionKeys, TheTownBarAndThePlayersSlotOrder) {
    KeysApp app;
    // Each entry is the bar place shown at that key: Digit1 reads 3 and casts the fourth spell,
    // Digit2 reads 0 and casts the first. The order has four entries, so Digit5 finds nothing
    // although the loadout has a fifth spell.
    app.get<HotbarOrder>().order = {3, 0, 2, 1};
    EXPECT_EQ(app.tap(KeyCode::Digit1), cast(app.spells[3], enemy));
    EXPECT_EQ(app.tap(KeyCode::Digit2), cast(app.spells[0], enemy));
    EXPECT_EQ(app.tap(KeyCode::Digit5), std::nullopt) << "past the order";
    // The town bar replaces the loadout and is read in its own order. With the player's order
    // still applied, Digit2 would have cast the first entry, spells[6].
    app.get<TownBar>().spells = std::vector<content::SpellId>{app.spells[6], app.spells[5]};
    EXPECT_EQ(app.tap(KeyCode::Digit2), cast(app.spells[5], enemy));
    EXPECT_EQ(app.tap(KeyCode::Digit3), std::nullopt) << "past the town bar";
}

TEST(PressActionKeys, TheBarsStealthSwapAppliesToHotbarSlotsOnly) {
    KeysApp app(KeysApp::Hero::Stealthed);
    EXPECT_EQ(app.tap(KeyCode::Digit2), cast(app.spells[0], enemy)) << "swapped while stealthed";
    // The hero is still stealthed and the kit does hold a swap for this ability, yet the cell
    // casts the ability itself.
    app.bar().clicked = 8;
    EXPECT_EQ(app.frame(), cast(app.spells[4], enemy)) << "class abilities are never swapped";
    app.bar().clicked = 9;
    EXPECT_EQ(app.frame(), std::nullopt) << "class ability 2 is empty";
}

TEST(PressActionKeys, NothingRunsWhileAVideoExportRuns) {
    KeysApp app;
    app.world().insert_resource(replay::Exporting{});
    app.bar().clicked = 0;
    EXPECT_EQ(app.tap(KeyCode::Digit1), std::nullopt);
    EXPECT_EQ(app.bar().clicked, std::optional<SlotNumber>(0)) << "the chain did not run";
    app.world().remove_resource<replay::Exporting>();
    // The key was already released by the tap, so this cast comes from the click that waited out
    // the export.
    EXPECT_EQ(app.frame(), cast(app.spells[0], enemy));
}

TEST(InputPlugin, ReenteringTheWorldStartsClean) {
    KeysApp app;
    // Three kinds of leftover state are filled in before leaving the match, so that each later
    // comparison with an empty value proves a reset.
    app.feedback().push("Out of range", app.m.now);
    app.get<TabRound>().visited = {enemy};
    app.get<AutoWalk>() =
        AutoWalk{.walking = true, .point = {1.0f, 2.0f}, .radius = 3.0f, .facing = std::nullopt};
    app.go(AppState::Lobby);
    EXPECT_EQ(app.feedback(), CastFeedback{});
    EXPECT_EQ(app.get<TabRound>(), TabRound{});
    EXPECT_EQ(app.get<AutoWalk>(), AutoWalk{});
    app.go(AppState::Town);
    EXPECT_EQ(app.feedback(), CastFeedback{});
    EXPECT_FALSE(app.get<AutoWalk>().walking);
}

TEST(InputPlugin, AReplayJumpForgetsTheRefusalsAndTheCastOfTheMomentItLeft) {
    KeysApp app;
    // The message is dated a minute ahead, so it cannot expire during the test. Only the jump can
    // account for its disappearance.
    app.feedback().push("Already casting", app.m.now + std::chrono::seconds(60));
    app.feedback().casting = CastFeedback::Casting{app.m.now, app.spells[1], 2.0};
    app.app().update();
    EXPECT_NE(app.feedback(), CastFeedback{}) << "kept while the replay plays on";
    app.world().write_message(replay::Jumped{});
    app.app().update();
    EXPECT_EQ(app.feedback(), CastFeedback{});
}

TEST(PressActionKeys, AQuietFrameWritesNothing) {
    KeysApp app;
    // Lets the work of entering the match finish before counting. The update is called directly
    // because frame() would itself touch the intent.
    app.app().update();
    const ecs::FrameWrites writes = ecs::count_frame_writes(app.app(), 3);
    for (const char* name : {"CastFeedback", "PlayerIntent", "Aiming", "SlotClick"}) {
        EXPECT_EQ(writes.by_type.count(name), 0u) << name << ": " << writes.describe();
    }
}

}  // namespace
}  // namespace vornhall::play
