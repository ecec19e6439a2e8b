// Chat texts split into plain runs and build links against the built-in pack, the labels a
// draft shows for them and the link texts that replace those labels when the line is sent.

#include "client/play/shared/build_links.hpp"

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/core/log.hpp"

#include "client/play/shared/build_link_content.hpp"
#include "content/builtin/builtin_texts.hpp"
#include "content/fishing/builtin_fish.hpp"
#include "content/pack/build.hpp"
#include "content/talents/hero_build.hpp"
#include "content/zizor/builtin_maps.hpp"
#include "tests/scripted_server/scenarios.hpp"

namespace vornhall::play {
namespace {

// The reference stays valid for the whole run because the pointer is a function static, built on
// the first call. Tests that need a different pack build their own and leave this one alone.
const std::shared_ptr<const content::Pack>& pack() {
    static const std::shared_ptr<const content::Pack> built = scripted::builtin_pack();
    return built;
}

/// A warrior of spec `spec` with the first eight spells of its build on the bar.
protocol::HeroChoice warrior_choice(std::uint8_t spec) {
    protocol::HeroChoice hero;
    hero.class_id = 0;
    hero.build = protocol::HeroBuild{
        .class_id = 0, .spec = spec, .talents = {0, 1, 2, 0, 1}, .utilities = {0, 1}};
    // The build has to be resolved first, as the bar is filled from the spellbook that comes out
    // of it. With fewer than eight spells the loadout stays empty.
    const auto resolved = content::apply_build(
        *pack(), content::HeroBuild{.class_id = 0,
                                    .spec = spec,
                                    .talents = hero.build->talents,
                                    .utilities = hero.build->utilities});
    EXPECT_TRUE(resolved.has_value());
    if (resolved && resolved->spellbook.size() >= 8) {
        hero.loadout.assign(resolved->spellbook.begin(), resolved->spellbook.begin() + 8);
    }
    return hero;
}

// A hero that can't be encoded is recorded as a failure and gives an empty string, so the calling
// test goes on without a link in its text.
std::string link_of(const protocol::HeroChoice& hero) {
    auto link = protocol::encode_build_link(hero, build_link_content(pack()));
    EXPECT_TRUE(link.has_value());
    return link.value_or("");
}

// The names are read from the pack, spec before class, so the expected label follows the content
// instead of being fixed here.
std::string warrior_label(std::uint8_t spec) {
    return build_label(fmt::format("{} {}", pack()->classes[0].specs[spec].name,
                                   pack()->classes[0].name));
}

// The blanks next to the link belong to the text pieces, so joining the pieces gives the line's
// spacing back.
TEST(BuildLinks, ALineWithALinkSplitsIntoTextLinkAndText) {
    const protocol::HeroChoice hero = warrior_choice(1);
    const auto pieces = split_link_spans("hi " + link_of(hero) + " bye", pack());
    ASSERT_EQ(pieces.size(), 3u);
    EXPECT_EQ(std::get<chat_piece::Text>(pieces[0]).text, "hi ");
    const auto& link = std::get<chat_piece::Link>(pieces[1]);
    EXPECT_EQ(link.label, warrior_label(1));
    EXPECT_EQ(link.build.class_id, hero.class_id);
    EXPECT_EQ(link.build.loadout, hero.loadout);
    ASSERT_TRUE(link.build.build.has_value());
    EXPECT_EQ(link.build.build->talents, hero.build->talents);
    EXPECT_EQ(std::get<chat_piece::Text>(pieces[2]).text, " bye");

    // No empty text pieces are made: an empty line gives none, and a link on its own gives one
    // piece rather than three.
    EXPECT_TRUE(split_link_spans("", pack()).empty());
    EXPECT_EQ(split_link_spans(link_of(hero), pack()).size(), 1u);
}

TEST(BuildLinks, MisshapenLinksStayPlainText) {
    const std::string good = link_of(warrior_choice(0));
    // Skips the seven characters of "{build:" and takes the 28 after them. The cases below spoil
    // that body one way at a time: 27 characters, 29 characters, 28 ending in "=" or in "+", and a
    // missing closing brace.
    const std::string body = good.substr(7, 28);
    const std::vector<std::string> texts = {
        "{build:" + body.substr(0, 27) + "}",
        "{build:" + body + "A}",
        "{build:" + body.substr(0, 27) + "=}",
        "{build:" + body.substr(0, 27) + "+}",
        "{build:" + body,
    };
    for (const std::string& text : texts) {
        const auto pieces = split_link_spans(text, pack());
        // One piece with the unchanged text means that nothing was cut off or split at the false
        // opening.
        ASSERT_EQ(pieces.size(), 1u) << text;
        ASSERT_TRUE(std::holds_alternative<chat_piece::Text>(pieces[0])) << text;
        EXPECT_EQ(std::get<chat_piece::Text>(pieces[0]).text, text);
    }
}

TEST(BuildLinks, ALinkOfAnotherContentVersionIsBrokenAndLoggedAtDebugLevel) {
    protocol::BuildLinkContent other = build_link_content(pack());
    // Flipping the low 16 bits is sure to give a different hash, while everything else in `other`
    // still matches the pack.
    other.content_hash ^= 0xffff;
    const auto link = protocol::encode_build_link(warrior_choice(0), other);
    ASSERT_TRUE(link.has_value());

    log::set_filter(*log::parse_filter("info,chat=debug"));
    ecs::LogCapture logs;
    const auto pieces = split_link_spans("look " + *link, pack());
    // The filter is global to the process. It is reset before the ASSERT below, which could leave
    // the test early and let the debug level leak into later ones.
    log::set_filter({});
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_TRUE(std::holds_alternative<chat_piece::Broken>(pieces[1]));
    EXPECT_EQ(logs.count("a build link that doesn't read: why=it's from another version of "
                         "the game"),
              1);

    std::vector<PendingLink> pending;
    // A broken link is labelled with a fixed text and adds no pending pair, so sending the draft
    // would leave that text as it stands.
    EXPECT_EQ(label_build_link(pieces[1], pack(), pending), "[Broken build link]");
    EXPECT_TRUE(pending.empty());
}

TEST(BuildLinks, ABuildWithoutASpecIsLabelledWithItsClassAlone) {
    // The warriors of this pack have no specs yet.
    auto built = content::build_pack(content::PackSources{
        content::builtin_rules_text(), content::builtin_map_texts(),
        content::builtin_class_files(), content::fishing::builtin_fish_text()});
    ASSERT_TRUE(built.has_value());
    // Changes a freshly built pack, since the one from `pack()` is shared and const.
    built->classes[0].specs.clear();
    const std::shared_ptr<const content::Pack> specless =
        std::make_shared<const content::Pack>(std::move(*built));
    const protocol::BuildLinkContent links = build_link_content(specless);
    protocol::HeroChoice hero;
    hero.class_id = 0;
    // `hero.build` stays unset, as there is no spec to name; the spells come from the class's own
    // loadout instead, eight at most.
    const std::vector<content::SpellId> book = links.class_loadout(0).spellbook;
    hero.loadout.assign(book.begin(), book.begin() + std::min<std::size_t>(book.size(), 8));
    const auto link = protocol::encode_build_link(hero, links);
    ASSERT_TRUE(link.has_value()) << protocol::link_error_text(link.error());
    const auto pieces = split_link_spans(*link, specless);
    ASSERT_EQ(pieces.size(), 1u);
    EXPECT_EQ(std::get<chat_piece::Link>(pieces[0]).label,
              build_label(pack()->classes[0].name));
}

// Both heroes have the same class and spec and differ in talents, so their labels are equal while
// their links are not. Only the order of the pending pairs can tell them apart.
TEST(BuildLinks, LabelsOfADraftBecomeTheirLinksInOrder) {
    const protocol::HeroChoice first = warrior_choice(1);
    protocol::HeroChoice second = warrior_choice(1);
    second.build->talents = {2, 2, 2, 2, 2};
    const std::string line = link_of(first) + " or " + link_of(second);

    std::vector<PendingLink> pending;
    std::string draft;
    // Text pieces pass through unchanged; a link piece gives its label and adds a label and link
    // pair to `pending`, in the order of the line.
    for (ChatPiece& piece : split_link_spans(line, pack())) {
        draft += label_build_link(std::move(piece), pack(), pending);
    }
    const std::string label = warrior_label(1);
    EXPECT_EQ(draft, label + " or " + label);
    ASSERT_EQ(pending.size(), 2u);
    // Two equal labels: the first pair takes the first, the second the second.
    EXPECT_EQ(substitute_texts(pending, draft), line);

    // A label typed by hand before the real one takes the link; the real one stays text.
    const std::vector<PendingLink> one = {pending[0]};
    EXPECT_EQ(substitute_texts(one, "see " + label + " " + label),
              "see " + link_of(first) + " " + label);
}

// A pair whose label isn't in the text is skipped without changing anything.
TEST(BuildLinks, SubstitutingWithoutMatchingPairsLeavesTheText) {
    EXPECT_EQ(substitute_texts({}, "hello [Build: Fire Mage]"), "hello [Build: Fire Mage]");
    EXPECT_EQ(substitute_texts({{"[Build: Fire Mage]", "{build:x}"}}, "nothing here"),
              "nothing here");
    // The search goes forward only. "[a]" is found at index 4 and replaced; "[b]" is then looked
    // for behind it, and the one at index 0 is no longer reached, which leaves "[b] A".
    EXPECT_EQ(substitute_texts({{"[a]", "A"}, {"[b]", "B"}}, "[b] [a]"), "[b] A");
}

}  // namespace
}  // namespace vornhall::play
