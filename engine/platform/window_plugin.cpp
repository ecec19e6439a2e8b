/*
 * Carries window-system events into the app's messages and closes the primary window when asked.
 * One system opens the window before start-up; two more run chained at the start of each frame,
 * polling first and closing second, so a close or quit request is acted on in the frame that reads
 * it. They share the primary window resource, whose empty optional stands for "no window", and the
 * settings, which also hold the event translator between frames.
 */
#include "engine/platform/window_plugin.hpp"

#include "engine/core/log.hpp"
#include "engine/input/input_plugin.hpp"

namespace vornhall::platform {

using namespace vornhall::ecs;

namespace {

void open_primary_window(ResMut<PrimaryWindow> primary, Res<WindowSettings> settings,
                         MessageWriter<WindowCreated> created, MessageWriter<AppExit> exit);
void poll_events(ResMut<PrimaryWindow> primary, ResMut<WindowSettings> settings,
                 ResMut<input::PendingInput> pending, MessageWriter<WindowCloseRequested> close,
                 MessageWriter<WindowResized> resized, MessageWriter<WindowFocused> focused,
                 MessageWriter<AppQuitRequested> quit, MessageWriter<input::InputFocusLost> lost);
void close_windows(ResMut<PrimaryWindow> primary, Res<WindowSettings> settings,
                   MessageReader<WindowCloseRequested> close, MessageReader<AppQuitRequested> quit,
                   MessageWriter<AppExit> exit);

}  // namespace

void WindowPlugin::build(App& app) const {
    WindowSettings settings;
    settings.primary_window = primary_window;
    settings.exit_condition = exit_condition;
    settings.close_when_requested = close_when_requested;
    app.insert_resource(std::move(settings))
        .insert_non_send_resource(PrimaryWindow{})
        .insert_non_send_resource(ClipboardResource{})
        .add_message<WindowCreated>()
        .add_message<WindowCloseRequested>()
        .add_message<WindowResized>()
        .add_message<WindowFocused>()
        .add_message<AppQuitRequested>()
        .add_systems(PreStartup, open_primary_window)
        .add_systems(First, chain(poll_events, close_windows).in_set(WindowSystems::Poll));
}

namespace {

void open_primary_window(ResMut<PrimaryWindow> primary, Res<WindowSettings> settings,
                         MessageWriter<WindowCreated> created, MessageWriter<AppExit> exit) {
    // With no window configured the resource stays empty: polling returns early and the exit
    // condition is not tested.
    if (!settings->primary_window) {
        return;
    }
    std::expected<Window, std::string> window = Window::open(*settings->primary_window);
    if (!window) {
        // A failed open leaves the primary window empty and asks the app to exit with code 1.
        log::error("window", "the game can't start without its window: {}", window.error());
        exit.write(AppExit::error(1));
        return;
    }
    // The id is read here because the next line moves the window out.
    created.write(WindowCreated{window->id()});
    primary->window = std::move(*window);
}

void poll_events(ResMut<PrimaryWindow> primary, ResMut<WindowSettings> settings,
                 ResMut<input::PendingInput> pending, MessageWriter<WindowCloseRequested> close,
                 MessageWriter<WindowResized> resized, MessageWriter<WindowFocused> focused,
                 MessageWriter<AppQuitRequested> quit, MessageWriter<input::InputFocusLost> lost) {
    if (!primary.get().window) {
        return;
    }
    const Window& window = *primary.get().window;
    WindowSettings& state = *settings;
    // The translator outlives this call while the callback refers to the window held in the
    // resource. It is therefore set just before polling and cleared straight after, so no
    // reference is left once the window is closed. The id argument is ignored, as this plugin runs
    // a single window.
    state.translator.pixels_per_point = [&window](std::uint32_t) {
        return window.pixels_per_point();
    };
    std::vector<input::InputEvent> input_events;
    std::vector<WindowEvent> window_events;
    poll_window_events(state.translator, input_events, window_events);
    state.translator.pixels_per_point = nullptr;
    if (!input_events.empty()) {
        input::PendingInput& queue = *pending;
        // Events are appended, so any still queued stay ahead of this frame's.
        queue.events.insert(queue.events.end(), input_events.begin(), input_events.end());
    }
    // Written only on a difference, so an unchanged scale leaves the stored value alone.
    if (pending.get().scale_factor != window.scale_factor()) {
        pending->scale_factor = window.scale_factor();
    }
    for (const WindowEvent& event : window_events) {
        if (const auto* request = std::get_if<WindowCloseRequested>(&event)) {
            close.write(*request);
        } else if (const auto* resize = std::get_if<WindowResized>(&event)) {
            resized.write(*resize);
        } else if (const auto* focus = std::get_if<WindowFocused>(&event)) {
            focused.write(*focus);
            // Only a loss of focus adds the input message; a gain writes just the focus message.
            if (!focus->focused) {
                lost.write(input::InputFocusLost{});
            }
        } else if (std::holds_alternative<AppQuitRequested>(event)) {
            quit.write(AppQuitRequested{});
        }
    }
}

void close_windows(ResMut<PrimaryWindow> primary, Res<WindowSettings> settings,
                   MessageReader<WindowCloseRequested> close, MessageReader<AppQuitRequested> quit,
                   MessageWriter<AppExit> exit) {
    // Taken before anything is closed, so that the exit check below can tell a window closed in
    // this frame from one that was not there.
    const bool had_window = primary.get().window.has_value();
    bool close_primary = false;
    for (const WindowCloseRequested& request : close.read()) {
        // Once true the flag stays true, so repeated requests close the window once. had_window is
        // tested first because reading the id of an empty optional is undefined.
        close_primary = close_primary || (had_window && settings->close_when_requested &&
                                          request.window == primary.get().window->id());
    }
    const bool quits = !quit.read().empty();
    // NOTE: a quit ends the app with this frame, so its window goes at once as a closed one
    // does: nothing more is drawn (a first frame would make the renderer and its programs).
    if (close_primary || (quits && had_window)) {
        primary->window.reset();
    }
    // A quit skips both close_when_requested and the exit condition. Returning here also keeps the
    // code below from writing a second exit.
    if (quits) {
        exit.write(AppExit::success());
        return;
    }
    // NOTE: a run without a window from the start is not a closed window.
    if (had_window) {
        const bool is_open = primary.get().window.has_value();
        // The count can only be 1 or 0 and agrees with the flag: an open window passes 1 and true,
        // one closed just now passes 0 and false. On the next frame had_window is false, so a
        // closed window is tested once.
        if (should_exit(settings->exit_condition, is_open ? 1 : 0, is_open)) {
            exit.write(AppExit::success());
        }
    }
}

}  // namespace
}  // namespace vornhall::platform
