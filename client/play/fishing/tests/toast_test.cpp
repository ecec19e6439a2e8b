// The catch card: what each result shows, the account's catches it keeps up to date, the
// rare-catch chime, and how long a card stays.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/play/fishing/tests/fishing_fixture.hpp"

namespace vornhall::play::fishing::test {
namespace {
namespace toast_test {

using Mode = transform::Visibility::Mode;
namespace step = protocol::fishing;
using namespace toast;

// The local angler is in the town and no catches have been read yet. The tests send results and
// read the card's texts and visibility back from the world; step runs the frame that shows them.
class CatchCard : public ::testing::Test {
protected:
    CatchCard() {
        f.enter_town();
        f.seat({0.0f, 19.0f});
        f.frame();
    }
    std::string title() { return f.world().get<ui::Text>(f.first<CardName>())->value; }
    /// The title's colour, opaque (the card's fade owns the alpha).
    ui::Color title_color() {
        ui::Color color = f.world().get<ui::TextColor>(f.first<CardName>())->color;
        color.a = 1.0f;
        return color;
    }
    std::string detail() { return f.world().get<ui::Text>(f.first<CardDetail>())->value; }
    bool shows_new() { return f.mode_of<CardNew>() == Mode::Inherited; }
    /// The account's catches have been read: `entries`.
    void read_catches(std::vector<account::CaughtFish> entries) {
        // Both are set, as they would be after an answer: catches turns from unread into a list,
        // perhaps an empty one, and requested says that it has been asked for.
        f.res<Haul>().catches = std::move(entries);
        f.res<Haul>().requested = true;
    }

    FishingApp f;
};

TEST(CatchCardWeight, GramsBelowAKilogramAndKilogramsRoundedTiesToEven) {
    // 1.25 and 1.75 are exact in binary, so they are true ties and go to the even tenth, 1.2 and
    // 1.8. As doubles, 1.05 and 1.35 lie a little above the tie and round up. The last case is the
    // largest 32-bit weight.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "0 g"},         {999, "999 g"},
        {1000, "1.0 kg"},   {1050, "1.1 kg"},
        {1250, "1.2 kg"},   {1350, "1.4 kg"},
        {1750, "1.8 kg"},   {2400, "2.4 kg"},
        {12345, "12.3 kg"}, {4'294'967'295u, "4294967.3 kg"},
    };
    for (const auto& [grams, text] : cases) {
        EXPECT_EQ(weight_text(grams), text) << grams;
    }
}

TEST_F(CatchCard, AFirstCatchIsNewAndAddedThenCounted) {
    read_catches({account::CaughtFish{"silt_carp", 3, 4, 2000, 100}});
    f.step(step::Caught{"barrens_carp", 1250});
    EXPECT_EQ(f.mode_of<Card>(), Mode::Inherited);
    EXPECT_EQ(title(), "Barrens Carp");
    EXPECT_EQ(title_color(), rarity_colors[0].color);
    EXPECT_EQ(detail(), "Common \u00b7 1.2 kg \u00b7 Well Fed");
    EXPECT_TRUE(shows_new());
    const std::uint64_t wall_seconds = 1'800'000'000;
    // A new fish goes to the end with both counters at 1, its own weight as the heaviest and the
    // wall clock's seconds as its time; the entry already there is untouched.
    EXPECT_EQ(*f.res<Haul>().catches,
              (std::vector<account::CaughtFish>{{"silt_carp", 3, 4, 2000, 100},
                                                {"barrens_carp", 1, 1, 1250, wall_seconds}}));

    // The same fish again, lighter: not new, both counters up, the heavier weight kept.
    f.step(step::Caught{"barrens_carp", 999});
    // The card shows this catch's 999 g, while the entry keeps 1250 as the heaviest weight and the
    // time of the first catch.
    EXPECT_EQ(detail(), "Common \u00b7 999 g \u00b7 Well Fed");
    EXPECT_FALSE(shows_new());
    EXPECT_EQ(f.res<Haul>().catches->back(),
              (account::CaughtFish{"barrens_carp", 2, 2, 1250, wall_seconds}));
    // And heavier.
    f.step(step::Caught{"barrens_carp", 2100});
    EXPECT_EQ(f.res<Haul>().catches->back().heaviest_grams, 2100u);
}

TEST_F(CatchCard, NothingIsNewBeforeTheCatchesAreRead) {
    // Unread is not the same as empty: with no list to compare against, the catch is not called
    // new, and no list is started, since one holding this fish alone would pass for the whole
    // account's.
    f.step(step::Caught{"barrens_carp", 800});
    EXPECT_EQ(title(), "Barrens Carp");
    EXPECT_FALSE(shows_new());
    EXPECT_FALSE(f.res<Haul>().catches);
}

TEST_F(CatchCard, EscapesSayWhetherTheStrikeWasTooSoon) {
    // A strike before the bite, then the escape.
    f.press_jump();
    f.step(step::Landed{0, 2200});
    // The first jump cast the line; this one comes with the bobber landed but no bite yet, so it
    // counts as a strike made too soon.
    f.press_jump();
    ASSERT_TRUE(f.res<Spooked>().is_spooked);
    // The escape takes its wording from the flag and then clears it, so the second escape below
    // gets the plain text.
    f.step(step::GotAway{});
    EXPECT_EQ(title(), "Too soon!");
    EXPECT_EQ(detail(), "It was only a nibble: the fish swam off");
    EXPECT_EQ(title_color(), ui::srgba(0.75f, 0.75f, 0.75f));
    EXPECT_FALSE(shows_new());
    EXPECT_FALSE(f.res<Spooked>().is_spooked);
    // The next escape without such a strike.
    f.step(step::GotAway{});
    EXPECT_EQ(title(), "It got away");
    EXPECT_EQ(detail(), "");
    EXPECT_EQ(f.mode_of<CardIcon>(), Mode::Hidden);
}

TEST_F(CatchCard, ClearedOnlyClearsTheSpookedFlag) {
    f.res<Spooked>().is_spooked = true;
    f.step(step::Cleared{});
    EXPECT_FALSE(f.res<Spooked>().is_spooked);
    EXPECT_FALSE(f.res<Toast>().shown);
    EXPECT_EQ(f.mode_of<Card>(), Mode::Hidden);
}

TEST_F(CatchCard, ALaterEventReplacesTheCardAndRestartsItsTime) {
    f.step(step::Caught{"barrens_carp", 800});
    f.frame(2s);
    f.step(step::GotAway{});
    EXPECT_EQ(title(), "It got away");
    // 4 s after the catch the escape's card still shows; 4 s after the escape it is gone.
    f.frame(2s);
    EXPECT_EQ(f.mode_of<Card>(), Mode::Inherited);
    // Just under 4 s after the escape the card is still up, and one more frame carries it over.
    // The check before, 4 s after the catch, shows that the time starts again with the new card.
    f.frame(2s - 16ms);
    EXPECT_TRUE(f.res<Toast>().shown);
    f.frame();
    EXPECT_FALSE(f.res<Toast>().shown);
    // The card slides away over 0.25 s, then it is hidden.
    EXPECT_EQ(f.mode_of<Card>(), Mode::Inherited);
    f.frame(300ms);
    f.frame();
    EXPECT_EQ(f.mode_of<Card>(), Mode::Hidden);
    // Two events in one frame: the later wins.
    f.send(fishing_event(me, step::GotAway{}));
    // This step runs the frame, so the escape sent just before is read in the same one.
    f.step(step::Caught{"the_crater_king", 45000});
    EXPECT_EQ(title(), "The Crater King");
}

TEST_F(CatchCard, RareAndBetterCatchesChime) {
    struct Case {
        const char* fish;
        const char* rarity;
        bool chimes;
    };
    const Case cases[] = {
        {"barrens_carp", "Common", false},
        {"gloomlight_angler", "Rare", true},
        {"abyssal_gulper", "Epic", true},
        {"the_crater_king", "Legendary", true},
    };
    for (const Case& c : cases) {
        // The log keeps growing over the cases, so only the difference counts.
        const std::size_t before = f.res<HeardCues>().items.size();
        f.step(step::Caught{c.fish, 2400});
        EXPECT_EQ(detail(), fmt::format("{} \u00b7 2.4 kg \u00b7 Well Fed", c.rarity));
        const std::vector<wc3::SoundCue>& cues = f.res<HeardCues>().items;
        ASSERT_EQ(cues.size(), before + (c.chimes ? 1u : 0u)) << c.fish;
        if (c.chimes) {
            EXPECT_EQ(cues.back().name, "sound/interface/rarecatch.wav");
            EXPECT_EQ(cues.back().volume, 0.8f);
            EXPECT_EQ(cues.back().channel, wc3::SoundChannel::Interface);
            EXPECT_FALSE(cues.back().position);
        }
    }
    EXPECT_EQ(title_color(), rarity_colors[4].color);
}

TEST_F(CatchCard, AnUnknownFishShowsItsIdInWhiteAsCommonWithoutAChime) {
    // The list has been read and is empty, so the unknown id counts as a first catch.
    read_catches({});
    f.step(step::Caught{"golden_boot", 3000});
    EXPECT_EQ(title(), "golden_boot");
    EXPECT_EQ(title_color(), ui::srgba(1.0f, 1.0f, 1.0f));
    EXPECT_EQ(detail(), "Common \u00b7 3.0 kg \u00b7 Well Fed");
    EXPECT_EQ(f.mode_of<CardIcon>(), Mode::Hidden);
    EXPECT_TRUE(shows_new());
    EXPECT_TRUE(f.res<HeardCues>().items.empty());
}

TEST_F(CatchCard, AnotherPlayersCatchChangesNothing) {
    // With the list read and empty, an entry added for the other angler's fish would show.
    read_catches({});
    f.step(step::Caught{"the_crater_king", 45000}, other);
    f.step(step::GotAway{}, other);
    EXPECT_FALSE(f.res<Toast>().shown);
    EXPECT_EQ(f.mode_of<Card>(), Mode::Hidden);
    EXPECT_TRUE(f.res<Haul>().catches->empty());
    EXPECT_TRUE(f.res<HeardCues>().items.empty());
}

TEST_F(CatchCard, IsGoneOnTheNextVisitAndIdleFramesWriteNothing) {
    f.step(step::Caught{"barrens_carp", 800});
    // Once it has come in.
    f.frame(300ms);
    f.frame();
    // The slide-in writes while it runs, so it has to be over before the count. After it, five
    // idle frames must write nothing at all: a system that set a component to the value it already
    // has would fail here if that counts as a write.
    const ecs::FrameWrites writes = ecs::count_idle_writes(f.app(), 5);
    EXPECT_EQ(writes.total, 0u) << writes.describe();
    f.leave_world();
    EXPECT_FALSE(f.res<Toast>().shown);
    f.go(AppState::Town);
    EXPECT_EQ(f.mode_of<Card>(), Mode::Hidden);
}

}  // namespace toast_test
}  // namespace
}  // namespace vornhall::play::fishing::test
