/*
 * Runs the Well Fed step against an in-memory pack and checks the auras, names, map entries and
 * errors it leaves behind. TestPack implements the step's pack interface with plain containers,
 * and rules_pack fills it with one unrelated aura and the rarity templates, so with all five in,
 * the templates hold ids 1 to 5 and the first fish gets id 6. The tests of the step run it over
 * the built-in fish text or another one and then read the containers directly. The expected counts
 * and fish come from the built-in text, so a change to that text can change them too.
 */
#include "content/fishing/well_fed.hpp"

#include <string>
#include <string_view>
#include <unordered_map>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "content/fishing/builtin_fish.hpp"
#include "content/records/auras.hpp"

namespace vornhall::content::fishing {
namespace {

/// A pack under construction as small as the step needs: auras as written (their
/// modifiers stand for the compiled ones), the name map and the well-fed map.
class TestPack final : public WellFedPack {
public:
    std::vector<AuraDef> auras;
    // A name's id is the position of its aura in the list above. That holds as long as names and
    // auras are added in pairs and other_names stays 0.
    std::unordered_map<std::string, AuraId> names;
    WellFedMap well_fed;
    /// Added to the name count, as if that many other names were registered.
    std::size_t other_names = 0;
    /// A modifier kind the pack's check refuses, with its message.
    std::optional<std::pair<ModifierKind, std::string>> refused;
    /// Areas for the side checks.
    std::vector<AreaSide> areas;

    void add(AuraDef aura) {
        // The id is the list's size before the push, so it equals the position the aura is about
        // to take. The name has to be copied out before the aura is moved away.
        names.emplace(aura.id, static_cast<AuraId>(auras.size()));
        auras.push_back(std::move(aura));
    }

    std::optional<AuraId> find_aura_by_name(std::string_view name) const override {
        // The map has no transparent hash, so the view must become a string before it can be
        // looked up.
        const auto found = names.find(std::string(name));
        return found != names.end() ? std::optional(found->second) : std::nullopt;
    }
    std::size_t aura_name_count() const override { return names.size() + other_names; }
    std::expected<void, std::string> check_modifier(std::string_view class_name,
                                                    const ModifierDef& modifier) const override {
        // Fails the running test if the step checks a modifier under another class than the one
        // the fish auras belong to.
        EXPECT_EQ(class_name, "zizor");
        if (refused && modifier_kind(modifier) == refused->first) {
            return std::unexpected(refused->second);
        }
        return {};
    }
    std::optional<AuraId> put_aura_name(std::string name, AuraId id) override {
        // The slot refers to the entry whether it is new or not. A name already present gets the
        // new id and its old id is returned, which the step takes as a duplicate.
        const auto [slot, inserted] = names.try_emplace(std::move(name), id);
        if (inserted) {
            return std::nullopt;
        }
        return std::exchange(slot->second, id);
    }
    void append_aura_copy(AuraId from, FishAura aura) override {
        // Works on a copy, so the template keeps its own id and text for the next fish of its
        // rarity. Fields not replaced here, such as the name and duration, carry over.
        AuraDef copy = auras.at(from);
        copy.id = std::move(aura.id);
        copy.description = std::move(aura.description);
        copy.modifiers = std::move(aura.modifiers);
        auras.push_back(std::move(copy));
    }
    void record_well_fed(AuraId aura, WellFedEntry entry) override {
        well_fed[aura] = std::move(entry);
    }
    // Builds a new summary from the current auras on each call, so the checks see the fish auras
    // added before it. No spells are filled in.
    PackSides sides() const override {
        PackSides out;
        for (const AuraDef& aura : auras) {
            AuraSide side;
            side.id = aura.id;
            side.harmful = aura.harmful;
            side.dispellable = aura.dispellable;
            side.is_form = aura.form.has_value();
            out.auras.push_back(std::move(side));
        }
        out.areas = areas;
        return out;
    }

    // Throws std::out_of_range for an unknown name, which fails the test. The reference is valid
    // only until the next aura is added.
    const AuraDef& aura_named(std::string_view name) const {
        return auras.at(names.at(std::string(name)));
    }
};

AuraDef template_aura(std::string_view rarity) {
    AuraDef aura;
    aura.id = fmt::format("zizor.well_fed_{}", rarity);
    aura.name = "Well Fed";
    aura.duration = 1800.0f;
    aura.description = "Ate a fish.";
    return aura;
}

/// A pack with the rules' utility auras: one other aura, then the five templates (or the
/// ones not left out).
TestPack rules_pack(std::string_view left_out = "") {
    // With all five templates in, no template's id equals its rarity number: common is aura 1 with
    // rarity 0, legendary is aura 5 with rarity 4.
    TestPack pack;
    AuraDef hustle;
    hustle.id = "zizor.hustle";
    hustle.name = "Hustle";
    hustle.duration = 4.0f;
    pack.add(hustle);
    for (std::string_view rarity : {"common", "uncommon", "rare", "epic", "legendary"}) {
        if (rarity != left_out) {
            pack.add(template_aura(rarity));
        }
    }
    return pack;
}

// Renders the modifiers in their stored order, so a comparison also checks the order of the stats.
std::vector<std::string> formatted(const AuraDef& aura) {
    std::vector<std::string> out;
    for (const ModifierDef& m : aura.modifiers) {
        out.push_back(format_modifier(m));
    }
    return out;
}

std::string builtin_with(std::string_view find, std::string_view replace) {
    std::string text(builtin_fish_text());
    const std::size_t at = text.find(find);
    // A text that is not found is recorded here, and the replace below then throws because its
    // position is past the end. ASSERT_NE would need a function that returns void.
    EXPECT_NE(at, std::string::npos);
    text.replace(at, find.size(), replace);
    return text;
}

TEST(WellFed, EveryShippedFishGetsItsAuraAfterTheTemplates) {
    TestPack pack = rules_pack();
    const auto done = fish_well_fed_auras(pack);
    ASSERT_TRUE(done) << fmt_content_error(done.error());
    ASSERT_EQ(pack.auras.size(), 6u + 200u);
    EXPECT_EQ(pack.auras[6].id, "zizor.well_fed_brown_mudfin");
    EXPECT_EQ(pack.auras.back().id, "zizor.well_fed_duskmaw_the_unfed");
    EXPECT_EQ(pack.names.at("zizor.well_fed_brown_mudfin"), 6);

    const AuraDef& mudfin = pack.aura_named("zizor.well_fed_brown_mudfin");
    // Comparing the whole aura shows that the fields the step does not replace still match the
    // template.
    AuraDef expected = template_aura("common");
    expected.id = "zizor.well_fed_brown_mudfin";
    expected.description = "Ate a Brown Mudfin.";
    expected.modifiers = {modifier::Health{2}};
    EXPECT_EQ(mudfin, expected);

    EXPECT_EQ(formatted(pack.aura_named("zizor.well_fed_golden_lionfin")),
              (std::vector<std::string>{"Haste(0.001)", "SchoolDamageTaken(Fire, 0.996)"}));
    EXPECT_EQ(formatted(pack.aura_named("zizor.well_fed_the_crater_king")),
              (std::vector<std::string>{"Crit(0.002)", "HealingTaken(1.003)", "HealingDone(1.003)",
                                        "SchoolDamageDealt(Arcane, 1.003)",
                                        "SchoolDamageTaken(Physical, 0.993)"}));
    for (std::size_t i = 6; i < pack.auras.size(); ++i) {
        // A fish gives one stat more than its rarity number: 1 for common (0) up to 5 for
        // legendary (4).
        const std::size_t rarity = well_fed_fish_rarity(pack.well_fed, static_cast<AuraId>(i));
        EXPECT_EQ(pack.auras[i].modifiers.size(), rarity + 1) << pack.auras[i].id;
        EXPECT_EQ(pack.auras[i].name, "Well Fed");
        EXPECT_EQ(pack.auras[i].duration, 1800.0f);
    }
}

TEST(WellFed, DescriptionsTakeTheirArticle) {
    TestPack pack = rules_pack();
    ASSERT_TRUE(fish_well_fed_auras(pack));
    EXPECT_EQ(pack.aura_named("zizor.well_fed_the_crater_king").description,
              "Ate The Crater King.");
    EXPECT_EQ(pack.aura_named("zizor.well_fed_old_gnasher").description, "Ate an Old Gnasher.");
    EXPECT_EQ(pack.aura_named("zizor.well_fed_elder_wraith_eel").description,
              "Ate an Elder Wraith Eel.");
    EXPECT_EQ(pack.aura_named("zizor.well_fed_ochre_perch").description, "Ate an Ochre Perch.");
}

TEST(WellFed, TheMapLeadsBackToRarityAndFish) {
    TestPack pack = rules_pack();
    ASSERT_TRUE(fish_well_fed_auras(pack));
    const AuraId rare = pack.names.at("zizor.well_fed_rare");
    EXPECT_EQ(well_fed_fish_rarity(pack.well_fed, rare), static_cast<std::uint8_t>(Rarity::Rare));
    EXPECT_EQ(well_fed_fish_name(pack.well_fed, rare), std::nullopt);
    const AuraId moonfin = pack.names.at("zizor.well_fed_moonfin");
    EXPECT_EQ(well_fed_fish_rarity(pack.well_fed, moonfin),
              static_cast<std::uint8_t>(Rarity::Legendary));
    EXPECT_EQ(well_fed_fish_name(pack.well_fed, moonfin), "Moonfin");
    // An aura the step did not record must give no_rarity and not 0, because 0 is the rarity of
    // common.
    const AuraId hustle = pack.names.at("zizor.hustle");
    EXPECT_EQ(well_fed_fish_rarity(pack.well_fed, hustle), no_rarity);
    EXPECT_EQ(well_fed_fish_name(pack.well_fed, hustle), std::nullopt);
    // 5 templates and 200 fish; the unrelated aura has no entry.
    EXPECT_EQ(pack.well_fed.size(), 205u);
}

TEST(WellFed, ARarityWithoutTemplateLeavesItsFishWithoutAuras) {
    TestPack pack = rules_pack("epic");
    ASSERT_TRUE(fish_well_fed_auras(pack));
    // The unrelated aura and the 4 remaining templates make 5. Of the 200 fish, 17 are epic and
    // are skipped, which leaves 183.
    EXPECT_EQ(pack.auras.size(), 5u + 183u);
    EXPECT_FALSE(pack.names.contains("zizor.well_fed_abyssal_gulper"));
    EXPECT_TRUE(pack.names.contains("zizor.well_fed_moonfin"));
}

TEST(WellFed, FailuresEndTheStep) {
    {
        TestPack pack = rules_pack();
        // The renamed fish asks for the name of the common template. That name is registered
        // already, so putting it returns the old id and the step fails.
        const auto done =
            fish_well_fed_auras(pack, builtin_with("(id: \"brown_mudfin\"", "(id: \"common\""));
        ASSERT_FALSE(done);
        EXPECT_EQ(fmt_content_error(done.error()),
                  "invalid content pack: aura zizor.well_fed_common twice");
    }
    {
        TestPack pack = rules_pack();
        // The Brown Mudfin comes first and gives a health of 2, so the step stops before it
        // registers a name or adds an aura.
        pack.refused = {ModifierKind::Health, "a health of 2 is too much"};
        const auto done = fish_well_fed_auras(pack);
        ASSERT_FALSE(done);
        EXPECT_EQ(fmt_content_error(done.error()),
                  "invalid fish stat health: a health of 2 is too much");
        EXPECT_EQ(pack.auras.size(), 6u) << "the first fish already fails";
    }
    {
        TestPack pack = rules_pack();
        // With 6 names in the pack this adds 65527, so the count starts at 65533. Three fish take
        // the ids 65533 to 65535, the last that fit 16 bits, and the fourth fails on 65536, which
        // leaves 6 + 3 = 9 auras.
        pack.other_names = 65536 - pack.names.size() - 3;
        const auto done = fish_well_fed_auras(pack);
        ASSERT_FALSE(done);
        EXPECT_EQ(fmt_content_error(done.error()),
                  "invalid content pack: aura count 65536 is too large");
        EXPECT_EQ(pack.auras.size(), 9u);
    }
    {
        TestPack pack = rules_pack();
        const auto done = fish_well_fed_auras(pack, "File(");
        ASSERT_FALSE(done);
        EXPECT_EQ(done.error().kind, ContentErrorKind::Parse);
        EXPECT_EQ(done.error().subject, "fishing");
        // The text is read before anything is written, so a parse error leaves the pack as it was,
        // without even the templates in the map.
        EXPECT_EQ(pack.auras.size(), 6u);
        EXPECT_TRUE(pack.well_fed.empty());
    }
}

TEST(WellFed, TheSideChecksEndTheStep) {
    TestPack pack = rules_pack();
    AuraDef curse;
    curse.id = "warlock.curse";
    curse.name = "Curse";
    curse.harmful = true;
    pack.add(curse);
    // The curse is aura 6, after the six auras of rules_pack, and the area refers to it by that
    // id. The fish auras then start at 7.
    pack.areas.push_back(
        AreaSide{"warlock.circle", std::nullopt, std::nullopt, AuraId{6}, std::nullopt, false});
    const auto done = fish_well_fed_auras(pack);
    ASSERT_FALSE(done);
    EXPECT_EQ(fmt_content_error(done.error()),
              "invalid warlock.circle: it keeps warlock.curse on its side: it must be helpful");
    EXPECT_EQ(pack.auras.size(), 7u + 200u) << "the checks run once every fish has its aura";
}

TEST(WellFed, NamesAndArticles) {
    EXPECT_EQ(well_fed_aura_name(Rarity::Common), "zizor.well_fed_common");
    EXPECT_EQ(well_fed_aura_name(Rarity::Legendary), "zizor.well_fed_legendary");
    // Only the exact prefix with a capital T and a space after it counts as an article, so
    // Theodore and the Crater King in lower case both take "a". Lower-case vowels do not count
    // either, and an empty name gives "a" with a trailing space.
    const std::pair<std::string_view, std::string_view> table[] = {
        {"Ochre Perch", "an Ochre Perch"},
        {"Elder Wraith Eel", "an Elder Wraith Eel"},
        {"Brown Mudfin", "a Brown Mudfin"},
        {"The Crater King", "The Crater King"},
        {"ochre perch", "a ochre perch"},
        {"", "a "},
        {"Theodore", "a Theodore"},
        {"the Crater King", "a the Crater King"},
        {"Urchin", "an Urchin"},
    };
    for (const auto& [name, expected] : table) {
        EXPECT_EQ(with_article(name), expected) << name;
    }
}

}  // namespace
}  // namespace vornhall::content::fishing
