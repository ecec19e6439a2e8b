// The controlling aura's icon and countdown over portraits and nameplates (minimal overlay
// parents stand in for the frames and plates), and the tints auras give their bearers.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "client/play/control/control.hpp"
#include "client/play/control/tests/support/control_fixture.hpp"
#include "client/wc3/model/records.hpp"

namespace vornhall::play {
namespace {

using Mode = transform::Visibility::Mode;
using test::ControlApp;
using test::ControlPack;
using test::on;
namespace units = test::units;

/// An overlay under a fresh parent node; returns the overlay.
ecs::Entity overlay_for(ControlApp& app, std::optional<std::uint16_t> unit, bool with_countdown) {
    ecs::World& world = app.world();
    const ecs::Entity parent = world.spawn(ui::Node{});
    ecs::CommandQueue queue;
    ecs::Commands cmds(world, queue);
    spawn_control_overlay({parent, cmds}, unit, with_countdown);
    queue.apply(world);
    const std::span<const ecs::Entity> children = world.children_of(parent);
    return children.size() == 1 ? children[0] : ecs::Entity::null();
}

/// The overlay's countdown text.
std::string countdown(ControlApp& app, ecs::Entity overlay) {
    for (ecs::Entity child : app.world().children_of(overlay)) {
        if (app.world().get<ControlTime>(child) != nullptr) {
            return app.get<ui::Text>(child).value;
        }
    }
    return "(no countdown)";
}

TEST(ControlOverlays, ShowTheControllingAurasIconAndTimeLeft) {
    ControlPack p;
    p.match.add_unit(units::ally, {2.0f, 0.0f}, 0);
    p.match.add_unit(units::enemy, {8.0f, 0.0f}, 1);
    p.match.add_unit(units::pet, {9.0f, 0.0f}, 1);
    // A friendly immunity (not harmful) on the ally, a root without an icon on the enemy, a
    // stun on the dead pet.
    p.match.unit(units::ally).auras = {on(p.friendly_immune, 990, 1045)};
    p.match.unit(units::enemy).auras = {on(p.root, 990, 1300)};
    p.match.unit(units::pet).auras = {on(p.stun, 990, 1300)};
    p.match.unit(units::pet).health = 0;
    ControlApp app(p);
    const ecs::Entity ally = overlay_for(app, units::ally, true);
    const ecs::Entity enemy = overlay_for(app, units::enemy, true);
    const ecs::Entity pet = overlay_for(app, units::pet, false);
    const ecs::Entity nobody = overlay_for(app, std::nullopt, true);
    for (ecs::Entity e : {ally, enemy, pet, nobody}) {
        ASSERT_FALSE(e.is_null());
        EXPECT_EQ(app.get<transform::Visibility>(e).mode, Mode::Hidden);
        EXPECT_FALSE(app.get<ui::Pickable>(e).should_block_lower);
    }
    app.frames();
    EXPECT_EQ(app.get<transform::Visibility>(ally).mode, Mode::Inherited);
    EXPECT_EQ(app.get<ui::ImageNode>(ally).image.index, test::icon_images::immune);
    EXPECT_EQ(countdown(app, ally), "1.5");
    EXPECT_EQ(app.get<transform::Visibility>(enemy).mode, Mode::Hidden);
    EXPECT_EQ(app.get<transform::Visibility>(pet).mode, Mode::Hidden);
    EXPECT_EQ(app.get<transform::Visibility>(nobody).mode, Mode::Hidden);

    // The end tick passes before a snapshot drops the aura: shown with an empty countdown.
    p.match.advance(2.0);
    app.frames();
    EXPECT_EQ(app.get<transform::Visibility>(ally).mode, Mode::Inherited);
    EXPECT_EQ(countdown(app, ally), "");

    // The frames point the overlay at another unit.
    app.world().get_mut<ControlOverlay>(ally)->unit = units::enemy;
    app.frames();
    EXPECT_EQ(app.get<transform::Visibility>(ally).mode, Mode::Hidden);
}

TEST(ControlOverlays, ASteadyFrameWritesNothing) {
    ControlPack p;
    p.match.add_unit(units::ally, {2.0f, 0.0f}, 0);
    p.match.unit(units::ally).auras = {on(p.friendly_immune, 990, 1300)};
    p.match.unit(units::me).auras = {on(p.stun, 990, 1300)};
    ControlApp app(p);
    const ecs::Entity ally = overlay_for(app, units::ally, true);
    app.frames(12);
    ASSERT_EQ(app.get<transform::Visibility>(ally).mode, Mode::Inherited);
    ASSERT_TRUE(app.get<Appear>(app.the<Alert>()).settled);
    ecs::FrameWrites steady = ecs::count_frame_writes(app.app(), 3);
    std::erase_if(steady.by_type, [](const auto& entry) {
        return entry.first.find("Time") != std::string_view::npos;
    });
    EXPECT_TRUE(steady.by_type.empty()) << steady.describe();
}

TEST(AuraTints, TheFirstTintingAuraColoursTheModel) {
    ControlPack p;
    p.match.add_unit(units::enemy, {8.0f, 0.0f}, 1);
    p.match.add_unit(units::ally, {2.0f, 0.0f}, 0);
    p.match.unit(units::me).auras = {on(p.stun, 0, 9000), on(p.burning, 0, 9000),
                                     on(p.frozen, 0, 9000)};
    p.match.unit(units::enemy).auras = {on(p.frozen, 0, 9000), on(p.burning, 0, 9000)};
    p.match.unit(units::ally).auras = {on(p.unknown, 0, 9000)};
    ControlApp app(p);
    ecs::World& world = app.world();
    const ecs::Entity me = world.spawn(transform::Transform{});
    const ecs::Entity enemy = world.spawn(transform::Transform{}, wc3::Tint{glm::vec3(0.2f)});
    const ecs::Entity ally = world.spawn(transform::Transform{}, wc3::Tint{glm::vec3(0.3f)});
    const ecs::Entity gone = world.spawn(transform::Transform{}, wc3::Tint{glm::vec3(0.4f)});
    world.resource<UnitEntities>().units = {
        {units::me, me}, {units::enemy, enemy}, {units::ally, ally}, {77, gone}};
    app.frames();
    ASSERT_NE(world.get<wc3::Tint>(me), nullptr);
    EXPECT_EQ(world.get<wc3::Tint>(me)->color, test::ember_tint);
    EXPECT_EQ(world.get<wc3::Tint>(enemy)->color, test::frost_tint);
    // An aura the pack does not hold tints nothing; a unit missing from the snapshot loses
    // its tint.
    EXPECT_EQ(world.get<wc3::Tint>(ally), nullptr);
    EXPECT_EQ(world.get<wc3::Tint>(gone), nullptr);

    // Tints that already match cause no writes.
    const ecs::FrameWrites steady = ecs::count_frame_writes(app.app(), 3);
    EXPECT_EQ(steady.by_type.count("Tint"), 0u) << steady.describe();

    // A NaN channel is replaced.
    world.get_mut<wc3::Tint>(enemy)->color.y = std::nanf("");
    app.frames();
    EXPECT_EQ(world.get<wc3::Tint>(enemy)->color, test::frost_tint);

    // The frozen aura ends: the burning one decides.
    p.match.unit(units::enemy).auras = {on(p.burning, 0, 9000)};
    app.publish();
    app.frames();
    EXPECT_EQ(world.get<wc3::Tint>(enemy)->color, test::ember_tint);
}

}  // namespace
}  // namespace vornhall::play
