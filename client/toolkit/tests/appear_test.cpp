/*
 * Checks the fades of the appear chain on a small panel, in an app whose clock moves 25 ms per
 * frame, so that progress after a number of frames is an exact figure. The tests act as the
 * panel's owner: they write a visibility or a colour, run frames, then read back alphas, pose,
 * progress and the Faded records. Restoring reuses that fixture but calls restore_faded_colors
 * directly on hand-made records. In the expected values a fade-in is eased as 1 - (1 - p)^3 and a
 * fade-out as p^2.
 */
#include "client/toolkit/appear.hpp"

#include <chrono>
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"

#include "client/toolkit/tests/toolkit_fixtures.hpp"

namespace vornhall::toolkit {
namespace {
namespace appear_test {

using namespace ecs;
using Mode = transform::Visibility::Mode;

// The five alphas all differ, so a value written to or restored from the wrong colour shows up in
// the comparisons.
constexpr float background_alpha = 0.8f;
constexpr float text_alpha = 1.0f;
constexpr float shadow_alpha = 0.5f;
constexpr float image_alpha = 0.9f;
constexpr float border_alpha = 0.7f;

/// A panel root with a background, a text (with a shadow) holding an image, a bordered node
/// under the image, and a node without colours.
struct Panel {
    Entity root;
    Entity text;
    Entity image;
    Entity bordered;
    Entity plain;
    // Lists the whole subtree, so a faded_count of 5 means that no entity was left out.
    [[nodiscard]] std::vector<Entity> all() const { return {root, text, image, bordered, plain}; }
};

/// An app with the appear chain whose frames last 25 ms each.
class Appearing : public ::testing::Test {
protected:
    // One frame runs before anything is spawned, and the tests count their steps from the spawn:
    // with a 0.1 s fade, each update afterwards moves progress by 0.25.
    void SetUp() override {
        app.add_plugins(MinimalPlugins{}, AppearPlugin{});
        test::use_fixed_step(app, std::chrono::milliseconds(25));
        app.update();
    }
    World& world() { return app.world(); }

    // The coloured nodes are nested, root to text to image to bordered, so a fade that stopped at
    // the root's direct children would miss the last two.
    Panel spawn_panel(Appear appear, Mode mode, ui::Display display = ui::Display::Flex) {
        Panel p;
        ui::Node style;
        style.display = display;
        p.root =
            world().spawn(style, ui::BackgroundColor{ui::srgba(0.1f, 0.2f, 0.3f, background_alpha)},
                          appear, transform::Visibility{mode});
        p.text = child(p.root, ui::Text{"Stunned"},
                       ui::TextColor{ui::srgba(1.0f, 0.8f, 0.2f, text_alpha)},
                       ui::TextShadow{ui::srgba(0.0f, 0.0f, 0.0f, shadow_alpha), {1.0f, 1.0f}});
        ui::ImageNode image;
        image.color = ui::srgba(1.0f, 1.0f, 1.0f, image_alpha);
        p.image = child(p.text, ui::Node{}, image);
        p.bordered = child(p.image, ui::Node{},
                           ui::BorderColor::all(ui::srgba(0.0f, 0.0f, 0.0f, border_alpha)));
        p.plain = child(p.root, ui::Node{});
        return p;
    }
    template <class... Cs>
    Entity child(Entity parent, Cs... components) {
        const Entity e = world().spawn(std::move(components)...);
        (void)world().set_parent(e, parent);
        return e;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            app.update();
        }
    }
    /// Other code sets the element's visibility.
    void set_mode(Entity e, Mode mode) {
        // Moves the change tick on first, so that the write below counts as newer than the frames
        // already run.
        world().increment_change_tick();
        world().get_mut<transform::Visibility>(e)->mode = mode;
    }
    [[nodiscard]] Mode mode(Entity e) { return world().get<transform::Visibility>(e)->mode; }
    // Refers to the component inside the world, so read it again after an update instead of
    // keeping it.
    [[nodiscard]] const Appear& appear(Entity e) { return *world().get<Appear>(e); }
    [[nodiscard]] float background(Entity e) {
        return world().get<ui::BackgroundColor>(e)->color.a;
    }
    [[nodiscard]] float text(Entity e) { return world().get<ui::TextColor>(e)->color.a; }
    [[nodiscard]] float shadow(Entity e) { return world().get<ui::TextShadow>(e)->color.a; }
    [[nodiscard]] float image(Entity e) { return world().get<ui::ImageNode>(e)->color.a; }
    [[nodiscard]] const ui::BorderColor& border(Entity e) {
        return *world().get<ui::BorderColor>(e);
    }
    [[nodiscard]] int faded_count(const Panel& p) {
        int n = 0;
        for (Entity e : p.all()) {
            n += world().get<Faded>(e) != nullptr ? 1 : 0;
        }
        return n;
    }
    /// Every colour of the panel at its own alpha.
    void expect_own_alphas(const Panel& p, const std::string& when) {
        EXPECT_FLOAT_EQ(background(p.root), background_alpha) << when;
        EXPECT_FLOAT_EQ(text(p.text), text_alpha) << when;
        EXPECT_FLOAT_EQ(shadow(p.text), shadow_alpha) << when;
        EXPECT_FLOAT_EQ(image(p.image), image_alpha) << when;
        EXPECT_FLOAT_EQ(border(p.bordered).left.a, border_alpha) << when;
        EXPECT_FLOAT_EQ(border(p.bordered).bottom.a, border_alpha) << when;
    }
    /// Runs frames until the element is settled (at most 40).
    void settle(Entity e) {
        // 40 frames are one second, well above the longest fade used here, 0.2 s or 8 frames. The
        // bound turns a fade that does not end into a failure instead of an endless loop.
        for (int i = 0; i < 40 && !appear(e).settled; ++i) {
            app.update();
        }
        // A failed ASSERT in a helper leaves just the helper; the test that called it goes on.
        ASSERT_TRUE(appear(e).settled);
    }
    /// Hides the element and runs frames until the fade-out has hidden it (at most 40).
    void hide_fully(Entity e) {
        set_mode(e, Mode::Hidden);
        for (int i = 0; i < 40 && (appear(e).progress > 0.0f || mode(e) != Mode::Hidden); ++i) {
            app.update();
        }
        ASSERT_EQ(mode(e), Mode::Hidden);
    }

    // GoogleTest builds a new fixture for each test, so panels and clock do not carry over from
    // one test to the next.
    App app;
};

// Follows one fade-in from its first frame to its settled state. With eased progress 0.578, the
// background of 0.8 stands at about 0.46 after one frame.
TEST_F(Appearing, SpawnedVisibleFadesInFromItsStartingPose) {
    const Panel p = spawn_panel(Appear::slide(12.0f, 0.1f, 0.1f), Mode::Inherited);
    app.update();
    // One 25 ms step of 0.1 s: progress 0.25, eased 1 - 0.75^3.
    const float e = 1.0f - 0.75f * 0.75f * 0.75f;
    EXPECT_FLOAT_EQ(appear(p.root).progress, 0.25f);
    EXPECT_EQ(mode(p.root), Mode::Inherited);
    EXPECT_FLOAT_EQ(background(p.root), background_alpha * e);
    EXPECT_FLOAT_EQ(text(p.text), text_alpha * e);
    EXPECT_FLOAT_EQ(shadow(p.text), shadow_alpha * e);
    EXPECT_FLOAT_EQ(image(p.image), image_alpha * e);
    for (const ui::Color& side : {border(p.bordered).left, border(p.bordered).right,
                                  border(p.bordered).top, border(p.bordered).bottom}) {
        EXPECT_FLOAT_EQ(side.a, border_alpha * e);
    }
    const ui::UiTransform* pose = world().get<ui::UiTransform>(p.root);
    ASSERT_NE(pose, nullptr);
    // The slide shrinks as the fade grows: at 0.578 eased, 0.422 of the 12 px remain, about 5.06
    // px.
    EXPECT_EQ(pose->translation.y, ui::px((1.0f - e) * 12.0f));
    EXPECT_EQ(pose->scale, glm::vec2(1.0f));
    // Every entity of the subtree is faded, the one without colours included.
    EXPECT_EQ(faded_count(p), 5);

    // Three more steps of 0.25 bring progress to 1, yet the element counts as settled one frame
    // later. That last frame also resets the pose and removes the records.
    frames(3);
    EXPECT_FLOAT_EQ(appear(p.root).progress, 1.0f);
    EXPECT_FALSE(appear(p.root).settled);
    app.update();
    EXPECT_TRUE(appear(p.root).settled);
    // Looked up again rather than read through `pose`, which was taken before the later frames.
    EXPECT_EQ(*world().get<ui::UiTransform>(p.root), ui::UiTransform{});
    expect_own_alphas(p, "settled");
    EXPECT_EQ(faded_count(p), 0);
}

// A duration of 0 jumps to full progress in one step, and the frame after it settles, just as at
// the end of a longer fade.
TEST_F(Appearing, AFadeInOfZeroShowsInOneFrameAndSettlesTheNext) {
    const Panel p = spawn_panel(Appear::scale(0.5f, 0.0f, 0.2f), Mode::Inherited);
    app.update();
    EXPECT_FLOAT_EQ(appear(p.root).progress, 1.0f);
    EXPECT_FALSE(appear(p.root).settled);
    EXPECT_EQ(world().get<ui::UiTransform>(p.root)->scale, glm::vec2(1.0f));
    expect_own_alphas(p, "first frame");
    app.update();
    EXPECT_TRUE(appear(p.root).settled);
    EXPECT_EQ(faded_count(p), 0);
}

// An element spawned hidden runs its fade-in unseen, so its first showing finds it settled and at
// full alpha. Only a showing that follows a hiding is animated.
TEST_F(Appearing, SpawnedHiddenSettlesUnseenAndAnimatesFromItsSecondShowing) {
    const Panel p = spawn_panel(Appear::fade(0.1f, 0.1f), Mode::Hidden);
    settle(p.root);
    EXPECT_EQ(mode(p.root), Mode::Hidden);
    expect_own_alphas(p, "settled unseen");

    // The first showing is immediate.
    set_mode(p.root, Mode::Inherited);
    app.update();
    EXPECT_TRUE(appear(p.root).settled);
    EXPECT_EQ(faded_count(p), 0);
    expect_own_alphas(p, "first showing");

    // Hidden: it stays visible while it fades out, then hides.
    set_mode(p.root, Mode::Hidden);
    app.update();
    EXPECT_EQ(mode(p.root), Mode::Inherited);
    EXPECT_FALSE(appear(p.root).shown);
    EXPECT_FLOAT_EQ(background(p.root), background_alpha * 0.75f * 0.75f);
    // The steps 0.5, 0.25 and 0 end the fade-out; at 0 the element is hidden and its colours get
    // their own alphas back while nobody sees them.
    frames(3);
    EXPECT_EQ(mode(p.root), Mode::Hidden);
    EXPECT_EQ(faded_count(p), 0);
    expect_own_alphas(p, "hidden");

    // The second showing fades in.
    set_mode(p.root, Mode::Visible);
    app.update();
    EXPECT_EQ(mode(p.root), Mode::Visible);
    EXPECT_FLOAT_EQ(appear(p.root).progress, 0.25f);
    // One step in, the background is at about 0.4625, just under the bound of 0.48; without a fade
    // it would be 0.8.
    EXPECT_LT(background(p.root), background_alpha * 0.6f);
    EXPECT_EQ(faded_count(p), 5);
}

TEST_F(Appearing, SomeHidingsTakeNoTime) {
    struct Case {
        const char* name;
        float fade_out;
        /// Restarts the fade (progress 0) in the frame it is hidden, as a tooltip does.
        bool restarted;
    };
    // The second case has a fade-out of 0.2 s, which would take 8 frames from full progress.
    // Restarted to 0 there is nothing left to fade, so it too must hide within one frame.
    for (const Case& c : {Case{"no fade-out", 0.0f, false}, Case{"progress 0", 0.2f, true}}) {
        const Panel p = spawn_panel(Appear::fade(0.1f, c.fade_out), Mode::Inherited);
        settle(p.root);
        if (c.restarted) {
            world().get_mut<Appear>(p.root)->restart();
        }
        set_mode(p.root, Mode::Hidden);
        app.update();
        EXPECT_EQ(mode(p.root), Mode::Hidden) << c.name;
        EXPECT_FALSE(appear(p.root).shown) << c.name;
        EXPECT_FLOAT_EQ(appear(p.root).progress, 0.0f) << c.name;
        expect_own_alphas(p, c.name);
    }
}

// The owner may recolour a part while it fades. The new alpha then becomes the one the fade scales
// and later restores, in place of the alpha seen at the start.
TEST_F(Appearing, AColourChangedDuringTheFadeKeepsItsNewAlpha) {
    const Panel p = spawn_panel(Appear::fade(0.1f, 0.1f), Mode::Inherited);
    app.update();
    // The owner sets the title to a new colour with alpha 0.4 mid-fade.
    world().increment_change_tick();
    world().get_mut<ui::TextColor>(p.text)->color = ui::srgba(0.2f, 0.9f, 0.2f, 0.4f);
    app.update();
    // Two steps give progress 0.5 and eased 0.875, so the text is at 0.4 * 0.875 = 0.35 while the
    // untouched background is at 0.7.
    const float e = 1.0f - 0.5f * 0.5f * 0.5f;
    EXPECT_FLOAT_EQ(text(p.text), 0.4f * e);
    EXPECT_FLOAT_EQ(background(p.root), background_alpha * e);
    settle(p.root);
    EXPECT_FLOAT_EQ(text(p.text), 0.4f);
    EXPECT_FLOAT_EQ(background(p.root), background_alpha);

    // While fading out, a colour its owner changes is not undone by the restore either.
    set_mode(p.root, Mode::Hidden);
    app.update();
    world().increment_change_tick();
    world().get_mut<ui::BackgroundColor>(p.root)->color.a = 0.3f;
    // Three frames finish the fade-out and one more follows. The background must end at the
    // owner's 0.3, not at the 0.8 recorded before, and the text keeps its earlier 0.4.
    frames(4);
    EXPECT_EQ(mode(p.root), Mode::Hidden);
    EXPECT_FLOAT_EQ(background(p.root), 0.3f);
    EXPECT_FLOAT_EQ(text(p.text), 0.4f);
}

TEST_F(Appearing, AShrunkElementLeavesTheLayoutOnlyOnceHiddenAndComesBackAsItWas) {
    // Two display kinds are tried because the chain has to bring back the one the node had; a
    // fixed value would fail one of the rounds.
    for (ui::Display display : {ui::Display::Flex, ui::Display::Grid}) {
        const std::string name = display == ui::Display::Flex ? "flex" : "grid";
        const Panel p = spawn_panel(Appear::scale(0.8f, 0.1f, 0.1f), Mode::Inherited, display);
        settle(p.root);
        // Reads the display afresh on each call, as it changes between the checks.
        const auto node = [&] { return world().get<ui::Node>(p.root)->display; };

        set_mode(p.root, Mode::Hidden);
        app.update();
        EXPECT_EQ(node(), display) << name << ": keeps its place while fading out";
        // Progress 0.75 squared is 0.5625, so the scale is 0.5625 * 0.2 + 0.8 = 0.9125, on its way
        // from 1 down to 0.8.
        const float e = 0.75f * 0.75f;
        EXPECT_FLOAT_EQ(world().get<ui::UiTransform>(p.root)->scale.x, e * 0.2f + 0.8f) << name;
        // Progress is now 0.25, the last frame in which the element is still visible; the next
        // step reaches 0 and takes it out of the layout.
        frames(2);
        EXPECT_EQ(node(), display) << name;
        app.update();
        EXPECT_EQ(mode(p.root), Mode::Hidden) << name;
        EXPECT_EQ(node(), ui::Display::None) << name;
        // LaidOut is there while the element is out of the layout and must be gone again once the
        // display is back.
        ASSERT_NE(world().get<LaidOut>(p.root), nullptr) << name;

        set_mode(p.root, Mode::Inherited);
        app.update();
        EXPECT_EQ(node(), display) << name << ": laid out again as the fade-in starts";
        EXPECT_EQ(world().get<LaidOut>(p.root), nullptr) << name;
        // The first step of the fade-in gives 0.578 * 0.2 + 0.8, about 0.916, strictly between the
        // two bounds.
        const float grown = world().get<ui::UiTransform>(p.root)->scale.x;
        EXPECT_GT(grown, 0.8f) << name;
        EXPECT_LT(grown, 1.0f) << name;
        settle(p.root);
        EXPECT_EQ(world().get<ui::UiTransform>(p.root)->scale, glm::vec2(1.0f)) << name;
    }
}

TEST_F(Appearing, ShownAgainWhileFadingOut) {
    // Hidden with show_as Inherited: Inherited again is taken for the chain's own write and
    // the element finishes hiding; Visible is a request to show from where it is.
    const Panel p = spawn_panel(Appear::fade(0.1f, 0.1f), Mode::Inherited);
    settle(p.root);
    set_mode(p.root, Mode::Hidden);
    app.update();
    // The rest of this half depends on it: the chain remembers the Inherited it wrote itself, and
    // so does not take the same value for a new request.
    ASSERT_EQ(appear(p.root).own_write, std::optional(Mode::Inherited));
    set_mode(p.root, Mode::Inherited);
    app.update();
    EXPECT_FALSE(appear(p.root).shown);
    // The fade-out simply went on, from 0.75 to 0.5, and two more frames bring it to 0.
    EXPECT_FLOAT_EQ(appear(p.root).progress, 0.5f);
    frames(2);
    EXPECT_EQ(mode(p.root), Mode::Hidden);

    const Panel q = spawn_panel(Appear::fade(0.1f, 0.1f), Mode::Inherited);
    settle(q.root);
    set_mode(q.root, Mode::Hidden);
    app.update();
    set_mode(q.root, Mode::Visible);
    app.update();
    EXPECT_TRUE(appear(q.root).shown);
    EXPECT_EQ(appear(q.root).show_as, Mode::Visible);
    // One step down to 0.75 and one step up again give 1. The showing picks up at the progress
    // reached instead of starting from 0.
    EXPECT_FLOAT_EQ(appear(q.root).progress, 1.0f);
    settle(q.root);
    EXPECT_EQ(mode(q.root), Mode::Visible);
    expect_own_alphas(q, "shown again");
}

// With no fade-out the element is hidden in the middle of its fade-in, so its alphas are still
// reduced. The records have to stay, as they hold the alphas the next fade-in works from.
TEST_F(Appearing, HiddenAtOnceKeepsItsRecordsForTheNextFadeIn) {
    const Panel p = spawn_panel(Appear::fade(0.1f, 0.0f), Mode::Inherited);
    app.update();
    ASSERT_EQ(faded_count(p), 5);
    set_mode(p.root, Mode::Hidden);
    app.update();
    EXPECT_EQ(mode(p.root), Mode::Hidden);
    EXPECT_EQ(faded_count(p), 5);
    EXPECT_LT(background(p.root), background_alpha);

    set_mode(p.root, Mode::Inherited);
    app.update();
    EXPECT_FLOAT_EQ(appear(p.root).progress, 0.25f);
    const float e = 1.0f - 0.75f * 0.75f * 0.75f;
    // Scaled from the recorded 0.8, this gives about 0.46. Taking the reduced 0.46 left by the
    // first fade as the base would give about 0.27, and the panel would grow fainter with each
    // showing.
    EXPECT_FLOAT_EQ(background(p.root), background_alpha * e);
    EXPECT_FLOAT_EQ(image(p.image), image_alpha * e);
    settle(p.root);
    expect_own_alphas(p, "after the second fade-in");
}

// Guards the cost of idle elements: once settled, the 20 panels may not cause a single component
// or resource write, since writes mark things as changed for other systems.
TEST_F(Appearing, SettledElementsWriteNothingAndAFadeWritesOnlyItsOwnParts) {
    std::vector<Panel> panels;
    for (int i = 0; i < 20; ++i) {
        panels.push_back(spawn_panel(Appear::scale(0.9f, 0.1f, 0.1f), Mode::Inherited));
    }
    for (const Panel& p : panels) {
        settle(p.root);
    }
    FrameWrites idle = count_frame_writes(app, 30);
    // The clock moves on in every frame, so the entries for time are taken out before the list is
    // expected to be empty.
    std::erase_if(idle.by_type, [](const auto& entry) {
        return entry.first.find("Time") != std::string_view::npos;
    });
    EXPECT_TRUE(idle.by_type.empty()) << idle.describe();

    set_mode(panels[0].root, Mode::Hidden);
    world().increment_change_tick();
    // Two frames lie within the 0.1 s fade-out, which takes four, so the element is still fading
    // and has not left the layout yet.
    FrameWrites fading = count_frame_writes(app, 2);
    for (const char* part : {"Appear", "BackgroundColor", "TextColor", "Faded"}) {
        bool found = false;
        // Matches part of the type's name, so a name with a longer qualified form is found as
        // well.
        for (const auto& [name, count] : fading.by_type) {
            found = found || name.find(part) != std::string_view::npos;
        }
        EXPECT_TRUE(found) << part << " in " << fading.describe();
    }
    // The layout's own inputs stay untouched while it fades.
    EXPECT_EQ(fading.by_type.count("Node"), 0u) << fading.describe();
}

// --- Restoring colours ---

struct RestoreRoot {
    // Carries the argument for restore_root, since a system gets its inputs from the world and not
    // from its caller.
    Entity root;
};

// restore_faded_colors takes system parameters, so the tests reach it through this small system.
void restore_root(Res<RestoreRoot> root, FadedColors colors, Hierarchy hierarchy, Commands cmds) {
    restore_faded_colors(root->root, hierarchy, colors, cmds);
}

class Restoring : public Appearing {
protected:
    void restore(Entity root) {
        // Each call puts its own root in place of the last one, so restore can be called several
        // times in a test.
        world().insert_resource(RestoreRoot{root});
        ASSERT_TRUE(world().run_system_once(restore_root).has_value());
        // Applies the commands queued by the restore; the tests look for the removal of the Faded
        // records right afterwards.
        world().flush();
    }
};

TEST_F(Restoring, OnlyColoursStillAtTheWrittenAlphaGetTheirBaseBack) {
    struct Case {
        const char* name;
        float current;
        float expected;
    };
    // The record says 0.3 was written over a base of 0.9. An alpha 0.00009 away still counts as
    // the fade's own value, one 0.001 away as the owner's, so the tolerance lies between the two.
    const Case cases[] = {
        {"exactly as written", 0.3f, 0.9f},
        {"within the tolerance", 0.30009f, 0.9f},
        {"0.001 away", 0.301f, 0.301f},
        {"not a number", std::nanf(""), std::nanf("")},
    };
    for (const Case& c : cases) {
        const Entity e =
            world().spawn(ui::Node{}, ui::TextColor{ui::srgba(1.0f, 1.0f, 1.0f, c.current)});
        Faded faded;
        // The base alpha comes before the alpha last written; swapped, the checks would compare
        // against the wrong one.
        faded.text = FadedSlot{true, 0.9f, 0.3f};
        world().insert(e, faded);
        restore(e);
        const float got = text(e);
        // NaN is not equal to itself, so this case needs isnan instead of a comparison.
        if (std::isnan(c.expected)) {
            EXPECT_TRUE(std::isnan(got)) << c.name;
        } else {
            EXPECT_FLOAT_EQ(got, c.expected) << c.name;
        }
        EXPECT_EQ(world().get<Faded>(e), nullptr) << c.name;
    }
}

TEST_F(Restoring, ABorderTakesItsTopSidesResultOnAllFourSides) {
    ui::BorderColor sides = ui::BorderColor::all(ui::srgba(0.5f, 0.5f, 0.5f, 0.6f));
    // Only the top side matches the written 0.2; the other three are at 0.6. The border has one
    // record, so the top decides, and its result of 0.8 goes to all four sides, replacing the 0.6.
    sides.top.a = 0.2f;
    const Entity e = world().spawn(ui::Node{}, sides);
    Faded faded;
    faded.border = FadedSlot{true, 0.8f, 0.2f};
    world().insert(e, faded);
    restore(e);
    const ui::BorderColor& got = border(e);
    for (const ui::Color& side : {got.left, got.right, got.top, got.bottom}) {
        EXPECT_FLOAT_EQ(side.a, 0.8f);
    }
}

TEST_F(Restoring, DescendantsWithoutRecordsAreLeftAloneAndRecordsAlwaysGo) {
    const Entity root = world().spawn(ui::Node{}, ui::BackgroundColor{ui::srgba(0, 0, 0, 0.25f)},
                                      ui::TextColor{ui::srgba(1, 1, 1, 0.7f)});
    Faded root_records;
    root_records.background = FadedSlot{true, 0.5f, 0.25f};
    // Its text was never faded: its alpha stays even though it differs from the record.
    world().insert(root, root_records);
    // This node has no record but does have a child with one, so the restore must pass through it
    // without stopping and without touching its 0.1.
    const Entity untouched = child(root, ui::Node{}, ui::BackgroundColor{ui::srgba(0, 0, 0, 0.1f)});
    const Entity changed = child(untouched, ui::Node{}, ui::ImageNode{});
    world().get_mut<ui::ImageNode>(changed)->color.a = 0.55f;
    Faded changed_records;
    // The image stands at 0.55 and the record says 0.5 was written, so the owner has changed it:
    // the alpha stays and the record is removed all the same.
    changed_records.image = FadedSlot{true, 1.0f, 0.5f};
    world().insert(changed, changed_records);
    restore(root);
    EXPECT_FLOAT_EQ(background(root), 0.5f);
    EXPECT_FLOAT_EQ(text(root), 0.7f);
    EXPECT_FLOAT_EQ(background(untouched), 0.1f);
    EXPECT_FLOAT_EQ(image(changed), 0.55f);
    EXPECT_EQ(world().get<Faded>(root), nullptr);
    EXPECT_EQ(world().get<Faded>(changed), nullptr);
}

}  // namespace appear_test
}  // namespace
}  // namespace vornhall::toolkit
