// What a plate shows: the name and title, the side colours of names and health, the target's
// border, the own plate that ignores the pointer, portraits greyed for the dead, the health
// and resource widths, the doomed and shield overlays and the cast bar link.

#include <optional>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "client/play/castbar/cast_bar.hpp"
#include "client/play/frames/frame_bars.hpp"
#include "client/play/shared/frame_view.hpp"
#include "client/play/plates/tests/plates_fixture.hpp"

namespace vornhall::play {
namespace {
namespace plate_contents_test {

using namespace test;
using ecs::Entity;

// This unit id is in the snapshot but is taken out of the roster, so its plates show what is drawn
// when a unit has no known name, side or class.
constexpr std::uint16_t stranger = 17;

// Holds a match with four units: the player and an ally on one side, an enemy warrior on the
// other, and the stranger. Each test changes the match first, calls `start()` to build the plates
// and run one frame, then reads components back through the helpers. Later changes reach the
// plates only after another `m.frame()`.
class PlateContents : public ::testing::Test {
protected:
    void SetUp() override {
        m.match.roster.units[0].name = "Ana";
        m.match.add_unit(units::enemy, {3.0f, 0.0f}, 1, classes::warrior);
        m.match.roster.units.back().name = "Bo";
        m.match.roster.units.back().title = protocol::Title{"Champion", {255, 128, 0}};
        m.match.add_unit(units::ally, {0.0f, 3.0f}, 0);
        m.match.roster.units.back().name = "Cy";
        m.match.add_unit(stranger, {5.0f, 5.0f}, 1);
        // Drops the roster entry just added, so this must directly follow the stranger's
        // `add_unit`; its snapshot entry stays.
        m.match.roster.units.pop_back();
        dot = m.match.add_aura({content::checked_modifier::Periodic{30, 40.0f}});
    }
    // Not part of `SetUp`, so that a test can still change the seat, resources or snapshot before
    // the first frame reads them.
    void start() {
        m.start();
        // Every unit gets an entity at the same spot, since these tests look at what plates show
        // and not at where they stand.
        for (const std::uint16_t unit : {units::me, units::enemy, units::ally, stranger}) {
            m.put(unit, {0.0f, 0.0f, 0.0f});
        }
        m.frame();
    }
    std::string name(std::uint16_t unit) {
        return m.get<ui::Text>(m.with_unit<PlateName>(unit)).value;
    }
    std::string title(std::uint16_t unit) {
        return m.get<ui::TextSpan>(m.with_unit<PlateTitle>(unit)).value;
    }
    ui::Color name_color(std::uint16_t unit) {
        return m.get<ui::TextColor>(m.with_unit<PlateName>(unit)).color;
    }
    ui::Color health_color(std::uint16_t unit) {
        return m.get<ui::BackgroundColor>(m.with_unit<PlateHealth>(unit)).color;
    }
    /// The width the system last wrote into the fill (the fill eases towards it).
    float health_width(std::uint16_t unit) {
        // Reads the target and not the drawn width, which would still be easing after a single
        // frame. The value is in percent, so 100 is a full bar.
        return m.get<Smooth>(m.with_unit<PlateHealth>(unit)).target;
    }
    ui::Color border(std::uint16_t unit) {
        return m.get<ui::BorderColor>(m.with_unit<PlateBody>(unit)).top;
    }
    // An empty result means that the cast fill exists but is linked to no unit.
    std::optional<std::uint16_t> cast_unit(std::uint16_t unit) {
        return m.get<CastOf>(m.with_unit<PlateCastFill>(unit)).unit;
    }
    // The two overlays hang at different levels: the doomed one is a child of the health fill, the
    // shield one a sibling of it under the same parent.
    const ui::Node& overlay(std::uint16_t unit, bool shield) {
        const Entity health = m.with_unit<PlateHealth>(unit);
        const Entity from = shield ? m.parent_of(health) : health;
        for (const Entity child : m.children(from)) {
            if (shield ? m.world().has<Shielded>(child) : m.world().has<Doomed>(child)) {
                return m.get<ui::Node>(child);
            }
        }
        // Static, so that the returned reference stays valid after the call when no overlay
        // matches.
        static const ui::Node none;
        return none;
    }

    PlatesMatch m;
    content::AuraId dot = 0;
};

TEST_F(PlateContents, NamesTitlesAndColoursFollowTheSides) {
    start();
    EXPECT_EQ(name(units::me), "Ana");
    EXPECT_EQ(name(units::enemy), "Bo");
    // The roster holds just "Champion"; the leading space and the angle brackets are added for the
    // plate.
    EXPECT_EQ(title(units::enemy), " <Champion>");
    EXPECT_EQ(m.get<ui::TextColor>(m.with_unit<PlateTitle>(units::enemy)).color,
              ui::srgba(1.0f, 128.0f / 255.0f, 0.0f));
    EXPECT_EQ(title(units::ally), "");
    // With no roster entry the name falls back to the unit's id.
    EXPECT_EQ(name(stranger), "Unit 17");

    EXPECT_EQ(name_color(units::me), ui::white);
    EXPECT_EQ(name_color(units::ally), plate_colors::friendly_name);
    EXPECT_EQ(name_color(units::enemy), plate_colors::hostile_name);
    EXPECT_EQ(name_color(stranger), ui::white);

    EXPECT_EQ(health_color(units::me), frame_colors::health_green);
    EXPECT_EQ(health_color(units::ally), frame_colors::health_green);
    EXPECT_EQ(health_color(units::enemy), frame_colors::health_red);
    EXPECT_EQ(health_color(stranger), frame_colors::health_green);
    EXPECT_FLOAT_EQ(health_width(stranger), 100.0f);

    // Casts show on hostile plates only; the own body lets the pointer through.
    EXPECT_EQ(cast_unit(units::enemy), units::enemy);
    EXPECT_EQ(cast_unit(units::me), std::nullopt);
    EXPECT_EQ(cast_unit(units::ally), std::nullopt);
    EXPECT_EQ(cast_unit(stranger), std::nullopt);
    EXPECT_EQ(m.get<ui::Pickable>(m.with_unit<PlateBody>(units::me)), ui::Pickable::ignore());
    EXPECT_EQ(m.get<ui::Pickable>(m.with_unit<PlateBody>(units::enemy)), ui::Pickable{});
    EXPECT_FALSE(m.is_hidden(m.with_unit<PlateCastFill>(units::enemy)) &&
                 m.is_hidden(m.parent_of(m.with_unit<PlateCastFill>(units::enemy))));
}

TEST_F(PlateContents, AWatcherSeesTeamZeroBlueAndEveryCast) {
    // The seat has to change before `start()`, as the first frame already picks colours and cast
    // links by it.
    m.match.session.match.world->seat = protocol::BystanderSeat{};
    start();
    EXPECT_EQ(health_color(units::me), frame_colors::health_blue);
    EXPECT_EQ(name_color(units::me), plate_colors::friendly_name);
    EXPECT_EQ(health_color(units::enemy), frame_colors::health_red);
    EXPECT_EQ(name_color(units::enemy), plate_colors::hostile_name);
    EXPECT_EQ(health_color(stranger), frame_colors::health_green);
    for (const std::uint16_t unit : {units::me, units::enemy, units::ally, stranger}) {
        EXPECT_EQ(cast_unit(unit), unit);
    }
}

TEST_F(PlateContents, TheTargetsBorderMovesWithTheTarget) {
    start();
    m.target(units::enemy);
    m.frame();
    EXPECT_EQ(border(units::enemy), plate_colors::target_border);
    EXPECT_EQ(border(units::ally), plate_colors::border);
    m.target(units::ally);
    m.frame();
    // The old target must get its plain border back in the same frame in which the new one is
    // marked.
    EXPECT_EQ(border(units::enemy), plate_colors::border);
    EXPECT_EQ(border(units::ally), plate_colors::target_border);
}

TEST_F(PlateContents, BarsAndOverlaysFollowTheSnapshotUnclamped) {
    start();
    // A maximum of 0 counts as 1 for the bar, so 5 health gives 5 / 1 = 500 percent, and nothing
    // caps it at 100.
    m.match.unit(stranger).max_health = 0;
    m.match.unit(stranger).health = 5;
    m.match.put_aura(stranger, dot, units::enemy);
    m.match.unit(stranger).auras.back().sixth = 300;
    // Health 800 of 1000 with a 300 shield would run from 80 to 110 percent. The shield keeps its
    // full width of 30 and is moved left to start at 70, ending at the bar's edge.
    m.match.unit(units::ally).health = 800;
    m.match.put_aura(units::ally, dot, units::me);
    m.match.unit(units::ally).auras.back().sixth = 300;
    // With no health left there is nothing for the doomed overlay to cover, so its width is 0
    // whatever the aura still holds.
    m.match.unit(units::enemy).health = 0;
    m.match.put_aura(units::enemy, dot, units::me);
    m.match.unit(units::enemy).auras.back().eighth = 50;
    m.match.unit(units::enemy).auras.back().fourth = 1000;
    m.frame();

    EXPECT_FLOAT_EQ(health_width(stranger), 500.0f);
    EXPECT_FLOAT_EQ(overlay(stranger, true).left.value, 0.0f);
    EXPECT_FLOAT_EQ(overlay(stranger, true).width.value, 0.0f);
    EXPECT_FLOAT_EQ(overlay(units::ally, true).left.value, 70.0f);
    EXPECT_FLOAT_EQ(overlay(units::ally, true).width.value, 30.0f);
    EXPECT_FLOAT_EQ(overlay(units::enemy, false).width.value, 0.0f);
    EXPECT_EQ(m.get<ui::ImageNode>(m.with_unit<PlatePortrait>(units::enemy)).color,
              plate_colors::dead_tint);
    // Checked while the ally is alive and in the snapshot, so the grey tint found later can only
    // come from its leaving.
    EXPECT_EQ(m.get<ui::ImageNode>(m.with_unit<PlatePortrait>(units::ally)).color, ui::white);

    // A unit that leaves the snapshot keeps its last health, and its portrait greys.
    m.match.unit(units::ally).health = 400;
    m.frame();
    EXPECT_FLOAT_EQ(health_width(units::ally), 40.0f);
    // The unit's index is its address minus the start of the array, which works because `unit()`
    // returns a reference into `newest.units`.
    m.match.newest.units.erase(m.match.newest.units.begin() +
                               (&m.match.unit(units::ally) - m.match.newest.units.data()));
    m.frame();
    EXPECT_FLOAT_EQ(health_width(units::ally), 40.0f);
    EXPECT_EQ(m.get<ui::ImageNode>(m.with_unit<PlatePortrait>(units::ally)).color,
              plate_colors::dead_tint);
}

TEST_F(PlateContents, ClassPortraitsAreRegisteredForSharpening) {
    m.world().insert_resource(SharpImages{});
    content::visuals::Visuals visuals;
    visuals.classes[classes::warrior].portrait = "portraits/warrior.blp";
    m.world().insert_resource(std::move(visuals));
    // The 7 given here is the first number of the handle expected below.
    m.icons->ready("portraits/warrior.blp", 7);
    start();
    const render::Handle<render::Image> portrait{7, 0};
    EXPECT_EQ(m.get<ui::ImageNode>(m.with_unit<PlatePortrait>(units::enemy)).image, portrait);
    // Compares the whole set, so a handle registered for any other plate would fail the test too.
    EXPECT_EQ(m.world().resource<SharpImages>().sources,
              (std::set<render::Handle<render::Image>>{portrait}))
        << "the nameplate's copy can then be made at its size";
}

TEST_F(PlateContents, ResourceBarsShowTheClassPoolOrNothing) {
    m.match.pack.classes[classes::warrior].resource.max = 100.0f;
    // Resource is counted in tenths: 500 is 50 points, half of the class maximum of 100, hence the
    // width of 50.
    m.match.unit(units::enemy).resource = 500;
    start();
    const Entity rage = m.with_unit<PlateResource>(units::enemy);
    EXPECT_FLOAT_EQ(m.width_of(rage), 50.0f);
    EXPECT_EQ(m.get<ui::BackgroundColor>(rage).color, resource_color(content::ResourceKind::Rage));
    // A unit without a class pool still has the bar's entity, at zero width and in the colour for
    // no resource.
    const Entity none = m.with_unit<PlateResource>(units::ally);
    EXPECT_FLOAT_EQ(m.width_of(none), 0.0f);
    EXPECT_EQ(m.get<ui::BackgroundColor>(none).color, resource_color(std::nullopt));
}

TEST_F(PlateContents, WithoutASnapshotNothingButTheCastLinkIsWritten) {
    // Names wait for a snapshot even though the roster already has them, while the cast link is
    // set without one.
    m.match.with_snapshot = false;
    start();
    EXPECT_EQ(name(units::enemy), "");
    EXPECT_EQ(cast_unit(units::enemy), units::enemy);
}

}  // namespace plate_contents_test
}  // namespace
}  // namespace vornhall::play
