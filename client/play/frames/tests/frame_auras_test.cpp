// The frames' aura rows: which auras a row lists and in which order, how many cells it keeps
// and how big they are, what each cell shows (border, tooltip, pop, blink, sweep, countdown,
// stacks) and the secondary press that cancels one of the player's own buffs.

#include "client/play/frames/frame_auras.hpp"

#include <cstdint>
#include <optional>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/online/net_plugin.hpp"
#include "client/play/frames/tests/frames_match_fixture.hpp"
#include "client/play/inspect/inspect.hpp"
#include "client/toolkit/cooldown_sweep.hpp"
#include "content/ticks.hpp"
#include "session/receive.hpp"

namespace vornhall::play::test {
namespace {
namespace frame_auras_test {

using namespace subjects;
using ecs::Entity;

// --- Lists and sizes ---

/// A pack of named auras: plain buffs and debuffs, a crowd-control debuff, a hidden one.
struct AuraPack {
    AuraPack() {
        // Returns the new entry's index as its id, so the four auras get ids 0 to 3 in the order
        // they are added below.
        const auto add = [this](bool harmful, bool hidden, bool has_dr) {
            content::AuraEntry entry;
            entry.harmful = harmful;
            entry.hidden = hidden;
            if (has_dr) {
                entry.dr = content::DrCategory::Stun;
            }
            pack.auras.push_back(entry);
            return static_cast<content::AuraId>(pack.auras.size() - 1);
        };
        buff = add(false, false, false);
        debuff = add(true, false, false);
        stun = add(true, false, true);
        // Harmful as well as hidden, so that the hidden flag alone can keep it out of a harmful
        // row.
        hidden = add(true, true, false);
    }
    content::Pack pack;
    content::AuraId buff = 0, debuff = 0, stun = 0, hidden = 0;
};

protocol::UnitAura aura_of(content::AuraId aura, std::uint16_t source) {
    protocol::UnitAura on;
    on.aura = aura;
    on.source = source;
    on.end = 2000;
    return on;
}

// Harmful rows on the target and focus put the player's own auras first, the player's row puts
// crowd control first, and a party row keeps the snapshot's order. Auras that are not moved
// forward stay in their relative order.
TEST(FrameAuraList, KeepsTheRowsKindAndOrdersHarmfulRowsBySubject) {
    AuraPack p;
    protocol::UnitState unit;
    // NOTE: the stranger's debuff comes first, the player's (unit 1) second; 999 is unknown.
    unit.auras = {aura_of(p.debuff, 7), aura_of(p.buff, 1), aura_of(p.stun, 7),
                  aura_of(p.debuff, 1), aura_of(p.hidden, 1), aura_of(999, 1),
                  aura_of(p.debuff, 8)};
    using Order = std::vector<std::uint16_t>;
    // Gives one number per listed aura, aura id times 100 plus source, so a single comparison
    // checks both which auras are listed and their order. With debuff as id 1, the stranger's one
    // reads 107 and the player's 101. Sources must stay below 100 for the codes to be distinct.
    const auto sources_of = [&](FrameKind kind, bool harmful, std::optional<std::uint16_t> own) {
        Order order;
        for (const protocol::UnitAura& aura :
             frame_aura_list(p.pack, &unit, kind, harmful, own, nullptr)) {
            order.push_back(static_cast<std::uint16_t>(aura.aura * 100 + aura.source));
        }
        return order;
    };
    const auto code = [](content::AuraId aura, std::uint16_t source) {
        return static_cast<std::uint16_t>(aura * 100 + source);
    };
    struct Case {
        FrameKind kind;
        bool harmful;
        std::optional<std::uint16_t> own;
        Order wanted;
    };
    // The third case has no unit for the player, so nothing counts as his own and the target row
    // falls back to the snapshot's order. The party case does have one and still moves nothing.
    const Case cases[] = {
        {FrameKind::Target, true, 1,
         {code(p.debuff, 1), code(p.debuff, 7), code(p.stun, 7), code(p.debuff, 8)}},
        {FrameKind::Focus, true, 1,
         {code(p.debuff, 1), code(p.debuff, 7), code(p.stun, 7), code(p.debuff, 8)}},
        {FrameKind::Target, true, std::nullopt,
         {code(p.debuff, 7), code(p.stun, 7), code(p.debuff, 1), code(p.debuff, 8)}},
        {FrameKind::Player, true, 1,
         {code(p.stun, 7), code(p.debuff, 7), code(p.debuff, 1), code(p.debuff, 8)}},
        {FrameKind::Party, true, 1,
         {code(p.debuff, 7), code(p.stun, 7), code(p.debuff, 1), code(p.debuff, 8)}},
        {FrameKind::Target, false, 1, {code(p.buff, 1)}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sources_of(c.kind, c.harmful, c.own), c.wanted)
            << "kind " << static_cast<int>(c.kind) << " harmful " << c.harmful;
    }
    // A subject without a unit gives an empty list, not a failure.
    EXPECT_TRUE(frame_aura_list(p.pack, nullptr, FrameKind::Player, true, 1, nullptr).empty());

    // One entry in the log shows that the hidden aura and the helpful one, though left out of this
    // row, are not taken for unknown content.
    UnknownContent unknown;
    (void)frame_aura_list(p.pack, &unit, FrameKind::Player, true, 1, &unknown);
    EXPECT_TRUE(unknown.auras.has_told(999));
    EXPECT_EQ(unknown.auras.size(), 1u);
}

// The size follows the length of the whole list, not the number of cells drawn: 30 auras on the
// player's row give 5 pixels although only 24 of them get a cell. An empty list gives the full 28.
TEST(FrameAuraList, RowsCapTheirCellsAndShrinkThemByTheWholeList) {
    struct Case {
        FrameKind kind;
        std::size_t count;
        float size;
    };
    const Case cases[] = {
        {FrameKind::Player, 1, 28.0f},  {FrameKind::Player, 7, 28.0f},
        {FrameKind::Player, 8, 26.0f},  {FrameKind::Player, 30, 5.0f},
        {FrameKind::Party, 30, 5.0f},   {FrameKind::Focus, 7, 21.0f},
        {FrameKind::Focus, 12, 12.0f},  {FrameKind::Player, 0, 28.0f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(aura_icon_size(c.kind, c.count), c.size)
            << static_cast<int>(c.kind) << " " << c.count;
    }
    // A capacity of 0 means that this kind of frame shows no aura cells at all.
    EXPECT_EQ(aura_row_capacity(FrameKind::Player), 24u);
    EXPECT_EQ(aura_row_capacity(FrameKind::Zizor), 24u);
    EXPECT_EQ(aura_row_capacity(FrameKind::Focus), 12u);
    EXPECT_EQ(aura_row_capacity(FrameKind::Pet), 12u);
    EXPECT_EQ(aura_row_capacity(FrameKind::TargetOfTarget), 0u);
}

// --- Rows in a match ---

/// The hero (unit 1) and an enemy rogue (2) as target; auras of every border kind.
class FrameAuras : public ::testing::Test {
protected:
    // PlayerIntent is added by hand because action() reads it to see what a press on a cell asked
    // for.
    FrameAuras()
        : m(classes::mage, [](ecs::App& app) { app.init_resource<online::PlayerIntent>(); }) {}

    void SetUp() override {
        MatchFixture& match = m.match;
        match.add_unit(units::enemy, {9.0f, 0.0f}, 1, classes::rogue);
        buff = match.add_aura({}, "shield");
        fixed_buff = match.add_aura({}, "stance");
        match.pack.auras[fixed_buff].cancellable = false;
        debuff = harmful(match.add_aura({}, "wound"));
        curse = harmful(match.add_aura({}, "hex"));
        match.pack.auras[curse].curse = true;
        magic = harmful(match.add_aura({}, "frost"));
        match.pack.auras[magic].dispellable = true;
        hidden = harmful(match.add_aura({}, "marker"));
        match.pack.auras[hidden].hidden = true;
    }
    // Also takes away the cancellable flag, so a harmful aura differs from a plain buff in both
    // respects. Returns the id so that it can wrap add_aura.
    content::AuraId harmful(content::AuraId id) {
        m.match.pack.auras[id].harmful = true;
        m.match.pack.auras[id].cancellable = false;
        return id;
    }
    /// Puts an aura from tick 1000 to `end` on `unit`.
    void wear(std::uint16_t unit, content::AuraId aura, std::uint32_t end,
              std::uint16_t source = units::enemy, std::uint8_t stacks = 1) {
        // Each worn aura starts at tick 1000, so its full length is end minus 1000, which is the
        // divisor the sweep checks use. The aura is appended, so the order of calls is the order
        // in the snapshot.
        protocol::UnitAura on;
        on.aura = aura;
        on.source = source;
        on.start = 1000;
        on.end = end;
        on.stacks = stacks;
        m.match.unit(unit).auras.push_back(on);
    }
    /// The row of `subject` listing harmful or helpful auras.
    Entity row(FrameSubject subject, bool is_harmful) {
        // Gives the null entity when no such row exists. Callers pass the result straight on to a
        // component lookup, so they must ask only for rows that the frames have.
        for (auto [entity, line] : m.world().query<Entity, const AuraLine&>()) {
            if (line.subject == subject && line.harmful == is_harmful) {
                return entity;
            }
        }
        return Entity::null();
    }
    /// The cell in `slot` of a row.
    template <class Marker = AuraIcon>
    Entity cell(FrameSubject subject, bool is_harmful, std::size_t slot) {
        // Marker may be the cell itself or one of its overlays (AuraTime, AuraStacks, AuraSweep),
        // as each carries the same subject, harmful and slot fields. Slots count the auras the row
        // lists, so a hidden aura in the snapshot does not use up a number.
        for (auto [entity, marker] : m.world().query<Entity, const Marker&>()) {
            if (marker.subject == subject && marker.harmful == is_harmful &&
                marker.slot == slot) {
                return entity;
            }
        }
        return Entity::null();
    }
    // Counts the cells that exist, shown or not. Use is_displayed to learn whether one is visible.
    std::size_t cells_of(FrameSubject subject, bool is_harmful) {
        std::size_t count = 0;
        for (const AuraIcon& icon : m.world().query<const AuraIcon&>()) {
            count += icon.subject == subject && icon.harmful == is_harmful ? 1 : 0;
        }
        return count;
    }
    // Looks at the entity's own display setting only. A cell can pass this while the row around it
    // is hidden.
    bool is_displayed(Entity entity) {
        return m.get<ui::Node>(entity).display != ui::Display::None;
    }
    // A cell without a transform counts as unscaled, so a cell that has not popped can be checked
    // in the same way.
    float scale_of(Entity entity) {
        const ui::UiTransform* transform = m.world().get<ui::UiTransform>(entity);
        return transform != nullptr ? transform->scale.x : 1.0f;
    }
    // Fires the press directly at the entity, with no pointer position or hit test. Its effect can
    // be read right after the call, without running a frame.
    void press(Entity entity, ui::PointerButton button) {
        m.world().trigger_target(ui::Pointer<ui::Press>{{}, ui::Press{button}}, entity);
    }
    std::optional<protocol::Action>& action() {
        return m.world().resource<online::PlayerIntent>().action;
    }

    FramesMatch m;
    content::AuraId buff = 0, fixed_buff = 0, debuff = 0, curse = 0, magic = 0, hidden = 0;
};

TEST_F(FrameAuras, ThirtyDebuffsOnTheSelfRowFillTwentyFourSmallCells) {
    for (int i = 0; i < 30; ++i) {
        wear(units::me, debuff, 2000 + static_cast<std::uint32_t>(i));
    }
    m.start();
    m.frame();
    EXPECT_EQ(cells_of(player, true), 24u);
    EXPECT_TRUE(is_displayed(row(player, true)));
    EXPECT_FALSE(is_displayed(row(player, false))) << "no buffs: the row hides";
    // The first and the last of the 24 cells, to show that the shrunken size reaches the whole
    // row.
    for (std::size_t slot : {std::size_t{0}, std::size_t{23}}) {
        const ui::Node& node = m.get<ui::Node>(cell(player, true, slot));
        EXPECT_EQ(node.display, ui::Display::Flex);
        EXPECT_EQ(node.width, ui::px(5.0f));
        EXPECT_EQ(node.height, ui::px(5.0f));
    }

    // NOTE: cells are kept when auras go; those without one hide.
    m.match.unit(units::me).auras.resize(2);
    // With two auras left the list is short again, so the size returns from 5 to 28 pixels. Slot 1
    // is the last one in use and slot 2 the first spare one, whose tooltip must be emptied as well
    // as the cell hidden.
    m.frame();
    m.frame();
    EXPECT_EQ(cells_of(player, true), 24u);
    EXPECT_TRUE(is_displayed(cell(player, true, 1)));
    EXPECT_FALSE(is_displayed(cell(player, true, 2)));
    EXPECT_EQ(m.get<ui::Node>(cell(player, true, 0)).width, ui::px(28.0f));
    EXPECT_TRUE(m.get<Tip>(cell(player, true, 2)).is_empty());
}

TEST_F(FrameAuras, CellsShowTheirKindsBorderTipAndIgnoreHiddenAuras) {
    // The hidden aura is worn first on purpose: if it took a slot, every expected harmful cell of
    // the target below would be off by one.
    wear(units::enemy, hidden, 5000);
    wear(units::enemy, debuff, 5000, units::me);
    wear(units::enemy, curse, 5000);
    wear(units::enemy, magic, aura_look::never);
    wear(units::me, buff, 5000, units::me);
    wear(units::me, fixed_buff, 5000, units::me);
    wear(units::me, buff, aura_look::never, units::me);
    m.start();
    m.target(units::enemy);
    m.frame();
    m.frame();
    EXPECT_EQ(cells_of(target, true), 3u) << "the hidden aura takes no cell";
    // A tip holds the aura, whether it can be cancelled, and the end tick, which is empty for a
    // permanent aura. Of the three buffs only the first is marked as cancellable: the second has
    // the flag switched off in the pack, and the third is the same aura as the first but never
    // ends.
    const struct {
        Entity cell;
        ui::Color border;
        Tip tip;
    } cases[] = {
        {cell(target, true, 0), aura_look::harmful, Tip{tip::Aura{debuff, false, 5000u}}},
        {cell(target, true, 1), aura_look::curse, Tip{tip::Aura{curse, false, 5000u}}},
        {cell(target, true, 2), aura_look::dispellable, Tip{tip::Aura{magic, false, {}}}},
        {cell(player, false, 0), aura_look::helpful, Tip{tip::Aura{buff, true, 5000u}}},
        {cell(player, false, 1), aura_look::helpful, Tip{tip::Aura{fixed_buff, false, 5000u}}},
        {cell(player, false, 2), aura_look::helpful, Tip{tip::Aura{buff, false, {}}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(m.get<ui::BorderColor>(c.cell), ui::BorderColor::all(c.border));
        EXPECT_EQ(m.get<Tip>(c.cell), c.tip);
    }
}

TEST_F(FrameAuras, NewAndRefreshedDebuffsPopOnlyOnTheSelfAndTargetRows) {
    // A frame runs before any aura is worn, so the ones added next arrive as new on rows that
    // already exist.
    m.start();
    m.target(units::enemy);
    m.frame();
    wear(units::enemy, debuff, 5000);
    wear(units::enemy, buff, 5000);
    wear(units::me, debuff, 5000);
    // Frames of zero seconds let the cells appear while no time passes, so the pop is still at its
    // peak of 1.3 when it is read.
    m.frame(0.0);
    m.frame(0.0);
    const Entity target_debuff = cell(target, true, 0);
    EXPECT_FLOAT_EQ(scale_of(target_debuff), 1.3f);
    EXPECT_FLOAT_EQ(scale_of(cell(player, true, 0)), 1.3f);
    EXPECT_FLOAT_EQ(scale_of(cell(target, false, 0)), 1.0f) << "helpful rows never pop";

    // After 0.05 s half of the extra 0.3 is gone, which leaves 1.15. The next frame brings the
    // total to 0.15 s, by which time the cell is back to its normal size.
    m.frame(0.05);
    EXPECT_NEAR(scale_of(target_debuff), 1.15f, 1e-4f);
    m.frame(0.1);
    EXPECT_FLOAT_EQ(scale_of(target_debuff), 1.0f);

    // Only the end tick moves, from 5000 to 6000, and the entry stays the same one. Index 0 is the
    // debuff because it was the first aura worn by this unit.
    m.match.unit(units::enemy).auras[0].end = 6000;
    m.frame(0.0);
    EXPECT_FLOAT_EQ(scale_of(target_debuff), 1.3f) << "a refresh pops again";
}

TEST_F(FrameAuras, OverlaysShowTimeLeftStacksAndTheSweep) {
    // Slot 0 lasts 2700 ticks or 90 s with three stacks, slot 1 never ends and has two stacks, and
    // slot 2 lasts 45 ticks or 1.5 s with a single stack. Between them they cover the minute text,
    // the missing countdown and the blink.
    wear(units::me, buff, 1000 + content::tick_rate * 90, units::me, 3);
    wear(units::me, buff, aura_look::never, units::me, 2);
    wear(units::me, buff, 1000 + 45, units::me);
    m.start();
    m.frame(0.0);
    // The server tick with its fraction, as the session's clock gives it. The sweep checks take it
    // afresh because the share left changes within a tick.
    const auto now = [&] { return session::server_tick_now(*m.net().session, m.match.now).second; };
    const auto time_of = [&](std::size_t slot) {
        return m.get<ui::Text>(cell<AuraTime>(player, false, slot)).value;
    };
    const auto stacks_of = [&](std::size_t slot) {
        return m.get<ui::Text>(cell<AuraStacks>(player, false, slot)).value;
    };
    const auto sweep_of = [&](std::size_t slot) {
        return m.get<ui::BackgroundGradient>(cell<AuraSweep>(player, false, slot)).gradients;
    };
    const auto alpha_of = [&](std::size_t slot) {
        return m.get<ui::ImageNode>(cell(player, false, slot)).color.a;
    };
    // NOTE: at tick 1001.25 the blink is at its faintest: |cos(4 pi t / 30)| = 0.
    m.frame((1001.25 - now()) / content::ticks_per_second);
    // The expectations below hold only at this moment, so the test stops here if the clock did not
    // land on it.
    ASSERT_NEAR(now(), 1001.25, 1e-3);

    // 2698.75 ticks are left, about 89.96 s. That is just under a minute and a half, so "2m" shows
    // that minutes are rounded up.
    EXPECT_EQ(time_of(0), "2m");
    EXPECT_EQ(stacks_of(0), "3");
    EXPECT_TRUE(is_cooldown_sweep(sweep_of(0), static_cast<float>((3700.0 - now()) / 2700.0),
                                  sweep_look::dark_tint));
    EXPECT_EQ(alpha_of(0), 1.0f) << "more than 3 s left: no blink";

    EXPECT_EQ(time_of(1), "") << "a permanent aura has no countdown";
    EXPECT_EQ(stacks_of(1), "2");
    EXPECT_TRUE(sweep_of(1).empty()) << "a permanent aura has no sweep";
    EXPECT_EQ(alpha_of(1), 1.0f) << "a permanent aura never blinks";

    // 1045 minus 1001.25 leaves 43.75 ticks or about 1.46 s, shown with one decimal as 1.5.
    EXPECT_EQ(time_of(2), "1.5");
    EXPECT_EQ(stacks_of(2), "") << "one stack shows no count";
    EXPECT_NEAR(alpha_of(2), 0.55f, 0.011f) << "under 3 s an aura blinks";
    EXPECT_TRUE(is_cooldown_sweep(sweep_of(2), static_cast<float>((1045.0 - now()) / 45.0),
                                  sweep_look::dark_tint));

    // An eighth of a second is 3.75 ticks, which brings the clock to tick 1005. There 4 pi t / 30
    // is 134 pi, and the cosine is 1.
    m.frame(0.125);
    EXPECT_NEAR(alpha_of(2), 1.0f, 0.011f) << "an eighth of a second on, it is at its brightest";

    // Two more seconds lead to tick 1065, past the end at 1045. The aura is still in the snapshot,
    // so the cell and its tooltip stay while the countdown and the sweep go.
    m.frame(2.0);
    EXPECT_EQ(time_of(2), "");
    EXPECT_TRUE(sweep_of(2).empty());
    EXPECT_FALSE(m.get<Tip>(cell(player, false, 2)).is_empty())
        << "a run-out aura stays until the server drops it";
}

TEST_F(FrameAuras, ASecondaryPressCancelsOnlyAnExpiringCancellableOwnBuff) {
    wear(units::me, fixed_buff, 5000, units::me);
    wear(units::me, buff, aura_look::never, units::me);
    wear(units::me, buff, 5000, units::me);
    m.start();
    m.target(units::enemy);
    m.frame();
    m.frame();
    // Each of these three presses fails one condition: the first buff is not cancellable, the
    // second has no end, and the third is pressed with the wrong button.
    press(cell(player, false, 0), ui::PointerButton::Secondary);
    press(cell(player, false, 1), ui::PointerButton::Secondary);
    press(cell(player, false, 2), ui::PointerButton::Primary);
    EXPECT_EQ(action(), std::nullopt);
    // The cell sits inside a frame that reacts to presses itself. If the press travelled on, it
    // would show up here as a pressed frame or below as an inspect request.
    EXPECT_EQ(m.world().resource<PressedFrame>(), PressedFrame{})
        << "the press stays with the cell";
    EXPECT_FALSE(m.world().resource<Inspecting>().frame_request.has_value());

    // The same cell as the last refused press, now with the right button. This has to come after
    // the check for no action, since a request stays in PlayerIntent once it is made.
    press(cell(player, false, 2), ui::PointerButton::Secondary);
    ASSERT_TRUE(action().has_value());
    // get_if gives null when the action is of another kind, so the pointer is asserted before it
    // is read.
    const auto* cancel = std::get_if<protocol::action::CancelAura>(&*action());
    ASSERT_NE(cancel, nullptr);
    EXPECT_EQ(cancel->aura, buff);
}

TEST_F(FrameAuras, ASteadyFrameWritesNothing) {
    for (int i = 0; i < 30; ++i) {
        // Ends run from tick 1000 to 1870 and stacks cycle from 0 to 3, so the target's row mixes
        // auras that have run out, are about to, or have time left, with and without a stack
        // count.
        wear(units::enemy, i % 2 == 0 ? debuff : magic,
             1000 + content::tick_rate * static_cast<std::uint32_t>(i), units::me,
             static_cast<std::uint8_t>(i % 4));
        wear(units::me, buff, 5000, units::me);
    }
    m.start();
    m.target(units::enemy);
    // Growing cells and popping are meant to write, so the count starts only after 20 frames have
    // let them settle.
    for (int i = 0; i < 20; ++i) {
        m.frame();
    }
    // An empty result means that no component type was written. On failure the description names
    // the ones that were.
    const ecs::FrameWrites idle = ecs::count_idle_writes(m.app, 2);
    EXPECT_TRUE(idle.by_type.empty()) << idle.describe();
}

}  // namespace frame_auras_test
}  // namespace
}  // namespace vornhall::play::test
