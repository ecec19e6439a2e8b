/*
 * Checks that the loadout in Kit follows the hero build in the session's world, is replaced only
 * when that build changes, and feeds the tooltips. KitApp runs a headless app: connect gives it a
 * session without a world, seat or watch then sets the world entry, and the next frame lets the
 * plugin react. connect has to come first, because seat and watch write into the session. Whether
 * something changed is measured by counting the writes to Kit over a few frames, and in places by
 * comparing the shared loadout pointers.
 */
#include "client/play/shared/kit.hpp"

#include <memory>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"

#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/play_plugin.hpp"
#include "client/play/shared/shared.hpp"
#include "client/play/shared/tip_sources.hpp"
#include "content/pack/lookups.hpp"
#include "content/talents/build_queries.hpp"
#include "net/connection.hpp"
#include "session/session.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play {
namespace {
namespace kit_test {

using namespace ecs;

/// A headless app with the kit plugin over the built-in pack and a session the test seats.
class KitApp {
public:
    KitApp() {
        app_.add_plugins(MinimalPlugins{})
            .insert_non_send_resource(online::make_net_state(nullptr))
            .insert_resource(Content{pack})
            .insert_resource(Kit{default_loadout(*pack)})
            .add_plugins(KitPlugin{});
        // One frame passes before a test begins, so first-frame work does not show up in its write
        // counts.
        app_.update();
    }

    /// A session in no world.
    void connect() {
        net().session = session::new_session(net::new_connection().connection,
                                             std::make_shared<session::SessionContent>(),
                                             net::Clock::now());
    }
    /// Seats the player as a hero with `build`.
    void seat(std::optional<protocol::HeroBuild> build) {
        // Replaces the whole world entry, so a test can seat again to change the build. An empty
        // `build` stands for a hero without one.
        protocol::server::EnterWorld entry;
        entry.seat = protocol::HeroSeat{7, std::move(build), {}};
        net().session->match.world = entry;
    }
    /// Puts the player in the stands.
    void watch() {
        // A bystander's seat carries no hero build, so the kit has nothing to follow.
        protocol::server::EnterWorld entry;
        entry.seat = protocol::BystanderSeat{3, {0.0f, 0.0f}};
        net().session->match.world = entry;
    }

    // Shares ownership: a loadout a test holds on to stays alive after Kit moves on, so a new one
    // can't reuse its address and pointer comparisons stay meaningful.
    [[nodiscard]] std::shared_ptr<const content::ResolvedBuild> kit() {
        return app_.world().resource<Kit>().loadout;
    }
    /// Writes to `Kit` in the next `frames` frames.
    [[nodiscard]] std::uint64_t kit_writes(int frames = 1) {
        // Runs the frames itself, so a seat made just before is taken up inside the count. A type
        // that was not written has no entry, which reads as zero.
        const FrameWrites writes = count_frame_writes(app_, frames);
        const auto found = writes.by_type.find("Kit");
        return found == writes.by_type.end() ? 0 : found->second;
    }
    void frame() { app_.update(); }
    [[nodiscard]] App& app() { return app_; }
    [[nodiscard]] online::NetState& net() { return app_.world().resource<online::NetState>(); }

    // Declared before app_ so that it is filled in when the constructor hands it to Content and
    // resolves the default loadout from it.
    std::shared_ptr<const content::Pack> pack = scripted::builtin_pack();

private:
    App app_;
};

/// A build of the rogue's first spec with the first talents and utilities.
protocol::HeroBuild rogue_build(const content::Pack& pack) {
    protocol::HeroBuild build;
    // The lookup is dereferenced unchecked: the pack must contain a class of this name.
    build.class_id = *content::find_class_by_name(pack, "rogue");
    build.utilities = {0, 1};
    return build;
}

TEST(Kit, ThePlayPluginStartsWithTheDefaultLoadout) {
    App app;
    app.add_plugins(MinimalPlugins{}, PlayPlugin{});
    const Kit& kit = app.world().resource<Kit>();
    ASSERT_NE(kit.loadout, nullptr);
    EXPECT_FALSE(kit.loadout->build.has_value());
    EXPECT_FALSE(kit.loadout->has_class);
    // Without a class the loadout still carries as many spells as the pack.
    EXPECT_EQ(kit.loadout->spells.size(), app.world().resource<Content>().pack->spells.size());
}

TEST(Kit, FollowsTheSessionsBuildAndChangesOnlyWhenItDoes) {
    KitApp app;
    // Held until the end of the test, to show there that the default is built anew and not this
    // object handed back.
    const std::shared_ptr<const content::ResolvedBuild> first = app.kit();
    app.connect();
    EXPECT_EQ(app.kit_writes(3), 0u) << "no world: nothing";

    const protocol::HeroBuild build = rogue_build(*app.pack);
    app.seat(build);
    app.frame();
    ASSERT_TRUE(app.kit()->build.has_value());
    EXPECT_EQ(*app.kit()->build, content_build(build));
    EXPECT_TRUE(app.kit()->has_class);
    const std::shared_ptr<const content::ResolvedBuild> applied = app.kit();
    EXPECT_EQ(app.kit_writes(5), 0u) << "the same build changes nothing";
    // The same pointer, so the loadout was not rebuilt into an equal copy either.
    EXPECT_EQ(app.kit(), applied);

    // Only the opener differs: a new loadout.
    const std::vector<content::SpellId> openers = content::opener_choices(*applied);
    // The second choice is read next, so the test has to stop here if there is none.
    ASSERT_GE(openers.size(), 2u);
    protocol::HeroBuild with_opener = build;
    with_opener.opener = openers[1];
    app.seat(with_opener);
    app.frame();
    ASSERT_TRUE(app.kit()->build.has_value());
    EXPECT_EQ(app.kit()->build->opener, openers[1]);
    // The choice must arrive both in the stored build and in the resolved loadout.
    EXPECT_EQ(app.kit()->opener, openers[1]);

    // A hero without a build goes back to the default loadout.
    app.seat(std::nullopt);
    app.frame();
    EXPECT_FALSE(app.kit()->build.has_value());
    EXPECT_NE(app.kit(), first) << "a fresh default";
    EXPECT_EQ(app.kit_writes(3), 0u);
}

TEST(Kit, ARejectedBuildGivesTheDefaultOnceAndIsLoggedOnce) {
    LogCapture log;
    KitApp app;
    app.connect();
    const protocol::HeroBuild valid = rogue_build(*app.pack);
    protocol::HeroBuild rejected = valid;
    // Index 1 is the row the message names, and choice 3 does not exist in it; the rest of the
    // build stays valid.
    rejected.talents[1] = 3;

    // From the default loadout: nothing to replace.
    app.seat(rejected);
    // Kit holds the default already, so a rejection writes nothing. Four frames with one log line
    // also show that the same build is not tried again each frame.
    EXPECT_EQ(app.kit_writes(4), 0u);
    EXPECT_FALSE(app.kit()->build.has_value());
    EXPECT_EQ(log.count("couldn't apply the hero build: no such talent in row 1"), 1);

    // From a build's loadout: replaced by the default once, then left alone.
    app.seat(valid);
    app.frame();
    ASSERT_TRUE(app.kit()->build.has_value());
    app.seat(rejected);
    EXPECT_EQ(app.kit_writes(1), 1u);
    EXPECT_FALSE(app.kit()->build.has_value());
    EXPECT_EQ(app.kit_writes(5), 0u);
    // One line for each time the bad build was seated, over ten frames in all. The valid build in
    // between is what makes the second rejection count as new.
    EXPECT_EQ(log.count("couldn't apply the hero build"), 2) << "once per rejection";
}

TEST(Kit, AWorldWithoutAnOwnUnitReturnsToTheDefaultOnce) {
    KitApp app;
    app.connect();
    app.seat(rogue_build(*app.pack));
    app.frame();
    ASSERT_TRUE(app.kit()->build.has_value());
    app.watch();
    // The build's loadout is given up in the first frame as a bystander, and the frames after it
    // write nothing more.
    EXPECT_EQ(app.kit_writes(1), 1u);
    EXPECT_FALSE(app.kit()->build.has_value());
    EXPECT_EQ(app.kit_writes(4), 0u);
}

TEST(Kit, TheTooltipsAnswerFromTheCurrentKit) {
    KitApp app;
    app.connect();
    app.seat(rogue_build(*app.pack));
    app.frame();
    const TipPartSlots& slots = *app.app().world().resource<TipParts>().slots;
    ASSERT_NE(slots.kit, nullptr);
    // The reference outlives the temporary pointer because Kit still holds the loadout; it would
    // dangle once a frame replaced it.
    const content::ResolvedBuild& hero = *app.kit();
    ASSERT_FALSE(hero.spellbook.empty());
    const content::SpellId spell = hero.spellbook.front();
    const SpellTiming timing = slots.kit->own_timing(spell);
    EXPECT_EQ(timing.charges, hero.spells[spell].charges);
    EXPECT_EQ(timing.cooldown, hero.spells[spell].cooldown);
    const std::optional<SpellDescription> described = slots.kit->own_spell(spell);
    ASSERT_TRUE(described.has_value());
    EXPECT_EQ(described->name, hero.spells[spell].name);

    LogCapture log;
    // An id with no spell gives no description. It is asked for twice, but the warning must come
    // once, so a tooltip queried repeatedly doesn't flood the log.
    EXPECT_EQ(slots.kit->own_spell(65535), std::nullopt);
    EXPECT_EQ(slots.kit->own_spell(65535), std::nullopt);
    EXPECT_EQ(log.count("no tooltip for the hero's spell"), 1);
    // Timing for such an id answers with a zero cooldown.
    EXPECT_EQ(slots.kit->own_timing(65535).cooldown, 0u);
}

TEST(Kit, TheTooltipsDescribeThePickedKitFirstAndTimeTheCurrentOne) {
    KitApp app;
    app.connect();
    app.seat(rogue_build(*app.pack));
    app.frame();
    const content::ResolvedBuild& hero = *app.kit();
    const content::SpellId spell = hero.spellbook.front();
    content::ResolvedBuild picked = hero;
    picked.spells[spell].name = "Picked Strike";
    // The charges differ from the current kit's so that the two sources can be told apart: the
    // name must come from the picked kit, the charges from the current one.
    picked.spells[spell].charges = hero.spells[spell].charges + 2;
    app.app().world().insert_resource(
        PickedKit{std::make_shared<const content::ResolvedBuild>(std::move(picked))});
    app.frame();
    const TipPartSlots& slots = *app.app().world().resource<TipParts>().slots;
    ASSERT_TRUE(slots.kit->own_spell(spell).has_value());
    EXPECT_EQ(slots.kit->own_spell(spell)->name, "Picked Strike");
    EXPECT_EQ(slots.kit->own_timing(spell).charges, hero.spells[spell].charges);

    // Empties the picked kit but leaves the resource in place; descriptions must then fall back to
    // the current kit.
    app.app().world().resource_mut<PickedKit>()->loadout.reset();
    app.frame();
    EXPECT_EQ(slots.kit->own_spell(spell)->name, hero.spells[spell].name);
}

}  // namespace kit_test
}  // namespace
}  // namespace vornhall::play
