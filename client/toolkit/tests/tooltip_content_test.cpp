/*
 * Checks the words, numbers and colours of tooltips without an app or a window. The formatting
 * tests call their functions directly; the others wrap a value in a Tip, have build_tip_content
 * turn it into title, rows, warning and body, and compare those. What the builder asks of the game
 * is answered by FixedSources, whose fields a test changes between two builds to move the clock or
 * swap a text. Times in those fields are ticks, 30 to the second.
 */
#include <gtest/gtest.h>

#include "client/toolkit/tooltip.hpp"
#include "content/ticks.hpp"

namespace vornhall::toolkit {
namespace {

// Under 3 seconds the text has tenths, up to 60 whole seconds, up to 3600 minutes, and hours
// beyond; both 60 and 3600 still belong to the smaller unit. Rounding is upwards throughout, so
// 60.5 s is already "2 min" and 2.95 s is "3.0 sec", whereas 3 s exactly is "3 sec". Zero,
// negative and NaN input give "0 sec", and a huge value stops at the largest 32-bit unsigned
// number.
TEST(FormatDuration, RoundsUpInTheRightUnit) {
    const std::pair<float, const char*> cases[] = {
        {0.0f, "0 sec"},     {-1.0f, "0 sec"},   {std::nanf(""), "0 sec"}, {0.04f, "0.1 sec"},
        {0.01f, "0.1 sec"},  {2.95f, "3.0 sec"}, {2.999f, "3.0 sec"},      {3.0f, "3 sec"},
        {59.2f, "60 sec"},   {60.0f, "60 sec"},  {60.5f, "2 min"},         {61.0f, "2 min"},
        {3600.0f, "60 min"}, {3601.0f, "2 hr"},  {1e30f, "4294967295 hr"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(format_duration(seconds), text) << seconds;
    }
}

// The limits between units are those of format_duration, with shorter suffixes. The difference
// that matters is the end: zero, negative and NaN give an empty string, so nothing is left
// standing once the time is over.
TEST(FormatCountdown, RoundsUpInTheRightUnitAndIsEmptyWhenOver) {
    const std::pair<float, const char*> cases[] = {
        {0.0f, ""},     {-2.0f, ""},    {std::nanf(""), ""}, {0.01f, "0.1"},
        {2.01f, "2.1"}, {2.95f, "3.0"}, {3.0f, "3"},         {59.2f, "60"},
        {60.0f, "60"},  {61.0f, "2m"},  {3600.0f, "60m"},    {3601.0f, "2h"},
    };
    for (const auto& [seconds, text] : cases) {
        EXPECT_EQ(format_countdown(seconds), text) << seconds;
    }
}

/// Content sources answering from plain fields.
class FixedSources final : public TipSources {
public:
    std::optional<double> now;
    // The tick at which the spell is fully ready; empty means that no cooldown is known.
    std::optional<std::uint32_t> ready;
    // The number of charges and the ticks that one charge takes, as the two-charge case below
    // fills it.
    SpellTiming timing;
    std::optional<NamedText> aura_text = NamedText{"Well Fed", "Stamina increased."};
    // The fish's name as it stands in the aura's text, and the grade that picks its highlight
    // colour.
    std::optional<std::pair<std::string, std::uint8_t>> fish_of_aura;
    std::optional<std::pair<std::uint32_t, DampeningRules>> rules;
    bool is_inspecting = false;

    std::optional<double> now_ticks() const override { return now; }
    std::optional<SpellDescription> own_spell(std::uint16_t) const override {
        return SpellDescription{"Fireball", "2.5 sec cast", "Hurls a ball of fire.",
                                "10 Mana",  "40 yd",        std::nullopt};
    }
    std::optional<std::uint32_t> ready_tick(std::uint16_t) const override { return ready; }
    SpellTiming own_timing(std::uint16_t) const override { return timing; }
    // Answers only while inspecting. Its title differs from that of spell(), so a test can tell
    // from the title which of the two the builder used.
    std::optional<SpellDescription> inspected_spell(std::uint16_t) const override {
        if (!is_inspecting) {
            return std::nullopt;
        }
        return SpellDescription{"Fireball (inspected)", "",           "",
                                std::nullopt,           std::nullopt, std::nullopt};
    }
    std::optional<SpellDescription> spell(std::uint16_t) const override {
        return SpellDescription{"Fireball (content)", "",           "",
                                std::nullopt,         std::nullopt, std::nullopt};
    }
    std::optional<NamedText> aura(std::uint16_t) const override { return aura_text; }
    std::optional<std::pair<std::string, std::uint8_t>> fish(std::uint16_t) const override {
        return fish_of_aura;
    }
    // Only classes 0 and 1 exist here, which lets a test ask for an unknown one.
    std::optional<NamedText> class_text(std::uint8_t c) const override {
        return c < 2 ? std::optional(NamedText{"Mage", "Casts spells."}) : std::nullopt;
    }
    std::optional<NamedText> spec_text(std::uint8_t, std::uint8_t) const override {
        return std::nullopt;
    }
    std::optional<NamedText> talent(const tip::Talent&) const override {
        return NamedText{"Blink", "Teleports."};
    }
    std::optional<std::pair<std::uint32_t, DampeningRules>> dampening() const override {
        return rules;
    }
    std::string binding_text(const tip::BoundAction&) const override { return "Shift+F"; }
};

TEST(TipContent, OwnSpellsShowTheirCooldown) {
    FixedSources sources;
    sources.now = 3000.0;
    const Tip fireball{tip::OwnSpell{5}};
    TipContent content = build_tip_content(fireball, &sources);
    EXPECT_EQ(content.title, "Fireball");
    EXPECT_EQ(content.rows[0], (std::pair<std::string, std::string>{"10 Mana", "40 yd"}));
    EXPECT_EQ(content.rows[1], (std::pair<std::string, std::string>{"2.5 sec cast", ""}));
    EXPECT_FALSE(content.warning);

    // 0.25 s left.
    sources.ready = 3000 + 7;
    // The clock may stand between ticks: 3007 - 2999.5 is 7.5 ticks, 0.25 s at 30 a second, shown
    // rounded up as 0.3.
    sources.now = 3000.0 - 0.5;
    content = build_tip_content(fireball, &sources);
    ASSERT_TRUE(content.warning);
    EXPECT_EQ(content.warning->text, "Cooldown remaining: 0.3 sec");
    EXPECT_EQ(content.warning->color, tip_colors::warning_red);

    // Two charges, ready 20 s ahead, 12 s a charge: the first charge is back in 8 s.
    sources.now = 3000.0;
    sources.ready = 3000 + 600;
    // The ready tick is that of the last charge, 600 ticks or 20 s away. One charge takes 360
    // ticks or 12 s, so the one before it returns 12 s earlier, after 8 s.
    sources.timing = SpellTiming{2, 360};
    EXPECT_EQ(build_tip_content(fireball, &sources).warning->text, "Cooldown remaining: 8 sec");

    // A ready tick that has passed, 2000 against a clock at 3000, gives no warning at all, not one
    // of 0 sec.
    sources.ready = 2000;
    EXPECT_FALSE(build_tip_content(fireball, &sources).warning);
}

TEST(TipContent, AurasShowTimeLeftCancellingAndFish) {
    FixedSources sources;
    sources.now = 300.0;
    struct Case {
        double left;
        const char* text;
        ui::Color color;
    };
    // Orange is for time that is running out: more than nothing and less than 5 s. Exactly 5 s is
    // grey, and so is an aura past its end, which shows 0 sec instead of a negative time.
    for (const Case& c : {Case{2.5, "2.5 sec remaining", tip_colors::soon_orange},
                          Case{4.2, "5 sec remaining", tip_colors::soon_orange},
                          Case{5.0, "5 sec remaining", tip_colors::time_grey},
                          Case{-3.0, "0 sec remaining", tip_colors::time_grey}}) {
        // The clock at 300 leaves room for the case of -3 s, which ends at tick 300 - 90 = 210; a
        // negative value could not be converted to an unsigned tick.
        const auto end = static_cast<std::uint32_t>(300.0 + c.left * content::ticks_per_second);
        const TipContent content = build_tip_content(Tip{tip::Aura{9, false, end}}, &sources);
        ASSERT_TRUE(content.warning) << c.text;
        EXPECT_EQ(content.warning->text, c.text);
        EXPECT_EQ(content.warning->color, c.color) << c.text;
    }
    EXPECT_FALSE(build_tip_content(Tip{tip::Aura{9, false, std::nullopt}}, &sources).warning);

    EXPECT_EQ(build_tip_content(Tip{tip::Aura{9, true, std::nullopt}}, &sources).body,
              "Stamina increased.\nRight-click to cancel.");
    // With no text of its own, the aura's body is the cancel line alone, without the line break
    // that otherwise precedes it.
    sources.aura_text = NamedText{"Shield", ""};
    EXPECT_EQ(build_tip_content(Tip{tip::Aura{9, true, std::nullopt}}, &sources).body,
              "Right-click to cancel.");

    sources.aura_text = NamedText{"Well Fed", "You ate a Moonfin Trout."};
    sources.fish_of_aura = std::pair<std::string, std::uint8_t>{"Moonfin Trout", 2};
    const TipContent fed = build_tip_content(Tip{tip::Aura{9, false, std::nullopt}}, &sources);
    ASSERT_TRUE(fed.highlight);
    EXPECT_EQ(fed.highlight->color, ui::srgba(0.0f, 112.0f / 255.0f, 221.0f / 255.0f));
    EXPECT_EQ(
        split_highlight(fed.body, fed.highlight),
        (std::tuple<std::string, std::string, std::string>{"You ate a ", "Moonfin Trout", "."}));
    // When the body lacks the highlighted name, the whole text comes back as the first part and
    // the other two stay empty.
    EXPECT_EQ(split_highlight("No fish here.", fed.highlight),
              (std::tuple<std::string, std::string, std::string>{"No fish here.", "", ""}));
}

TEST(TipContent, DampeningRisesInStepsUpToAll) {
    FixedSources sources;
    EXPECT_EQ(dampening_percent(&sources), 0);
    // Counting starts at tick 1000. Nothing happens for 300 ticks, then it is 10 percent plus 1
    // for each full 30 ticks: at 1359.5 one step is complete, giving 11, and at 1360 two are,
    // giving 12. The result is capped at 100.
    sources.rules = std::pair{std::uint32_t{1000}, DampeningRules{300, 30, 0.1f, 0.01f}};
    const std::pair<double, int> cases[] = {{1000.0, 0},  {1299.0, 0},  {1300.0, 10},
                                            {1359.5, 11}, {1360.0, 12}, {1000000.0, 100}};
    for (const auto& [now, percent] : cases) {
        sources.now = now;
        EXPECT_EQ(dampening_percent(&sources), percent) << now;
    }
    // The clock still stands at the last case above, hence the 100 percent.
    EXPECT_EQ(build_tip_content(Tip{tip::Info{tip::InfoKind::Dampening}}, &sources).body,
              "Healing and absorbs are reduced by 100%, rising the longer the match goes on.");
}

TEST(TipContent, OtherKinds) {
    FixedSources sources;
    EXPECT_EQ(build_tip_content(Tip{tip::Action{"Menu", std::nullopt}}, &sources).title, "Menu");
    EXPECT_EQ(build_tip_content(Tip{tip::Action{"Menu", tip::BoundAction{3, 0}}}, &sources).title,
              "Menu (Shift+F)");
    const TipContent plain = build_tip_content(Tip{tip::Plain{"Not now."}}, &sources);
    EXPECT_EQ(plain.title, "");
    EXPECT_EQ(plain.body, "Not now.");
    EXPECT_EQ(build_tip_content(Tip{tip::Class{7}}, &sources), TipContent{});
    // The fixed source answers "Blink" for whatever talent it is asked, so the empty content here
    // is the builder's own refusal.
    EXPECT_EQ(build_tip_content(Tip{tip::Talent{0, 0, 5, 0}}, &sources), TipContent{});
    EXPECT_EQ(build_tip_content(Tip{tip::Talent{0, 0, 4, 2}}, &sources).title, "Blink");
    EXPECT_EQ(build_tip_content(Tip{tip::InspectedSpell{1}}, &sources).title, "Fireball (content)");
    sources.is_inspecting = true;
    EXPECT_EQ(build_tip_content(Tip{tip::InspectedSpell{1}}, &sources).title,
              "Fireball (inspected)");
    // The sources may be null for a text that needs nothing from the game.
    EXPECT_EQ(build_tip_content(Tip{tip::Info{tip::InfoKind::Rating}}, nullptr).body,
              "This spec's rating in each bracket, starting at 1500: rated wins raise it, losses "
              "lower it.");
}

}  // namespace
}  // namespace vornhall::toolkit
