/*
 * Keeps the prompt on screen in step with the wish held in `menu::LeaveShuffle`. Writing the wish
 * marks the resource changed; `show_leave_prompt` answers a change by removing the old prompt and,
 * if a wish remains, spawning a fresh one. The buttons and the dismissal run `leave` or `stay` as
 * one-shot systems, which clear the wish but do not touch the prompt, so it goes when
 * `show_leave_prompt` next runs.
 */
#include "client/play/scoreboard/leave_shuffle.hpp"

#include <string>

#include "engine/ui/node.hpp"
#include "engine/ui/text.hpp"

#include "client/base/play_set.hpp"
#include "client/base/states.hpp"
#include "client/play/shared/answer_prompt.hpp"
#include "client/play/scoreboard/scoreboard.hpp"
#include "client/toolkit/appear.hpp"
#include "client/toolkit/button.hpp"
#include "client/toolkit/window.hpp"

namespace vornhall::play {

using namespace vornhall::ecs;

namespace {

void clear_leave_shuffle(Commands cmds);

/// Queues the whole prompt; it does not depend on which leave waits.
void spawn_leave_prompt(Commands& cmds);

constexpr float prompt_width = 460.0f;
constexpr ui::Color body_colour = ui::srgba(0.75f, 0.72f, 0.62f, 1.0f);

}  // namespace

void LeaveShufflePlugin::build(App& app) const {
    app.init_resource<menu::LeaveShuffle>()
        .add_systems(OnExit{InWorld{}}, clear_leave_shuffle)
        .add_systems(Update, system(show_leave_prompt).in_set(PlaySet::Present));
}

void show_leave_prompt(ResMut<menu::LeaveShuffle> leave, Res<scoreboard::ShuffleStanding> standing,
                       Query<Entity, With<leave_shuffle::Prompt>> prompts, Commands cmds) {
    const bool is_running = standing->table && !standing->table->over;
    // The wish is tested through `get()` first because a write through `->` marks the resource
    // changed. Resetting it unconditionally would defeat the early return below in every frame
    // without a running shuffle.
    if (leave.get().wish && !is_running) {
        leave->wish.reset();
    }
    if (!leave.is_changed()) {
        return;
    }
    // Old prompts go before a new one is queued, so a wish written twice, say `LeaveMatch` and
    // then `ExitGame`, still ends with one prompt.
    for (const Entity prompt : prompts) {
        cmds.entity(prompt).despawn();
    }
    if (leave.get().wish) {
        spawn_leave_prompt(cmds);
    }
}

namespace leave_shuffle {

void leave(ResMut<menu::LeaveShuffle> wish, ResMut<LeaveRequested> requested,
           MessageWriter<AppExit> exit) {
    // Emptying the wish before acting on it makes it single use: a second run before the prompt is
    // gone finds `nullopt` and takes neither branch.
    const std::optional<menu::ShuffleLeave> taken = std::exchange(wish->wish, std::nullopt);
    if (taken == menu::ShuffleLeave::LeaveMatch) {
        requested->is_requested = true;
    } else if (taken == menu::ShuffleLeave::ExitGame) {
        exit.write(AppExit::success());
    }
}

void stay(ResMut<menu::LeaveShuffle> wish) { wish->wish.reset(); }

}  // namespace leave_shuffle

namespace {

void clear_leave_shuffle(Commands cmds) { cmds.insert_resource(menu::LeaveShuffle{}); }

void spawn_leave_prompt(Commands& cmds) {
    namespace text = leave_prompt_text;
    const PromptFrame frame = spawn_prompt_frame(cmds, "leave shuffle prompt",
                                                 PromptFrameLook{dialog_appear(), prompt_width, 0});
    // `clear_leave_shuffle` resets just the wish, so the root carries its own `DespawnOnExit` to
    // go with the world.
    cmds.entity(frame.root)
        .insert(leave_shuffle::Prompt{}, Dismissable{}, DespawnOnExit<InWorld>{InWorld{}})
        .observe([](Trigger<Dismiss>, Commands commands) {
            commands.run_system_cached(leave_shuffle::stay);
        });
    spawn_prompt_text(cmds, frame.panel, std::string(text::title), 22.0f, prompt_look::gold);
    spawn_prompt_text(cmds, frame.panel, std::string(text::body), 14.0f, body_colour)
        .insert(ui::TextLayout{ui::Justify::Center, ui::LineBreak::WordBoundary});
    ui::Node row_node;
    row_node.column_gap = ui::px(12);
    row_node.margin.top = ui::px(4);
    const Entity row = cmds.spawn(row_node).set_parent(frame.panel).id();
    spawn_prompt_button(cmds, row, text::leave, false)
        .observe([](Trigger<Clicked>, Commands commands) {
            commands.run_system_cached(leave_shuffle::leave);
        });
    spawn_prompt_button(cmds, row, text::stay, true)
        .observe([](Trigger<Clicked>, Commands commands) {
            commands.run_system_cached(leave_shuffle::stay);
        });
}

}  // namespace

}  // namespace vornhall::play
