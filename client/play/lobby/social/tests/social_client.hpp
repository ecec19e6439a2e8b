#pragma once
// Test support for the social screens: the whole headless client in the scripted town over
// the socket-free outlet with the interface laid out on a 1280 × 800 surface and picked, so
// tests click the social panel, the unit menu and the invitation prompt with synthetic
// pointer events and read what the server heard. The friends list and the party can be
// seeded on both sides at once: in the session, which the unit menu reads, and in `Social`,
// which the panel reads.
//
//     SocialClient s;
//     ASSERT_TRUE(s.enter_town());
//     s.seed_friends({{7, "Kai", protocol::presence::Online{}}});
//     s.click(s.text("Kai"), input::mouse_buttons::right);

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/input_plugin.hpp"
#include "engine/input/input_state.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/online/tests/scripted_client.hpp"
#include "client/play/inspect/inspect.hpp"
#include "client/play/inspect/unit_menu.hpp"
#include "client/play/lobby/social/social.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/play/warm_up/tests/without_curtain.hpp"

namespace vornhall::play::test {

class SocialClient {
public:
    static constexpr glm::vec2 surface{1280.0f, 800.0f};

    explicit SocialClient(std::shared_ptr<const scripted::Scenario> scenario = town())
        : c(std::move(scenario), [](ecs::App& made) {
              made.add_plugins(input::InputPlugin{}, ui::UiPlugin{});
              made.world().insert_resource(ui::UiSurface{surface, 1.0f});
          }) {}

    /// The stock town: the player Ana (unit 1), Bo the mage (unit 2) and Cleric the priest
    /// (unit 3).
    static std::shared_ptr<const scripted::Scenario> town() {
        auto built = scripted::town_scenario(scripted::builtin_pack()).build();
        EXPECT_TRUE(built.has_value());
        return built ? *built : nullptr;
    }

    /// Connects, enters the town and waits for its roster and the units' entities; the
    /// loading curtain, which a headless client keeps until its time-out, is then taken away
    /// as if it had lifted, so that the keys reach the town.
    [[nodiscard]] bool enter_town() {
        c.app.go(AppState::Lobby);
        const bool is_in = c.app.settle() &&
                           c.play_until([&] { return c.app.state() == AppState::Town; }) &&
                           c.play_until([&] {
                               const UnitEntities* units = c.world().get_resource<UnitEntities>();
                               return session().match.roster.has_value() && units != nullptr &&
                                      units->units.size() >= 3;
                           });
        warm_up::test::take_curtains_away(c.world());
        return is_in;
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            c.step();
        }
    }

    [[nodiscard]] ecs::World& world() { return c.world(); }
    [[nodiscard]] session::GameSession& session() {
        return *c.world().resource<online::NetState>().session;
    }
    [[nodiscard]] Social& social() { return c.world().resource<Social>(); }
    [[nodiscard]] Inspecting& inspecting() { return c.world().resource<Inspecting>(); }

    /// The friends list as the server would have sent it, in the session and in `Social`.
    void seed_friends(std::vector<protocol::Friend> friends) {
        std::vector<Friend> shown;
        for (const protocol::Friend& listed : friends) {
            shown.push_back(Friend{listed.name, listed.id, listed.presence});
        }
        session().player_roster = protocol::server::Friends{std::move(friends)};
        social().friends = std::move(shown);
    }
    /// The party (none: not in one), in the session and in `Social`.
    void seed_party(std::optional<protocol::PartyInfo> party) {
        session().friends = party;
        social().party =
            party ? std::optional<Party>(Party{party->leader, party->members}) : std::nullopt;
    }

    void send(input::InputEvent event) {
        world().resource<input::PendingInput>().events.push_back(std::move(event));
    }
    /// Moves the pointer to `at` (physical pixels) and clicks `button` there.
    void click_at(glm::vec2 at, input::MouseButton button = input::mouse_buttons::left) {
        send(input::CursorMoved{at});
        step(2);
        send(input::MouseButtonInput{button, true});
        step();
        send(input::MouseButtonInput{button, false});
        step(2);
    }
    /// Clicks the middle of `entity` as laid out now.
    void click(ecs::Entity entity, input::MouseButton button = input::mouse_buttons::left) {
        ASSERT_FALSE(entity.is_null());
        click_at(rect(entity).center(), button);
    }
    /// The laid-out rectangle of `entity`, physical pixels.
    [[nodiscard]] ui::Rect rect(ecs::Entity entity) {
        return world().get<ui::ComputedNode>(entity)->rect();
    }

    /// The newest text entity showing `value`, or null.
    [[nodiscard]] ecs::Entity text(std::string_view value) {
        ecs::Entity found;
        for (auto [entity, shown] : world().query<ecs::Entity, const ui::Text&>()) {
            if (shown.value == value && (found.is_null() || found.to_bits() < entity.to_bits())) {
                found = entity;
            }
        }
        return found;
    }
    /// The first entity with `Marker`, or null.
    template <class Marker>
    [[nodiscard]] ecs::Entity first() {
        for (ecs::Entity entity : world().query<ecs::Entity, ecs::With<Marker>>()) {
            return entity;
        }
        return ecs::Entity::null();
    }
    template <class Marker>
    [[nodiscard]] std::size_t count() {
        return world().query<ecs::Entity, ecs::With<Marker>>().count();
    }

    /// The texts directly under `node` or one level below, in child order: a panel's lines.
    [[nodiscard]] std::vector<std::string> lines_under(ecs::Entity node) {
        std::vector<std::string> lines;
        for (const ecs::Entity child : world().children_of(node)) {
            if (const ui::Text* own = world().get<ui::Text>(child)) {
                lines.push_back(own->value);
                continue;
            }
            for (const ecs::Entity grandchild : world().children_of(child)) {
                if (const ui::Text* label = world().get<ui::Text>(grandchild)) {
                    lines.push_back(label->value);
                }
            }
        }
        return lines;
    }
    /// The open unit menu's title and entries as built, in order; empty without a menu.
    [[nodiscard]] std::vector<std::string> menu_lines() {
        const ecs::Entity root = first<MenuRoot>();
        if (root.is_null() || world().children_of(root).empty()) {
            return {};
        }
        return lines_under(world().children_of(root).front());
    }

    online::test::ScriptedClient c;
};

}  // namespace vornhall::play::test
