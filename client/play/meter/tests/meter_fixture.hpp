#pragma once
// The meter with its panel in the floating texts' headless app: the visuals, the icon cache
// and the layout editor's resources beside it; `drawn` lays the panel out on the 960 × 540
// surface with the layout plugin, so drags move it for real.
//
//     MeterApp m;
//     m.enter(AppState::Match, 1);
//     m.send_at(40, {hit(1, 9, 100)});
//     m.frame();

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/input/input_plugin.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/play/combat_text/tests/combat_text_fixture.hpp"
#include "client/play/meter/meter.hpp"
#include "client/play/shared/prelude.hpp"
#include "client/tests/support/tick_events.hpp"
#include "client/toolkit/hud_placement.hpp"
#include "client/toolkit/icon_cache.hpp"
#include "client/toolkit/menu_state.hpp"
#include "content/visuals/visuals.hpp"

namespace vornhall::play::meter::test {

/// What one shown row says: every text of the row in order (label, crit share when there is
/// one, amount, share) and the bar's width in percent.
struct RowSeen {
    std::vector<std::string> texts;
    float bar_percent = 0.0f;
    bool operator==(const RowSeen&) const = default;
};

class MeterApp : public combat_text::test::TextApp {
public:
    explicit MeterApp(bool drawn = false)
        : TextApp(drawn, [drawn](ecs::App& app) {
              app.world().insert_resource(content::visuals::Visuals{});
              app.world().init_resource<Icons>();
              if (drawn) {
                  app.world().init_resource<toolkit::menu::MenuState>();
                  app.add_plugins(LayoutPlugin{});
              } else {
                  app.world().init_resource<Dragged>();
                  app.world().init_resource<Picked>();
                  app.world().init_resource<ui::UiScale>();
              }
              app.add_plugins(MeterPlugin{});
          }) {}

    /// Enters `state` with the player seated as `own`; the town's session in the town.
    void enter(AppState state, std::optional<std::uint16_t> own) {
        go(state);
        seat(own);
        net().session->match.world->town = state == AppState::Town;
        frame();
    }
    /// The combat events of server tick `tick` (taken in the next frame).
    void send_at(std::uint64_t tick, std::vector<protocol::SimEvent> events) {
        world().write_message(client::test::tick_event(tick, std::move(events)));
    }

    /// Replaces the meter between frames, as the panel's observers do, so that the next
    /// frame sees it changed.
    void put(Meter meter) {
        world().increment_change_tick();
        world().insert_resource(std::move(meter));
    }

    template <class Marker>
    ecs::Entity the() {
        const std::vector<ecs::Entity> found = vornhall::test::entities_with<Marker>(world());
        EXPECT_EQ(found.size(), 1u);
        return found.empty() ? ecs::Entity::null() : found.front();
    }
    template <class Marker>
    std::string text() {
        return world().get<ui::Text>(the<Marker>())->value;
    }
    [[nodiscard]] bool is_panel_shown() {
        return world().get<transform::Visibility>(the<MeterPanel>())->mode ==
               transform::Visibility::Mode::Inherited;
    }
    /// The tab button of `list`.
    ecs::Entity tab(Shown list) {
        for (auto [entity, tab] : world().query<ecs::Entity, const MeterTab&>()) {
            if (tab.list == list) {
                return entity;
            }
        }
        return ecs::Entity::null();
    }
    /// The button of the title bar whose label reads `label` ("Reset", "×").
    ecs::Entity button(const std::string& label) {
        for (auto [entity, text] : world().query<ecs::Entity, const ui::Text&>()) {
            if (text.value == label) {
                return world().parent_of(entity);
            }
        }
        return ecs::Entity::null();
    }
    ecs::Entity title_bar() { return world().children_of(the<MeterPanel>()).front(); }
    void click(ecs::Entity target, ui::PointerButton with = ui::PointerButton::Primary) {
        world().trigger_target(ui::Pointer<ui::Click>{{}, ui::Click{with}}, target);
    }

    /// The body's children: its rows, or the empty list's text.
    std::vector<ecs::Entity> body_children() {
        const std::span<const ecs::Entity> children = world().children_of(the<MeterBody>());
        return {children.begin(), children.end()};
    }
    /// The shown rows, top to bottom.
    std::vector<RowSeen> rows() {
        std::vector<RowSeen> seen;
        for (ecs::Entity row : body_children()) {
            RowSeen one;
            for (ecs::Entity part : world().children_of(row)) {
                if (const ui::Text* text = world().get<ui::Text>(part)) {
                    one.texts.push_back(text->value);
                } else if (world().get<ui::BackgroundColor>(part) != nullptr) {
                    one.bar_percent = world().get<ui::Node>(part)->width.value;
                }
                // NOTE: the label sits in a box of its own that cuts it short.
                for (ecs::Entity inner : world().children_of(part)) {
                    if (const ui::Text* text = world().get<ui::Text>(inner)) {
                        one.texts.push_back(text->value);
                    }
                }
            }
            seen.push_back(std::move(one));
        }
        return seen;
    }
};

}  // namespace vornhall::play::meter::test
