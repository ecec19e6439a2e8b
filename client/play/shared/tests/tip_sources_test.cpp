// The tooltips' sources over the built-in content, end to end through `build_tip_content`:
// what the pack answers, the fallbacks for ids outside it, the parts that owners set later,
// and the plugin that puts the sources into the app.

#include "client/play/shared/tip_sources.hpp"

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/app/time.hpp"

#include "client/base/launch_options.hpp"
#include "client/play/play_plugin.hpp"
#include "client/play/shared/shared.hpp"
#include "content/describe/aura.hpp"
#include "content/describe/spell.hpp"
#include "content/pack/build.hpp"
#include "content/pack/lookups.hpp"

namespace vornhall::play {
namespace {

// The pack is assembled on the first call and shared by the tests after that. If assembly fails,
// the failure is recorded once, in the test that made the first call, and an empty pack is
// returned instead of null, so dereferencing the result stays valid.
std::shared_ptr<const content::Pack> tip_pack() {
    static const std::shared_ptr<const content::Pack> pack = [] {
        std::expected<content::Pack, content::ContentError> built =
            content::assemble_builtin_content();
        if (!built) {
            ADD_FAILURE() << content::fmt_content_error(built.error());
            return std::make_shared<const content::Pack>();
        }
        return std::make_shared<const content::Pack>(std::move(*built));
    }();
    return pack;
}

/// Sources over the built-in pack with empty parts, and the parts to fill.
struct Sources {
    // Must be declared before `sources`, whose initializer copies this pointer. Both then refer to
    // the same slots, so a part put in later is seen by sources that already exist.
    std::shared_ptr<TipPartSlots> parts = std::make_shared<TipPartSlots>();
    PlayTipSources sources{tip_pack(), parts};

    // Goes through build_tip_content, so a test checks the finished tip with its fallbacks and not
    // just the raw answer of the sources.
    [[nodiscard]] TipContent tip(Tip::Kind kind) const {
        return build_tip_content(Tip{std::move(kind)}, &sources);
    }
};

// A name the pack doesn't have makes value() throw, which fails the test at once instead of
// letting it go on with a wrong id.
std::uint16_t spell_id(std::string_view name) {
    return content::find_spell_id(*tip_pack(), name).value();
}

std::uint16_t aura_id(std::string_view name) {
    return content::find_aura_by_name(*tip_pack(), name).value();
}

TEST(TipSources, SpellTipsShowTheContentsDescription) {
    const Sources s;
    const TipContent nova = s.tip(tip::Spell{spell_id("mage.frost_nova")});
    EXPECT_EQ(nova.title, "Frost Nova");
    // A row is a pair of left and right text, and an empty string stands for a side with nothing
    // to show.
    EXPECT_EQ(nova.rows[0], (std::pair<std::string, std::string>{"150 Mana", ""}));
    EXPECT_EQ(nova.rows[1], (std::pair<std::string, std::string>{"Instant", "25 sec cooldown"}));
    EXPECT_EQ(
        nova.body,
        "Deals 80 Frost damage to enemies within 10 m. They are rooted and frozen for 6 sec. "
        "Breaks after 300 damage. Blasts enemies near the caster for Frost damage and freezes "
        "them in place for 6 sec. Damage caused may interrupt the effect.");
    EXPECT_FALSE(nova.warning);

    const TipContent charge = s.tip(tip::Spell{spell_id("warrior.charge")});
    // Charge has no cost to show, but its range keeps the first row in place with an empty left
    // side.
    EXPECT_EQ(charge.rows[0], (std::pair<std::string, std::string>{"", "8\u201325 m range"}));
    EXPECT_EQ(charge.rows[1], (std::pair<std::string, std::string>{"Instant", "20 sec cooldown"}));

    // Without an inspected hero, an inspected spell reads as the content has it.
    EXPECT_EQ(s.tip(tip::InspectedSpell{spell_id("mage.frost_nova")}), nova);
}

TEST(TipSources, AuraClassSpecAndTalentTipsComeFromThePack) {
    const Sources s;
    const content::Pack& pack = *tip_pack();
    // The middle field decides whether the cancel hint is added: false here, true in the Well Fed
    // test, whose body ends with that hint.
    const TipContent polymorph = s.tip(tip::Aura{aura_id("mage.polymorph"), false, std::nullopt});
    EXPECT_EQ(polymorph.title, "Polymorph");
    // Compared with the describer's own result, so this line checks that the text is passed
    // through unchanged; the next expectation pins how the wording begins.
    EXPECT_EQ(polymorph.body,
              content::describe::describe_aura(pack, aura_id("mage.polymorph"))->body);
    EXPECT_TRUE(polymorph.body.starts_with("Polymorphed and healed for 200 every 1 sec."));
    EXPECT_FALSE(polymorph.highlight);

    const std::uint8_t mage = content::find_class_by_name(pack, "mage").value();
    const TipContent mage_tip = s.tip(tip::Class{mage});
    EXPECT_EQ(mage_tip.title, "Mage");
    EXPECT_EQ(mage_tip.body, pack.classes[mage].description);
    EXPECT_FALSE(mage_tip.body.empty());

    const TipContent fire = s.tip(tip::Spec{mage, 0});
    EXPECT_EQ(fire.title, "Fire");
    EXPECT_EQ(fire.body, pack.classes[mage].specs[0].description);

    // The fields are class, spec, row and column, counted from zero: the fourth row's third choice
    // of the mage's first spec.
    const TipContent long_burn = s.tip(tip::Talent{mage, 0, 3, 2});
    EXPECT_EQ(long_burn.title, "Long Burn");
    EXPECT_EQ(long_burn.body, "Combustion lasts 2 sec longer.");
}

TEST(TipSources, AWellFedAuraHighlightsItsFish) {
    const Sources s;
    const std::uint16_t pike = aura_id("zizor.well_fed_ironjaw_pike");
    const TipContent tip = s.tip(tip::Aura{pike, true, std::nullopt});
    EXPECT_EQ(tip.title, "Well Fed");
    ASSERT_TRUE(tip.highlight);
    EXPECT_EQ(tip.highlight->text, "Ironjaw Pike");
    // The highlight's color comes from the fish's rarity, which fish() returns together with the
    // name.
    EXPECT_EQ(tip.highlight->color, ui::srgba(0.0f, 112.0f / 255.0f, 221.0f / 255.0f));
    EXPECT_NE(tip.body.find("Ate an Ironjaw Pike."), std::string::npos) << tip.body;
    EXPECT_TRUE(tip.body.ends_with("\nRight-click to cancel.")) << tip.body;
    // A rarity's template was eaten by no fish.
    EXPECT_EQ(s.sources.fish(aura_id("zizor.well_fed_rare")), std::nullopt);
    // The template is a real aura and still gets a tip; only the highlight is absent, because
    // fish() has no name to give.
    EXPECT_FALSE(s.tip(tip::Aura{aura_id("zizor.well_fed_rare"), false, std::nullopt}).highlight);
}

TEST(TipSources, IdsOutsideThePackGiveTheEmptyFallback) {
    const Sources s;
    const content::Pack& pack = *tip_pack();
    // The number of classes is the first index past the end, so it tests the exact border of the
    // range.
    const auto classes = static_cast<std::uint8_t>(pack.classes.size());
    ecs::LogCapture log;
    EXPECT_EQ(s.tip(tip::Spell{65535}), TipContent{});
    // Asked a second time on purpose: the same `s` must log an unknown id once, however often its
    // tip is built. The counts below check this.
    EXPECT_EQ(s.tip(tip::Spell{65535}), TipContent{});
    EXPECT_EQ(s.tip(tip::Aura{65535, false, std::nullopt}), TipContent{});
    EXPECT_EQ(log.count("spell 65535 isn't in the content"), 1);
    EXPECT_EQ(log.count("aura 65535 isn't in the content"), 1);
    EXPECT_EQ(s.tip(tip::Class{classes}), TipContent{});
    EXPECT_EQ(s.tip(tip::Spec{0, 200}), TipContent{});
    EXPECT_EQ(s.tip(tip::Spec{classes, 0}), TipContent{});
    // Rows and columns past a spec's talent grid, and specs past the class's.
    const auto specs = static_cast<std::uint8_t>(pack.classes[0].specs.size());
    // The sources are asked directly here, because an empty tip alone wouldn't show that the
    // lookup itself gave nullopt. Each line puts one field out of range and leaves the others at
    // 0.
    EXPECT_EQ(s.sources.talent(tip::Talent{0, specs, 0, 0}), std::nullopt);
    EXPECT_EQ(s.sources.talent(tip::Talent{0, 0, 5, 0}), std::nullopt);
    EXPECT_EQ(s.sources.talent(tip::Talent{0, 0, 0, 3}), std::nullopt);
    EXPECT_EQ(s.sources.talent(tip::Talent{classes, 0, 0, 0}), std::nullopt);

    // Without a pack at all, the content answers nothing.
    const PlayTipSources empty{nullptr, std::make_shared<TipPartSlots>()};
    // Spell 0 is an ordinary index, so the empty tip here comes from the null pack and not from
    // the id.
    EXPECT_EQ(build_tip_content(Tip{tip::Spell{0}}, &empty), TipContent{});
    EXPECT_EQ(empty.class_text(0), std::nullopt);
    EXPECT_EQ(empty.fish(0), std::nullopt);
}

TEST(TipSources, PartsNotSetYetAnswerNothing) {
    const Sources s;
    const std::uint16_t nova = spell_id("mage.frost_nova");
    EXPECT_EQ(s.sources.now_ticks(), std::nullopt);
    EXPECT_EQ(s.sources.ready_tick(nova), std::nullopt);
    EXPECT_EQ(s.sources.dampening(), std::nullopt);
    EXPECT_EQ(s.sources.own_spell(nova), std::nullopt);
    // Timing has no optional around it: without a kit it is a default value with zero charges and
    // zero cooldown.
    EXPECT_EQ(s.sources.own_timing(nova).charges, 0);
    EXPECT_EQ(s.sources.own_timing(nova).cooldown, 0u);
    EXPECT_EQ(s.sources.inspected_spell(nova), std::nullopt);
    EXPECT_EQ(s.sources.binding_text(tip::BoundAction{3, 0}), "");
    // The pack could describe this spell, but own_spell() doesn't fall back to it, so the tip
    // stays empty until a kit is set.
    EXPECT_EQ(s.tip(tip::OwnSpell{nova}), TipContent{});
    // With no session to ask, the dampening tip still has its sentence and reads 0%.
    EXPECT_EQ(s.tip(tip::Info{tip::InfoKind::Dampening}).body,
              "Healing and absorbs are reduced by 0%, rising the longer the match goes on.");
    // A key with no text yet leaves the label alone.
    EXPECT_EQ(s.tip(tip::Action{"Jump", tip::BoundAction{3, 0}}).title, "Jump");
}

/// A session part answering from plain fields.
class FixedSession final : public SessionTipPart {
public:
    std::optional<double> now_ticks() const override { return 3000.0; }
    // Ready 45 ticks after the fixed now of 3000, whichever spell is asked for. At 30 ticks a
    // second that is 1.5 s.
    std::optional<std::uint32_t> ready_tick(std::uint16_t) const override { return 3000 + 45; }
    std::optional<std::pair<std::uint32_t, DampeningRules>> dampening() const override {
        // The match opened at tick 0, so at tick 3000 it is 300 ticks past the start at 2700. That
        // makes 300 / 30 = 10 steps of 0.01 on top of the initial 0.1: 0.2, shown as 20%.
        return std::pair{0u, DampeningRules{2700, 30, 0.1f, 0.01f}};
    }
};

/// A kit part describing spells as the content has them.
class ContentKit final : public KitTipPart {
public:
    std::optional<SpellDescription> own_spell(std::uint16_t spell) const override {
        std::optional<content::describe::SpellDescription> text =
            content::describe::describe_spell_by_id(*tip_pack(), spell);
        // A spell the pack doesn't know stays nullopt; otherwise the content's description is
        // converted the same way PlayTipSources::spell() does it.
        return text ? std::optional(tip_spell_description(std::move(*text))) : std::nullopt;
    }
    // 750 ticks are 25 s at 30 ticks a second, the cooldown the content gives Frost Nova.
    SpellTiming own_timing(std::uint16_t) const override { return SpellTiming{1, 750}; }
};

/// A key-text part naming every key "F".
class FixedKeys final : public KeyTextTipPart {
public:
    std::string binding_text(const tip::BoundAction&) const override { return "F"; }
};

TEST(TipSources, PartsSetByTheirOwnersAnswerThroughTheSameSources) {
    Sources s;
    const std::uint16_t nova = spell_id("mage.frost_nova");
    // The slots are filled after the sources were built, which works because the sources look into
    // them on every call.
    s.parts->session = std::make_shared<FixedSession>();
    s.parts->kit = std::make_shared<ContentKit>();
    s.parts->key_texts = std::make_shared<FixedKeys>();
    const TipContent own = s.tip(tip::OwnSpell{nova});
    EXPECT_EQ(own.title, "Frost Nova");
    ASSERT_TRUE(own.warning);
    // Ready tick 3045 minus now 3000 leaves 45 ticks, or 1.5 sec. Both numbers come from the
    // session part, while the title comes from the kit.
    EXPECT_EQ(own.warning->text, "Cooldown remaining: 1.5 sec");
    EXPECT_EQ(s.tip(tip::Info{tip::InfoKind::Dampening}).body,
              "Healing and absorbs are reduced by 20%, rising the longer the match goes on.");
    EXPECT_EQ(s.tip(tip::Action{"Jump", tip::BoundAction{3, 0}}).title, "Jump (F)");
}

TEST(TipSources, ThePluginPutsSourcesOverTheContentIntoTheApp) {
    ecs::App app;
    // Has to come before the plugin, which reads the content once, while it is being built.
    app.insert_resource(Content{tip_pack()});
    app.add_plugins(TipSourcesPlugin{});
    ecs::World& world = app.world();
    ASSERT_TRUE(world.has_resource<TipParts>());
    const TipContext& context = world.resource<TipContext>();
    ASSERT_TRUE(context.sources);
    const std::uint16_t nova = spell_id("mage.frost_nova");
    EXPECT_EQ(build_tip_content(Tip{tip::Spell{nova}}, context.sources.get()).title, "Frost Nova");

    // An owner sets its part through the resource; the sources in the context see it.
    world.resource<TipParts>().slots->session = std::make_shared<FixedSession>();
    // The context was fetched before the session was set, so this passes only if its sources share
    // the slots held by TipParts.
    EXPECT_EQ(context.sources->now_ticks(), 3000.0);

    // Sources some owner put in first are kept.
    ecs::App other;
    // Null pack and null parts are enough, since only the identity of the pointer is compared.
    const auto first = std::make_shared<const PlayTipSources>(nullptr, nullptr);
    other.insert_resource(TipContext{first});
    other.add_plugins(TipSourcesPlugin{});
    EXPECT_EQ(other.world().resource<TipContext>().sources, first);
    // The slots are created even when the context was already there, so owners can rely on the
    // resource.
    EXPECT_TRUE(other.world().has_resource<TipParts>());
}

TEST(TipSources, ThePlayPluginAnswersFromTheBuiltInContent) {
    ecs::App app;
    app.add_plugins(ecs::MinimalPlugins{});
    app.insert_resource(base::LaunchOptions{});
    // This test inserts no Content itself. If the play plugin didn't supply it ahead of the
    // sources, the tip would be the empty fallback and the comparison below would fail.
    app.add_plugins(PlayPlugin{});
    const TipContext* context = app.world().get_resource<TipContext>();
    ASSERT_NE(context, nullptr);
    const std::uint16_t nova = spell_id("mage.frost_nova");
    EXPECT_EQ(build_tip_content(Tip{tip::Spell{nova}}, context->sources.get()),
              Sources{}.tip(tip::Spell{nova}));
}

}  // namespace
}  // namespace vornhall::play
