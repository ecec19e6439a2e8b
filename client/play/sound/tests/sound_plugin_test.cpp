// The sound plugin: reading the sounds once, the listener, the per-stay resets, the playlist
// seed and the buttons' click.

#include <chrono>
#include <string>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/input/input_state.hpp"
#include "engine/input/mouse.hpp"

#include "client/play/death/death.hpp"
#include "client/play/shared/sounds_record.hpp"
#include "client/play/sound/tests/sound_fixture.hpp"
#include "client/toolkit/button.hpp"
#include "content/builtin/builtin_texts.hpp"
#include "content/pack/build.hpp"
#include "content/sounds/builtin_sounds.hpp"

namespace vornhall::play::sound::test {
namespace {
namespace sound_plugin_test {

using namespace vornhall::ecs;
using play::test::units::ally;
using play::test::units::me;

/// How often `Listener` was marked changed (resource).
struct ListenerChanges {
    int count = 0;
};

// Scheduled in `Last`, so it looks once a frame after the frame's other work; several writes
// within one frame add one, not several.
void count_listener_changes(Res<wc3::Listener> listener, ResMut<ListenerChanges> changes) {
    if (listener.is_changed()) {
        ++changes->count;
    }
}

/// The built-in sounds text with `crit` made a blank row.
std::string blank_crit_text() {
    std::string text(content::sounds::builtin_sounds_text());
    const std::string crit = "crit: Some(\"CriticalStrike\")";
    const std::size_t at = text.find(crit);
    // The row must be found letter for letter. EXPECT_NE does not end the function, so a respelled
    // row fails here and then makes `replace` throw std::out_of_range at npos.
    EXPECT_NE(at, std::string::npos);
    // Two spaces rather than nothing between the quotes: the name has a length yet counts as
    // empty, so the check has to look past blanks.
    text.replace(at, crit.size(), "crit: Some(\"  \")");
    return text;
}

TEST(SoundPluginStart, TheBuiltInSoundsReadWithoutALineWithOrWithoutTheSharedPack) {
    for (const bool shared : {false, true}) {
        // A new capture and a new app for each round, so the empty log below speaks for this round
        // alone.
        LogCapture log;
        App app;
        if (shared) {
            std::expected<content::Pack, content::ContentError> pack =
                content::assemble_builtin_content();
            ASSERT_TRUE(pack);
            // The pack has to be in the world before the plugin is added, because the results are
            // read straight after `add_plugins` with no frame run.
            app.insert_resource(Content{std::make_shared<const content::Pack>(std::move(*pack))});
        }
        app.add_plugins(SoundPlugin{});
        EXPECT_EQ(log.text(), "") << "shared pack " << shared;
        const auto& sounds = app.world().resource<content::sounds::ResolvedSounds>();
        EXPECT_EQ(sounds.crit, "CriticalStrike");
        EXPECT_EQ(sounds.click, "InterfaceClick");
        // The names are found both in the resolved resource and behind the shared pointer in
        // `Sounds`, which other features read.
        EXPECT_EQ(app.world().resource<Sounds>().record->crit, "CriticalStrike");
        EXPECT_EQ(app.world().resource<SoundsStartup>().shared_pack, shared);
        EXPECT_GT(app.world().resource<SoundsStartup>().seconds, 0.0);
    }
}

TEST(SoundPluginStart, ABlankCritLogsOneErrorAndLeavesMatchesWithoutContentSounds) {
    LogCapture log;
    SoundPlugin plugin;
    plugin.sounds_text = blank_crit_text();
    SoundFixture f(plugin, false);
    EXPECT_EQ(log.count("the sounds are invalid; matches will be quieter: "), 1);
    EXPECT_EQ(log.count("the crit sound"), 1);
    EXPECT_EQ(log.count("an empty name"), 1);
    EXPECT_EQ(log.count(" error sound: the sounds are invalid"), 1);
    // One newline in the whole log means the fragments counted above all stand in the same single
    // line.
    EXPECT_EQ(log.count("\n"), 1);
    // One bad row empties the whole record, not just the crit, so the click is gone as well.
    EXPECT_EQ(f.sounds(), content::sounds::ResolvedSounds{});
    EXPECT_EQ(f.app.world().resource<ButtonAudio>().sounds->click_file(), std::nullopt);
    // A match runs, without voices, blows, ambience or music.
    f.manifest();
    f.add_unit(2, {4.0f, 0.0f, 0.0f});
    f.start();
    protocol::event::Damage hit;
    hit.source = me;
    hit.target = 2;
    hit.amount = 10;
    hit.crit = true;
    // The phase opens ahead of the hit in the same batch, so the blow lands in a running match and
    // would be heard if there were a sound for it.
    f.send({protocol::event::Phase{protocol::phase::Open{}}, hit});
    f.frames(3);
    EXPECT_TRUE(f.cues().empty());
}

TEST(SoundPluginListener, FollowsTheOwnUnitAt1Point8MetresWhateverTheFloor) {
    SoundFixture f;
    // A height that would show at once in the expected position if it were added to the ear's 1.8.
    f.match.unit(me).height = 300;
    f.match.place(me, {2.0f, 5.0f});
    f.start();
    // The ground's y becomes the world's negative z: (2, 5) on the map is heard from x 2 and z -5.
    EXPECT_EQ(f.app.world().resource<wc3::Listener>().position, (glm::vec3{2.0f, 1.8f, -5.0f}));
}

TEST(SoundPluginListener, AStillUnitMarksTheListenerChangedOnlyOnce) {
    SoundFixture f;
    f.app.init_resource<ListenerChanges>().add_systems(Last, count_listener_changes);
    f.start();
    f.frames(10);
    // One change over the start and ten more frames: the position may be written only when it
    // differs from the one held.
    EXPECT_EQ(f.app.world().resource<ListenerChanges>().count, 1);
}

TEST(SoundPluginListener, HearsTheSpectatedTeammateAndReturnsToTheOwnUnit) {
    SoundFixture f;
    f.match.place(me, {1.0f, 1.0f});
    f.match.add_unit(ally, {6.0f, -3.0f}, 0);
    f.app.init_resource<Spectating>();
    f.start();
    EXPECT_EQ(f.app.world().resource<wc3::Listener>().position, (glm::vec3{1.0f, 1.8f, -1.0f}));
    // Both fields are set before the frame: the death and the teammate watched. The ally at (6,
    // -3) then gives x 6 and z 3.
    f.app.world().resource<Spectating>().died_at = 1.0f;
    f.app.world().resource<Spectating>().watched = ally;
    f.frame();
    EXPECT_EQ(f.app.world().resource<wc3::Listener>().position, (glm::vec3{6.0f, 1.8f, 3.0f}));
    // A default `Spectating` stands for being alive again, and one frame is enough to return.
    f.app.world().resource<Spectating>() = Spectating{};
    f.frame();
    EXPECT_EQ(f.app.world().resource<wc3::Listener>().position, (glm::vec3{1.0f, 1.8f, -1.0f}));
}

TEST(SoundPluginListener, NoSessionLeavesNoListener) {
    SoundFixture f;
    f.start();
    // Makes sure there was a position to lose; without it the last check would also pass if the
    // listener had never been set.
    ASSERT_TRUE(f.app.world().resource<wc3::Listener>().position);
    f.net().session.reset();
    f.frame();
    EXPECT_EQ(f.app.world().resource<wc3::Listener>().position, std::nullopt);
}

TEST(SoundPluginStays, VoiceAndBackdropStartAfreshEachStayWhileThePlaylistCarriesOver) {
    SoundFixture f(quiet_plugin(77));
    f.start(AppState::Town);
    // Voice, backdrop and playlist all get values that differ from their start values, so a reset
    // and a carry-over can be told apart.
    f.app.world().resource<Voice>() = Voice{4.0f, 12345};
    f.app.world().resource<Backdrop>().started = true;
    f.app.world().resource<Playlist>() = Playlist{2, 999};
    f.go(AppState::Lobby);
    f.go(AppState::Match);
    EXPECT_EQ(f.app.world().resource<Voice>(), Voice{});
    // Pins the start value itself; the comparison with `Voice{}` above would hold for whatever
    // default the type had.
    EXPECT_EQ(f.app.world().resource<Voice>().random, 0x9E3779B9u);
    EXPECT_FALSE(f.app.world().resource<Backdrop>().started);
    // Neither the seed 77 nor the empty first field comes back, so entering the match does not
    // seed the playlist again.
    EXPECT_EQ(f.app.world().resource<Playlist>(), (Playlist{2, 999}));
}

TEST(SoundPluginStays, ThePlaylistStartsFromTheGivenSeed) {
    SoundFixture f(quiet_plugin(77));
    // Read before `start`, so the seed is in place as soon as the plugin is built.
    EXPECT_EQ(f.app.world().resource<Playlist>(), (Playlist{std::nullopt, 77}));
}

TEST(PlaylistSeed, IsTheClocksNanosecondsPlusOneAndOneBefore1970) {
    using std::chrono::nanoseconds;
    using std::chrono::seconds;
    using std::chrono::system_clock;
    // Only the nanoseconds within the second count: 3 s and 41 ns give 42, and a whole second
    // gives 1. The added one keeps the seed from being zero, and the largest, 1,000,000,000, still
    // fits 32 bits. Times before the epoch give 1 whatever their fraction.
    const struct {
        system_clock::time_point at;
        std::uint32_t seed;
    } cases[] = {
        {system_clock::time_point{seconds(1'700'000'000)}, 1},
        {system_clock::time_point{seconds(1'700'000'000) + nanoseconds(999'999'999)},
         1'000'000'000},
        {system_clock::time_point{seconds(3) + nanoseconds(41)}, 42},
        {system_clock::time_point{seconds(-5)}, 1},
        {system_clock::time_point{nanoseconds(-1)}, 1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(playlist_seed_at(c.at), c.seed) << c.at.time_since_epoch().count();
    }
}

/// The sound plugin over the built-in sounds with the buttons.
class ButtonClicks : public ::testing::Test {
protected:
    ButtonClicks() : f(SoundPlugin{}, false) {
        // The buttons join after the sound plugin, and one frame runs before the first test click
        // so that the app has settled.
        f.app.add_plugins(ButtonPlugin{});
        f.app.world().init_resource<input::InputState>();
        f.frame();
    }
    // Plays a whole click by hand: the pointer hovers, then press and release each get a frame of
    // their own. The mouse state and the pointer event are changed together, so systems reading
    // either one see the same click.
    void click(Entity e) {
        World& world = f.app.world();
        *world.get_mut<ui::Interaction>(e) = ui::Interaction::Hovered;
        world.resource<input::InputState>().mouse_buttons.press(input::mouse_buttons::left);
        world.trigger_target(ui::Pointer<ui::Press>{{}, ui::Press{ui::PointerButton::Primary}}, e);
        f.frame();
        world.resource<input::InputState>().mouse_buttons.release(input::mouse_buttons::left);
        world.trigger_target(ui::Pointer<ui::Release>{{}, ui::Release{ui::PointerButton::Primary}},
                             e);
        f.frame();
    }
    Entity button(UiButton made = {}) {
        return f.app.world().spawn(ui::Node{}, made, ui::Interaction::None);
    }
    SoundFixture f;
};

TEST_F(ButtonClicks, AnEnabledButtonClicksAudiblyASilentOrDisabledOneDoesNot) {
    click(button());
    // Taking the cues here matters for the end of the test, where the list must be empty after the
    // two quiet clicks.
    const std::vector<wc3::SoundCue> heard = f.cues();
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(heard[0].name, "InterfaceClick");
    EXPECT_EQ(heard[0].channel, wc3::SoundChannel::Interface);
    EXPECT_EQ(heard[0].volume, 1.0f);
    EXPECT_EQ(heard[0].position, std::nullopt);
    click(button(UiButton{"not yet", false}));
    click(button(UiButton{std::nullopt, true}));
    EXPECT_TRUE(f.cues().empty());
}

}  // namespace sound_plugin_test
}  // namespace
}  // namespace vornhall::play::sound::test
