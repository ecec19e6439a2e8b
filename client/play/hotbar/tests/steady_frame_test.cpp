// A steady match writes nothing: with the bar built, a cooldown settled and the clock held,
// frames after the first change no component or resource of the bar.

#include <string>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"

#include "client/play/hotbar/tests/hotbar_fixture.hpp"

namespace vornhall::play {
namespace {

TEST(HotbarSteadyFrame, NothingIsWritten) {
    test::HotbarMatch m;
    content::SpellEntry blink = m.match.spell("blink");
    blink.charges = 2;
    blink.cooldown = 300;
    const content::SpellId id = m.match.add_spell(blink);
    m.match.innate = {id};
    m.bar({id, id});
    m.start();
    m.match.own().cooldowns = {{id, 1400}};
    m.at_tick(1000.0);
    m.frame(0.0);
    m.frame(0.0);
    m.frame(0.0);
    // NOTE: the fixture's frame publishes the snapshot; a steady frame is one without that.
    const ecs::FrameWrites writes = ecs::count_idle_writes(m.app, 3);
    for (const auto& [name, count] : writes.by_type) {
        const std::string type(name);
        EXPECT_TRUE(type.find("Slot") == std::string::npos && type != "Text" &&
                    type != "TextColor" && type != "BorderColor" && type != "UiTransform" &&
                    type != "BackgroundColor" && type != "BackgroundGradient" &&
                    type != "ImageNode" && type != "Tip" && type != "Visibility" &&
                    type != "Node" && type != "HotbarOrder" && type != "OrderSave")
            << type << ": " << writes.describe();
    }
}

}  // namespace
}  // namespace vornhall::play
