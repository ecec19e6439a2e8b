// The spectate page over a test town, drawn for real under a display by the whole client and
// compared with a reference picture: a fixture list of 2v2 matches, one full, one preparing
// with a side still taking its places. No art is streamed, so the class icons stay empty.

#include <gtest/gtest.h>

#include "client/online/net_plugin.hpp"
#include "client/play/lobby/spectate.hpp"
#include "client/play/lobby/tests/drawn_screen.hpp"

namespace vornhall::play {
namespace {

class SpectateScreenshot : public test::DrawnScreen {};

protocol::LivePlayer fighter(std::string name, content::ClassId class_id,
                             std::optional<std::uint8_t> spec,
                             std::optional<std::uint16_t> rating) {
    return protocol::LivePlayer{std::move(name), class_id, spec, rating};
}

TEST_F(SpectateScreenshot, TheLiveMatchesPageMatchesTheReference) {
    s.enter_town();
    content::scenery::Npc record;
    record.role = content::scenery::NpcRole::Spectate;
    record.name = "Herald Voss";
    record.title = "Arena Herald";
    s.world().resource<ChosenBracket>().bracket = protocol::Bracket::TwoVsTwo;
    test::talk_on_the_square(s, record);
    s.frames(2);

    std::vector<protocol::LiveMatch> matches(3);
    matches[0].id = 11;
    matches[0].kind = protocol::LiveMatchKind::Unrated;
    matches[0].bracket = protocol::Bracket::TwoVsTwo;
    matches[0].teams = {std::vector{fighter("Brightwing", 3, 0, std::nullopt),
                                    fighter("Kael", 1, std::nullopt, std::nullopt)},
                        std::vector{fighter("Grom", 0, 1, std::nullopt)}};
    matches[0].elapsed_ms = 125'000;
    matches[0].watching = 3;
    matches[1].id = 12;
    matches[1].kind = protocol::LiveMatchKind::Rated;
    matches[1].bracket = protocol::Bracket::TwoVsTwo;
    matches[1].teams = {std::vector{fighter("Tyrande", 4, 0, 2210), fighter("Uther", 2, 1, 2190)},
                        std::vector{fighter("Arthas", 5, 0, 2240), fighter("Sylvana", 6, 1, 2205)}};
    matches[1].elapsed_ms = 61'500;
    matches[1].watching = 10;
    matches[2].id = 13;
    matches[2].kind = protocol::LiveMatchKind::Duel;
    matches[2].bracket = protocol::Bracket::TwoVsTwo;
    matches[2].teams = {std::vector{fighter("Rexxar", 7, std::nullopt, 1700)},
                        std::vector<protocol::LivePlayer>{}};
    matches[2].watching = 0;
    s.world().write_message(online::ServerEvent{session::SessionEvent{
        session::event_kind::live_matches,
        protocol::ServerMessage{protocol::server::LiveMatches{std::move(matches)}}}});
    s.frames(2);
    const ecs::Entity panel = test::named(s, "npc dialog panel");
    ASSERT_FALSE(panel.is_null());
    ASSERT_TRUE(test::settle_appear(s, panel));
    // NOTE: the clocks count on in real time; hold them still for the picture.
    s.world().resource<spectate::LiveList>().received_at = s.app.now();
    s.world().resource_mut<spectate::LiveList>().set_changed();
    s.frames(2);

    // NOTE: the count in the shown tab ("3") keeps the grey its page gives it over the light.
    expect_reference("client/play/lobby/tests/data/spectate_page.png", 1, {"3"});
}

}  // namespace
}  // namespace vornhall::play
