#include "engine/input/input_plugin.hpp"

namespace vornhall::input {

using namespace vornhall::ecs;

namespace {

void update_input(ResMut<InputState> state, ResMut<PendingInput> pending,
                  MessageReader<InputFocusLost> focus_lost);

}  // namespace

void InputPlugin::build(App& app) const {
    app.init_resource<InputState>()
        .init_resource<PendingInput>()
        .add_message<InputFocusLost>()
        .add_systems(PreUpdate, system(update_input).in_set(InputSystems::Update));
}

namespace {

void update_input(ResMut<InputState> state, ResMut<PendingInput> pending,
                  MessageReader<InputFocusLost> focus_lost) {
    InputState& input = *state;
    begin_input_frame(input);
    input.scale_factor = pending.get().scale_factor;
    if (!focus_lost.is_empty()) {
        focus_lost.clear();
        release_all_input(input);
    }
    const std::vector<InputEvent>& queued = pending.get().events;
    if (queued.empty()) {
        return;
    }
    // NOTE: a slow frame takes what several quick ones would; it is ended where reading the
    // rest in it would lose the place of a click or send typing to the wrong field, and the
    // rest waits for the next frame, in order.
    const std::size_t taken = frame_events_end(queued, input.cursor_physical);
    for (std::size_t i = 0; i < taken; ++i) {
        apply_input_event(input, queued[i]);
    }
    std::vector<InputEvent>& events = pending->events;
    events.erase(events.begin(), events.begin() + static_cast<std::ptrdiff_t>(taken));
}

}  // namespace
}  // namespace vornhall::input
