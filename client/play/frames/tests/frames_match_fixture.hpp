#pragma once
// The unit frames in a match: the frames and cast bar plugins in a headless app whose session
// plays the cast checks' match fixture as unit 1, so a test shapes the newest snapshot and
// the roster by hand, runs frames and reads what the frame systems wrote.
//
//     FramesMatch m;
//     m.match.unit(units::me).health = 750;
//     m.frame();
//     EXPECT_EQ(m.text_of<FrameHealthText>(player), "750 / 1000");

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/app/time.hpp"

#include "client/online/net_plugin.hpp"
#include "client/online/net_state.hpp"
#include "client/play/castbar/cast_tracking.hpp"
#include "client/play/frames/tests/frames_fixture.hpp"
#include "client/play/input/tests/support/match_fixture.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/shared/shared.hpp"
#include "client/tests/support/tick_events.hpp"

namespace vornhall::play::test {

namespace subjects {
inline constexpr FrameSubject player{FrameKind::Player, 0};
inline constexpr FrameSubject target{FrameKind::Target, 0};
inline constexpr FrameSubject target_of_target{FrameKind::TargetOfTarget, 0};
inline constexpr FrameSubject focus{FrameKind::Focus, 0};
inline constexpr FrameSubject pet{FrameKind::Pet, 0};
inline constexpr FrameSubject party(std::size_t n) { return {FrameKind::Party, n}; }
inline constexpr FrameSubject enemy(std::size_t n) { return {FrameKind::Zizor, n}; }
}  // namespace subjects

class FramesMatch : public FramesApp {
public:
    /// The match as the session holds it until `start`; tests add units and content first.
    /// `more` may add plugins and resources before the first frame.
    explicit FramesMatch(content::ClassId hero = classes::mage,
                         const std::function<void(ecs::App&)>& more = {})
        : FramesApp([this, &more](ecs::App& made) {
              made.add_message<online::ServerEvent>();
              made.add_plugins(CastBarPlugin{});
              clock = &ecs::use_manual_clock(made);
              if (more) {
                  more(made);
              }
          }),
          match(hero) {}

    /// Moves the pack into `Content` (add content before) and enters the match.
    void start() {
        app.insert_resource(Content{std::make_shared<const content::Pack>(std::move(match.pack))});
        net().session = std::move(match.sync());
        net().clocks.monotonic = [this] { return match.now; };
        go(AppState::Match);
        frame();
    }
    /// Publishes the fixture's match into the session and runs one frame of `seconds`.
    void frame(double seconds = 1.0 / 60.0) {
        match.advance(seconds);
        session::GameSession& live = *net().session;
        live.match.snapshots.clear();
        if (match.with_snapshot) {
            live.match.snapshots.push(match.newest);
        }
        live.match.roster = match.with_roster ? std::optional(match.roster) : std::nullopt;
        clock->advance(std::chrono::duration_cast<ecs::Duration>(
            std::chrono::duration<double>(seconds)));
        app.update();
    }
    /// Sends one batch of combat events, read in the next frame.
    void events(std::vector<protocol::SimEvent> batch) {
        world().write_message(client::test::tick_event(match.newest.tick, std::move(batch)));
    }

    [[nodiscard]] online::NetState& net() { return world().resource<online::NetState>(); }
    void target(std::optional<std::uint16_t> unit) { world().resource<Target>().unit = unit; }

    /// The entity with `Marker` whose subject is `subject`.
    template <class Marker>
    [[nodiscard]] ecs::Entity of(FrameSubject subject) {
        for (auto [entity, marker] : world().query<ecs::Entity, const Marker&>()) {
            if (marker.subject == subject) {
                return entity;
            }
        }
        return ecs::Entity::null();
    }
    template <class Marker>
    [[nodiscard]] std::string text_of(FrameSubject subject) {
        const ui::Text* text = world().get<ui::Text>(of<Marker>(subject));
        return text != nullptr ? text->value : "<none>";
    }
    [[nodiscard]] float width_of(ecs::Entity entity) {
        return world().get<ui::Node>(entity)->width.value;
    }
    template <class C>
    [[nodiscard]] const C& get(ecs::Entity entity) {
        return *world().get<C>(entity);
    }

    MatchFixture match;
    /// Set by the first frame's setup, before the members are (no initialiser here).
    ecs::ManualClock* clock;
};

}  // namespace vornhall::play::test
