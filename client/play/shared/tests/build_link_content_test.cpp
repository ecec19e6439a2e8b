// Build links made and read against a pack built from the built-in texts.

#include "client/play/shared/build_link_content.hpp"

#include <memory>

#include <gtest/gtest.h>

#include "content/builtin/builtin_texts.hpp"
#include "content/fishing/builtin_fish.hpp"
#include "content/pack/build.hpp"
#include "content/talents/hero_build.hpp"
#include "content/zizor/builtin_maps.hpp"

namespace vornhall::play {
namespace {

// Built once, on the first call, and shared by the tests of this file. If the build fails, that is
// recorded in the test that called first and the result stays null for the rest of the run, so
// callers check for null before using it.
std::shared_ptr<const content::Pack> builtin_pack() {
    static const std::shared_ptr<const content::Pack> pack = [] {
        const content::PackSources sources{
            content::builtin_rules_text(), content::builtin_map_texts(),
            content::builtin_class_files(), content::fishing::builtin_fish_text()};
        auto built = content::build_pack(sources);
        EXPECT_TRUE(built.has_value()) << content::fmt_content_error(built.error());
        return built ? std::make_shared<const content::Pack>(std::move(*built)) : nullptr;
    }();
    return pack;
}

// Makes a hero of class 0 whose bar holds the first eight spells of its build's spellbook. If the
// build doesn't resolve or yields fewer than eight spells, the loadout stays empty.
protocol::HeroChoice warrior_hero(const content::Pack& pack, std::uint8_t spec) {
    protocol::HeroBuild build{.class_id = 0,
                              .spec = spec,
                              .talents = {0, 1, 2, 0, 1},
                              .utilities = {0, 1},
                              .opener = std::nullopt};
    const auto resolved =
        content::apply_build(pack, content::HeroBuild{.class_id = build.class_id,
                                                      .spec = build.spec,
                                                      .talents = build.talents,
                                                      .utilities = build.utilities,
                                                      .opener = build.opener});
    // EXPECT rather than ASSERT, since ASSERT can't be used in a function that returns a value;
    // the check below therefore tests `resolved` again.
    EXPECT_TRUE(resolved.has_value());
    protocol::HeroChoice hero;
    hero.class_id = 0;
    hero.build = build;
    if (resolved && resolved->spellbook.size() >= 8) {
        hero.loadout.assign(resolved->spellbook.begin(), resolved->spellbook.begin() + 8);
    }
    return hero;
}

// The hero goes through `encode_build_link` and `parse_build_link` with the same `links`, whose
// hash and class count come from the pack. Spec 1 is used so that a spec lost on the way and read
// back as 0 would show.
TEST(BuildLinkContent, ALinkOfABuiltInHeroReadsBackAsTheSameHero) {
    const auto pack = builtin_pack();
    ASSERT_NE(pack, nullptr);
    const protocol::BuildLinkContent links = build_link_content(pack);
    EXPECT_EQ(links.content_hash, pack->content_hash);
    EXPECT_EQ(links.class_count, pack->classes.size());

    const protocol::HeroChoice hero = warrior_hero(*pack, 1);
    // Guards against the empty loadout that `warrior_hero` returns when it can't fill the bar.
    ASSERT_EQ(hero.loadout.size(), 8u);
    const auto text = protocol::encode_build_link(hero, links);
    ASSERT_TRUE(text.has_value()) << protocol::link_error_text(text.error());
    const auto parsed = protocol::parse_build_link(*text, links);
    ASSERT_TRUE(parsed.has_value()) << protocol::link_error_text(parsed.error());
    EXPECT_EQ(parsed->hero.class_id, hero.class_id);
    EXPECT_EQ(parsed->hero.loadout, hero.loadout);
    ASSERT_TRUE(parsed->hero.build.has_value());
    EXPECT_EQ(parsed->hero.build->spec, 1);
    EXPECT_EQ(parsed->hero.build->talents, hero.build->talents);
}

TEST(BuildLinkContent, BuildErrorsBecomeLinkErrorsAndNamesStayInsideThePack) {
    const auto pack = builtin_pack();
    ASSERT_NE(pack, nullptr);
    const protocol::BuildLinkContent links = build_link_content(pack);

    protocol::HeroChoice hero = warrior_hero(*pack, 0);
    // The changed talent is the third entry, index 2, and the error text says "row 2": rows are
    // counted from 0 there.
    hero.build->talents[2] = 3;
    const auto bad_talent = links.resolve_hero(hero);
    ASSERT_FALSE(bad_talent.has_value());
    EXPECT_EQ(protocol::link_error_text(bad_talent.error()), "no such talent in row 2");

    // Starts again from a good hero, so that the bad talent can't be what is reported. Taking one
    // spell off leaves seven on the bar, which gives `BadBar`.
    hero = warrior_hero(*pack, 0);
    hero.loadout.pop_back();
    const auto short_bar = links.resolve_hero(hero);
    ASSERT_FALSE(short_bar.has_value());
    EXPECT_EQ(short_bar.error().kind, protocol::LinkError::Kind::BadBar);

    EXPECT_EQ(links.class_name(0), pack->classes[0].name);
    EXPECT_EQ(links.spec_name(0, 0), pack->classes[0].specs[0].name);
    // The class count is the first id past the end, as ids run from 0 to count − 1. Names outside
    // the pack come back as nullopt instead of reading beyond the lists.
    EXPECT_EQ(links.class_name(static_cast<content::ClassId>(pack->classes.size())), std::nullopt);
    EXPECT_EQ(links.spec_name(0, 200), std::nullopt);
    EXPECT_FALSE(links.class_loadout(0).spellbook.empty());
}

// With a null pack the class count is 0 and `resolve_hero` holds no function, so code using such a
// content has to test it before calling it.
TEST(BuildLinkContent, WithoutAPackNothingResolves) {
    const protocol::BuildLinkContent links = build_link_content(nullptr);
    EXPECT_EQ(links.class_count, 0u);
    EXPECT_FALSE(static_cast<bool>(links.resolve_hero));
}

}  // namespace
}  // namespace vornhall::play
