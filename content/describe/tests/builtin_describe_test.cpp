// The descriptions over the built-in content: every aura and spell describes, known auras
// read as the players see them, and one reviewed spell tooltip per class stays as it is.

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/tests/support/reference_image.hpp"

#include "content/describe/aura.hpp"
#include "content/describe/spell.hpp"
#include "content/pack/build.hpp"
#include "content/pack/lookups.hpp"

namespace vornhall::content::describe {
namespace {

// Builds the content on the first call and gives the same pack to each later caller, so the tests
// share one build and must not change it. The reference stays good until the program's static
// objects are destroyed.
const Pack& builtin_pack() {
    static const Pack pack = [] {
        std::expected<Pack, ContentError> built = assemble_builtin_content();
        if (!built) {
            // The lambda returns a value, so a fatal assertion, which returns nothing, can't be
            // used here. The failure lands on whichever test calls first; later tests get the
            // stored empty pack without a new message.
            ADD_FAILURE() << fmt_content_error(built.error());
            return Pack{};
        }
        // `*built` is an lvalue, so without the move the whole pack would be copied.
        return std::move(*built);
    }();
    return pack;
}

// Gives the body of the aura with the global name `name`. An unknown name records a failure and
// gives an empty string, so the caller's comparison runs on instead of dereferencing an empty id.
std::string body_of(std::string_view name) {
    const std::optional<AuraId> id = find_aura_by_name(builtin_pack(), name);
    if (!id) {
        ADD_FAILURE() << "no aura " << name;
        return {};
    }
    return describe_aura(builtin_pack(), *id)->body;
}

TEST(BuiltinAuras, EveryAuraDescribesWithoutAnUnfilledSlot) {
    const Pack& pack = builtin_pack();
    // Guards against passing on nothing: after a failed build the pack is empty and the loop would
    // check no aura.
    ASSERT_FALSE(pack.auras.empty());
    for (std::size_t id = 0; id < pack.auras.size(); ++id) {
        const std::optional<AuraDescription> text = describe_aura(pack, static_cast<AuraId>(id));
        // Fatal on purpose, since the lines below dereference `text`.
        ASSERT_TRUE(text) << pack.auras[id].id;
        EXPECT_EQ(text->title, pack.auras[id].name);
        for (const std::string_view left : {"{}", "{", "}", "nan", "inf"}) {
            EXPECT_EQ(text->body.find(left), std::string::npos)
                << pack.auras[id].id << ": " << text->body;
        }
    }
}

// Pins the order over real content: what the modifiers do, then what breaks the aura, then the
// content's own description.
TEST(BuiltinAuras, KnownAurasReadAsPlayersSeeThem) {
    EXPECT_EQ(body_of("mage.polymorph"),
              "Polymorphed and healed for 200 every 1 sec. Any damage breaks the effect. Cannot "
              "attack or cast spells. Regenerating health.");
    EXPECT_EQ(body_of("mage.frost_nova"),
              "Rooted and frozen. Breaks after 300 damage. Frozen in place.");
}

/// Whether a description text still holds a slot, or a number that went wrong as a word.
std::optional<std::string_view> leftover(std::string_view text) {
    // A brace counts wherever it stands, because a filled template leaves none behind.
    for (const std::string_view left : {"{", "}"}) {
        if (text.find(left) != std::string_view::npos) {
            return left;
        }
    }
    // `std::isalpha` is undefined for negative values other than EOF, and bytes of UTF-8 text,
    // such as those of the minus sign, are negative where `char` is signed.
    const auto is_letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    for (const std::string_view word : {"nan", "inf"}) {
        // Goes on from `at + 1` after a hit inside a longer word. In "inflicts inf damage" the hit
        // at 0 is followed by a letter and passed over, and the one at 9 is returned.
        for (std::size_t at = text.find(word); at != std::string_view::npos;
             at = text.find(word, at + 1)) {
            const std::size_t end = at + word.size();
            // The bounds are tested first in each pair, so `text[at - 1]` and `text[end]` are read
            // only where they exist. Signs and digits aren't letters, so "-inf" counts as a
            // leftover.
            if ((at == 0 || !is_letter(text[at - 1])) &&
                (end == text.size() || !is_letter(text[end]))) {
                return word;
            }
        }
    }
    return std::nullopt;
}

TEST(BuiltinSpells, EverySpellDescribesWithoutAnUnfilledSlot) {
    const Pack& pack = builtin_pack();
    ASSERT_FALSE(pack.spells.empty());
    for (std::size_t id = 0; id < pack.spells.size(); ++id) {
        const SpellEntry& spell = pack.spells[id];
        const std::optional<SpellDescription> text =
            describe_spell_by_id(pack, static_cast<SpellId>(id));
        ASSERT_TRUE(text) << spell.id;
        EXPECT_EQ(text->name, spell.name);
        // Cost, range and cooldown may be absent; they become empty strings here, in which
        // `leftover` finds nothing.
        const std::string parts[] = {text->cast, text->text, text->cost.value_or(""),
                                     text->range.value_or(""), text->cooldown.value_or("")};
        for (const std::string& part : parts) {
            EXPECT_EQ(leftover(part), std::nullopt) << spell.id << ": " << part;
        }
        EXPECT_FALSE(text->text.empty()) << spell.id;
        // Only a spell with a conditions text is checked here; that text has to come without a
        // closing period, unlike the tooltip's sentences.
        if (const std::optional<std::string> refusal =
                describe_spell_conditions(pack, static_cast<SpellId>(id))) {
            EXPECT_FALSE(refusal->ends_with('.')) << spell.id;
        }
    }
}

TEST(BuiltinSpells, NoSpellReadsANoughtWhereItsNumberBelongs) {
    const Pack& pack = builtin_pack();
    for (std::size_t id = 0; id < pack.spells.size(); ++id) {
        const std::string text = describe_spell_by_id(pack, static_cast<SpellId>(id))->text;
        // The blanks are part of the patterns. The one before "0 damage" lets "600 damage" pass,
        // and the one after "dealing 0" lets "dealing 0.5 damage" pass.
        for (const std::string_view nought : {"for 0 sec", " 0 damage", " 0 mana", "dealing 0 "}) {
            EXPECT_EQ(text.find(nought), std::string::npos) << pack.spells[id].id << ": " << text;
        }
    }
    const std::optional<SpellId> burn = find_spell_id(pack, "priest.mana_burn");
    ASSERT_TRUE(burn);
    // Pins a real fraction below one, which must stay "0.5" and not be rounded to a whole number.
    EXPECT_NE(
        describe_spell_by_id(pack, *burn)
            ->text.find(
                "Burns up to 600 mana from the target, dealing 0.5 damage for each point burned."),
        std::string::npos);
}

/// The tooltip of a spell as the reviewed file keeps it.
std::string tooltip_block(const Pack& pack, std::string_view name) {
    const std::optional<SpellId> id = find_spell_id(pack, name);
    if (!id) {
        ADD_FAILURE() << "no spell " << name;
        return {};
    }
    const SpellDescription text = *describe_spell_by_id(pack, *id);
    // Absent parts are written as "-", so each block has the same seven lines, and the closing
    // line break lets blocks be put together as they are.
    return fmt::format("== {}\nname: {}\ncast: {}\ncost: {}\nrange: {}\ncooldown: {}\ntext: {}\n",
                       name, text.name, text.cast, text.cost.value_or("-"),
                       text.range.value_or("-"), text.cooldown.value_or("-"), text.text);
}

TEST(BuiltinSpells, OneTooltipPerClassReadsAsReviewed) {
    // NOTE: each was read through by hand; a change here is a change players see.
    const std::string_view spells[] = {
        "warrior.charge",          "mage.ice_lance",
        "priest.penance",          "rogue.kidney_shot",
        "hunter.tar_trap",         "paladin.holy_shock",
        "warlock.demonic_gateway", "druid.typhoon",
        "shaman.earthgrab_totem",  "death_knight.death_strike",
    };
    std::string actual;
    for (const std::string_view name : spells) {
        // The blocks follow the order of `spells`, so reordering the list changes the expected
        // file too.
        actual += tooltip_block(builtin_pack(), name);
    }
    const std::filesystem::path path =
        vornhall::test::source_path("content/describe/tests/data/spell_tooltips.txt");
    // Binary mode on both streams keeps line endings as they are; a translated "\\r\\n" would hide
    // or cause a difference on Windows.
    std::ifstream file(path, std::ios::binary);
    std::stringstream expected;
    // A file that can't be opened leaves `expected` empty, and the comparison below then fails.
    expected << file.rdbuf();
    if (expected.str() != actual) {
        // Written before the check, so the file is there when the message names it. The path is
        // relative to the working directory, and the temporary stream is closed at the end of this
        // statement.
        std::ofstream("spell_tooltips.actual.txt", std::ios::binary) << actual;
    }
    EXPECT_EQ(expected.str(), actual)
        << "the tooltips differ from " << path << "; the new ones are in spell_tooltips.actual.txt";
}

}  // namespace
}  // namespace vornhall::content::describe
