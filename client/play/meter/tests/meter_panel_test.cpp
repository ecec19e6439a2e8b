// The meter panel: when it shows, its header, its rows and their shares, and what its tabs,
// buttons and title bar do.

#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "client/play/meter/meter_internal.hpp"
#include "client/play/meter/tests/meter_fixture.hpp"
#include "client/play/shared/top_bar.hpp"
#include "content/ticks.hpp"

namespace vornhall::play::meter {
namespace {
namespace meter_panel_test {

using namespace detail;
using combat_text::test::heal;
using combat_text::test::hit;
using test::MeterApp;
using test::RowSeen;
using ui::PointerButton;

// The seated player's unit id; a hit from another source, such as 2, must not count.
constexpr std::uint16_t me = 1;

/// A meter that counted `entries` from tick 100 to `last_tick`.
Meter counted(std::map<std::string, MeterEntry> entries, std::uint64_t last_tick = 400) {
    Meter meter;
    // With the default last tick the span is 300 ticks, which the header reads as ten seconds.
    meter.first_tick = 100;
    meter.last_tick = last_tick;
    meter.damage = std::move(entries);
    return meter;
}

// One hit without a crit and with neither spell nor aura, so its row reads "0% crit" rather than
// leaving the crit share out.
MeterEntry attack(std::uint64_t total) { return MeterEntry{{}, total, 1, 0}; }

// --- Numbers and texts ---

TEST(MeterNumbers, GroupThousandsPutsACommaBeforeEachGroupOfThree) {
    // 999 and 1000 stand on either side of the first comma, 100000 has a full leading group, and
    // the largest 64-bit value has a leading group of two digits.
    const std::pair<std::uint64_t, const char*> cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {100000, "100,000"},
        {1234567, "1,234,567"},
        {std::numeric_limits<std::uint64_t>::max(), "18,446,744,073,709,551,615"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(group_thousands(value), text);
    }
}

TEST(MeterNumbers, TheClockAndSummaryReadTheTimeCounted) {
    struct Case {
        std::optional<std::uint64_t> first;
        std::uint64_t last;
        std::uint64_t total;
        const char* clock;
        const char* summary;
    };
    // 210 ticks read as 0:07 and 60 as 0:02, which fits 30 ticks a second. A span shorter than a
    // second counts as one, so 1,500 within 10 ticks is 1,500 a second and nothing divides by
    // zero. The rate is rounded to the nearest whole: 3 over 2 seconds is 2, and 1,234,567 over
    // 750 seconds is 1,646.
    const Case cases[] = {
        {std::nullopt, 0, 0, "0:00", "0 total  \u00b7  0 a second"},
        {100, 100, 1500, "0:01", "1,500 total  \u00b7  1,500 a second"},
        {100, 110, 1500, "0:01", "1,500 total  \u00b7  1,500 a second"},
        {100, 310, 7, "0:07", "7 total  \u00b7  1 a second"},
        {100, 100 + 65 * content::tick_rate, 1300, "1:05", "1,300 total  \u00b7  20 a second"},
        {0, 750 * content::tick_rate, 1234567, "12:30", "1,234,567 total  \u00b7  1,646 a second"},
        {0, 60, 3, "0:02", "3 total  \u00b7  2 a second"},
    };
    for (const Case& c : cases) {
        Meter meter;
        meter.first_tick = c.first;
        meter.last_tick = c.last;
        // A case without a total keeps the list empty instead of holding a row of zero.
        if (c.total > 0) {
            meter.damage["Attack"] = attack(c.total);
        }
        EXPECT_EQ(clock_text(meter), c.clock) << c.last;
        EXPECT_EQ(summary_text(meter, Shown::Damage), c.summary) << c.last;
    }
}

TEST(MeterNumbers, RowsSortByTotalThenLabelWithSharesOfTheWholeList) {
    // The entries add up to 175. Shares are cut to whole percents: 100 is 57.1, 50 is 28.6 and 25
    // is 14.3, so they read 57, 28 and 14 and need not add up to 100.
    const std::vector<MeterRow> rows =
        meter_rows({{"b", attack(50)}, {"c", attack(25)}, {"a", attack(100)}});
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0].label, "a");
    EXPECT_EQ(rows[0].share, 57u);
    EXPECT_EQ(rows[1].share, 28u);
    EXPECT_EQ(rows[2].share, 14u);

    // Arc and Zap tie at 10, so their labels decide the order; Bolt's larger total still comes
    // before both.
    const std::vector<MeterRow> tied =
        meter_rows({{"Zap", attack(10)}, {"Arc", attack(10)}, {"Bolt", attack(30)}});
    EXPECT_EQ(tied[0].label, "Bolt");
    EXPECT_EQ(tied[1].label, "Arc");
    EXPECT_EQ(tied[2].label, "Zap");

    // Huge is at the limit of both widths: 4,000,000,000 crits times 100 does not fit in 32 bits,
    // and its total plus the other rows' 120 does not fit in 64, so the list's sum has to stop at
    // the maximum. Strike's 3 crits in 8 hits are 37.5%, cut to 37.
    const std::vector<MeterRow> crits = meter_rows(
        {{"Strike", MeterEntry{{}, 80, 8, 3}}, {"Bleed", MeterEntry{{std::nullopt, 0}, 40, 0, 0}},
         {"Huge", MeterEntry{{}, std::numeric_limits<std::uint64_t>::max(), 4'000'000'000u,
                             4'000'000'000u}}});
    EXPECT_EQ(crits[0].crit_share, 100u) << "crits times 100 do not wrap";
    EXPECT_EQ(crits[0].share, 100u) << "a saturated total is all of a saturated list";
    EXPECT_EQ(crits[1].crit_share, 37u);
    EXPECT_EQ(crits[2].crit_share, std::nullopt) << "a row of aura ticks has no hits";
}

TEST(MeterNumbers, BarsTakeTheSchoolOfTheSpellOrAura) {
    const std::shared_ptr<const content::Pack> pack = scripted::builtin_pack();
    // A spell's id is its index in the pack, so the first spell of the wanted school gives a
    // usable id without naming a spell of the content.
    const auto spell_of = [&](content::School school) -> std::optional<content::SpellId> {
        for (std::size_t i = 0; i < pack->spells.size(); ++i) {
            if (pack->spells[i].school == school) {
                return content::SpellId(i);
            }
        }
        return std::nullopt;
    };
    const std::optional<content::SpellId> fire = spell_of(content::School::Fire);
    // The colours below need a real fire spell; without one the test stops here instead of reading
    // an empty optional.
    ASSERT_TRUE(fire);
    const content::AuraId aura{0};
    const ui::Color aura_colour = bar_color(*pack, Shown::Damage, {std::nullopt, aura});
    // The colour expected when the pack does not hold the id, for a spell and an aura alike.
    const ui::Color physical = ui::srgba(0.95f, 0.38f, 0.20f);

    EXPECT_EQ(bar_color(*pack, Shown::Damage, {fire, std::nullopt}),
              ui::srgba(1.00f, 0.50f, 0.12f));
    EXPECT_EQ(bar_color(*pack, Shown::Damage, {fire, aura}), ui::srgba(1.00f, 0.50f, 0.12f))
        << "the spell's school before the aura's";
    EXPECT_EQ(aura_colour, bar_color(*pack, Shown::Damage, {std::nullopt, aura}));
    // Neither spell nor aura is a plain attack, which has a colour of its own and not the one for
    // unknown ids.
    EXPECT_EQ(bar_color(*pack, Shown::Damage, {}), look::auto_attack);
    EXPECT_EQ(bar_color(*pack, Shown::Damage, {content::SpellId{60000}, std::nullopt}), physical)
        << "a spell outside the pack";
    EXPECT_EQ(bar_color(*pack, Shown::Damage, {std::nullopt, content::AuraId{60000}}), physical);
    // The healing list takes one colour whatever the school: the same fire spell is no longer
    // orange here.
    EXPECT_EQ(bar_color(*pack, Shown::Healing, {fire, std::nullopt}), look::healing);
}

// --- The panel ---

TEST(MeterNumbers, APanelHasRoomForTheRowsThatEndItsFrameSixPixelsAboveAPartBeneath) {
    // Below the body's last row: 4.4 px of padding, 7.92 px of frame and the 6 px gap.
    const float end = 4.4f + 0.36f * 22.0f + 6.0f;
    // The body starts at 100. The first row ends 20 px below that and each further one 22 px
    // lower, so n rows take 22n - 2: 20, 42 and, for six, 130. Adding the 18.32 px of `end` gives
    // the lowest part_top that still fits them, 160.32 for two rows; 0.05 px less drops one row. A
    // part above the body, or a place that is not a number, still leaves one row, and a very
    // distant part stops at 64.
    const struct {
        float part_top;
        std::size_t rows;
    } cases[] = {
        {100.0f + 20.0f + end, 1},
        {100.0f + 42.0f + end, 2},
        {100.0f + 42.0f + end - 0.05f, 1},
        {100.0f + 6.0f * 22.0f - 2.0f + end, 6},
        {100.0f + 6.0f * 22.0f - 2.0f + end - 0.05f, 5},
        {90.0f, 1},
        {std::numeric_limits<float>::quiet_NaN(), 1},
        {1e9f, 64},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rows_with_room(100.0f, c.part_top), c.rows) << c.part_top;
    }
}

TEST(MeterPanel, HiddenUntilTheFirstCountedHitThenOneRow) {
    MeterApp m;
    m.enter(AppState::Match, me);
    m.frame();
    EXPECT_FALSE(m.is_panel_shown());
    // The event reaches the meter but its source is neither the player nor a pet, so first_tick
    // stays unset and the panel hidden.
    m.send_at(40, {hit(2, 9, 500)});
    m.frame();
    EXPECT_FALSE(m.is_panel_shown()) << "someone else's hit counts nothing";

    // A single tick counts as one second, so the rate equals the total.
    m.send_at(40, {hit(me, 9, 1234567)});
    m.frame();
    EXPECT_TRUE(m.is_panel_shown());
    EXPECT_EQ(m.text<MeterClock>(), "0:01");
    EXPECT_EQ(m.text<MeterSummary>(), "1,234,567 total  \u00b7  1,234,567 a second");
    EXPECT_EQ(m.rows(), (std::vector<RowSeen>{{{"Attack", "0% crit", "1,234,567", "100%"}, 100}}));

    // The entities themselves are compared, not their texts: a rebuild would spawn new rows that
    // read the same.
    const std::vector<ecs::Entity> before = m.body_children();
    m.frame();
    EXPECT_EQ(m.body_children(), before) << "a quiet frame rebuilds nothing";

    m.res<Settings>().interface.damage_meter = false;
    m.frame();
    EXPECT_FALSE(m.is_panel_shown()) << "the option off";
}

TEST(MeterPanel, ResetKeepsTheEmptyPanelAndTabsSwitchTheList) {
    MeterApp m;
    m.enter(AppState::Match, me);
    // The hit at tick 40 and the heal at tick 100 share one clock of two seconds, so the healing
    // list reads 90 / 2 = 45 a second although its only heal came in a single tick.
    m.send_at(40, {hit(me, 9, 300)});
    m.send_at(100, {heal(me, me, 90, 40)});
    m.frame();

    m.click(m.tab(Shown::Healing), PointerButton::Secondary);
    m.frame();
    EXPECT_EQ(m.res<Shown>(), Shown::Damage) << "only the primary button";
    m.click(m.tab(Shown::Healing));
    m.frame();
    EXPECT_EQ(m.res<Shown>(), Shown::Healing);
    EXPECT_EQ(m.rows(), (std::vector<RowSeen>{{{"Attack", "0% crit", "90", "100%"}, 100}}));
    EXPECT_EQ(m.text<MeterSummary>(), "90 total  \u00b7  45 a second");
    // Choosing a tab must also give the other one its plain colours back, so both are checked.
    EXPECT_EQ(m.world().get<ui::BackgroundColor>(m.tab(Shown::Healing))->color, look::chosen_tab);
    EXPECT_EQ(*m.world().get<ui::BorderColor>(m.tab(Shown::Healing)),
              ui::BorderColor::all(look::chosen_border));
    EXPECT_EQ(m.world().get<ui::BackgroundColor>(m.tab(Shown::Damage))->color, look::button);
    EXPECT_EQ(*m.world().get<ui::BorderColor>(m.tab(Shown::Damage)),
              ui::BorderColor::all(look::no_border));

    // Reset, like the tabs, answers to the primary button alone; the heal has to survive this
    // click.
    m.click(m.button("Reset"), PointerButton::Middle);
    m.frame();
    EXPECT_FALSE(m.res<Meter>().healing.empty());
    m.click(m.button("Reset"));
    m.frame();
    // Nothing is counted any more, yet the panel stays: the cleared flag tells a meter that was
    // emptied from one that never counted.
    EXPECT_TRUE(m.is_panel_shown());
    EXPECT_TRUE(m.res<Meter>().cleared);
    EXPECT_TRUE(m.res<Meter>().damage.empty());
    EXPECT_EQ(m.text<MeterClock>(), "0:00");
    EXPECT_EQ(m.text<MeterSummary>(), "0 total  \u00b7  0 a second");
    ASSERT_EQ(m.body_children().size(), 1u);
    // The text is about healing because a reset keeps the chosen tab.
    EXPECT_EQ(m.world().get<ui::Text>(m.body_children()[0])->value, "No healing yet.");
    m.click(m.tab(Shown::Damage));
    m.frame();
    EXPECT_EQ(m.world().get<ui::Text>(m.body_children()[0])->value, "No damage yet.");

    m.click(m.button("\u00d7"), PointerButton::Secondary);
    m.frame();
    EXPECT_TRUE(m.res<Settings>().interface.damage_meter);
    // Closing switches off the option in the settings, and the panel hides because of that; the
    // meter itself is not involved.
    m.click(m.button("\u00d7"));
    m.frame();
    EXPECT_FALSE(m.res<Settings>().interface.damage_meter);
    EXPECT_FALSE(m.is_panel_shown());
}

TEST(MeterPanel, ShowsTheLargestSixInAMatchAndEightInTheTown) {
    // Labels a to j with totals 100, 110 and so on up to 190, 1,450 in all.
    std::map<std::string, MeterEntry> ten;
    std::uint64_t grand = 0;
    for (int i = 0; i < 10; ++i) {
        const std::uint64_t total = 100 + 10 * static_cast<std::uint64_t>(i);
        ten[std::string(1, static_cast<char>('a' + i))] = attack(total);
        grand += total;
    }
    for (const bool is_town : {false, true}) {
        MeterApp m;
        m.enter(is_town ? AppState::Town : AppState::Match, me);
        m.put(counted(ten));
        m.frame();
        const std::vector<RowSeen> rows = m.rows();
        ASSERT_EQ(rows.size(), is_town ? 8u : 6u);
        EXPECT_EQ(rows.front().texts.front(), "j") << "the largest first";
        // Six rows from the top are j to e, eight are j to c.
        EXPECT_EQ(rows.back().texts.front(), is_town ? "c" : "e");
        // j's 190 of 1,450 is 13%. Measured against the shown rows alone it would be more, and it
        // would differ between the town and the match.
        EXPECT_EQ(rows.front().texts.back(), fmt::format("{}%", 190 * 100 / grand))
            << "shares are of all ten";
        // The summary too covers all ten rows, over the ten seconds that `counted` spans: 145 a
        // second.
        EXPECT_EQ(m.text<MeterSummary>(),
                  fmt::format("{} total  \u00b7  {} a second", group_thousands(grand), grand / 10));
    }
}

TEST(MeterPanel, BarsAreRelativeToTheLargestRowAndCritSharesShowOnlyWithHits) {
    MeterApp m;
    m.enter(AppState::Match, me);
    // Bar and share have different bases: Mid's bar is 50% of Big's 100, while its share is 28% of
    // the list's 175. Tick has aura ticks only, so its row has three texts where the others have
    // four.
    m.put(counted({{"Big", MeterEntry{{}, 100, 8, 3}},
                                       {"Mid", attack(50)},
                                       {"Tick", MeterEntry{{std::nullopt, 0}, 25, 0, 0}}}));
    m.frame();
    EXPECT_EQ(m.rows(), (std::vector<RowSeen>{{{"Big", "37% crit", "100", "57%"}, 100},
                                               {{"Mid", "0% crit", "50", "28%"}, 50},
                                               {{"Tick", "25", "14%"}, 25}}));
}

TEST(MeterPanel, FollowsTheTownAndTheMatch) {
    MeterApp m;
    m.enter(AppState::Town, me);
    const ecs::Entity panel = m.the<MeterPanel>();
    m.frame();
    EXPECT_EQ(m.world().get<HudMovable>(panel)->part, HudPart::TownMeter);
    EXPECT_EQ(m.world().get<ui::Node>(panel)->top, ui::percent(42));
    // Only the session's world changes here, the app state stays Town: the panel takes its place
    // from the world it is in.
    m.net().session->match.world->town = false;
    m.frame();
    EXPECT_EQ(m.world().get<HudMovable>(panel)->part, HudPart::DamageMeter);
    EXPECT_EQ(m.world().get<ui::Node>(panel)->top, ui::px(16));
    // A bar across the top of the screen (a watched replay's) pushes it below the bar's
    // frame, its own frame clear of it; one that ends higher up leaves it where it was.
    m.world().insert_resource(TopBar{96.0f});
    m.frame();
    // 96 px of bar, 7.92 px of the panel's own frame and a 6 px gap put the top at 109.92.
    EXPECT_EQ(m.world().get<ui::Node>(panel)->top, ui::px(96.0f + (0.36f * 22.0f + 6.0f)));
    // Here the same sum is 14.92, above the usual 16, so the panel does not move.
    m.world().insert_resource(TopBar{1.0f});
    m.frame();
    EXPECT_EQ(m.world().get<ui::Node>(panel)->top, ui::px(16));
    // Laid out 16 to 306 px across: a bar starting clear of its frame leaves it in place.
    {
        // No layout runs in this app, so the size and the centre are written by hand: 161 - 145 =
        // 16 and 161 + 145 = 306.
        ecs::Mut<ui::ComputedNode> laid_out = m.world().get_mut<ui::ComputedNode>(panel);
        laid_out->size = {290.0f, 120.0f};
        laid_out->position = {161.0f, 76.0f};
    }
    // The panel's frame and gap reach to 319.92 and the bar starts 1 px further right. The next
    // bar starts at 300, under the panel, and pushes it down again.
    m.world().insert_resource(TopBar{96.0f, 306.0f + 0.36f * 22.0f + 6.0f + 1.0f, 1000.0f});
    m.frame();
    EXPECT_EQ(m.world().get<ui::Node>(panel)->top, ui::px(16)) << "beside the bar";
    m.world().insert_resource(TopBar{96.0f, 300.0f, 1000.0f});
    m.frame();
    EXPECT_EQ(m.world().get<ui::Node>(panel)->top, ui::px(96.0f + (0.36f * 22.0f + 6.0f)));
    m.net().session->match.world->town = true;
    m.world().insert_resource(TopBar{96.0f});
    m.frame();
    EXPECT_EQ(m.world().get<ui::Node>(panel)->top, ui::percent(42)) << "the town's place";
    m.net().session.reset();
    // The meter has a row to show, so the missing session alone must hide the panel.
    m.put(counted({{"Attack", attack(5)}}));
    m.frame();
    EXPECT_FALSE(m.is_panel_shown()) << "no session: no player in a world";
}

TEST(MeterPanel, ItsFrameStaysClearOfABarAcrossTheTopWithRowsAndWhereverItWasMoved) {
    // How far the frame is drawn outside the panel's laid-out box on every side; the checks below
    // measure the frame, not the box.
    const float outset = 0.36f * 22.0f;
    // On the 960 x 540 surface: a bar as wide as the replay's, and a narrow one ending clear
    // of the panel's place.
    const TopBar wide{72.0f, 66.0f, 894.0f};
    const TopBar narrow{72.0f, 330.0f, 630.0f};
    // Shown because of its cleared flag, with the empty list's text in place of rows.
    Meter cleared;
    cleared.cleared = true;
    std::map<std::string, MeterEntry> eight;
    for (int i = 0; i < 8; ++i) {
        // Eight rows where a match shows six, with long labels and seven-digit totals to put the
        // panel's width to the test.
        eight[fmt::format("A long ability name number {}", i)] =
            MeterEntry{{}, 1000000u + 1000u * static_cast<std::uint64_t>(i), 40, 13};
    }
    Meter healed = counted({});
    healed.healing = {{"Attack", attack(9000)}, {"Mend", attack(4000)}};
    // `moves` says whether the top must leave its usual 16 px. Under the 72 px bar the panel's box
    // may start at 85.92 at the earliest: an offset of 200 down puts it at 216, already clear,
    // while one of -10 puts it at 6, so it has to be pushed further than an unmoved panel.
    const struct {
        const char* what;
        TopBar bar;
        Meter meter;
        Shown shown;
        glm::vec2 offset;
        bool moves;
    } cases[] = {
        {"no damage yet", wide, cleared, Shown::Damage, {0.0f, 0.0f}, true},
        {"six rows", wide, counted(eight), Shown::Damage, {0.0f, 0.0f}, true},
        {"healing rows", wide, healed, Shown::Healing, {0.0f, 0.0f}, true},
        {"six rows beside a narrow bar", narrow, counted(eight), Shown::Damage, {0.0f, 0.0f},
         false},
        {"moved right under a narrow bar", narrow, counted(eight), Shown::Damage,
         {200.0f, 0.0f}, true},
        {"moved up under the bar", wide, counted(eight), Shown::Damage, {0.0f, -10.0f}, true},
        {"moved below the bar", wide, counted(eight), Shown::Damage, {300.0f, 200.0f}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Laid out for real, since the text and the rows decide the panel's size and so whether it
        // meets the bar.
        MeterApp m(true);
        m.enter(AppState::Match, me);
        store_offset(m.res<Settings>().hud, HudPart::DamageMeter, c.offset);
        m.res<Shown>() = c.shown;
        m.world().insert_resource(c.bar);
        m.put(c.meter);
        // The panel's place depends on its laid-out size, which in turn needs a frame with the
        // rows in it, so the two get a few frames to settle.
        for (int i = 0; i < 4; ++i) {
            m.frame();
        }
        ASSERT_TRUE(m.is_panel_shown());
        const ecs::Entity panel = m.the<MeterPanel>();
        const ui::ComputedNode& laid_out = *m.world().get<ui::ComputedNode>(panel);
        // The transform gives the box's centre, so the corners are half the size away from it,
        // plus the frame.
        const glm::vec2 centre = m.world().get<ui::UiGlobalTransform>(panel)->translation;
        const glm::vec2 min = centre - laid_out.size * 0.5f - outset;
        const glm::vec2 max = centre + laid_out.size * 0.5f + outset;
        // A panel that was never laid out would have next to no size and could pass the checks
        // below for nothing.
        ASSERT_GT(laid_out.size.y, 30.0f) << "laid out with its header and body";
        // Either way out is accepted: clear of the bar on one side by the 6 px gap, or below it by
        // the same gap. The 0.01 px allows for rounding in the layout's floats.
        const bool is_beside = max.x + 6.0f <= c.bar.left || min.x - 6.0f >= c.bar.right;
        EXPECT_TRUE(is_beside || min.y >= c.bar.bottom + 6.0f - 0.01f)
            << fmt::format("the frame drawn at ({}, {})-({}, {})", min.x, min.y, max.x, max.y);
        // Compared as two truths, so it fails both when a panel that had to move stayed and when a
        // clear one was moved.
        EXPECT_EQ(m.world().get<ui::Node>(panel)->top == ui::px(16), !c.moves)
            << "a panel already clear stays where it was put";
    }
}

TEST(MeterPanel, DraggingTheTitleBarStoresThePlaceOfItsPart) {
    for (const bool is_town : {false, true}) {
        MeterApp m(true);
        m.enter(is_town ? AppState::Town : AppState::Match, me);
        m.send_at(40, {hit(me, 9, 100)});
        m.frame();
        m.frame();
        const ecs::Entity bar = m.title_bar();
        const HudPart part = is_town ? HudPart::TownMeter : HudPart::DamageMeter;
        m.world().trigger_target(
            ui::Pointer<ui::Drag>{{}, ui::Drag{PointerButton::Secondary, {50, 50}, {}}}, bar);
        EXPECT_FALSE(m.res<Dragged>().record) << "only the primary button drags";
        // 43 px is off the 8 px grid: 16 + 43 = 59 leaves 3 over, so the grid check below fails if
        // the drag is stored as it came.
        m.world().trigger_target(
            ui::Pointer<ui::Drag>{{}, ui::Drag{PointerButton::Primary, {43, 21}, {}}}, bar);
        ASSERT_TRUE(m.res<Dragged>().record);
        EXPECT_EQ(m.res<Dragged>().record->part, part);
        m.world().trigger_target(
            ui::Pointer<ui::DragEnd>{{}, ui::DragEnd{PointerButton::Primary, {}}}, bar);
        // Letting go ends the drag and leaves the place in the settings, under the part the panel
        // stands for at that moment.
        EXPECT_FALSE(m.res<Dragged>().record);
        const HudLayout& hud = m.res<Settings>().hud;
        ASSERT_TRUE(hud.contains(part)) << is_town;
        // The town and the match keep separate places, so a drag in one must not write the
        // other's.
        EXPECT_FALSE(hud.contains(is_town ? HudPart::DamageMeter : HudPart::TownMeter));
        const auto [x, y] = hud.at(part);
        EXPECT_EQ(std::fmod(16.0f + x, 8.0f), 0.0f) << "the left edge on the grid";
        EXPECT_GT(x, 0.0f);
        EXPECT_GT(y, 0.0f);
        m.frame();
        // The stored offset is applied as a translation on top of the panel's usual place; its
        // `top` is not what the drag changes.
        EXPECT_EQ(m.world().get<ui::UiTransform>(m.the<MeterPanel>())->translation,
                  (ui::Val2{ui::px(x), ui::px(y)}))
            << "the panel moves by its stored place";
    }
}

}  // namespace meter_panel_test
}  // namespace
}  // namespace vornhall::play::meter
