// The build sheet's spellbook page with the first utility slot's picker open, drawn for real
// under a display by the whole client in the town and compared with a reference picture. No
// art is streamed, so spell icons are blank and panels take their plain looks: the page shows
// the Fire mage's spells (six on the bar framed in bronze, the others dimmed) and the picker
// over the innate box lists the utilities with the current one highlighted and the other
// slot's marked "In Utility 2".

#include <gtest/gtest.h>

#include "client/play/lobby/roster/roster.hpp"
#include "client/play/lobby/roster/tests/roster_fixture.hpp"
#include "client/play/lobby/sheet/sheet.hpp"
#include "client/play/lobby/spellbook/spellbook.hpp"
#include "client/play/lobby/tests/drawn_screen.hpp"
#include "client/play/lobby/utilities/utilities.hpp"
#include "client/play/shared/kit.hpp"
#include "content/talents/hero_build.hpp"

namespace vornhall::play {
namespace {

class PickerScreenshot : public test::DrawnScreen {};

TEST_F(PickerScreenshot, TheSpellbookPageWithTheUtilityPickerOpenMatchesTheReference) {
    s.enter_town();
    ecs::World& world = s.world();
    const content::Pack& pack = *world.resource<Content>().pack;
    const content::ClassId mage_id = pack.class_ids.at("mage");
    const content::Spec& spec = pack.classes[mage_id].specs[0];
    account::Character mage = test::hero_of("mage", spec.id);
    for (const auto& row : spec.talents) {
        mage.talents.push_back(row[0].id);
    }
    const auto applied = content::apply_build(pack, content::HeroBuild{mage_id, 0, {}, {0, 1}, {}});
    ASSERT_TRUE(applied.has_value());
    for (std::size_t at = 0; at < 6 && at < applied->spellbook.size(); ++at) {
        mage.loadout.push_back(pack.spells[applied->spellbook[at]].id);
    }
    const std::vector<content::SpellId> choices = picker_choices(pack, mage, 0);
    ASSERT_GE(choices.size(), 2u);
    mage.utilities = {pack.spells[choices[0]].id, pack.spells[choices[1]].id};
    Roster roster;
    roster.heroes = {mage};
    roster.selected = "mage";
    roster.command = roster_command::OpenSheet{};
    world.insert_resource(std::move(roster));
    world.resource<PlayingAs>().class_name = "mage";
    // NOTE: a class kit without a build, which the town keeps, so the innate box shows.
    world.resource<Kit>().loadout = std::make_shared<const content::ResolvedBuild>(
        content::build_loadout(pack, true, mage_id));
    s.frames(2);
    world.resource<UtilityPicker>().open = PickerKey{0};
    s.frames(3);
    ASSERT_EQ(s.count<PickerPane>(), 1u);
    ASSERT_TRUE(test::settle_appear(s, s.first<PickerPane>()));
    for (const ecs::Entity sheet : world.query<ecs::Entity, ecs::With<SheetRoot>>()) {
        const ecs::Entity panel = (*world.get<ecs::Children>(sheet))[0];
        ASSERT_TRUE(test::settle_appear(s, panel));
    }
    ASSERT_NE(s.text("Utility 1"), ecs::Entity::null());
    ASSERT_NE(s.text("In Utility 2"), ecs::Entity::null());
    s.frames(2);
    // NOTE: the current spec card's tagline keeps the pale its heading gives it over the card's
    // highlight and light (about 4.5 to 1, a hair either side from one rasteriser to another).
    expect_reference("client/play/lobby/utilities/tests/data/spellbook_picker.png", 0,
                     {pack.classes[mage_id].specs[0].tagline});
}

}  // namespace
}  // namespace vornhall::play
