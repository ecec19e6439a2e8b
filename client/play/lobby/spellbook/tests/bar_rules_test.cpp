// The spellbook's bar rules on hand-made builds: placing a spell from an entry or a slot, the
// adoption of a seated bar and its notice, and the refit of a bar to a changed build as the
// pack's fitting service does it (kept slots, swap partners either way, then all eight slots
// filled from the gained spells, then the others).

#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/lobby/spellbook/spellbook.hpp"
#include "content/talents/hero_build.hpp"

namespace vornhall::play {
namespace {

using Bar = std::vector<content::SpellId>;

// One call of `place_spell`: `bar` is the build's bar before it and `after` the bar expected from
// it. The expected return value has no field, since the loop works it out from the two bars.
struct PlaceCase {
    const char* name;
    Bar bar;
    Place from;
    Place to;
    Bar after;
};

TEST(PlaceSpell, FollowsThePlacingRules) {
    // Slots count from 0. In the second row entry 3 goes onto slot 5, which shows 6; as 3 already
    // sits in slot 2, the 6 moves there and {1, 2, 3, 4, 5, 6} becomes {1, 2, 6, 4, 5, 3}, so no
    // spell is doubled. A bar of three ends at slot 2, so slot 3 takes nothing.
    const std::vector<PlaceCase> cases{
        {"an entry's spell not on the bar replaces the slot's", {1, 2, 3}, Place::book(9),
         Place::bar_slot(1), {1, 9, 3}},
        {"an entry's spell on the bar swaps with the slot's", {1, 2, 3, 4, 5, 6}, Place::book(3),
         Place::bar_slot(5), {1, 2, 6, 4, 5, 3}},
        {"a slot dropped on an entry takes the entry's spell", {1, 2, 3}, Place::bar_slot(0),
         Place::book(3), {3, 2, 1}},
        {"the spell already in the slot changes nothing", {1, 2, 3}, Place::book(2),
         Place::bar_slot(1), {1, 2, 3}},
        {"a slot past the bar changes nothing", {1, 2, 3}, Place::book(9), Place::bar_slot(3),
         {1, 2, 3}},
        {"two slots swap", {1, 2, 3, 4}, Place::bar_slot(0), Place::bar_slot(3), {4, 2, 3, 1}},
        {"a slot onto itself changes nothing", {1, 2, 3, 4}, Place::bar_slot(2),
         Place::bar_slot(2), {1, 2, 3, 4}},
        {"a slot beyond the bar does not swap", {1, 2, 3, 4}, Place::bar_slot(1),
         Place::bar_slot(6), {1, 2, 3, 4}},
        {"entry onto entry changes nothing", {1, 2, 3}, Place::book(1), Place::book(9),
         {1, 2, 3}},
    };
    for (const PlaceCase& c : cases) {
        // The call edits a copy, because the untouched `c.bar` is needed below to tell whether
        // anything changed.
        Bar bar = c.bar;
        const bool changed = place_spell(bar, c.from, c.to);
        EXPECT_EQ(bar, c.after) << c.name;
        // The result must be true exactly when the bar differs. Callers such as `drop_held_spell`
        // mark the bar for saving, so a false "changed" would cost a needless save.
        EXPECT_EQ(changed, bar != c.bar) << c.name;
    }
}

TEST(DropHeldSpell, PlacesOnceAndMarksTheBarOnlyWhenItChanged) {
    Spellbook book;
    book.bar = {1, 2, 3};
    book.held = Place::book(7);
    book.ghost = 7;
    drop_held_spell(book, Place::bar_slot(2), ecs::Duration(5));
    EXPECT_EQ(book.bar, (Bar{1, 2, 7}));
    EXPECT_TRUE(book.dirty);
    EXPECT_EQ(book.changed_at, ecs::Duration(5));
    EXPECT_FALSE(book.held);
    EXPECT_FALSE(book.ghost);
    EXPECT_TRUE(book.dropped) << "the drag that follows this press neither starts nor drops";

    // `dropped` is left over from an earlier press here. A drop with nothing held must clear it,
    // or later drags would stay blocked.
    Spellbook idle;
    idle.dropped = true;
    drop_held_spell(idle, Place::bar_slot(0), ecs::Duration(1));
    EXPECT_FALSE(idle.dropped);
    EXPECT_FALSE(idle.dirty) << "nothing held, nothing placed";

    Spellbook same;
    same.bar = {1, 2};
    same.held = Place::book(1);
    // Letting go and changing are separate: `held` is cleared although the placing did nothing,
    // and `dirty` follows the bar alone.
    drop_held_spell(same, Place::book(2), ecs::Duration(1));
    EXPECT_FALSE(same.held) << "an entry onto an entry lets go";
    EXPECT_FALSE(same.dirty);
}

TEST(AdoptMatchBar, NoticesOnlyABarOtherThanTheSavedOneAndKeepsAnEarlierFailure) {
    Spellbook book;
    book.bar = {4};
    // The second argument is the seated bar, which replaces whatever the book had (here {4}), and
    // the third is the saved one it is compared with.
    adopt_match_bar(book, Bar{1, 2}, Bar{1, 2});
    EXPECT_EQ(book.bar, (Bar{1, 2}));
    EXPECT_EQ(book.sent_bar, (Bar{1, 2}));
    EXPECT_EQ(book.status, SaveStatus{save_status::Blank{}}) << "the saved bar, adopted silently";

    // The same two spells in another order count as another bar, so the notice appears.
    adopt_match_bar(book, Bar{2, 1}, Bar{1, 2});
    EXPECT_EQ(book.status,
              SaveStatus{save_status::Failed{std::string(match_kept_bar_text)}});
    EXPECT_EQ(match_kept_bar_text, "The match kept your bar as it was.");

    Spellbook failed;
    failed.status = save_status::Failed{"Can't reach the game server."};
    // {3} differs from {1, 2, 3}, so a notice would be due, but the earlier failure stays on show.
    // The seated bar is adopted all the same.
    adopt_match_bar(failed, Bar{3}, Bar{1, 2, 3});
    EXPECT_EQ(failed.status, SaveStatus{save_status::Failed{"Can't reach the game server."}});
    EXPECT_EQ(failed.bar, (Bar{3}));
}

/// A build with these spells and swap pairs (all `refit_bar` reads of it).
content::ResolvedBuild build_of(
    Bar spells, std::vector<std::pair<content::SpellId, content::SpellId>> swaps = {}) {
    content::ResolvedBuild build;
    build.spellbook = std::move(spells);
    build.swaps = std::move(swaps);
    return build;
}

// `old_spells` is the spell list before the change; a spell of `loadout` that is not in it counts
// as gained. From {1, 2, 3, 4} to {1, 3, 4, 6, 5} the gained spells are 6 and 5, in that order.
struct RefitCase {
    const char* name;
    Bar bar;
    Bar old_spells;
    content::ResolvedBuild loadout;
    Bar after;
};

TEST(RefitBar, KeepsSlotsThenFillsFromTheGainedSpellsThenTheOthers) {
    // The fourth row in steps: 1 and 3 keep slots 0 and 2, the first gained spell 6 takes the
    // empty slot 1, then 5 is added as gained and 4 as one of the others, giving {1, 6, 3, 5, 4}.
    // In the sixth row slot 0 turns from 2 into 5, so the 5 of slot 1 would be a double and 6 goes
    // there.
    const std::vector<RefitCase> cases{
        {"a removed spell's slot takes its replacement", {1, 2, 3}, {1, 2, 3, 4},
         build_of({1, 5, 3, 4}, {{2, 5}}), {1, 5, 3, 4}},
        {"the pair is followed backwards too", {1, 5}, {1, 5, 4}, build_of({1, 2, 4}, {{2, 5}}),
         {1, 2, 4}},
        {"and over several steps", {7}, {7}, build_of({9}, {{7, 8}, {8, 9}}), {9}},
        {"without a partner the first gained spell fills the slot", {1, 2, 3}, {1, 2, 3, 4},
         build_of({1, 3, 4, 6, 5}), {1, 6, 3, 5, 4}},
        {"without a gained spell another of the build's", {1, 2, 3}, {1, 2, 3, 4},
         build_of({1, 3, 4}), {1, 4, 3}},
        {"a spell kept earlier leaves the later slot to be filled", {2, 5}, {2, 5, 6},
         build_of({5, 6}, {{2, 5}}), {5, 6}},
        {"a build with fewer spells gives a shorter bar", {1, 2, 3}, {1, 2, 3}, build_of({3}),
         {3}},
        {"never more than eight", {}, {}, build_of({1, 2, 3, 4, 5, 6, 7, 8, 9, 10}),
         {1, 2, 3, 4, 5, 6, 7, 8}},
    };
    for (const RefitCase& c : cases) {
        Spellbook book;
        book.bar = c.bar;
        refit_bar(book, c.old_spells, c.loadout);
        EXPECT_EQ(book.bar, c.after) << c.name;
        // A refit is not a player's edit: it sets neither the mark nor the time that the saver
        // waits on.
        EXPECT_FALSE(book.dirty) << c.name;
        EXPECT_FALSE(book.changed_at) << c.name;
    }
}

TEST(SpellOrigin, AClassSpellWinsOverTheSpecsList) {
    content::ClassEntry entry;
    entry.spells = {1, 2};
    content::Spec spec;
    // Spell 2 is in both lists on purpose, as it alone shows which list is asked first.
    spec.spells = {2, 3};
    EXPECT_EQ(spell_origin(entry, &spec, 1), SpellOrigin::Class);
    EXPECT_EQ(spell_origin(entry, &spec, 2), SpellOrigin::Class) << "in both lists";
    EXPECT_EQ(spell_origin(entry, &spec, 3), SpellOrigin::Spec);
    EXPECT_EQ(spell_origin(entry, &spec, 4), SpellOrigin::Other);
    // A null spec is allowed and means that no spec is chosen; spell 3, found through the spec
    // above, then belongs to neither list.
    EXPECT_EQ(spell_origin(entry, nullptr, 3), SpellOrigin::Other) << "no spec";
}

}  // namespace
}  // namespace vornhall::play
