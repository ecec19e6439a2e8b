// The inspect window over the town, drawn for real under a display by the whole client and
// compared with a reference picture: a Frost mage with a title and three of four ratings,
// its chosen talents and spells, and the action bar's two boxes. No art is streamed, so the
// panels, icons and buttons take the toolkit's plain looks.

#include <expected>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/renderer.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/tests/support/test_screen.hpp"

#include "client/play/inspect/tests/inspect_fixture.hpp"
#include "client/play/lobby/tests/drawn_screen.hpp"
#include "client/play/lobby/tests/lobby_fixture.hpp"
#include "client/play/warm_up/tests/without_curtain.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"
#include "client/toolkit/ui.hpp"

namespace vornhall::play {
namespace {

TEST(InspectScreenshot, AFrostMagesBuildCardMatchesTheReference) {
    VORNHALL_REQUIRE_DISPLAY();
    std::expected<vornhall::test::TestScreen, std::string> screen =
        vornhall::test::open_test_screen("inspect window");
    ASSERT_TRUE(screen.has_value()) << screen.error();
    test::ScreenClient s{online::test::test_account(), online::test::NetApp::default_options(),
                         true};
    test::leave_art_out(s);
    s.enter_town();

    ecs::World& world = s.world();
    const content::Pack& pack = *world.resource<Content>().pack;
    const content::ClassEntry& mage = pack.classes[pack.class_ids.at("mage")];
    std::uint8_t frost_spec = 0;
    while (frost_spec < mage.specs.size() && !mage.specs[frost_spec].id.ends_with("frost")) {
        ++frost_spec;
    }
    ASSERT_LT(frost_spec, mage.specs.size());
    const protocol::HeroChoice frost =
        test::fitting_hero(pack, "mage", frost_spec, {1, 0, 2, 1, 0});
    world.resource<Inspecting>().shown =
        test::shown_for(pack, frost,
                        build_subject::Inspected{"Bo", Title{"the Frozen", {110, 190, 255}},
                                                 {1843, std::nullopt, 1620, 2011}, 2});
    s.frames(2);
    ecs::Entity panel;
    for (auto [entity, name] : world.query<ecs::Entity, const ecs::Name&>()) {
        if (name.value == "inspect panel") {
            panel = entity;
        }
    }
    ASSERT_FALSE(panel.is_null());
    // NOTE: the panel grows in on the real-time clock; draw it once it has settled.
    ASSERT_TRUE(test::settle_appear(s, panel));
    warm_up::test::take_curtains_away(world);
    s.frames(4);
    ASSERT_EQ(s.count<InspectWindow>(), 1u);

    render::RenderWorld& pixels = world.resource<render::RenderWorld>();
    std::expected<render::Image, std::string> actual =
        screen->draw(pixels, glm::ivec2(test::ScreenClient::surface));
    ASSERT_TRUE(actual.has_value()) << actual.error();
    EXPECT_TRUE(vornhall::test::matches_reference(
        *actual, "client/play/inspect/tests/data/inspect_window.png", 8));
}

}  // namespace
}  // namespace vornhall::play
