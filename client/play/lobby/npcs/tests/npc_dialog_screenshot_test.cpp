// The battlemaster's dialog over a test town, drawn for real under a display by the whole
// client and compared with a reference picture. No art is streamed, so the panel, the
// parchment and the buttons take the toolkit's plain looks and the portrait badge is a dark
// disc in its gold ring. Then a click on a card's name reaches the card. One picture streams
// a portrait, which the badge shows as a copy sharpened to its size.

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "client/play/lobby/battlemaster.hpp"
#include "client/play/lobby/npcs/npcs.hpp"
#include "client/play/lobby/roster/tests/roster_fixture.hpp"
#include "client/play/lobby/social/social.hpp"
#include "client/play/lobby/tests/drawn_screen.hpp"
#include "client/toolkit/skin.hpp"
#include "client/wc3/image/sharp.hpp"

namespace vornhall::play {
namespace {
namespace npc_dialog_screenshot_test {

using namespace std::chrono_literals;

constexpr std::string_view blademaster_art =
    "war3.w3mod/replaceabletextures/commandbuttons/btnheroblademaster.dds";

/// A 128 x 128 stand-in portrait: a face on a teal ground under hair of one-texel stripes, the
/// detail a plain minification turns to noise.
render::Image make_portrait_art() {
    constexpr int size = 128;
    render::Image image = render::make_solid_image(size, size, glm::u8vec4(30, 110, 120, 255));
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const float dx = static_cast<float>(x) - 64.0f;
            const float dy = static_cast<float>(y) - 70.0f;
            glm::u8vec4 colour(30, 110, 120, 255);
            if (dx * dx + dy * dy < 44.0f * 44.0f) {
                colour = glm::u8vec4(225, 175, 130, 255);
                if (y < 46) {
                    colour = y % 2 == 0 ? glm::u8vec4(250, 220, 60, 255)
                                        : glm::u8vec4(60, 30, 10, 255);
                }
                const float ex = std::abs(dx) - 16.0f;
                const float ey = static_cast<float>(y) - 64.0f;
                if (ex * ex + ey * ey < 36.0f) {
                    colour = glm::u8vec4(20, 20, 40, 255);
                }
                if (std::abs(dx) < 14.0f && y > 88 && y < 94) {
                    colour = glm::u8vec4(170, 40, 40, 255);
                }
            }
            toolkit::test::put_pixel(image, x, y, colour);
        }
    }
    return image;
}

class NpcDialogScreenshot : public test::DrawnScreen {
protected:
    /// A battlemaster 3 m north of the player, who stands on the square's middle, talked to.
    ecs::Entity talk_to_battlemaster() {
        content::scenery::Npc record;
        record.role = content::scenery::NpcRole::Battlemaster;
        record.name = "Samuro";
        record.title = "Zizor Battlemaster";
        record.portrait = std::string(blademaster_art);
        return test::talk_on_the_square(s, std::move(record));
    }
};
TEST_F(NpcDialogScreenshot, TheBattlemasterDialogMatchesTheReferenceAndItsLabelsPassClicksOn) {
    s.enter_town();
    talk_to_battlemaster();
    s.frames(2);
    ASSERT_EQ(s.count<NpcDialog>(), 1u);
    // NOTE: a frame after the pause runs the panel's opening animation to its end.
    std::this_thread::sleep_for(300ms);
    s.frames(4);
    ASSERT_NE(s.text("Join Rated"), ecs::Entity::null());

    expect_reference("client/play/lobby/npcs/tests/data/battlemaster_dialog.png");

    // NOTE: the name text lies over its card; the click is the card's.
    ecs::Entity name = ecs::Entity::null();
    for (auto [entity, card_name] : s.world().query<ecs::Entity, const CardName&>()) {
        name = card_name.bracket == protocol::Bracket::ThreeVsThree ? entity : name;
    }
    ASSERT_FALSE(name.is_null());
    s.click(name);
    EXPECT_EQ(s.world().resource<ChosenBracket>().bracket, protocol::Bracket::ThreeVsThree);
    EXPECT_EQ(s.count<NpcDialog>(), 1u) << "the click stays in the window";
}

TEST_F(NpcDialogScreenshot, APartyOfTwoCanNotJoinTheOneVsOneItHasChosen) {
    s.enter_town();
    s.world().insert_resource(test::roster_of({"mage"}, "mage"));
    s.world().resource<ChosenBracket>().bracket = protocol::Bracket::OneVsOne;
    s.world().resource<Social>().party = Party{"Ann", {"Ann", "Dee"}};
    talk_to_battlemaster();
    s.frames(2);
    ASSERT_EQ(s.count<NpcDialog>(), 1u);
    std::this_thread::sleep_for(300ms);
    s.frames(4);
    const ecs::Entity label = s.text("Join Rated");
    ASSERT_NE(label, ecs::Entity::null());
    const ecs::Entity button = s.world().get<ecs::Parent>(label)->entity;
    constexpr std::string_view too_many = "Your party has too many players for this bracket.";
    EXPECT_EQ(s.world().get<UiButton>(button)->disabled, too_many)
        << "the chosen card grown too big refuses the join";
    EXPECT_EQ(s.world()
                  .get<UiButton>(s.world().get<ecs::Parent>(s.text("Join Unrated"))->entity)
                  ->disabled,
              too_many);

    expect_reference("client/play/lobby/npcs/tests/data/battlemaster_dialog_party_of_two.png");

    (void)online::test::take_reliable(*s.ends);
    s.click(label);
    s.frames(2);
    EXPECT_TRUE(online::test::take_reliable(*s.ends).empty()) << "no join is sent";
    EXPECT_TRUE(s.world().resource<QueueState>().is_idle());
}

TEST_F(NpcDialogScreenshot, TheBadgeShowsThePortraitSharpenedToItsSize) {
    s.enter_town();
    const render::Handle<render::Image> art =
        s.world().resource<render::RenderWorld>().images.add(make_portrait_art());
    auto icons = std::make_shared<toolkit::test::TableIcons>();
    icons->answers[std::string(blademaster_art)] = ImageAnswer{ArtState::Ready, art};
    s.world().insert_resource(IconSource{icons});
    toolkit::test::load_manifest(s.world(),
                                 toolkit::test::manifest_with({{blademaster_art, {128, 128}}}));
    talk_to_battlemaster();
    s.frames(2);
    ASSERT_EQ(s.count<NpcDialog>(), 1u);
    std::this_thread::sleep_for(300ms);
    s.frames(4);
    // NOTE: the test client has no model plugin; its sharpening runs here, on the laid-out
    // badge, as the window's post-update would run it.
    ASSERT_TRUE(s.world().run_system_once(wc3::make_sharp_images).has_value());

    ecs::Entity picture = ecs::Entity::null();
    for (auto [entity, skin] : s.world().query<ecs::Entity, const Skin&>()) {
        picture = skin.art == blademaster_art ? entity : picture;
    }
    ASSERT_FALSE(picture.is_null());
    const ui::ImageNode* shown = s.world().get<ui::ImageNode>(picture);
    ASSERT_NE(shown, nullptr) << "the skin is worn";
    const SharpImages& sharp = s.world().resource<SharpImages>();
    ASSERT_TRUE(sharp.copy_sources.contains(shown->image)) << "the badge shows a copy";
    EXPECT_EQ(sharp.copy_sources.at(shown->image), art);
    const render::Image* copy = s.world().resource<render::RenderWorld>().images.get(shown->image);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->width, 56u) << "the ring's inside, 64 px less its 4 px border";
    EXPECT_EQ(copy->height, 56u);

    expect_reference("client/play/lobby/npcs/tests/data/battlemaster_dialog_sharp_portrait.png");
}

}  // namespace npc_dialog_screenshot_test
}  // namespace
}  // namespace vornhall::play
