// The practice window the practice master hosts, over a test town, drawn for real under a
// display by the whole client and compared with a reference picture. No art is streamed, so
// the panel, the parchment and the buttons take their plain looks and the portrait badge is
// a dark disc in its gold ring.

#include <gtest/gtest.h>

#include "client/play/lobby/npcs/npcs.hpp"
#include "client/play/lobby/practice.hpp"
#include "client/play/lobby/tests/drawn_screen.hpp"
#include "client/play/npc_motion.hpp"
#include "client/play/tests/town_seat.hpp"
#include "session/prediction.hpp"

namespace vornhall::play {
namespace {

class PracticeScreenshot : public test::DrawnScreen {};

TEST_F(PracticeScreenshot, TheHostedPracticeWindowMatchesTheReference) {
    s.enter_town();
    session::GameSession& live = *s.app.net().session;
    live.match.prediction = *session::make_prediction(1, 0.5f, 7.0f);
    test::stand_in_town(live, sim::Vec2{0.0f, 0.0f});

    content::scenery::Npc record;
    record.role = content::scenery::NpcRole::PracticeMaster;
    record.name = "Bromli Thunderkeg";
    record.title = "Practice Master";
    record.portrait = "war3.w3mod/replaceabletextures/commandbuttons/btnrifleman.dds";
    NpcMotion motion;
    motion.home = motion.position = glm::vec2(0.0f, 3.0f);
    const ecs::Entity npc = s.world().spawn(
        TownNpc{.npc = record, .point = {0.0f, 3.0f}, .elevation = 0.0f, .scale = 1.0f},
        std::move(motion));
    s.world().resource<Talking>().talking_to = npc;
    practice::PracticeDialog& dialog = s.world().resource<practice::PracticeDialog>();
    dialog.foes = {2, 7, 0};
    s.frames(3);
    ASSERT_EQ(s.count<practice::Dialog>(), 1u);
    ASSERT_TRUE(dialog.host);
    ecs::Entity panel = ecs::Entity::null();
    for (auto [entity, name] : s.world().query<ecs::Entity, const ecs::Name&>()) {
        panel = name.value == "practice window panel" ? entity : panel;
    }
    ASSERT_FALSE(panel.is_null());
    ASSERT_TRUE(test::settle_appear(s, panel));
    s.frames(2);

    expect_reference("client/play/lobby/tests/data/practice_window.png");
}

}  // namespace
}  // namespace vornhall::play
