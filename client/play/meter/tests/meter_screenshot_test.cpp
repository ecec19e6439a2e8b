// The meter panel drawn for real under a display: first a fresh world (no panel at all), then
// a match's damage with seven abilities, of which the six largest are listed with their bars,
// critical shares, amounts and shares, and last the panel dragged down and to the right by its
// title bar. Kept as "meter_panel_screen.png" in the working folder and compared with a
// reference picture.

#include <expected>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "engine/render/png_io.hpp"
#include "engine/tests/support/display.hpp"
#include "engine/tests/support/reference_image.hpp"
#include "engine/tests/support/test_screen.hpp"

#include "client/play/meter/tests/meter_fixture.hpp"
#include "client/tests/support/render_support.hpp"
#include "content/ticks.hpp"

namespace vornhall::play::meter {
namespace {

constexpr glm::ivec2 screen_size{960, 540};
// The checks for an absent panel look for this colour's red 0x2a and blue 0x38, so a new ground
// colour needs new numbers there too.
constexpr ui::Color ground = ui::hex(0x2a3038);

using client::test::mean_rgb_around;

// The three pictures come from one world, so the order matters: the empty sample has to be taken
// before the meter is stored, and the drag needs the panel that the listed frames have put up.
TEST(MeterScreenshot, HiddenWhenFreshThenTopRowsWithSharesThenDraggedByItsTitleBar) {
    VORNHALL_REQUIRE_DISPLAY();
    std::expected<vornhall::test::TestScreen, std::string> screen =
        vornhall::test::open_test_screen("meter panel test");
    ASSERT_TRUE(screen.has_value()) << screen.error();

    test::MeterApp m(true);
    ui::Node backdrop;
    backdrop.width = ui::percent(100);
    backdrop.height = ui::percent(100);
    m.world().spawn(backdrop, ui::BackgroundColor{ground});
    m.enter(AppState::Match, 1);
    render::RenderWorld& pixels = m.world().resource<render::RenderWorld>();

    std::expected<render::Image, std::string> fresh = screen->draw(pixels, screen_size);
    ASSERT_TRUE(fresh.has_value()) << fresh.error();
    const glm::vec3 empty_corner = mean_rgb_around(*fresh, {150, 60}, 40);
    EXPECT_NEAR(empty_corner.r, 0x2a, 2.0f) << "a fresh meter shows no panel";
    EXPECT_NEAR(empty_corner.b, 0x38, 2.0f);

    const std::shared_ptr<const content::Pack> pack = scripted::builtin_pack();
    // The modulo keeps the id inside the pack. Arguments 1 to 4 stay distinct as long as the pack
    // has at least four spells; with three, 4 would wrap to 1 and repeat a label.
    const auto spell = [&](std::size_t i) { return content::SpellId(i % pack->spells.size()); };
    Meter meter;
    meter.first_tick = 300;
    meter.last_tick = 300 + content::tick_rate * 83;
    // The totals add up to 2,448,277, of which "Attack" is about half, with 152 of 410 hits
    // critical, about 37 percent. The aura entry has no hits to divide by, and the entry of 3000
    // is the smallest, so it is the one left out of the six rows.
    meter.damage = {
        {"Attack", MeterEntry{{}, 1234567, 410, 152}},
        {pack->spells[spell(1)].name, MeterEntry{{spell(1), std::nullopt}, 612000, 40, 15}},
        {pack->spells[spell(2)].name, MeterEntry{{spell(2), std::nullopt}, 304500, 22, 3}},
        {pack->auras[0].name, MeterEntry{{std::nullopt, content::AuraId{0}}, 151000, 0, 0}},
        {"Wolf: Attack", MeterEntry{{}, 98000, 120, 12}},
        {pack->spells[spell(3)].name, MeterEntry{{spell(3), std::nullopt}, 45210, 5, 5}},
        {pack->spells[spell(4)].name, MeterEntry{{spell(4), std::nullopt}, 3000, 1, 0}},
    };
    m.put(meter);
    // The app's own systems turn the stored meter into widgets, so frames have to run before the
    // picture is drawn.
    for (int i = 0; i < 4; ++i) {
        m.frame();
    }
    std::expected<render::Image, std::string> listed = screen->draw(pixels, screen_size);
    ASSERT_TRUE(listed.has_value()) << listed.error();
    ASSERT_TRUE(render::write_png("meter_panel_listed.png", *listed).has_value());
    EXPECT_EQ(m.rows().size(), 6u);

    const ecs::Entity bar = m.title_bar();
    // The drag is triggered straight on the title bar, 300 to the right and 180 down, so no
    // pointer position or hit test is involved.
    m.world().trigger_target(
        ui::Pointer<ui::Drag>{{}, ui::Drag{ui::PointerButton::Primary, {300, 180}, {}}}, bar);
    m.world().trigger_target(
        ui::Pointer<ui::DragEnd>{{}, ui::DragEnd{ui::PointerButton::Primary, {}}}, bar);
    for (int i = 0; i < 3; ++i) {
        m.frame();
    }
    std::expected<render::Image, std::string> dragged = screen->draw(pixels, screen_size);
    ASSERT_TRUE(dragged.has_value()) << dragged.error();
    // Written before the comparison, so a mismatch still leaves the picture on disk to look at.
    ASSERT_TRUE(render::write_png("meter_panel_screen.png", *dragged).has_value());
    // The same spot as in the fresh picture, so the ground colour here means that the panel moved
    // and did not just grow or get drawn twice.
    const glm::vec3 left_behind = mean_rgb_around(*dragged, {150, 60}, 40);
    EXPECT_NEAR(left_behind.r, 0x2a, 2.0f) << "the panel left its first place";
    EXPECT_TRUE(m.res<Settings>().hud.contains(HudPart::DamageMeter));
    EXPECT_TRUE(vornhall::test::matches_reference(
        *dragged, "client/play/meter/tests/data/meter_panel.png", 8));
}

}  // namespace
}  // namespace vornhall::play::meter
