// The interface while a replay is watched, over a synthetic interface tree: the chat hidden
// for the whole replay, every root but the kept ones hidden with the interface off, only
// what is not the HUD proper hidden while a video is saved, and each node given back its own
// visibility, or the one someone else set meanwhile.

#include <map>
#include <string>

#include <gtest/gtest.h>

#include "client/play/replay/tests/replay_ui_fixture.hpp"
#include "client/toolkit/tooltip.hpp"

namespace vornhall::play::replay::test {
namespace {

using Mode = transform::Visibility::Mode;

/// A tree of named interface nodes, some with a visibility of their own.
class HudTree : public testing::Test {
protected:
    // Builds roots for the cases the hiding rules tell apart: HUD parts, a root already hidden,
    // one with no Visibility at all, two kinds that stay up with the interface off, and one that
    // mixes HUD parts with another panel. Parents are spawned before their children because node
    // looks them up by name. The closing step runs the systems over the tree once before a test
    // starts.
    HudTree() {
        // Roots.
        node("player frame", {}, HudPart::Player);
        node("chat", {}, HudPart::Chat);
        node("cast bar", {}, HudPart::CastBar);
        // These two tell a real restore from a blanket reset: the first has to come back Hidden,
        // the second starts with no component to save.
        node("hidden root", {}, std::nullopt, Mode::Hidden);
        node("bare root", {}, std::nullopt, std::nullopt);
        node("menu");
        ui.world().insert(named["menu"], toolkit::menu::MenuRoot{});
        node("floating text");
        ui.world().insert(named["floating text"], ShownWithoutHud{});
        // A root holding HUD parts and another panel.
        node("mixed");
        node("party", "mixed", HudPart::Party);
        node("meter", "mixed", HudPart::DamageMeter);
        node("window", "mixed");
        node("window body", "window");
        ui.step();
    }

    // Spawns a node and files it in named under its name. An empty visibility leaves the component
    // off, which is not the same as Inherited; without a parent the node is a root.
    void node(const std::string& name, std::optional<std::string> parent = std::nullopt,
              std::optional<HudPart> part = std::nullopt,
              std::optional<Mode> visibility = Mode::Inherited) {
        const ecs::Entity e = ui.world().spawn(ui::Node{}, ecs::Name{name});
        if (visibility) {
            ui.world().insert(e, transform::Visibility{*visibility});
        }
        if (part) {
            ui.world().insert(e, HudMovable{*part});
        }
        if (parent) {
            EXPECT_TRUE(ui.world().set_parent(e, named[*parent]));
        }
        named[name] = e;
    }
    // A node without the component reads as Inherited, so bare root gives the same answer whether
    // the component was removed again or set back to Inherited.
    Mode mode(const std::string& name) {
        const transform::Visibility* v = ui.world().get<transform::Visibility>(named[name]);
        return v != nullptr ? v->mode : Mode::Inherited;
    }
    bool marked(const std::string& name) { return ui.world().has<HiddenByReplay>(named[name]); }
    /// Whether each of `names` is hidden by its own visibility.
    std::map<std::string, bool> hidden(std::initializer_list<std::string> names) {
        std::map<std::string, bool> out;
        for (const std::string& name : names) {
            // Looks at the node's own mode alone: a child under a hidden parent counts as hidden
            // here just when it was hidden itself.
            out[name] = mode(name) == Mode::Hidden;
        }
        return out;
    }

    ReplayUiApp ui;
    std::map<std::string, ecs::Entity> named;
};

TEST_F(HudTree, WatchingHidesOnlyTheChat) {
    ui.step();
    EXPECT_EQ(hidden({"player frame", "chat", "cast bar", "mixed", "meter"}),
              (std::map<std::string, bool>{{"player frame", false},
                                           {"chat", true},
                                           {"cast bar", false},
                                           {"mixed", false},
                                           {"meter", false}}));
    EXPECT_TRUE(marked("chat"));
}

TEST_F(HudTree, InterfaceOffHidesEveryRootButTheKeptOnesAndOnBringsEachBack) {
    ui.watching().interface_shown = false;
    ui.step();
    // The marker goes on hidden root although its mode does not change, and bare root gains a
    // Visibility it did not have.
    for (const char* name : {"player frame", "chat", "cast bar", "hidden root", "bare root",
                             "mixed"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(mode(name), Mode::Hidden);
        EXPECT_TRUE(marked(name));
    }
    EXPECT_EQ(mode("menu"), Mode::Inherited);
    EXPECT_EQ(mode("floating text"), Mode::Inherited);
    // Roots go as wholes: their children are not touched.
    EXPECT_FALSE(marked("party"));
    // The bar is the replay's own.
    EXPECT_NE(ui.world().get<transform::Visibility>(ui.only<BarRoot>())->mode, Mode::Hidden);

    ui.watching().interface_shown = true;
    ui.step();
    EXPECT_EQ(mode("player frame"), Mode::Inherited);
    EXPECT_EQ(mode("hidden root"), Mode::Hidden);
    EXPECT_FALSE(marked("hidden root"));
    EXPECT_EQ(mode("bare root"), Mode::Inherited);
    // With the interface on again the rule for watching still applies, so the chat stays hidden
    // while the others return.
    EXPECT_EQ(mode("chat"), Mode::Hidden);
}

TEST_F(HudTree, ATooltipStaysVisibleWithTheInterfaceOff) {
    ecs::CommandQueue queue;
    ecs::Commands cmds(ui.world(), queue);
    const ecs::Entity window = spawn_tooltip_window(cmds);
    queue.apply(ui.world());
    ui.world().insert(window, transform::Visibility{Mode::Visible});
    ui.watching().interface_shown = false;
    ui.step();
    EXPECT_EQ(ui.world().get<transform::Visibility>(window)->mode, Mode::Visible);
    // The tooltip hangs under a layer, and hiding that would hide it too; so the layer is checked
    // for the marker and InheritedVisibility for the combined outcome.
    const ecs::Entity layer = ui.world().get<ecs::Parent>(window)->entity;
    EXPECT_FALSE(ui.world().has<HiddenByReplay>(layer));
    EXPECT_TRUE(ui.world().get<transform::InheritedVisibility>(window)->visible);
}

TEST_F(HudTree, LeavingTheReplayRestoresEverything) {
    ui.watching().interface_shown = false;
    ui.step();
    // Taking Watching away is what ends the replay for these systems; the next step undoes the
    // interface switch and the chat rule together.
    ui.world().remove_resource<Watching>();
    ui.step();
    for (const char* name : {"player frame", "chat", "cast bar", "bare root", "mixed"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(mode(name), Mode::Inherited);
        EXPECT_FALSE(marked(name));
    }
    EXPECT_EQ(mode("hidden root"), Mode::Hidden);
}

TEST_F(HudTree, ASavedVideoKeepsTheHudProperAndHidesTheRest) {
    ui.world().insert_resource(SavingVideo{});
    ui.step();
    // Being a HUD part is not enough: player frame and party stay, while cast bar, meter and chat
    // go. The root mixed stays up because it holds party, so what else it holds is hidden node by
    // node, down to window body.
    EXPECT_EQ(hidden({"player frame", "chat", "cast bar", "bare root", "mixed", "party",
                      "meter", "window", "window body", "menu", "floating text"}),
              (std::map<std::string, bool>{{"player frame", false},
                                           {"chat", true},
                                           {"cast bar", true},
                                           {"bare root", true},
                                           {"mixed", false},
                                           {"party", false},
                                           {"meter", true},
                                           {"window", true},
                                           {"window body", true},
                                           {"menu", false},
                                           {"floating text", false}}));
    // With the interface hidden, only the roots go.
    ui.watching().interface_shown = false;
    ui.step();
    // With mixed hidden as a whole, meter gets its own mode back instead of being hidden twice.
    EXPECT_EQ(mode("meter"), Mode::Inherited);
    EXPECT_EQ(mode("mixed"), Mode::Hidden);
}

TEST_F(HudTree, ASavedVideoKeepsTheNameplatesAndTheMatchsReadouts) {
    // ShownInVideo reaches both ways: plate and clock stay with the marked node above them, and
    // hud layer stays because round panel is inside it. The restart button has neither the marker
    // nor a marked node above it, so it goes.
    node("plates");
    ui.world().insert(named["plates"], ShownInVideo{});
    node("plate", "plates");
    node("hud layer");
    node("round panel", "hud layer");
    ui.world().insert(named["round panel"], ShownInVideo{});
    node("clock", "round panel");
    node("restart button", "hud layer");
    ui.world().insert_resource(SavingVideo{});
    ui.step();
    EXPECT_EQ(hidden({"plates", "plate", "hud layer", "round panel", "clock", "restart button"}),
              (std::map<std::string, bool>{{"plates", false},
                                           {"plate", false},
                                           {"hud layer", false},
                                           {"round panel", false},
                                           {"clock", false},
                                           {"restart button", true}}));
    // With the interface hidden they go with every other root.
    ui.watching().interface_shown = false;
    ui.step();
    // ShownInVideo counts for the video alone; unlike ShownWithoutHud it does not keep a root up
    // with the interface off.
    EXPECT_EQ(mode("plates"), Mode::Hidden);
    EXPECT_EQ(mode("hud layer"), Mode::Hidden);
}

TEST_F(HudTree, AVisibilitySetMeanwhileIsTheOneRestored) {
    ui.watching().interface_shown = false;
    ui.step();
    // Stands for another system writing to a node while the replay hides it. The next step has to
    // take the new mode as the one to give back and hide the node again, so the test ends at
    // Visible, not at the Inherited it began with.
    ui.world().get_mut<transform::Visibility>(named["player frame"])->mode = Mode::Visible;
    ui.step();
    EXPECT_EQ(mode("player frame"), Mode::Hidden);
    ui.watching().interface_shown = true;
    ui.step();
    EXPECT_EQ(mode("player frame"), Mode::Visible);
}

TEST(ReplayBars, AJumpWhilePausedPutsEveryBarAtItsNewValueAtOnce) {
    ReplayUiApp ui;
    ui::Node fill;
    fill.width = ui::percent(90.0f);
    Smooth eased;
    // All three values equal the width, so the bar starts at rest at 90 with nothing left to ease.
    eased.target = eased.current = eased.written = 90.0f;
    const ecs::Entity bar = ui.world().spawn(fill, eased);
    ui.step(std::chrono::nanoseconds(0));
    // The new moment's value, in a paused frame: the game's clock stands still.
    ui.world().get_mut<ui::Node>(bar)->width = ui::percent(0.0f);
    ui.step(std::chrono::nanoseconds(0));
    // With zero time passed the easing cannot advance, so current is left at 90 though the width
    // asked for is 0; the jump has to set it without help from the clock.
    EXPECT_EQ(ui.world().get<Smooth>(bar)->current, 90.0f) << "easing by a still clock";
    ui.world().write_message(Jumped{});
    ui.step(std::chrono::nanoseconds(0));
    EXPECT_EQ(ui.world().get<Smooth>(bar)->current, 0.0f);
    EXPECT_EQ(ui.world().get<ui::Node>(bar)->width, ui::percent(0.0f));
}

TEST(ReplayBars, AJumpLeavesNoCastOfTheMomentLeftShownOrEnding) {
    ReplayUiApp ui;
    CastState later;
    later.current = Casting{};
    later.current->spell = 3;
    later.current->fill = 0.3f;
    const ecs::Entity casting = ui.world().spawn(later);
    ui.step(std::chrono::nanoseconds(0));
    EXPECT_EQ(*ui.world().get<CastState>(casting), later);
    ui.world().write_message(Jumped{});
    ui.step(std::chrono::nanoseconds(0));
    // The whole state goes back to its default, so no ending of the old cast remains either.
    EXPECT_EQ(*ui.world().get<CastState>(casting), CastState{});
}

TEST(ReplayEffects, AJumpTakesAwayTheCastingGlowsAndMissilesOfTheMomentLeftAtOnce) {
    ReplayUiApp ui;
    const ecs::Entity glow = ui.world().spawn(ui::Node{});
    const ecs::Entity missile = ui.world().spawn(ui::Node{});
    fx::Effects effects;
    effects.casting[1] = {glow};
    effects.missiles[7] = missile;
    // This pending impact names no entity, so dropping its entry is enough; the glow and the
    // missile must be despawned as well as forgotten.
    effects.pending_impacts[8] = fx::PendingImpact{};
    ui.world().insert_resource(effects);
    ui.step();
    EXPECT_EQ(ui.world().resource<fx::Effects>().casting.size(), 1u) << "kept while playing on";
    ui.world().write_message(Jumped{});
    ui.step();
    const fx::Effects& after = ui.world().resource<fx::Effects>();
    EXPECT_TRUE(after.casting.empty());
    EXPECT_TRUE(after.missiles.empty());
    EXPECT_TRUE(after.pending_impacts.empty());
    // NOTE: ended, they would play their deaths by the game's clock, which stands while the
    // replay is paused.
    EXPECT_FALSE(ui.world().is_alive(glow));
    EXPECT_FALSE(ui.world().is_alive(missile));
}

TEST(ReplayMoment, AJumpEndsTheModelsFadesFromThePoseOfTheMomentLeftAtOnce) {
    ReplayUiApp ui;
    wc3::Wc3Animation fading;
    fading.sequence = 2;
    fading.fade = wc3::Fade::FadingOut;
    fading.fade_from = wc3::FadeFrom{5, 300.0f, 1.0f};
    // The fade has its full length left, and the steps below take no time, so the jump alone can
    // end it.
    fading.fade_left = 150.0f;
    fading.fade_length = 150.0f;
    fading.overlay = wc3::Overlay{7, 0.0f, 0.4f, 0.0f, wc3::OverlayMode::Once};
    const ecs::Entity hero = ui.world().spawn(fading);
    ui.step(std::chrono::nanoseconds(0));
    EXPECT_EQ(ui.world().get<wc3::Wc3Animation>(hero)->fade, wc3::Fade::FadingOut)
        << "kept in a frame that leaves no moment";
    ui.world().write_message(Jumped{});
    ui.step(std::chrono::nanoseconds(0));
    const wc3::Wc3Animation& after = *ui.world().get<wc3::Wc3Animation>(hero);
    EXPECT_EQ(after.fade, wc3::Fade::None);
    // Fade and overlay are cleared but the sequence is kept, since it already belongs to the
    // moment jumped to.
    EXPECT_EQ(after.sequence, 2u) << "the new moment's sequence";
    EXPECT_EQ(after.overlay.weight, 0.0f);
    EXPECT_EQ(after.overlay.mode, wc3::OverlayMode::None);
}

TEST(ReplayMoment, TheMomentIsLeftInTheFrameOfAJumpOnly) {
    ReplayUiApp ui;
    ui.step();
    EXPECT_FALSE(ui.world().resource<MomentLeft>().is_left);
    ui.world().write_message(Jumped{});
    // The flag lasts one frame. These steps are zero long, so it is the next frame that clears it
    // and not time passing.
    ui.step(std::chrono::nanoseconds(0));
    EXPECT_TRUE(ui.world().resource<MomentLeft>().is_left);
    ui.step(std::chrono::nanoseconds(0));
    EXPECT_FALSE(ui.world().resource<MomentLeft>().is_left);
}

TEST(HudLive, ALiveMatchHidesNothing) {
    ReplayUiApp ui(60.0, false);
    // The chat is hidden in a replay even with the interface on, which makes it the node that
    // would give away the rules running in a live match.
    const ecs::Entity chat = ui.world().spawn(ui::Node{}, transform::Visibility{},
                                              HudMovable{HudPart::Chat});
    ui.step();
    ui.step();
    EXPECT_EQ(ui.world().get<transform::Visibility>(chat)->mode, Mode::Inherited);
    EXPECT_FALSE(ui.world().has<HiddenByReplay>(chat));
}

}  // namespace
}  // namespace vornhall::play::replay::test
