/*
 * Checks how trap, area and totem records are read from RON text: which fields may be left out,
 * what value they then take, and which message a bad record gives. Complete area and totem records
 * are also written and read back. The expected values are built by position, so they depend on the
 * member order of the structs, while the texts name their fields and may list them in another
 * order.
 */
#include "content/records/traps.hpp"

#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "content/records/reading.hpp"
#include "content/tests/support/read_results.hpp"

namespace vornhall::content {
namespace {

using testing::message_of;

TEST(TrapDef, ReadsTrapsWithTheirDefaults) {
    // By position, the empty braces are effects, \"tar\" is area and the final false is marker,
    // which neither text below mentions.
    const TrapDef expected{"tar_trap", "Tar Trap", 2.0f, 1.5f, 30.0f, {}, "tar", false};
    EXPECT_EQ(read_content_text<TrapDef>(R"((id: "tar_trap", name: "Tar Trap", radius: 2.0,
                  arm: 1.5, duration: 30.0, effects: [], area: Some("tar")))")
                  .value(),
              expected);
    // The same trap in looser form: the struct name is written out, the fields are reordered,
    // whole numbers stand for floats and a comma ends the list. It also omits effects, which must
    // then be empty.
    EXPECT_EQ(read_content_text<TrapDef>(R"(TrapDef(area: Some("tar"), duration: 30, arm: 1.5,
                  radius: 2, name: "Tar Trap", id: "tar_trap",))")
                  .value(),
              expected);

    const TrapDef bare = read_content_text<TrapDef>(
                             R"((id: "m", name: "M", radius: 1.0, arm: 0.0, duration: 5.0,
                                 effects: [(to: Target, effect: ApplyAura("frozen"))]))")
                             .value();
    EXPECT_FALSE(bare.area);
    EXPECT_FALSE(bare.marker);
    // The size is asserted first because the next line indexes the vector.
    ASSERT_EQ(bare.effects.size(), 1u);
    EXPECT_EQ(bare.effects[0].effect, EffectKindDef{effect_kind::ApplyAura{"frozen"}});
}

TEST(AreaDef, ReadsAreasWithTheirDefaults) {
    const AreaDef area = read_content_text<AreaDef>(
                             R"((id: "tar", name: "Tar", radius: 4.0, duration: 15.0,
                                 interval: 0.5))")
                             .value();
    EXPECT_EQ(area, (AreaDef{"tar", "Tar", 4.0f, 15.0f, 0.5f}));
    // The comparison above fills the omitted members from the struct's own defaults, so it would
    // follow a change to them. These checks pin the defaults themselves: no option is set and both
    // flags are off.
    EXPECT_FALSE(area.aura || area.once || area.totem || area.ally_aura || area.owner_aura);
    EXPECT_FALSE(area.many || area.gateway);

    const AreaDef full = read_content_text<AreaDef>(
                             R"((id: "g", name: "G", radius: 2.0, duration: 60.0, interval: 1.0,
                                 aura: Some("a"), once: Some("o"), totem: Some("t"), many: true,
                                 ally_aura: Some("al"), owner_aura: Some("ow"), gateway: true))")
                             .value();
    // The five options hold different strings, so a reader that mixed two of them up would fail
    // here.
    EXPECT_EQ(full, (AreaDef{"g", "G", 2.0f, 60.0f, 1.0f, "a", "o", "t", true, "al", "ow", true}));
    EXPECT_EQ(read_content_text<AreaDef>(ron::write_document(full)).value(), full);
}

TEST(TotemDef, ReadsTotemsWithTheirDefaults) {
    // These three fields are enough for a totem; the lines below pin what the others fall back to,
    // including a radius of 0.5.
    const TotemDef totem =
        read_content_text<TotemDef>(R"((id: "t", name: "T", model: "totem.mdx"))").value();
    EXPECT_EQ(totem.radius, 0.5f);
    EXPECT_FALSE(totem.auto_attack);
    EXPECT_TRUE(totem.passives.empty() && totem.triggers.empty());
    EXPECT_FALSE(totem.tab_target);

    const TotemDef attacking = read_content_text<TotemDef>(
                                   R"((id: "t", name: "T", model: "totem.mdx", radius: 1.0,
                                       auto_attack: Some((damage: 20.0, interval: 1.0, range: 20.0,
                                           projectile_speed: Some(25.0), school: Fire)),
                                       passives: ["searing"], tab_target: true,
                                       triggers: [(on: Swing, effects: [ApplyAura(to: Other, aura: "burn")])]))")
                                   .value();
    EXPECT_EQ(attacking.radius, 1.0f);
    // The text gives five fields of the attack. The sixth member is not written there and comes
    // back as true, its default.
    EXPECT_EQ(attacking.auto_attack,
              (AutoAttackDef{20.0f, 1.0f, 20.0f, 25.0f, School::Fire, true}));
    EXPECT_EQ(attacking.passives, std::vector<std::string>{"searing"});
    EXPECT_EQ(attacking.triggers.size(), 1u);
    EXPECT_TRUE(attacking.tab_target);
    EXPECT_EQ(read_content_text<TotemDef>(ron::write_document(attacking)).value(), attacking);
}

// Each text has one mistake, so the message can only come from that rule. Fields with a default,
// such as effects, are never reported as missing.
TEST(TrapsAreasAndTotems, RefuseMalformedRecords) {
    EXPECT_EQ(message_of(read_content_text<TrapDef>(
                  R"((id: "t", name: "T", radius: 1.0, duration: 5.0))")),
              "Unexpected missing field named `arm` in `TrapDef`");
    EXPECT_EQ(
        message_of(read_content_text<TrapDef>(R"((id: "t", name: "T", arm: 1.0, duration: 5.0))")),
        "Unexpected missing field named `radius` in `TrapDef`");
    EXPECT_EQ(message_of(read_content_text<AreaDef>(
                  R"((id: "a", name: "A", radius: 1.0, duration: 5.0))")),
              "Unexpected missing field named `interval` in `AreaDef`");
    EXPECT_EQ(message_of(read_content_text<AreaDef>(
                  R"((id: "a", name: "A", duration: 5.0, interval: 1.0))")),
              "Unexpected missing field named `radius` in `AreaDef`");
    // The struct name before the bracket is optional, but if present it must match the type being
    // read. The fields would be enough for a TotemDef, so the name alone causes the refusal.
    EXPECT_EQ(message_of(read_content_text<TotemDef>(R"(TrapDef(id: "t", name: "T", model: "m"))")),
              "Expected struct `TotemDef` but found `TrapDef`");
    EXPECT_EQ(message_of(read_content_text<TotemDef>(R"((id: "t", name: "T"))")),
              "Unexpected missing field named `model` in `TotemDef`");
    // An option needs `Some(...)` around its value; a plain string is not wrapped automatically.
    EXPECT_EQ(message_of(read_content_text<AreaDef>(
                  R"((id: "a", name: "A", radius: 1.0, duration: 5.0, interval: 1.0, aura: "x"))")),
              "Expected option, found a string");
    // A repeated field is an error; the later value does not replace the earlier one.
    EXPECT_EQ(
        message_of(read_content_text<AreaDef>(
            R"((id: "a", name: "A", radius: 1.0, duration: 5.0, interval: 1.0, radius: 2.0))")),
        "Unexpected duplicate field named `radius` in `AreaDef`");
    // The message lists the known fields in declared order, so adding or moving a field in AreaDef
    // changes this text.
    EXPECT_EQ(
        message_of(read_content_text<AreaDef>(
            R"((id: "a", name: "A", radius: 1.0, duration: 5.0, interval: 1.0, pulse: 1.0))")),
        "Unexpected field named `pulse` in `AreaDef`, expected one of `id`, `name`, `radius`, "
        "`duration`, `interval`, `aura`, `once`, `totem`, `many`, `ally_aura`, "
        "`owner_aura`, `gateway`");
    EXPECT_EQ(message_of(read_content_text<TrapDef>(
                  R"((id: "t", name: "T", radius: 1.0, arm: 1.0, duration: 5.0, hidden: true))")),
              "Unexpected field named `hidden` in `TrapDef`, expected one of `id`, `name`, "
              "`radius`, `arm`, "
              "`duration`, `effects`, `area`, `marker`");
}

}  // namespace
}  // namespace vornhall::content
