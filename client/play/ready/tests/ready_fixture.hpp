#pragma once
// Test support for the ready check: the ready plugin beside the world input (`InputWorld`)
// over a `MatchFixture` match before the gates (tick 1000, gates at 1300), the player's hero
// (unit 1, "Ana", team 0) at the origin, a teammate (2, "Cleric") and an opponent (3, "Bo"),
// a camera looking down the plan's x axis, the session's outgoing messages caught, a sounds
// record with a click, and the ready buttons the test places. Header-only, so the benchmark
// uses it too.
//
//     ReadyWorld r;
//     const ecs::Entity lever = r.button(0, {4.0f, 0.0f});
//     r.start();
//     r.point_at(lever);
//     r.click();
//     EXPECT_EQ(r.ready_requests(), 1u);

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/play/input/tests/support/input_world.hpp"
#include "client/play/ready/ready.hpp"
#include "client/play/ready/ready_internal.hpp"
#include "client/play/shared/sounds_record.hpp"
#include "client/tests/support/tick_events.hpp"
#include "client/wc3/model/records.hpp"
#include "net/connection.hpp"
#include "protocol/client_messages.hpp"
#include "protocol/server_messages.hpp"
#include "session/receive.hpp"

namespace vornhall::play::test {

/// The notice lines' texts in `world`, top to bottom.
inline std::vector<std::string> notice_texts(ecs::World& world) {
    std::vector<std::pair<std::uint64_t, std::string>> found;
    for (auto [line, text] : world.query<const NoticeLine&, const ui::Text&>()) {
        found.emplace_back(line.slot, text.value);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& [slot, text] : found) {
        out.push_back(std::move(text));
    }
    return out;
}

class ReadyWorld {
public:
    static constexpr std::uint64_t now_tick = 1000;
    static constexpr std::uint64_t gates_tick = 1300;
    static constexpr std::uint16_t teammate = units::ally;
    static constexpr std::uint16_t opponent = units::enemy;

    ReadyWorld() {
        w.m.newest.tick = now_tick;
        w.m.newest.phase = protocol::MatchPhase{protocol::phase::Preparation{gates_tick}};
        w.m.roster.units[0].name = "Ana";
        w.m.add_unit(opponent, {20.0f, 6.0f}, 1, classes::mage);
        w.m.roster.units.back().name = "Bo";
        w.m.add_unit(teammate, {-2.0f, 1.0f}, 0, classes::warrior);
        w.m.roster.units.back().name = "Cleric";
    }

    /// Builds the app; the buttons placed so far exist from the first frame.
    void start() {
        w.more_plugins = [this](ecs::App& app) {
            auto record = std::make_shared<content::sounds::ResolvedSounds>();
            record->click = "interface_click";
            app.insert_resource(Sounds{std::move(record)});
            if (with_ready_check) {
                app.add_plugins(ReadyPlugin{});
            }
            for (const auto& [team, point, elevation] : pending_) {
                buttons.push_back(spawn_button(app.world(), team, point, elevation));
            }
        };
        w.start();
        net::NewConnection made = net::new_connection();
        ends_.emplace(std::move(made.ends));
        w.net().session->connection = std::move(made.connection);
        // From 14 m behind the hero and 8 m up, looking along the plan's x axis (east).
        w.look_from({-14.0f, 8.0f, 0.0f}, {6.0f, 0.0f, 0.0f});
        w.frame();
    }

    /// Places a ready button of `team` at `point` of the plan (before `start`); its index
    /// in `buttons`.
    std::size_t button(std::uint8_t team, content::Vec2 point, float elevation = 0.0f) {
        pending_.push_back({team, point, elevation});
        return pending_.size() - 1;
    }
    /// Places a ready button in the running app.
    ecs::Entity add_button(std::uint8_t team, content::Vec2 point, float elevation = 0.0f) {
        buttons.push_back(spawn_button(w.world(), team, point, elevation));
        return buttons.back();
    }

    /// Moves the pointer onto the middle of button `entity`.
    void point_at(ecs::Entity entity) {
        const ReadyButton& at = *w.world().get<ReadyButton>(entity);
        w.point(w.screen_of(plan_to_world(at.point, at.elevation + 0.6f)));
    }
    /// A left click completed in the next frame, as the orbit camera reports it.
    void click() {
        w.res<Orbit>().left_click = true;
        w.frame();
        w.res<Orbit>().left_click = false;
    }

    /// The server's events of one tick, read in the next frame.
    void hear(std::vector<protocol::SimEvent> events, std::uint64_t tick = now_tick) {
        w.world().write_message(client::test::tick_event(tick, std::move(events)));
    }

    /// The server's tick now, as the session's clock tells it.
    [[nodiscard]] double server_tick() {
        return session::server_tick_now(*w.net().session, w.m.now).second;
    }

    /// How many ready requests the session sent since the last call.
    std::size_t ready_requests() {
        static const std::vector<std::uint8_t> ready_bytes =
            protocol::encode_client_message(protocol::ClientMessage{protocol::client::Ready{}});
        std::size_t count = 0;
        for (;;) {
            auto polled = ends_->outbound.try_receive();
            auto* message = std::get_if<net::OutgoingMessage>(&polled);
            if (message == nullptr) {
                return count;
            }
            count += message->bytes == ready_bytes ? 1 : 0;
        }
    }

    /// The lines' texts, top to bottom.
    std::vector<std::string> lines() { return notice_texts(w.world()); }

    /// The game menu's state, made when the test first asks for it.
    [[nodiscard]] toolkit::menu::MenuState& menu() {
        w.world().init_resource<toolkit::menu::MenuState>();
        return w.res<toolkit::menu::MenuState>();
    }
    [[nodiscard]] Readiness& readiness() { return w.res<Readiness>(); }
    [[nodiscard]] Notices& notices() { return w.res<Notices>(); }

    InputWorld w;
    std::vector<ecs::Entity> buttons;
    /// Whether the app gets the ready plugin (the benchmark's floor has none).
    bool with_ready_check = true;

private:
    struct Pending {
        std::uint8_t team = 0;
        content::Vec2 point;
        float elevation = 0.0f;
    };

    static ecs::Entity spawn_button(ecs::World& world, std::uint8_t team, content::Vec2 point,
                                    float elevation) {
        const glm::vec3 at = plan_to_world(point, elevation);
        return world.spawn(ReadyButton{"death", point, elevation, team},
                           transform::Transform::from_xyz(at.x, at.y, at.z));
    }

    std::vector<Pending> pending_;
    std::optional<net::TransportEnds> ends_;
};

}  // namespace vornhall::play::test
