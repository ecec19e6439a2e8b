// The battlemaster's page kept current: the rules as tables, then the page of a real talk with
// the battlemaster written from the party, the queue counts, the queue state and the roster.

#include "client/play/lobby/battlemaster.hpp"

#include <chrono>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"

#include "client/play/lobby/lobby_plugin.hpp"
#include "client/play/lobby/npcs/tests/npcs_fixture.hpp"
#include "client/play/lobby/roster/tests/roster_fixture.hpp"
#include "client/play/lobby/social/social.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/skin.hpp"
#include "content/pack/lookups.hpp"

namespace vornhall::play {
namespace {
namespace battlemaster_test {

using namespace std::chrono_literals;
using protocol::Bracket;

// Both texts are spelled out here instead of being taken from the code under test, so a change of
// wording fails the tests.
constexpr std::string_view too_many = "Your party has too many players for this bracket.";
constexpr std::string_view alone = "Solo Shuffle is queued alone: leave your party first.";

TEST(BattlemasterRules, CardsRefuseAPartyTooBigForTheirBracket) {
    // A bracket's column holds the refusal its card should give, and nullopt means the card can be
    // chosen.
    struct Case {
        unsigned party;
        std::optional<std::string_view> one, two, three, shuffle;
    };
    // A party of 1 is the player alone. The team brackets refuse a party larger than one team,
    // while Solo Shuffle refuses from 2 on with a text of its own. A party of 4 fits nowhere.
    const Case cases[] = {
        {1, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {2, too_many, std::nullopt, std::nullopt, alone},
        {3, too_many, too_many, std::nullopt, alone},
        {4, too_many, too_many, too_many, alone},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(card_refusal(Bracket::OneVsOne, c.party), c.one) << c.party;
        EXPECT_EQ(card_refusal(Bracket::TwoVsTwo, c.party), c.two) << c.party;
        EXPECT_EQ(card_refusal(Bracket::ThreeVsThree, c.party), c.three) << c.party;
        EXPECT_EQ(card_refusal(Bracket::SoloShuffle, c.party), c.shuffle) << c.party;
    }
}

TEST(BattlemasterRules, CountsNotesAndQueuedLines) {
    // An empty queue shows a dash. Below the players a match needs the text is "n of needed", so 3
    // in 2v2 gives "3 of 4"; from that number on only the count is shown, so 4 gives "4" and 7 in
    // 1v1 gives "7". 65535 is the largest count the 16-bit field can hold.
    EXPECT_EQ(card_count_text(0, Bracket::TwoVsTwo), "\u2013");
    EXPECT_EQ(card_count_text(3, Bracket::TwoVsTwo), "3 of 4");
    EXPECT_EQ(card_count_text(4, Bracket::TwoVsTwo), "4");
    EXPECT_EQ(card_count_text(7, Bracket::OneVsOne), "7");
    EXPECT_EQ(card_count_text(5, Bracket::ThreeVsThree), "5 of 6");
    EXPECT_EQ(card_count_text(65535, Bracket::SoloShuffle), "65535");

    EXPECT_EQ(choice_note(Bracket::OneVsOne), "Just you against one foe.");
    EXPECT_EQ(choice_note(Bracket::TwoVsTwo), "Queue alone, or with a partner in your party.");
    EXPECT_EQ(choice_note(Bracket::ThreeVsThree),
              "Queue alone, or with up to two friends in your party.");
    EXPECT_EQ(choice_note(Bracket::SoloShuffle),
              "Four players queued alone play 2v2 rounds, with a new partner each round, until "
              "each has partnered the other three. Rated only. Leaving costs you every round.");

    // One moment is used both to build the states and to describe them, so the waits are exact
    // however long the test itself takes.
    const net::Clock::time_point now = net::Clock::now();
    // Turns a wait into a start time. A negative wait puts the start after `now`, which the -30 s
    // case uses.
    const auto queued = [now](std::chrono::seconds waited, bool rated, Bracket bracket) {
        return QueueState{queue_state::Queued{.since = now - waited, .rated = rated,
                                              .bracket = bracket}};
    };
    // A default QueueState is neither queued nor matched, so there is no line at all instead of an
    // empty one.
    EXPECT_EQ(queued_line(QueueState{}, now), std::nullopt);
    EXPECT_EQ(queued_line(queued(65s, false, Bracket::ThreeVsThree), now),
              "You're in the queue for unrated 3v3 (1:05).");
    EXPECT_EQ(queued_line(queued(5s, false, Bracket::TwoVsTwo), now),
              "You're in the queue for unrated 2v2 (0:05).");
    EXPECT_EQ(queued_line(queued(0s, true, Bracket::SoloShuffle), now),
              "You're in the queue for rated Solo Shuffle (0:00).");
    EXPECT_EQ(queued_line(queued(-30s, true, Bracket::OneVsOne), now),
              "You're in the queue for rated 1v1 (0:00).")
        << "a wait that begins later counts as none";
    // Minutes don't roll over into hours: 75 minutes read 75:00.
    EXPECT_EQ(queued_line(queued(75min, true, Bracket::OneVsOne), now),
              "You're in the queue for rated 1v1 (75:00).");
    // A found match has no start time, so its line carries no wait.
    EXPECT_EQ(queued_line(QueueState{queue_state::MatchFound{.rated = true,
                                                             .bracket = Bracket::TwoVsTwo}},
                          now),
              "Your rated 2v2 match is ready.");
}

TEST(BattlemasterRules, TheRatedCaptionNamesTheChosenHerosSpecAndClass) {
    const std::shared_ptr<const content::Pack> pack = scripted::builtin_pack();
    const content::ClassEntry& mage = *content::find_class(
        *pack, *content::find_class_by_name(*pack, "mage"));
    // A second spec is needed to tell a real match from the fallback, which is the first spec.
    ASSERT_GE(mage.specs.size(), 2u);
    // Keeps the part after the dot, so an id "a.b" gives "b". Without a dot, npos + 1 wraps to 0
    // and the whole id is kept.
    const std::string spec_key = mage.specs[1].id.substr(mage.specs[1].id.find('.') + 1);

    // A roster whose one hero, a mage, is also the chosen one; only the spec varies.
    const auto mage_hero = [](std::optional<std::string> spec) {
        Roster roster = test::roster_of({"mage"}, "mage");
        roster.heroes[0].spec = std::move(spec);
        return roster;
    };
    const Roster with_spec = mage_hero(spec_key);
    const Roster with_full_id = mage_hero(mage.specs[1].id);
    const Roster unknown_spec = mage_hero("nonsense");
    const Roster no_spec = mage_hero(std::nullopt);
    // Three different ways to end up without a usable class: no hero chosen, a chosen class that
    // no hero in the roster has, and a hero whose class the pack doesn't know.
    const Roster nothing_chosen = test::roster_of({"mage"});
    const Roster not_a_hero = test::roster_of({"mage"}, "rogue");
    const Roster unknown_class = test::roster_of({"bard"}, "bard");

    const std::string second = fmt::format("Moves your {} Mage 3v3 rating", mage.specs[1].name);
    const std::string first = fmt::format("Moves your {} Mage 3v3 rating", mage.specs[0].name);
    // The spec is matched by its short key or by its full id. An unknown or absent spec falls back
    // to the class's first one, and without a usable hero, or with a null roster, the caption
    // names neither spec nor class.
    EXPECT_EQ(rated_caption(*pack, &with_spec, Bracket::ThreeVsThree), second);
    EXPECT_EQ(rated_caption(*pack, &with_full_id, Bracket::ThreeVsThree), second);
    EXPECT_EQ(rated_caption(*pack, &unknown_spec, Bracket::ThreeVsThree), first);
    EXPECT_EQ(rated_caption(*pack, &no_spec, Bracket::ThreeVsThree), first);
    EXPECT_EQ(rated_caption(*pack, &nothing_chosen, Bracket::ThreeVsThree), "Moves your rating");
    EXPECT_EQ(rated_caption(*pack, &not_a_hero, Bracket::ThreeVsThree), "Moves your rating");
    EXPECT_EQ(rated_caption(*pack, &unknown_class, Bracket::ThreeVsThree), "Moves your rating");
    EXPECT_EQ(rated_caption(*pack, nullptr, Bracket::ThreeVsThree), "Moves your rating");

    // A pack with a single class that has no specs, so there is no first spec to fall back to. The
    // caption then leaves the spec out and goes straight to the class name, although the hero has
    // a spec set.
    content::Pack bare;
    content::ClassEntry specless;
    specless.id = "mage";
    specless.name = "Mage";
    bare.classes.push_back(specless);
    bare.class_ids.emplace("mage", content::ClassId{0});
    EXPECT_EQ(rated_caption(bare, &with_spec, Bracket::SoloShuffle),
              "Moves your Mage Solo Shuffle rating")
        << "a class without specs";
}

/// A talk with the battlemaster in a town whose lobby keeps the party, counts and roster.
struct Page {
    // Social and Roster start as defaults, and the tests then write them directly, as they do the
    // queue state. The constructor returns with the talk begun and the page ready to query.
    Page()
        : t([](ecs::App& app) {
              app.init_resource<Social>().init_resource<Roster>().add_plugins(
                  BattlemasterPlugin{});
          }) {
        npc = t.meet(test::battlemaster(), 2.0f);
        talk();
    }
    /// Talks to the battlemaster again (joining a queue ends the talk).
    void talk() {
        t.talking().talking_to = npc;
        t.frame();
        t.frame();
    }

    Social& social() { return t.res<Social>(); }
    // Replaces the whole party and runs a frame, so the page is up to date on return. The names
    // don't matter to the page's rules, only the number of members.
    void party_of(unsigned members) {
        Party party;
        party.leader = "Ann";
        for (unsigned at = 0; at < members; ++at) {
            party.members.push_back(fmt::format("member {}", at));
        }
        social().party = party;
        t.frame();
    }
    /// The counts of the `rated` queue of `bracket`.
    void count(Bracket bracket, bool rated, std::uint16_t n) {
        social().queue_counts[static_cast<std::size_t>(bracket) * 2 + (rated ? 1 : 0)] = n;
    }

    // Finds the entity whose marker names the bracket, or null when there is none, as when no page
    // is open. The helpers below use the result unchecked, so they need an open page.
    template <class Marker>
    ecs::Entity of(Bracket bracket) {
        for (auto [entity, marker] : t.world().query<ecs::Entity, const Marker&>()) {
            if (marker.bracket == bracket) {
                return entity;
            }
        }
        return ecs::Entity::null();
    }
    // Like of(), for markers that exist once per queue and so carry the rated flag besides the
    // bracket.
    template <class Marker>
    ecs::Entity line(Bracket bracket, bool rated) {
        for (auto [entity, marker] : t.world().query<ecs::Entity, const Marker&>()) {
            if (marker.bracket == bracket && marker.rated == rated) {
                return entity;
            }
        }
        return ecs::Entity::null();
    }
    // The button's `disabled` holds the reason itself, so one value tells both whether the card is
    // refused and why; nullopt means it can be clicked.
    std::optional<std::string_view> refusal(Bracket bracket) {
        return t.world().get<UiButton>(of<Card>(bracket))->disabled;
    }
    // Being lit is kept apart from being disabled, so a chosen card can be both at once.
    bool lit(Bracket bracket) { return t.world().get<Carved>(of<Card>(bracket))->lit; }
    ui::Color name_color(Bracket bracket) {
        return t.world().get<ui::TextColor>(of<CardName>(bracket))->color;
    }
    // Looks only at the node's own display; a hidden parent isn't noticed.
    bool shown(ecs::Entity entity) {
        return t.world().get<ui::Node>(entity)->display != ui::Display::None;
    }
    template <class Marker>
    std::string text_of() {
        // A missing marker or text gives "(none)", so a failed comparison prints something
        // readable instead of following a null pointer.
        const ecs::Entity found = vornhall::test::first_with<Marker>(t.world());
        const ui::Text* text = found.is_null() ? nullptr : t.world().get<ui::Text>(found);
        return text != nullptr ? text->value : "(none)";
    }
    std::optional<std::string_view> leave_refusal() {
        // The marker sits on the label, and the button that can be disabled is its parent. A
        // missing button gives "(none)" and not nullopt, because nullopt would pass for a button
        // that can be clicked.
        const ecs::Entity label = vornhall::test::first_with<LeaveLabel>(t.world());
        const ecs::Parent* parent = label.is_null() ? nullptr : t.world().get<ecs::Parent>(label);
        const UiButton* button =
            parent != nullptr ? t.world().get<UiButton>(parent->entity) : nullptr;
        return button != nullptr ? button->disabled : std::optional<std::string_view>("(none)");
    }

    /// Writes so far to the components the page's systems keep.
    std::uint64_t page_writes() {
        std::uint64_t sum = 0;
        for (const auto& [name, count] : t.world().write_counts()) {
            // Names are matched by their ending, so a namespace in front doesn't matter. None of
            // these endings is the end of another, so no counter is added twice.
            for (const std::string_view kept : {"UiButton", "Carved", "TextColor", "ui::Text",
                                                "ui::Node"}) {
                sum += name.ends_with(kept) ? count : 0;
            }
        }
        return sum;
    }

    test::TownNpcs t;
    ecs::Entity npc;
};

// Gold marks the chosen bracket and a count above zero, dim gold a bracket that could be chosen,
// and muted a refused bracket or an empty queue.
constexpr ui::Color gold = ui::srgba(1.0f, 0.82f, 0.0f, 1.0f);
constexpr ui::Color dim_gold = ui::srgba(0.82f, 0.68f, 0.30f, 1.0f);
constexpr ui::Color muted = ui::srgba(0.5f, 0.48f, 0.42f, 1.0f);

TEST(BattlemasterPage, CardsFollowThePartyAndKeepTheChosenBracket) {
    Page p;
    // Stops here if the page wasn't built, since the helpers below would follow null pointers.
    ASSERT_FALSE(p.of<Card>(Bracket::OneVsOne).is_null());
    for (const Bracket bracket : {Bracket::OneVsOne, Bracket::TwoVsTwo, Bracket::ThreeVsThree,
                                  Bracket::SoloShuffle}) {
        EXPECT_EQ(p.refusal(bracket), std::nullopt) << "alone, every card is available";
        EXPECT_FALSE(p.shown(p.of<TooBig>(bracket)));
        // 2v2 is the bracket chosen at the start, before anyone picks one.
        EXPECT_EQ(p.lit(bracket), bracket == Bracket::TwoVsTwo);
        EXPECT_EQ(p.name_color(bracket), bracket == Bracket::TwoVsTwo ? gold : dim_gold);
    }

    p.party_of(2);
    EXPECT_EQ(p.refusal(Bracket::OneVsOne), too_many);
    EXPECT_EQ(p.refusal(Bracket::SoloShuffle), alone);
    EXPECT_EQ(p.refusal(Bracket::TwoVsTwo), std::nullopt);
    EXPECT_EQ(p.refusal(Bracket::ThreeVsThree), std::nullopt);
    EXPECT_TRUE(p.shown(p.of<TooBig>(Bracket::OneVsOne)));
    EXPECT_TRUE(p.shown(p.of<TooBig>(Bracket::SoloShuffle)));
    EXPECT_FALSE(p.shown(p.of<TooBig>(Bracket::ThreeVsThree)));
    EXPECT_EQ(p.name_color(Bracket::OneVsOne), muted);
    EXPECT_EQ(p.name_color(Bracket::TwoVsTwo), gold);

    // 2v2 is now both chosen and refused. The card keeps its light, but the name takes the muted
    // colour, so a refusal must be tested before the choice when colouring.
    p.party_of(3);
    EXPECT_EQ(p.refusal(Bracket::TwoVsTwo), too_many);
    EXPECT_TRUE(p.lit(Bracket::TwoVsTwo)) << "a chosen bracket grown too big stays chosen";
    EXPECT_EQ(p.name_color(Bracket::TwoVsTwo), muted) << "too big wins over chosen";

    p.party_of(4);
    EXPECT_EQ(p.refusal(Bracket::ThreeVsThree), too_many);

    // Lets the last party change settle before the baseline is taken. From then on a system that
    // writes a value without first comparing it would raise the count, even if the value were the
    // same.
    p.t.frame();
    const std::uint64_t writes = p.page_writes();
    p.t.frame();
    EXPECT_EQ(p.page_writes(), writes) << "a steady page writes nothing";

    // No party at all counts as a party of one. The note below still being that of 2v2 shows that
    // the choice outlived the time it was refused.
    p.social().party.reset();
    p.t.frame();
    EXPECT_EQ(p.refusal(Bracket::OneVsOne), std::nullopt);
    EXPECT_EQ(p.text_of<ChoiceNote>(), "Queue alone, or with a partner in your party.");
}

TEST(BattlemasterPage, CountsShowTheirLinesAndTheRule) {
    Page p;
    // The entity is kept and read again further down, because a change of counts updates the text
    // in place while the page stays open.
    const ecs::Entity count = p.line<CardCount>(Bracket::TwoVsTwo, false);
    EXPECT_EQ(p.t.world().get<ui::Text>(count)->value, "\u2013");
    EXPECT_FALSE(p.shown(p.line<CardLine>(Bracket::TwoVsTwo, false)));
    EXPECT_FALSE(p.shown(p.of<CardRule>(Bracket::TwoVsTwo)));

    // The unrated 2v2 queue is left at zero on purpose: its own line must stay hidden while the
    // rated count beside it brings up the rule they share.
    p.count(Bracket::TwoVsTwo, true, 3);
    p.count(Bracket::OneVsOne, false, 7);
    p.t.frame();
    EXPECT_EQ(p.t.world().get<ui::Text>(p.line<CardCount>(Bracket::TwoVsTwo, true))->value,
              "3 of 4");
    EXPECT_EQ(p.t.world().get<ui::TextColor>(p.line<CardCount>(Bracket::TwoVsTwo, true))->color,
              gold);
    EXPECT_EQ(p.t.world().get<ui::Text>(p.line<CardCount>(Bracket::OneVsOne, false))->value, "7");
    EXPECT_EQ(p.t.world().get<ui::TextColor>(count)->color, muted);
    EXPECT_TRUE(p.shown(p.line<CardLine>(Bracket::TwoVsTwo, true)));
    EXPECT_FALSE(p.shown(p.line<CardLine>(Bracket::TwoVsTwo, false)));
    EXPECT_TRUE(p.shown(p.of<CardRule>(Bracket::TwoVsTwo))) << "either count shows the rule";
    EXPECT_FALSE(p.shown(p.of<CardRule>(Bracket::ThreeVsThree)));
}

TEST(BattlemasterPage, ColumnsNoteAndCaptionFollowTheQueueAndTheHero) {
    Page p;
    // A default roster has no chosen hero, so the caption is the plain one.
    EXPECT_EQ(p.text_of<RatedCaption>(), "Moves your rating");
    p.t.res<Roster>() = test::roster_of({"mage"}, "mage");
    p.t.res<ChosenBracket>().bracket = Bracket::OneVsOne;
    p.t.frame();
    EXPECT_EQ(p.text_of<ChoiceNote>(), "Just you against one foe.");
    // The search text begins with the space before the class, which leaves the spec name open and
    // ties the test to no particular first spec.
    EXPECT_NE(p.text_of<RatedCaption>().find(" Mage 1v1 rating"), std::string::npos);

    EXPECT_FALSE(p.shown(vornhall::test::first_with<QueuedColumn>(p.t.world())));
    // The start is taken from the fixture's own clock, which the page also measures by, so 65 s
    // back reads 1:05. The queue is for 3v3 while 1v1 is the chosen bracket, so the line must
    // follow the queue and not the choice.
    p.t.res<QueueState>() = QueueState{queue_state::Queued{
        .since = p.t.now - 65s, .rated = false, .bracket = Bracket::ThreeVsThree}};
    p.t.frame();
    EXPECT_EQ(p.t.talking().talking_to, std::nullopt) << "joining the queue ends the talk";
    // The page went away with the talk, so a new talk is needed to see the queued column.
    p.talk();
    const ecs::Entity queued_column = vornhall::test::first_with<QueuedColumn>(p.t.world());
    ASSERT_FALSE(queued_column.is_null());
    EXPECT_TRUE(p.shown(queued_column));
    for (const ui::Node& node : p.t.world().query<const ui::Node&, ecs::With<JoinColumn>>()) {
        EXPECT_EQ(node.display, ui::Display::None);
    }
    EXPECT_EQ(p.text_of<QueuedLine>(), "You're in the queue for unrated 3v3 (1:05).");
    EXPECT_EQ(p.leave_refusal(), std::nullopt);

    // Once a match is found the Leave button is refused with a reason, as the match has to be
    // answered first.
    p.t.res<QueueState>() = QueueState{queue_state::MatchFound{
        .rated = true, .bracket = Bracket::ThreeVsThree}};
    p.t.frame();
    EXPECT_EQ(p.text_of<QueuedLine>(), "Your rated 3v3 match is ready.");
    EXPECT_EQ(p.leave_refusal(), answer_first);

    p.t.res<QueueState>() = QueueState{queue_state::Queued{
        .since = p.t.now, .rated = true, .bracket = Bracket::ThreeVsThree}};
    p.t.frame();
    EXPECT_EQ(p.leave_refusal(), std::nullopt)
        << "back to queued clears the refusal";

    // Brings the refusal back, since the step above cleared it. Without this the check after idle
    // couldn't tell a button left alone from one that was reset.
    p.t.res<QueueState>() = QueueState{queue_state::MatchFound{
        .rated = true, .bracket = Bracket::ThreeVsThree}};
    p.t.frame();
    p.t.res<QueueState>() = QueueState{};
    p.t.frame();
    EXPECT_FALSE(p.shown(queued_column));
    EXPECT_EQ(p.leave_refusal(), answer_first)
        << "idle leaves the hidden button as it was";
}

}  // namespace battlemaster_test
}  // namespace
}  // namespace vornhall::play
