#pragma once
// A small real content pack for the visuals checks, built once by `build_pack` from the
// fixture texts: the "seer" class (content/tests/data/fixture_looks_class.ron: channels at
// an enemy and at the ground, a bolt, a strike, a spell at anyone, a nova, two cones, a form
// aura with a model, pets of the three swing kinds, a gateway, a trap, a spec), the fixture
// rules with the Well Fed templates of Common and Rare, the built-in arena maps and two fish
// (fixture_looks_fish.ron). Ids are found by name, so the tests never hard-code one.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "engine/core/embedded.hpp"

#include "content/pack/build.hpp"
#include "content/pack/lookups.hpp"
#include "content/tests/support/fixtures.hpp"
#include "content/visuals/visuals.hpp"
#include "content/zizor/builtin_maps.hpp"

namespace vornhall::content::visuals::testing {

/// The fixture rules with the rarity templates "zizor.well_fed_common" and "_rare".
[[nodiscard]] inline std::string looks_rules_text() {
    std::string rules = content::testing::fixture_rules_text();
    constexpr std::string_view plain =
        R"((id: "well_fed", name: "Well Fed", duration: 600.0, harmful: false, modifiers: [Dodge(0.02)]),)";
    const std::size_t at = rules.find(plain);
    EXPECT_NE(at, std::string::npos) << "the fixture rules lost their Well Fed aura";
    if (at != std::string::npos) {
        rules.replace(
            at, plain.size(),
            R"((id: "well_fed_common", name: "Well Fed", duration: 1800.0, harmful: false, modifiers: [Health(100)]),
        (id: "well_fed_rare", name: "Well Fed", duration: 1800.0, harmful: false, modifiers: [Health(200)]),)");
    }
    return rules;
}

/// The two-fish text the pack is built with.
[[nodiscard]] inline const std::string& looks_fish_text() {
    static const std::string text =
        content::testing::read_content_fixture("fixture_looks_fish.ron");
    return text;
}

/// A new pack of the fixture texts, for a test that edits it (a pack is not copied); a
/// build failure fails the test.
[[nodiscard]] inline Pack make_looks_pack() {
    const std::string rules = looks_rules_text();
    const std::string seer = content::testing::read_content_fixture("fixture_looks_class.ron");
    const EmbeddedFile classes[] = {{"seer.ron", seer}};
    const std::span<const EmbeddedFile> maps = builtin_map_texts();
    std::expected<Pack, ContentError> built =
        build_pack(PackSources{rules, maps, classes, looks_fish_text()});
    if (!built) {
        ADD_FAILURE() << "the fixture pack does not build: " << fmt_content_error(built.error());
        return Pack{};
    }
    return std::move(*built);
}

/// The pack of the fixture texts, built once.
[[nodiscard]] inline const Pack& looks_pack() {
    static const Pack pack = make_looks_pack();
    return pack;
}

/// The ids of the fixture pack's names; a missing name fails the test and gives 0.
template <typename Id>
[[nodiscard]] Id id_of(const std::optional<Id>& id, std::string_view name) {
    EXPECT_TRUE(id.has_value()) << "the fixture pack has no " << name;
    return id.value_or(Id{0});
}
[[nodiscard]] inline SpellId spell_id(std::string_view name) {
    return id_of(find_spell_id(looks_pack(), name), name);
}
[[nodiscard]] inline AuraId aura_id(std::string_view name) {
    return id_of(find_aura_by_name(looks_pack(), name), name);
}
[[nodiscard]] inline PetId pet_id(std::string_view name) {
    return id_of(find_pet_by_name(looks_pack(), name), name);
}
[[nodiscard]] inline ClassId class_id(std::string_view name) {
    return id_of(find_class_by_name(looks_pack(), name), name);
}
[[nodiscard]] inline TrapId trap_id(std::string_view name) {
    return id_of(find_trap_by_name(looks_pack(), name), name);
}
[[nodiscard]] inline AreaId area_id(std::string_view name) {
    return id_of(find_area_by_name(looks_pack(), name), name);
}
/// The fixture pack's spell of a full name ("seer.nova").
[[nodiscard]] inline const SpellEntry& spell_entry(std::string_view name) {
    return looks_pack().spells.at(spell_id(name));
}

/// `text` parsed against `pack` with the two fish.
[[nodiscard]] inline std::expected<Visuals, ContentError> parse_looks(
    std::string_view text, const Pack& pack = looks_pack()) {
    return parse_visuals(text, pack, looks_fish_text());
}

/// "ok", or the display text of the error `text` gives against `pack`.
[[nodiscard]] inline std::string outcome(std::string_view text, const Pack& pack = looks_pack()) {
    const std::expected<Visuals, ContentError> visuals = parse_looks(text, pack);
    return visuals ? std::string("ok") : fmt_content_error(visuals.error());
}

/// A text and what parsing it against the fixture pack gives ("ok" or the error's display).
struct Case {
    std::string_view text;
    std::string_view outcome;
};

/// Expects each case's outcome against `pack`.
inline void expect_outcomes(std::span<const Case> cases, const Pack& pack = looks_pack()) {
    for (const Case& c : cases) {
        EXPECT_EQ(outcome(c.text, pack), c.outcome) << c.text;
    }
}

}  // namespace vornhall::content::visuals::testing
