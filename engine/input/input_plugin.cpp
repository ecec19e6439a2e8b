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
    for (const InputEvent& event : pending.get().events) {
        apply_input_event(input, event);
    }
    if (!pending.get().events.empty()) {
        pending->events.clear();
    }
}

}  // namespace
}  // namespace vornhall::input
