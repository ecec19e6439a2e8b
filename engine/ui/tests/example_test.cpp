// The README's example: a small sign-in form built by a start-up system, typed into and
// submitted with Enter, headless.

#include <string>

#include <gtest/gtest.h>

#include "engine/app/testing.hpp"
#include "engine/input/input_plugin.hpp"
#include "engine/ui/ui_plugin.hpp"

namespace vornhall::ui {
namespace {
namespace example_test {

using namespace vornhall::ecs;

/// What the form sent (resource).
struct SentEmail {
    std::string value;
};

// Runs as a Startup system, so the form exists after the first update. Commands hands back the
// panel's id at once, which lets the label and the field name it as their parent in the same call.
void spawn_sign_in(Commands cmds) {
    Node panel;
    panel.flex_direction = FlexDirection::Column;
    panel.padding = UiRect::all(px(16));
    panel.row_gap = px(8);
    Entity root = cmds.spawn(panel, BackgroundColor{hex(0x202830)}, BorderRadius::all(px(8))).id();
    cmds.spawn(Text{"E-mail"}, TextFont{{}, 14.0f, FontWeight::Normal}).set_parent(root);
    TextInput email;
    email.placeholder = "name@example.com";
    // The observer sits on this field's own entity and copies the submitted text into SentEmail,
    // where the test reads it.
    cmds.spawn(email, Node{}, AutoFocus{}, Name{"email"})
        .set_parent(root)
        .observe(
            [](Trigger<TextInputSubmitted> t, ResMut<SentEmail> sent) { sent->value = t->value; });
}

TEST(UiExample, SignInFormTakesTypingAndSubmits) {
    App app;
    app.add_plugins(input::InputPlugin{}, UiPlugin{});
    app.init_resource<SentEmail>().add_systems(Startup, spawn_sign_in);
    app.world().insert_resource(UiSurface{glm::vec2(400.0f, 300.0f), 1.0f});
    // The first update spawns the form, gives the field its focus and lays it out; the lookup by
    // name below depends on it.
    app.update();
    const Entity field = find_named(app.world(), "email");
    ASSERT_FALSE(field.is_null());
    EXPECT_EQ(app.world().resource<InputFocus>().entity, field);
    // Events queued here wait for the next update. The text goes in before Enter, so the
    // submission carries the whole address.
    auto& pending = app.world().resource<input::PendingInput>().events;
    pending.push_back(input::TextInput{"kim@example.com"});
    pending.push_back(input::KeyboardInput{input::KeyCode::Enter,
                                           input::named_key(input::NamedKey::Enter),
                                           input::ButtonState::Pressed});
    app.update();
    EXPECT_EQ(app.world().resource<SentEmail>().value, "kim@example.com");
    // The field spans the panel's content box, one line high.
    const ComputedNode& node = *app.world().get<ComputedNode>(field);
    // The panel's 16 px padding on both sides leaves 400 - 32 = 368 px.
    EXPECT_EQ(node.size.x, 400.0f - 32.0f);
}

}  // namespace example_test
}  // namespace
}  // namespace vornhall::ui
