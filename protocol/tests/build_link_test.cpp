// Build links: the text form and its framing, finding links in chat text, and reading and
// making links against a small fake of the content's hero builds.

#include "protocol/build_link.hpp"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/base64.hpp"

#include "protocol/tests/support/bytes.hpp"

namespace vornhall::protocol {
namespace {

using content::SpellId;
using Kind = LinkError::Kind;

/// The error of a result, or none when it succeeded.
template <class T>
std::optional<LinkError> error_of(const std::expected<T, LinkError>& result) {
    // Holding the error in an optional lets a test compare it directly with an expected LinkError.
    // A call that succeeded gives none, which equals no error, so an unexpected success fails the
    // test.
    return result ? std::nullopt : std::optional<LinkError>(result.error());
}

/// The 28 characters of a payload (2, then 13, 26, ... 260 modulo 256) and its link.
const std::string body = "Ag0aJzRBTltodYKPnKm2w9Dd6vcE";
// Built from `body`, so `body` must stay defined above it: globals of one source file are
// initialised in order of definition. The length is 7 for the opening, 28 for the payload and 1
// for the brace, 36 in all.
const std::string link = "{build:" + body + "}";

// --- A fake of the content's hero builds ---

struct FakeSpec {
    std::string name;
    // Appended after the class's spells, so their order here decides the positions that links
    // store.
    std::vector<SpellId> spells;
    // Takes the place of the class's opener, which then moves into the spellbook. None keeps the
    // class's opener.
    std::optional<SpellId> opener;
};

// A class id is the position in `FakePack::classes`. The order of `spells` matters as well, since
// a link stores positions in the resulting spellbook and not spell ids.
struct FakeClass {
    std::string name;
    std::vector<SpellId> spells;
    std::optional<SpellId> opener;
    std::vector<FakeSpec> specs;
};

/// Three utilities; spells 22 and 23 may be cast from stealth; the talent in position 1 of
/// row r grants spell 100 + r.
struct FakePack {
    std::vector<FakeClass> classes;
    // A build names utilities by position in this list, so {2, 0} means 902 and 900.
    std::vector<SpellId> utilities{900, 901, 902};
    std::vector<SpellId> stealthy{22, 23};

    // Checks class, spec, talents and utilities in that order, then builds the spellbook and
    // checks the chosen opener last, because that choice is judged against the finished book.
    // Spells are appended in a fixed order (class, spec, displaced class opener, talents), and the
    // position bytes expected by the tests depend on it.
    [[nodiscard]] std::expected<BuildSpells, LinkError> apply(const HeroBuild& build) const {
        if (build.class_id >= classes.size()) {
            return std::unexpected(LinkError{Kind::NoClass});
        }
        const FakeClass& c = classes[build.class_id];
        if (build.spec >= c.specs.size()) {
            return std::unexpected(LinkError{Kind::NoSpec});
        }
        // The first row with a choice above 2 is reported, with its number counted from 0.
        for (std::uint8_t row = 0; row < 5; ++row) {
            if (build.talents[row] > 2) {
                return std::unexpected(LinkError{Kind::NoTalent, row});
            }
        }
        // Both range checks come before the lookups, so the comparison never indexes past the
        // list. It compares the spells found there, so {1, 1} is refused as the same utility
        // twice.
        if (build.utilities[0] >= utilities.size() || build.utilities[1] >= utilities.size() ||
            utilities[build.utilities[0]] == utilities[build.utilities[1]]) {
            return std::unexpected(LinkError{Kind::BadUtilities});
        }
        const FakeSpec& spec = c.specs[build.spec];
        BuildSpells out = base(c);
        out.spellbook.insert(out.spellbook.end(), spec.spells.begin(), spec.spells.end());
        // The displaced class opener goes back to the end of the book as an ordinary spell, and
        // the spec's opener is removed from the book so that it isn't in both places. For
        // Subtlety, 20 is appended after 22 and 21 becomes the opener.
        if (spec.opener) {
            if (out.opener) {
                out.spellbook.push_back(*out.opener);
            }
            out.opener = spec.opener;
            std::erase(out.spellbook, *spec.opener);
        }
        // Choices 0 and 2 are valid but grant nothing here. Talents {0, 1, 2, 1, 0} therefore add
        // just 101 and 103.
        for (std::uint8_t row = 0; row < 5; ++row) {
            if (build.talents[row] == 1) {
                out.spellbook.push_back(static_cast<SpellId>(100 + row));
            }
        }
        // Choosing the opener the build already has changes nothing and skips the checks. A build
        // that has no opener at all can't be given one.
        if (build.opener && build.opener != out.opener) {
            const bool in_book =
                std::ranges::find(out.spellbook, *build.opener) != out.spellbook.end();
            const bool from_stealth = std::ranges::find(stealthy, *build.opener) != stealthy.end();
            if (!out.opener || !in_book || !from_stealth) {
                return std::unexpected(LinkError{Kind::BadOpener});
            }
            // The two spells swap places: the chosen one leaves the book and the former opener
            // joins at its end. Positions behind the chosen spell move down by one, so with 22
            // chosen, 20 moves from position 9 to 8 and 21 lands at 11.
            std::erase(out.spellbook, *build.opener);
            out.spellbook.push_back(*out.opener);
            out.opener = build.opener;
        }
        return out;
    }

    // The class's spells in their order, without its opener. With no opener the comparison holds
    // for every spell, so none is dropped. The rogue keeps six spells, 10 to 15, and the warrior
    // all eight.
    [[nodiscard]] static BuildSpells base(const FakeClass& c) {
        BuildSpells out;
        for (const SpellId spell : c.spells) {
            if (spell != c.opener) {
                out.spellbook.push_back(spell);
            }
        }
        out.opener = c.opener;
        return out;
    }

    // Resolves the hero's build, or the bare class when there is none, and then checks the bar
    // against the resulting spellbook. Errors of the class, spec or build thus come before
    // `BadBar`.
    [[nodiscard]] std::expected<BuildSpells, LinkError> resolve(const HeroChoice& hero) const {
        if (hero.class_id >= classes.size()) {
            return std::unexpected(LinkError{Kind::NoClass});
        }
        std::expected<BuildSpells, LinkError> resolved;
        if (!hero.build) {
            // Going without a build is allowed just for a class that has no specs.
            if (!classes[hero.class_id].specs.empty()) {
                return std::unexpected(LinkError{Kind::NoSpec});
            }
            resolved = base(classes[hero.class_id]);
        } else if (hero.build->class_id != hero.class_id) {
            return std::unexpected(LinkError{Kind::NoClass});
        } else {
            resolved = apply(*hero.build);
        }
        if (!resolved) {
            return resolved;
        }
        // Sorted in a copy so that equal spells become neighbours for the duplicate check, while
        // the hero's own bar keeps its order.
        std::vector<SpellId> bar = hero.loadout;
        std::ranges::sort(bar);
        const bool distinct = std::ranges::adjacent_find(bar) == bar.end();
        const bool known = std::ranges::all_of(hero.loadout, [&](SpellId spell) {
            return std::ranges::find(resolved->spellbook, spell) != resolved->spellbook.end();
        });
        // A bar is exactly eight different spells from the spellbook. The opener isn't in the
        // book, so it can't be on the bar either.
        if (hero.loadout.size() != 8 || !distinct || !known) {
            return std::unexpected(LinkError{Kind::BadBar});
        }
        return resolved;
    }

    /// The interface over a copy of this pack, so that it outlives a temporary pack.
    [[nodiscard]] BuildLinkContent content(std::uint64_t content_hash) const {
        // The callbacks share this one copy through the pointer they capture. Capturing `this`
        // would leave them dangling after a call such as `fake_pack().content(content_hash)`.
        const auto self = std::make_shared<const FakePack>(*this);
        BuildLinkContent content;
        content.content_hash = content_hash;
        content.class_count = classes.size();
        content.resolve_hero = [self](const HeroChoice& hero) { return self->resolve(hero); };
        content.apply_build = [self](const HeroBuild& build) { return self->apply(build); };
        // `at` throws for an unknown class, unlike the name lookups below, which return none. A
        // reader has to compare the id with `class_count` before it asks for the loadout.
        content.class_loadout = [self](content::ClassId id) { return base(self->classes.at(id)); };
        content.class_name = [self](content::ClassId id) -> std::optional<std::string> {
            return id < self->classes.size() ? std::optional(self->classes[id].name) : std::nullopt;
        };
        // None for an unknown class as well as an unknown spec, so a class without specs has no
        // spec name for any number.
        content.spec_name = [self](content::ClassId id,
                                   std::uint8_t spec) -> std::optional<std::string> {
            if (id >= self->classes.size() || spec >= self->classes[id].specs.size()) {
                return std::nullopt;
            }
            return self->classes[id].specs[spec].name;
        };
        return content;
    }
};

// Class ids follow from the order here: 0 is the rogue with two specs, 1 the warrior without specs
// or opener, 2 the druid. Subtlety replaces the class opener 20 by 21, while Assassination keeps
// 20.
FakePack fake_pack() {
    FakePack pack;
    pack.classes.push_back(FakeClass{"Rogue",
                                     {10, 11, 12, 13, 14, 15, 20},
                                     20,
                                     {FakeSpec{"Subtlety", {30, 31, 22}, 21},
                                      FakeSpec{"Assassination", {40, 41, 23}, std::nullopt}}});
    pack.classes.push_back(
        FakeClass{"Warrior", {50, 51, 52, 53, 54, 55, 56, 57}, std::nullopt, {}});
    FakeClass druid{"Druid", {}, std::nullopt, {}};
    // 300 spells, 1000 to 1299, make a spellbook with positions that no longer fit a byte. Spell
    // 1255 sits at position 255 and 1256 is the first one beyond.
    for (SpellId spell = 1000; spell < 1300; ++spell) {
        druid.spells.push_back(spell);
    }
    pack.classes.push_back(druid);
    return pack;
}

// Links carry the low 16 bits, 0x5678, with the low byte first, hence the bytes 0x78, 0x56 in the
// expected payloads.
constexpr std::uint64_t content_hash = 0xDEADBEEF12345678ULL;

HeroBuild rogue_build(std::uint8_t spec, std::optional<SpellId> opener = std::nullopt) {
    HeroBuild build;
    build.class_id = 0;
    build.spec = spec;
    build.talents = {0, 1, 2, 1, 0};
    build.utilities = {2, 0};
    build.opener = opener;
    return build;
}

/// A Subtlety rogue: spellbook 10..15, 30, 31, 22, 20 (the class opener), 101, 103.
HeroChoice subtlety_rogue(std::optional<SpellId> opener = std::nullopt) {
    // The bar holds 22, so it fits the build only while 22 isn't the opener. A test that chooses
    // 22 must put another spell in its slot.
    return HeroChoice{{101, 10, 30, 22, 11, 20, 103, 15}, rogue_build(0, opener), 0};
}

// The bar is the spellbook backwards, so its positions run from 7 down to 0 and a lost order would
// show.
HeroChoice warrior() { return HeroChoice{{57, 56, 55, 54, 53, 52, 51, 50}, std::nullopt, 1}; }

BuildLinkPayload payload_of(const std::string& link) {
    const auto payload = build_link_payload(link);
    // `EXPECT` rather than `ASSERT`, because a fatal assertion can't be used in a function that
    // returns a value. After a failure the caller goes on with a zeroed payload.
    EXPECT_TRUE(payload.has_value()) << link;
    return payload.value_or(BuildLinkPayload{});
}

void expect_same_hero(const HeroChoice& a, const HeroChoice& b) {
    EXPECT_EQ(a.class_id, b.class_id);
    EXPECT_EQ(a.loadout, b.loadout);
    // This guards the dereferences below. A fatal failure leaves only this helper, and the calling
    // test carries on.
    ASSERT_EQ(a.build.has_value(), b.build.has_value());
    if (a.build) {
        EXPECT_TRUE(wire_equal(*a.build, *b.build));
    }
}

// --- Text form ---

TEST(BuildLinkText, PayloadFraming) {
    BuildLinkPayload payload{};
    payload[0] = 2;
    for (std::size_t i = 1; i < payload.size(); ++i) {
        payload[i] = static_cast<std::uint8_t>(i * 13);
    }
    const std::string text = build_link_text(payload);
    EXPECT_EQ(text.size(), build_link_size);
    EXPECT_EQ(text, link);
    const auto back = build_link_payload(text);
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, payload);

    // Every character's bits count: "_" (63) reads as the bytes it stands for.
    payload.fill(0xFF);
    payload[0] = 2;
    const std::string high = build_link_text(payload);
    // The first two bytes are 00000010 11111111. Their first six bits are 0, "A", the next six are
    // 101111, 47, "v", and the remaining 26 characters are all ones, "_".
    EXPECT_EQ(high, "{build:Av" + std::string(26, '_') + "}");
    EXPECT_EQ(build_link_payload(high).value_or(BuildLinkPayload{}), payload);
}

TEST(BuildLinkText, RefusedTexts) {
    // One character short, so that a single added character gives the full 28 and the text is
    // refused for that character and not for its length.
    const std::string cut = body.substr(0, 27);
    const std::vector<std::string> refused = {
        "",
        "{build:",
        "{build:}",
        "build:" + body + "}",
        "{build:" + body,
        "{Build:" + body + "}",
        " " + link,
        link + " ",
        "{build:" + cut + "=}",  // padding character
        "{build:" + cut + "+}",  // standard alphabet
        "{build:" + cut + "/}",
        "{build:" + cut + "}",    // 27 characters
        "{build:" + body + "A}",  // 29 characters
        "{build:" + body + "==}",
        "{build:" + cut + " }",
    };
    for (const std::string& text : refused) {
        EXPECT_EQ(error_of(build_link_payload(text)), LinkError{Kind::NotALink}) << text;
    }
    // The unchanged link must still be read, otherwise a reader that refuses everything would pass
    // the loop above.
    EXPECT_TRUE(build_link_payload(link).has_value());
}

TEST(BuildLinkText, PayloadsOfOtherSizesOrVersions) {
    // 20 and 22 bytes, and version 1 instead of 2.
    std::vector<std::uint8_t> bytes(20, 0);
    // The right version in front leaves the size as the reason for refusal. 20 bytes need 27
    // characters and 22 need 30, before any padding, where a payload of 21 takes 28. The resize
    // below keeps this byte and appends zeros.
    bytes[0] = 2;
    const std::string twenty = "{build:" + encode_base64url(bytes) + "}";
    bytes.resize(22);
    const std::string twenty_two = "{build:" + encode_base64url(bytes) + "}";
    BuildLinkPayload version_one{};
    version_one[0] = 1;
    for (const std::string& text : {twenty, twenty_two, build_link_text(version_one)}) {
        // The payload reader and the full reader must agree. A payload with another version byte
        // is no link at all; `OtherVersion` is kept for a differing content fingerprint.
        EXPECT_EQ(error_of(build_link_payload(text)), LinkError{Kind::NotALink}) << text;
        EXPECT_EQ(error_of(parse_build_link(text, fake_pack().content(content_hash))),
                  LinkError{Kind::NotALink})
            << text;
    }
}

TEST(BuildLinkText, ErrorTexts) {
    // The row appears in the text of `NoTalent` as it is stored, not raised by one. The row given
    // to `BadUtilities` must leave its text unchanged.
    const std::vector<std::pair<LinkError, std::string>> cases = {
        {LinkError{Kind::NoClass}, "no such class"},
        {LinkError{Kind::NoSpec}, "no such spec"},
        {LinkError{Kind::NoTalent, 2}, "no such talent in row 2"},
        {LinkError{Kind::BadBar}, "that bar isn't one the build can take"},
        {LinkError{Kind::BadUtilities, 1},
         "the utilities aren't two different ones the class can use"},
        {LinkError{Kind::BadOpener},
         "the opener slot takes one of the build's spells from stealth"},
        {LinkError{Kind::NotALink}, "it isn't a build link"},
        {LinkError{Kind::OtherVersion}, "it's from another version of the game"},
    };
    for (const auto& [error, text] : cases) {
        EXPECT_EQ(link_error_text(error), text);
    }
}

// --- Finding links in chat ---

TEST(FindBuildLinks, FindsWellFormedLinksOnly) {
    // Twenty-eight "A" decode to zero bytes, so the version byte is 0. The finder still reports
    // it, as it judges the form alone and leaves the version to the reader.
    const std::string other = "{build:" + std::string(28, 'A') + "}";
    const std::string cut = body.substr(0, 27);
    struct Case {
        std::string text;
        std::vector<TextSpan> spans;
    };
    // Spans are byte offsets with the end excluded, so the two-byte "é" moves a link to 2. A
    // broken opening must not swallow the link behind it: after a bare "{build:" the real link
    // starts at 7, and after a link whose brace became "x" the next one starts at 36.
    const std::vector<Case> cases = {
        {"", {}},
        {link, {{0, 36}}},
        {"try " + link + " now", {{4, 40}}},
        {link + other, {{0, 36}, {36, 72}}},
        {"{build:" + link, {{7, 43}}},
        {"{build:" + cut + "}", {}},
        {"{build:" + cut + "=}", {}},
        {"{build:" + cut + "+}", {}},
        {"{build:" + body, {}},
        {"{build:" + body + "r}", {}},
        {link.substr(0, 35) + "x" + link, {{36, 72}}},
        {"\xC3\xA9" + link + "\xC3\xA9", {{2, 38}}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(find_build_links(c.text), c.spans) << c.text;
    }
}

TEST(FindBuildLinks, SplitCoversTheWholeText) {
    // The malformed "{build:no}" stays part of the plain text around it, and two links that touch
    // become two pieces with no empty one between them.
    const std::string text = "look " + link + link + " and {build:no}";
    const std::vector<TextPiece> expected = {
        {"look ", false}, {link, true}, {link, true}, {" and {build:no}", false}};
    EXPECT_EQ(split_build_links(text), expected);
    EXPECT_EQ(split_build_links(link), (std::vector<TextPiece>{{link, true}}));
    EXPECT_TRUE(split_build_links("").empty());
    EXPECT_EQ(split_build_links("plain"), (std::vector<TextPiece>{{"plain", false}}));
}

// --- Reading and making links ---

TEST(BuildLink, RoundTripOfABuild) {
    const FakePack pack = fake_pack();
    const BuildLinkContent content = pack.content(content_hash);
    const HeroChoice hero = subtlety_rogue();
    const auto link = encode_build_link(hero, content);
    ASSERT_TRUE(link.has_value()) << link_error_text(link.error());
    EXPECT_EQ(find_build_links(*link), (std::vector<TextSpan>{{0, build_link_size}}));

    // version, fragment 0x5678, class, spec, talents, utilities, no opener, bar positions in
    // the spellbook 10 11 12 13 14 15 30 31 22 20 101 103.
    const BuildLinkPayload expected = {2, 0x78, 0x56, 0, 0, 0, 1, 2, 1,  0, 2,
                                       0, 255,  10,   0, 6, 8, 1, 9, 11, 5};
    EXPECT_EQ(payload_of(*link), expected);

    const auto parsed = parse_build_link(*link, content);
    ASSERT_TRUE(parsed.has_value()) << link_error_text(parsed.error());
    expect_same_hero(parsed->hero, hero);
    // The order of the spellbook is compared too, since the bar's positions are only meaningful
    // against the same order.
    EXPECT_EQ(parsed->resolved.spellbook, pack.resolve(hero)->spellbook);
    // The payload has 255 in its opener byte, so 21 comes from the spec and not from the link.
    EXPECT_EQ(parsed->resolved.opener, std::optional<SpellId>(21));
}

TEST(BuildLink, ChosenOpeners) {
    const FakePack pack = fake_pack();
    const BuildLinkContent content = pack.content(content_hash);

    // The build's own opener is no choice: byte 255, and it reads back as none.
    const auto own = encode_build_link(subtlety_rogue(21), content);
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(payload_of(*own)[12], 255);
    const auto own_back = parse_build_link(*own, content);
    ASSERT_TRUE(own_back.has_value());
    EXPECT_FALSE(own_back->hero.build->opener.has_value());
    EXPECT_EQ(own_back->resolved.opener, std::optional<SpellId>(21));

    // Another opener is its position in the build applied without one (22 is 9th).
    HeroChoice hero = subtlety_rogue(22);
    // With 22 as the opener, 21 is in the spellbook instead, so it takes the slot that 22 had. The
    // default bar would be refused here.
    hero.loadout = {101, 10, 30, 21, 11, 20, 103, 15};
    const auto chosen = encode_build_link(hero, content);
    ASSERT_TRUE(chosen.has_value()) << link_error_text(chosen.error());
    // Counted from 0 in the book that still holds 22: 10 to 15 take positions 0 to 5, 30 is 6, 31
    // is 7 and 22 is 8. The book with the choice applied no longer contains 22 and couldn't give a
    // position.
    EXPECT_EQ(payload_of(*chosen)[12], 8);
    const auto chosen_back = parse_build_link(*chosen, content);
    ASSERT_TRUE(chosen_back.has_value()) << link_error_text(chosen_back.error());
    expect_same_hero(chosen_back->hero, hero);
    EXPECT_EQ(chosen_back->resolved.opener, std::optional<SpellId>(22));

    // An opener that can't be cast from stealth is the build's error.
    EXPECT_EQ(error_of(encode_build_link(subtlety_rogue(31), content)), LinkError{Kind::BadOpener});
}

TEST(BuildLink, HeroWithoutABuild) {
    const FakePack pack = fake_pack();
    const BuildLinkContent content = pack.content(content_hash);
    const auto link = encode_build_link(warrior(), content);
    ASSERT_TRUE(link.has_value());
    // 255 in byte 4 marks a hero without a build. The talents are then written as 0, the utilities
    // as 0 and 1, and the opener as 255.
    const BuildLinkPayload expected = {2, 0x78, 0x56, 1, 255, 0, 0, 0, 0, 0, 0,
                                       1, 255,  7,    6, 5,   4, 3, 2, 1, 0};
    EXPECT_EQ(payload_of(*link), expected);
    const auto parsed = parse_build_link(*link, content);
    ASSERT_TRUE(parsed.has_value());
    expect_same_hero(parsed->hero, warrior());
    EXPECT_EQ(parsed->resolved.spellbook, pack.resolve(warrior())->spellbook);

    // Bytes 5 to 12 are not read without a build.
    BuildLinkPayload noisy = expected;
    // The end is excluded, so bytes 5 to 12 change and the bar from byte 13 stays. 200 is out of
    // range as a talent, utility or opener position, so reading any of them would fail.
    std::fill(noisy.begin() + 5, noisy.begin() + 13, std::uint8_t{200});
    const auto noisy_back = parse_build_link(build_link_text(noisy), content);
    ASSERT_TRUE(noisy_back.has_value());
    expect_same_hero(noisy_back->hero, warrior());
}

TEST(BuildLink, OtherContent) {
    const FakePack pack = fake_pack();
    const auto link = encode_build_link(subtlety_rogue(), pack.content(content_hash));
    ASSERT_TRUE(link.has_value());
    // Adding 1 turns the fragment 0x5678 into 0x5679. The pack itself is the same, so the
    // fingerprint alone causes the refusal.
    EXPECT_EQ(error_of(parse_build_link(*link, pack.content(content_hash + 1))),
              LinkError{Kind::OtherVersion});
    // Only the low 16 bits of the fingerprint travel.
    EXPECT_TRUE(parse_build_link(*link, pack.content(content_hash + 0x10000)).has_value());
}

TEST(BuildLink, MakingFailsWithTheBuildsErrors) {
    const BuildLinkContent content = fake_pack().content(content_hash);
    HeroChoice talent = subtlety_rogue();
    talent.build->talents[2] = 3;
    HeroChoice seven = subtlety_rogue();
    seven.loadout.pop_back();
    HeroChoice twice = subtlety_rogue();
    // The last slot, 15, becomes a second 101, which keeps eight entries and breaks only the rule
    // that they differ.
    twice.loadout[7] = twice.loadout[0];
    HeroChoice unknown = subtlety_rogue();
    // 41 belongs to Assassination, so the Subtlety spellbook doesn't have it.
    unknown.loadout[7] = 41;
    HeroChoice no_class = warrior();
    no_class.class_id = 9;
    HeroChoice mismatch = subtlety_rogue();
    // The build still names class 0. A hero and a build of different classes give `NoClass`, even
    // though both classes exist.
    mismatch.class_id = 1;
    HeroChoice spec_missing = subtlety_rogue();
    spec_missing.build.reset();
    HeroChoice utilities = subtlety_rogue();
    utilities.build->utilities = {1, 1};
    // A spell beyond position 255 doesn't fit a byte.
    HeroChoice far{{1000, 1001, 1002, 1003, 1004, 1005, 1006, 1280}, std::nullopt, 2};
    const std::vector<std::pair<HeroChoice, LinkError>> cases = {
        {talent, LinkError{Kind::NoTalent, 2}},  {seven, LinkError{Kind::BadBar}},
        {twice, LinkError{Kind::BadBar}},        {unknown, LinkError{Kind::BadBar}},
        {no_class, LinkError{Kind::NoClass}},    {mismatch, LinkError{Kind::NoClass}},
        {spec_missing, LinkError{Kind::NoSpec}}, {utilities, LinkError{Kind::BadUtilities}},
        {far, LinkError{Kind::BadBar}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        EXPECT_EQ(error_of(encode_build_link(cases[i].first, content)), cases[i].second) << i;
    }
    // Position 255 is the highest a byte holds and is valid on the bar. The value means "none" in
    // the opener byte and "no build" in the spec byte, but has no special meaning here.
    far.loadout.back() = 1255;
    EXPECT_TRUE(encode_build_link(far, content).has_value());
}

TEST(BuildLink, ReadingFailsInOrder) {
    const BuildLinkContent content = fake_pack().content(content_hash);
    const BuildLinkPayload good = payload_of(*encode_build_link(subtlety_rogue(), content));
    struct Case {
        std::size_t at;
        std::uint8_t value;
        LinkError expected;
    };
    // Each case changes one byte of a valid link. Byte 11 set to 2 repeats the utility in byte 10.
    // The spellbook has 12 spells, positions 0 to 11, so 12 is the first one past its end.
    // Position 0 in byte 20 repeats spell 10, which byte 14 already names.
    const std::vector<Case> cases = {
        {1, 0x79, LinkError{Kind::OtherVersion}},
        {3, 7, LinkError{Kind::NoClass}},  // with a build: the build's check
        {4, 5, LinkError{Kind::NoSpec}},
        {7, 3, LinkError{Kind::NoTalent, 2}},
        {11, 2, LinkError{Kind::BadUtilities}},
        {12, 12, LinkError{Kind::BadOpener}},  // past the spellbook's end
        {12, 3, LinkError{Kind::BadOpener}},   // in the spellbook, not from stealth
        {20, 12, LinkError{Kind::BadBar}},     // past the spellbook's end
        {20, 0, LinkError{Kind::BadBar}},      // the same spell twice
    };
    for (const Case& c : cases) {
        BuildLinkPayload payload = good;
        payload[c.at] = c.value;
        EXPECT_EQ(error_of(parse_build_link(build_link_text(payload), content)), c.expected)
            << "byte " << c.at << " = " << int(c.value);
    }
    // Without a build: an unknown class, and a class that has specs.
    BuildLinkPayload no_build = good;
    no_build[4] = 255;
    // There are three classes, so 3 is the first unknown id. The fake's `class_loadout` would
    // throw for it, so this also shows that the class is checked before its spells are fetched.
    no_build[3] = 3;
    EXPECT_EQ(error_of(parse_build_link(build_link_text(no_build), content)),
              LinkError{Kind::NoClass});
    // The class's base spellbook has six spells: the bar must fit it before the hero check.
    no_build[3] = 0;
    EXPECT_EQ(error_of(parse_build_link(build_link_text(no_build), content)),
              LinkError{Kind::BadBar});
    // Every position is below six, so the bar can be looked up. Eight slots over six spells must
    // repeat some, yet the error is `NoSpec`, because the hero check tests for the missing spec
    // before it looks at the bar.
    const std::array<std::uint8_t, 8> small_bar{0, 1, 2, 3, 4, 5, 0, 1};
    std::copy(small_bar.begin(), small_bar.end(), no_build.begin() + 13);
    EXPECT_EQ(error_of(parse_build_link(build_link_text(no_build), content)),
              LinkError{Kind::NoSpec});
}

TEST(BuildLink, BarFromPositions) {
    const BuildSpells resolved{{7, 8, 9}, std::nullopt};
    const std::vector<std::uint8_t> positions{2, 0, 1};
    EXPECT_EQ(bar_from_positions(positions, resolved).value_or(std::vector<SpellId>{}),
              (std::vector<SpellId>{9, 7, 8}));
    // 3 equals the size of the spellbook and is the first position out of range. One bad position
    // refuses the whole bar.
    const std::vector<std::uint8_t> past{0, 3};
    EXPECT_EQ(error_of(bar_from_positions(past, resolved)), LinkError{Kind::BadBar});
    // The fallback is a filled list, so a failed call can't pass for the empty bar expected here.
    EXPECT_TRUE(bar_from_positions({}, resolved).value_or(std::vector<SpellId>{1}).empty());
}

TEST(BuildLink, DisplayName) {
    const BuildLinkContent content = fake_pack().content(content_hash);
    EXPECT_EQ(build_display_name(subtlety_rogue(), content), "Subtlety Rogue");
    HeroChoice assassin = subtlety_rogue();
    // The bar still holds Subtlety's 30 and 22, which this spec lacks. The name doesn't depend on
    // whether the hero would resolve.
    assassin.build->spec = 1;
    EXPECT_EQ(build_display_name(assassin, content), "Assassination Rogue");
    // An unknown spec leaves the class name alone, with no space in front. An unknown class,
    // tested last, gives an empty name.
    assassin.build->spec = 4;
    EXPECT_EQ(build_display_name(assassin, content), "Rogue");
    EXPECT_EQ(build_display_name(warrior(), content), "Warrior");
    HeroChoice nobody = warrior();
    nobody.class_id = 200;
    EXPECT_EQ(build_display_name(nobody, content), "");
}

}  // namespace
}  // namespace vornhall::protocol
