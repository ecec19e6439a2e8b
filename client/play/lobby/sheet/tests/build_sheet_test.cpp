// The build sheet and its talents page in the whole headless client, in the town: opening and
// closing, the title following the selected hero, the spec buttons, the grid and the status
// line, "Link in Chat", and idle frames that spawn nothing.

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/ui/text.hpp"

#include "client/play/shared/build_link_content.hpp"
#include "client/play/shared/build_links.hpp"
#include "client/play/lobby/roster/tests/roster_fixture.hpp"
#include "client/play/lobby/sheet/sheet.hpp"
#include "client/play/lobby/talents/talents.hpp"
#include "client/play/lobby/tests/lobby_fixture.hpp"
#include "client/play/shared/class_color.hpp"
#include "client/toolkit/tooltip.hpp"
#include "content/pack/lookups.hpp"

namespace vornhall::play {
namespace {

class BuildSheet : public ::testing::Test {
protected:
    void SetUp() override {
        s.enter_town();
        s.frames(2);
    }
    [[nodiscard]] ecs::World& world() { return s.world(); }
    [[nodiscard]] Roster& roster() { return world().resource<Roster>(); }

    /// Puts these heroes into the roster with `selected` selected and asks for the sheet.
    void open(std::vector<account::Character> heroes, std::optional<std::string> selected) {
        Roster& r = roster();
        r.heroes = std::move(heroes);
        r.selected = std::move(selected);
        r.command = roster_command::OpenSheet{};
        s.frames(2);
    }
    const ui::Text& title() { return *world().get<ui::Text>(s.first<SheetTitle>()); }
    /// The title's colour without its alpha, which the sheet's fade-in animates.
    glm::vec3 title_colour() {
        return glm::vec3(world().get<ui::TextColor>(s.first<SheetTitle>())->color);
    }
    std::size_t children_of(ecs::Entity entity) {
        const auto* kids = world().get<ecs::Children>(entity);
        return kids != nullptr ? kids->size() : 0;
    }
    std::size_t talent_cells() {
        std::size_t n = 0;
        for (const Tip& tip : world().query<const Tip&>()) {
            n += std::holds_alternative<tip::Talent>(tip.kind) ? 1 : 0;
        }
        return n;
    }

    test::ScreenClient s;
};

TEST_F(BuildSheet, OpensOnlyWithASelectedHeroAndFollowsTheSelection) {
    open({test::hero_of("mage", "fire"), test::hero_of("priest")}, std::nullopt);
    EXPECT_EQ(s.count<SheetRoot>(), 0u);

    open({test::hero_of("mage", "fire"), test::hero_of("priest")}, "mage");
    ASSERT_EQ(s.count<SheetRoot>(), 1u);
    const ecs::Entity sheet = s.first<SheetRoot>();
    EXPECT_EQ(title().value, "Mage");
    EXPECT_EQ(title_colour(), glm::vec3(class_color("mage")));

    roster().selected = "priest";
    s.frames(2);
    EXPECT_EQ(s.first<SheetRoot>(), sheet);
    EXPECT_EQ(title().value, "Priest");
    EXPECT_EQ(title_colour(), glm::vec3(class_color("priest")));

    roster().heroes.push_back(test::hero_of("nobody"));
    roster().selected = "nobody";
    s.frames(2);
    EXPECT_EQ(s.first<SheetRoot>(), sheet);
    EXPECT_EQ(title().value, "");
    EXPECT_EQ(title_colour(), glm::vec3(ui::srgba(1.0f, 0.82f, 0.0f, 1.0f)));
}

TEST_F(BuildSheet, TheCloseButtonAsksTheRosterToCloseIt) {
    open({test::hero_of("mage", "fire")}, "mage");
    ASSERT_EQ(s.count<SheetRoot>(), 1u);
    EXPECT_FALSE(s.is_displayed(s.first<SheetNote>())) << "the note shows only in a warm-up";
    s.click(ecs::find_named(world(), "close build sheet"));
    EXPECT_FALSE(roster().sheet_open);
    EXPECT_EQ(s.count<SheetRoot>(), 0u);
}

TEST_F(BuildSheet, TheTalentsPageShowsTheSpecsTheGridAndTheStatus) {
    account::Character mage = test::hero_of("mage", "fire");
    mage.talents = {"x", "y", "z", "w", "v"};
    open({mage, test::hero_of("priest")}, "mage");
    const std::size_t specs =
        world()
            .resource<Content>()
            .pack->classes[*content::find_class_by_name(*world().resource<Content>().pack, "mage")]
            .specs.size();
    EXPECT_EQ(children_of(s.first<SpecPane>()), specs) << "every spec is a button in the town";
    EXPECT_EQ(talent_cells(), 15u);
    // The grid's five rows, then the status line, which keeps its height while empty.
    EXPECT_EQ(children_of(s.first<TalentPane>()), 6u);
    const ecs::Entity status = world().get<ecs::Children>(s.first<TalentPane>())->list.back();
    EXPECT_GE(s.rect(status).size().y, 16.0f);

    // Idle frames spawn nothing, even with every icon still on its way.
    const std::size_t entities = world().entity_count();
    const ecs::Entity row = (*world().get<ecs::Children>(s.first<TalentPane>()))[0];
    s.frames(5);
    EXPECT_EQ(world().entity_count(), entities);
    EXPECT_TRUE(world().is_alive(row)) << "the page is not built again";

    world().resource<Talents>().status = save_status::Saving{};
    s.frames(1);
    EXPECT_NE(s.text("Saving\u2026"), ecs::Entity::null());

    roster().selected = "priest";
    s.frames(2);
    EXPECT_EQ(talent_cells(), 0u);
    EXPECT_NE(s.text("The Priest has no specs yet."), ecs::Entity::null());
}

TEST_F(BuildSheet, LinkInChatPutsTheHerosBuildForTheChatOrClearsItWithAWarning) {
    // A whole build: the second spec, a talent in every row and a bar from its spellbook.
    const std::shared_ptr<const content::Pack> pack = world().resource<Content>().pack;
    const content::ClassId mage_id = *content::find_class_by_name(*pack, "mage");
    const content::Spec& spec = pack->classes[mage_id].specs[1];
    account::Character mage = test::hero_of("mage", spec.id);
    protocol::HeroBuild build{mage_id, 1, {}, {0, 1}, std::nullopt};
    for (std::size_t row = 0; row < spec.talents.size(); ++row) {
        build.talents[row] = static_cast<std::uint8_t>(row % 3);
        mage.talents.push_back(spec.talents[row][row % 3].id);
    }
    const protocol::BuildLinkContent links = build_link_content(pack);
    const auto spells = links.apply_build(build);
    ASSERT_TRUE(spells.has_value());
    for (std::size_t at = 0; at < std::min<std::size_t>(8, spells->spellbook.size()); ++at) {
        mage.loadout.push_back(pack->spells[spells->spellbook[at]].id);
    }
    open({mage}, "mage");
    s.click(ecs::find_named(world(), "link in chat"));
    // NOTE: the chat's input line takes the build at once: it shows the build's label and
    // keeps the link the label stands for.
    EXPECT_FALSE(world().resource<LinkToChat>().build.has_value());
    const std::vector<PendingLink>& pending = world().resource<PendingLinks>().links;
    ASSERT_EQ(pending.size(), 1u);
    const auto parsed = protocol::parse_build_link(pending[0].link, links);
    ASSERT_TRUE(parsed.has_value()) << protocol::link_error_text(parsed.error());
    EXPECT_EQ(parsed->hero.class_id, mage_id);
    const std::vector<content::SpellId> bar(
        spells->spellbook.begin(),
        spells->spellbook.begin() +
            static_cast<std::ptrdiff_t>(std::min<std::size_t>(8, spells->spellbook.size())));
    EXPECT_EQ(parsed->hero.loadout, bar);
    EXPECT_EQ(parsed->hero.loadout.size(), mage.loadout.size());
    ASSERT_TRUE(parsed->hero.build.has_value());
    EXPECT_EQ(parsed->hero.build->spec, 1);
    EXPECT_EQ(parsed->hero.build->talents, build.talents);
    EXPECT_EQ(parsed->hero.build->utilities, build.utilities);

    roster().heroes[0].loadout = {"mage.no_such_spell"};
    ecs::LogCapture logs;
    s.click(ecs::find_named(world(), "link in chat"));
    EXPECT_FALSE(world().resource<LinkToChat>().build.has_value());
    EXPECT_EQ(logs.count("a hero whose build doesn't link: class=mage"), 1);
}

}  // namespace
}  // namespace vornhall::play
