#include "client/toolkit/toast.hpp"

#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "engine/app/time.hpp"
#include "engine/ecs/hierarchy.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/transform/transform.hpp"
#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"
#include "engine/ui/ui_plugin.hpp"

#include "client/base/states.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/tests/toolkit_fixtures.hpp"

namespace vornhall::toolkit {
namespace {
namespace toast_test {

using namespace ecs;
using Mode = transform::Visibility::Mode;
using toast::Column;
using toast::Showing;

/// An app with the toasts and the appear chain, whose frames last 50 ms of real time each.
class Toasts : public ::testing::Test {
protected:
    void SetUp() override { restart(); }
    /// A fresh app: no toasts, entity ids from the start.
    void restart() {
        owned = std::make_unique<App>();
        owned->add_plugins(MinimalPlugins{}, AppearPlugin{}, ToastPlugin{});
        test::use_fixed_step(*owned, std::chrono::milliseconds(50));
        owned->update();
    }
    World& world() { return owned->world(); }

    void send(std::string text, base::ToastKind kind = base::ToastKind::Info,
              float seconds = 5.0f) {
        world().write_message(base::Toast{std::move(text), seconds, kind});
    }
    /// Every toast root, in entity order.
    std::vector<Entity> toasts() {
        std::vector<Entity> out;
        for (auto [e, showing] : world().query<Entity, const Showing&>()) {
            (void)showing;
            out.push_back(e);
        }
        std::ranges::sort(out);
        return out;
    }
    const Showing& showing(Entity e) { return *world().get<Showing>(e); }
    std::string text_of(Entity toast) {
        for (Entity child : world().children_of(toast)) {
            if (const ui::Text* text = world().get<ui::Text>(child)) {
                return text->value;
            }
        }
        return "<none>";
    }
    /// The toasts that are live (time left and not hidden).
    std::vector<Entity> live() {
        std::vector<Entity> out;
        for (Entity e : toasts()) {
            if (showing(e).seconds_left > 0.0f &&
                world().get<transform::Visibility>(e)->mode != Mode::Hidden) {
                out.push_back(e);
            }
        }
        return out;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            owned->update();
        }
    }

    std::unique_ptr<App> owned;
};

TEST_F(Toasts, TheColumnStandsAloneAndIgnoresThePointer) {
    std::vector<Entity> columns;
    for (auto [e, column] : world().query<Entity, const Column&>()) {
        (void)column;
        columns.push_back(e);
    }
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_EQ(world().get<Name>(columns[0])->value, "toasts");
    EXPECT_EQ(*world().get<ui::Pickable>(columns[0]), ui::Pickable::ignore());

    send("Rating 1520 (+12)", base::ToastKind::Good);
    frames(1);
    ASSERT_EQ(toasts().size(), 1u);
    const Entity toast = toasts()[0];
    EXPECT_EQ(world().parent_of(toast), columns[0]);
    EXPECT_EQ(text_of(toast), "Rating 1520 (+12)");
    // Clicks and hovers pass through the toast and its text.
    EXPECT_EQ(*world().get<ui::Pickable>(toast), ui::Pickable::ignore());
    for (Entity child : world().children_of(toast)) {
        EXPECT_EQ(*world().get<ui::Pickable>(child), ui::Pickable::ignore());
        // The fade-in scales the alpha only.
        const ui::Color color = world().get<ui::TextColor>(child)->color;
        const ui::Color good = toast::kind_color(base::ToastKind::Good);
        EXPECT_EQ(glm::vec3(color.r, color.g, color.b), glm::vec3(good.r, good.g, good.b));
    }
}

TEST_F(Toasts, AFifthInfoToastDismissesTheLowestEntity) {
    for (int i = 0; i < 4; ++i) {
        send("news " + std::to_string(i));
        frames(1);
    }
    const std::vector<Entity> first_four = toasts();
    ASSERT_EQ(live().size(), 4u);

    send("news 4");
    frames(1);
    // The oldest is dismissed and fading out while the fifth fades in.
    EXPECT_EQ(live().size(), 4u);
    EXPECT_LE(showing(first_four[0]).seconds_left, 0.0f);
    EXPECT_EQ(toasts().size(), 5u);
    frames(7);
    EXPECT_FALSE(world().is_alive(first_four[0]));
    EXPECT_EQ(toasts().size(), 4u);
}

TEST_F(Toasts, DismissalTakesTheMildestKindFirst) {
    struct Case {
        std::vector<base::ToastKind> shown;
        base::ToastKind arriving;
        std::size_t dismissed;  ///< index into `shown`
    };
    using K = base::ToastKind;
    const std::vector<Case> cases = {
        // Never a `Good` or `Bad` one while an `Info` one is live; ties go to the lower entity.
        {{K::Good, K::Info, K::Good, K::Info}, K::Bad, 1},
        {{K::Bad, K::Good, K::Bad, K::Good}, K::Info, 1},
        // An unknown kind is dismissed after `Bad`.
        {{static_cast<K>(7), K::Bad, K::Bad, static_cast<K>(9)}, K::Info, 1},
    };
    for (const Case& c : cases) {
        restart();
        for (base::ToastKind kind : c.shown) {
            send("shown", kind);
            frames(1);
        }
        const std::vector<Entity> before = toasts();
        ASSERT_EQ(before.size(), 4u);
        send("arriving", c.arriving);
        frames(1);
        for (std::size_t i = 0; i < before.size(); ++i) {
            EXPECT_EQ(showing(before[i]).seconds_left <= 0.0f, i == c.dismissed)
                << "toast " << i << " arriving kind " << static_cast<int>(c.arriving);
        }
    }
}

TEST_F(Toasts, ThreeMessagesInOneFrameDismissOnlyOne) {
    for (int i = 0; i < 4; ++i) {
        send("old " + std::to_string(i));
        frames(1);
    }
    send("new 0");
    send("new 1");
    send("new 2");
    frames(1);
    EXPECT_EQ(toasts().size(), 7u);
    EXPECT_EQ(live().size(), 6u);
    // The new ones stand in the order they were written.
    const std::vector<Entity> all = toasts();
    EXPECT_EQ(text_of(all[4]), "new 0");
    EXPECT_EQ(text_of(all[6]), "new 2");
}

TEST_F(Toasts, ExpireOnRealTimeWhileTheGameClockIsPaused) {
    world().get_resource<Time>()->pause();
    send("Stopped saving the video.");
    frames(1);
    const Entity toast = toasts().at(0);
    // 5 s of 50 ms frames: the hide request comes in the frame that reaches 5 s.
    frames(98);
    EXPECT_EQ(live().size(), 1u);
    frames(2);
    EXPECT_TRUE(live().empty());
    EXPECT_TRUE(world().is_alive(toast));
    // The fade-out takes 0.25 s; the toast goes in the frame after it has finished.
    frames(2);
    EXPECT_TRUE(world().is_alive(toast));
    frames(4);
    EXPECT_FALSE(world().is_alive(toast));
}

TEST_F(Toasts, EmptyTextsAndUnusableTimesStillComeAndGo) {
    send("");
    send("never seen", base::ToastKind::Bad, 0.0f);
    send("never seen", base::ToastKind::Bad, -3.0f);
    send("never seen", base::ToastKind::Bad, std::numeric_limits<float>::quiet_NaN());
    frames(1);
    ASSERT_EQ(toasts().size(), 4u);
    const Entity empty = toasts()[0];
    EXPECT_EQ(text_of(empty), "");
    frames(3);
    // The ones without a usable time are gone before they were ever shown.
    EXPECT_EQ(toasts(), std::vector<Entity>{empty});
    frames(110);
    EXPECT_TRUE(toasts().empty());
}

/// The toasts laid out on a 1280 by 720 window, with the program's states.
class ToastLayout : public ::testing::Test {
protected:
    void SetUp() override {
        app.add_plugins(MinimalPlugins{}, input::InputPlugin{}, ui::UiPlugin{});
        base::add_app_states(app);
        app.add_plugins(AppearPlugin{}, ToastPlugin{});
        app.world().insert_resource(ui::UiSurface{glm::vec2(1280.0f, 720.0f), 1.0f});
        test::use_fixed_step(app, std::chrono::milliseconds(50));
        app.update();
    }
    /// The toast showing `text`.
    Entity toast(std::string_view text) {
        for (auto [e, showing] : app.world().query<Entity, const Showing&>()) {
            (void)showing;
            for (Entity child : app.world().children_of(e)) {
                if (const ui::Text* shown = app.world().get<ui::Text>(child);
                    shown != nullptr && shown->value == text) {
                    return e;
                }
            }
        }
        return Entity::null();
    }
    const ui::ComputedNode& computed(Entity e) { return *app.world().get<ui::ComputedNode>(e); }
    const ui::TextLayoutInfo& text_layout(Entity toast) {
        return *app.world().get<ui::TextLayoutInfo>(app.world().children_of(toast)[0]);
    }
    void go(base::AppState state) {
        app.world().resource<NextState<base::AppState>>().set(state);
        app.update();
    }

    App app;
};

TEST_F(ToastLayout, ALongTextWrapsWithin420AndTheToastStaysCentred) {
    const std::string long_text =
        "Patch 1.4 is live: new talents for every class, two arenas reworked and the "
        "notice board has the full notes";
    app.world().write_message(base::Toast{long_text, 5.0f, base::ToastKind::Info});
    app.world().write_message(base::Toast{"Bo is online", 5.0f, base::ToastKind::Info});
    for (int i = 0; i < 6; ++i) {
        app.update();
    }
    const Entity wide = toast(long_text);
    const Entity narrow = toast("Bo is online");
    ASSERT_NE(wide, Entity::null());
    ASSERT_NE(narrow, Entity::null());

    // The long one grows to its maximum and wraps at word boundaries inside its padding.
    EXPECT_FLOAT_EQ(computed(wide).size.x, 420.0f);
    EXPECT_GE(text_layout(wide).line_count, 2u);
    EXPECT_LE(text_layout(wide).size.x, 420.0f - 2.0f * 14.0f + 0.5f);
    EXPECT_GT(computed(wide).size.y, 2.0f * computed(narrow).size.y - 10.0f);
    // The short one fits its text on one line.
    EXPECT_LT(computed(narrow).size.x, 200.0f);
    EXPECT_EQ(text_layout(narrow).line_count, 1u);
    // Both, and their texts, are centred in the window, 96 below its top, the newest below.
    for (const Entity e : {wide, narrow}) {
        EXPECT_NEAR(computed(e).position.x, 640.0f, 0.5f);
        EXPECT_NEAR(computed(app.world().children_of(e)[0]).position.x, 640.0f, 0.5f);
    }
    EXPECT_NEAR(computed(wide).top_left().y, 96.0f, 0.5f);
    EXPECT_NEAR(computed(narrow).top_left().y,
                computed(wide).top_left().y + computed(wide).size.y + 4.0f, 0.5f);
}

TEST_F(ToastLayout, TheColumnAndItsToastsOutliveStateChanges) {
    app.world().write_message(base::Toast{"Signed in", 5.0f, base::ToastKind::Good});
    app.update();
    const Entity shown = toast("Signed in");
    ASSERT_NE(shown, Entity::null());
    for (const base::AppState state :
         {base::AppState::Lobby, base::AppState::Match, base::AppState::Lobby}) {
        go(state);
    }
    EXPECT_TRUE(app.world().is_alive(shown));
    std::size_t columns = 0;
    for (auto [e, column] : app.world().query<Entity, const Column&>()) {
        (void)column;
        EXPECT_EQ(app.world().parent_of(shown), e);
        ++columns;
    }
    EXPECT_EQ(columns, 1u);
}

}  // namespace toast_test
}  // namespace
}  // namespace vornhall::toolkit
