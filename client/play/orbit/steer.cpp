/*
 * Turns one frame of mouse, key and wheel input into the orbit camera's yaw, pitch, zoom distance
 * and cursor grab. steer_orbit edits a copy of Orbit and stores it once through set_if_neq, so a
 * frame that alters nothing does not mark the resource changed. The drag state of both buttons
 * lives in Orbit between frames; track_button must bring it up to date before the turning, facing,
 * walking and grab steps read it.
 */
#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "client/play/shared/action_lookups.hpp"
#include "client/play/orbit/camera_math.hpp"
#include "client/play/orbit/orbit_internal.hpp"
#include "client/play/shared/clock.hpp"
#include "session/snapshots.hpp"

namespace vornhall::play::orbit {

using namespace ecs;

namespace {

/// A press moved less than this many pixels is a click.
constexpr float click_pixels = 4.0f;
/// The zoom a spectator in the stands starts with.
constexpr float stands_distance = 18.0f;

/// One mouse button as a drag sees it.
struct ButtonDrag {
    // Pixels travelled since the press, empty while no drag runs; a reference into the caller's
    // Orbit, like the two flags below.
    std::optional<float>& drag;
    bool& click;
    // Set once the other button takes part in the press; the release is then no click.
    bool& spoiled;
    input::MouseButton button;
    input::MouseButton other;
};

struct FirstHeading {
    sim::Vec2 direction;
    /// Found from the stands (a watched unit or the stands walker).
    bool from_stands = false;
};

std::optional<FirstHeading> first_heading(const session::GameSession* session,
                                          const Spectating& spectating, net::Clock::time_point now);
void track_button(const ButtonDrag& drag, const input::ButtonInput<input::MouseButton>& buttons,
                  bool is_free, float moved);
bool is_walking(const KeyBindings& keys, const input::InputState& input);
int zoom_taps(const KeyBindings& keys, const ActionInputs& inputs);
int zoom_held(const KeyBindings& keys, const input::InputState& input);

}  // namespace

void steer_orbit(OrbitKeys held, NonSend<online::NetState> net, Res<Spectating> spectating,
                 OrbitClock clock, ResMut<Orbit> orbit, OptResMut<platform::PrimaryWindow> window) {
    // Bypasses change detection because the window is fetched every frame, mostly without being
    // altered.
    platform::PrimaryWindow* primary = window ? &window.bypass_change_detection() : nullptr;
    // NOTE: a client without input (headless) steers nothing but still places the camera.
    static const input::InputState no_input;
    const input::InputState& frame_input = held.input ? held.input.get() : no_input;
    Orbit o = orbit.get();
    // Dropping the drags here means a button still held when the menu closes does not resume
    // turning: track_button starts a drag only on a fresh press.
    if (held.menu && (held.menu->menu_busy() || held.menu->capturing)) {
        o.left_drag.reset();
        o.right_drag.reset();
        o.left_click = o.right_click = false;
        o.left_spoiled = o.right_spoiled = false;
        grab_cursor(primary, o, false);
        orbit.set_if_neq(std::move(o));
        return;
    }
    const session::GameSession* session = net->session ? &*net->session : nullptr;
    // Retried each frame until a heading is found, then left alone. A direction of (0, 1) gives a
    // heading of pi/2 for both facing and yaw.
    if (!o.facing) {
        if (auto found = first_heading(session, spectating.get(), clock_now(*net))) {
            const float heading = std::atan2(found->direction.y, found->direction.x);
            o.facing = heading;
            o.yaw = heading;
            if (found->from_stands) {
                o.distance = stands_distance;
            }
        }
    }

    // Only hits that are among the interface nodes count; hovering anything else leaves the mouse
    // free.
    const bool is_over_interface =
        held.hover &&
        std::ranges::any_of(held.hover->hits, [&](Entity hit) { return held.nodes.contains(hit); });
    // Gates the press alone: a drag that began freely goes on when the pointer crosses the
    // interface.
    const bool is_free = !is_over_interface && !(held.pressed_frame && held.pressed_frame->subject);
    const glm::vec2 motion = frame_input.mouse_motion;
    const float moved = std::hypot(motion.x, motion.y);
    // track_button writes the click flag only while its button is up, so without this a new press
    // right after a click would keep the old click set.
    o.left_click = o.right_click = false;
    const input::ButtonInput<input::MouseButton>& buttons = frame_input.mouse_buttons;
    track_button({o.left_drag, o.left_click, o.left_spoiled, input::mouse_buttons::left,
                  input::mouse_buttons::right},
                 buttons, is_free, moved);
    track_button({o.right_drag, o.right_click, o.right_spoiled, input::mouse_buttons::right,
                  input::mouse_buttons::left},
                 buttons, is_free, moved);

    // One turn for either button, so holding both does not double the rate.
    if ((o.left_drag || o.right_drag) && o.yaw) {
        const float rate = turn_rate(held.settings->controls.camera_speed);
        o.yaw = wrap_angle(*o.yaw - motion.x * rate);
        o.pitch = std::clamp(o.pitch + motion.y * rate, -0.6f, 1.45f);
    }
    // Comes after the turn so that facing takes this frame's yaw; a left drag alone turns the view
    // and leaves facing as it was.
    if (o.right_drag) {
        o.facing = o.yaw;
    }

    const float dt = frame_seconds(*clock.time, *clock.real, *net);
    const KeyBindings& keys = held.settings->keys;
    const bool walking = is_walking(keys, frame_input);
    if ((walking || o.left_drag || o.right_drag) && o.fly_over.stage == FlyOver::Stage::Flying) {
        o.fly_over.hurry = true;
    }
    // Without a drag, walking brings the view back behind facing; during one, the player's chosen
    // yaw stands.
    if (walking && !o.left_drag && !o.right_drag && o.yaw && o.facing) {
        o.yaw = swing_toward(*o.yaw, *o.facing, dt);
    }
    o.distance = zoomed(o.distance, zoom_taps(keys, inputs_of(frame_input, *held.wheel)),
                        zoom_held(keys, frame_input), dt, spectating->in_stands);

    // Must precede the move below, since it records the grab in the copy.
    grab_cursor(primary, o, o.left_dragged() || o.right_dragged());
    orbit.set_if_neq(std::move(o));
}

// Touches the window only when the wish changes. The flag is recorded even without a window, so a
// headless client keeps the same state.
void grab_cursor(platform::PrimaryWindow* window, Orbit& orbit, bool wanted) {
    if (orbit.grabbed == wanted) {
        return;
    }
    orbit.grabbed = wanted;
    if (window == nullptr || !window->window) {
        return;
    }
    window->window->set_cursor_visible(!wanted);
    window->window->set_cursor_grab(wanted ? platform::CursorGrab::Locked
                                           : platform::CursorGrab::None);
}

// Works on the window alone and neither reads nor writes Orbit's grabbed flag.
void release_cursor(OptResMut<platform::PrimaryWindow> window) {
    if (!window || !window.get().window) {
        return;
    }
    platform::Window& shown = *window.bypass_change_detection().window;
    shown.set_cursor_visible(true);
    shown.set_cursor_grab(platform::CursorGrab::None);
}

float frame_seconds(const Time& time, const RealTime& real, const online::NetState& net) {
    return is_clock_overridden(net) ? real.delta_secs() : time.delta_secs();
}

namespace {

// A watched unit takes precedence over the walker: while its state can't be found the result is
// empty, even if a walker exists. The walker's heading needs no session.
std::optional<FirstHeading> first_heading(const session::GameSession* session,
                                          const Spectating& spectating,
                                          net::Clock::time_point now) {
    if (!spectating.in_stands) {
        if (session == nullptr) {
            return std::nullopt;
        }
        if (auto local = session::local_unit_state(*session, now)) {
            return FirstHeading{local->first.facing, false};
        }
        return std::nullopt;
    }
    if (spectating.watched) {
        if (session == nullptr) {
            return std::nullopt;
        }
        if (auto unit = session::interpolated_unit_state(*session, *spectating.watched, now)) {
            return FirstHeading{sim::Vec2{unit->facing_x, unit->facing_y}, true};
        }
        return std::nullopt;
    }
    if (spectating.walker) {
        return FirstHeading{spectating.walker->facing, true};
    }
    return std::nullopt;
}

// Follows one button through press, travel and release. Travel is path length, not displacement:
// 1.5 and 2 pixels make 3.5, still a click, while 3 out and 3 back make 6 and do not. Motion in
// the press frame is not counted, motion in the release frame is.
void track_button(const ButtonDrag& drag, const input::ButtonInput<input::MouseButton>& buttons,
                  bool is_free, float moved) {
    if (is_free && buttons.just_pressed(drag.button)) {
        drag.drag = 0.0f;
        drag.spoiled = false;
    } else if (drag.drag) {
        *drag.drag += moved;
    }
    // Runs after the reset above, so a press made while the other button is already down is
    // spoiled at once.
    if (buttons.pressed(drag.other) || buttons.just_released(drag.other)) {
        drag.spoiled = true;
    }
    // The click is judged before the drag is cleared, as it needs the travel. A press that was not
    // free has no drag and so gives no click.
    if (!buttons.pressed(drag.button)) {
        drag.click = buttons.just_released(drag.button) && !drag.spoiled && drag.drag &&
                     *drag.drag < click_pixels;
        drag.drag.reset();
    }
}

// Opposite keys held together still count as walking.
bool is_walking(const KeyBindings& keys, const input::InputState& input) {
    for (const BoundKind kind :
         {BoundKind::MoveForward, BoundKind::MoveBack, BoundKind::MoveLeft, BoundKind::MoveRight}) {
        if (action_held(keys, BoundAction{kind, 0}, input.keys, input.mouse_buttons)) {
            return true;
        }
    }
    return false;
}

// 1 for in, -1 for out, 0 for neither or both; it takes the wheel through the action inputs, which
// zoom_held does not.
int zoom_taps(const KeyBindings& keys, const ActionInputs& inputs) {
    return (binding_is_active(keys, inputs, BoundKind::ZoomIn, 0) ? 1 : 0) -
           (binding_is_active(keys, inputs, BoundKind::ZoomOut, 0) ? 1 : 0);
}

// Same signs as zoom_taps, but for bindings held down, which zoomed receives along with the
// frame's length.
int zoom_held(const KeyBindings& keys, const input::InputState& input) {
    return (action_held(keys, BoundAction{BoundKind::ZoomIn, 0}, input.keys, input.mouse_buttons)
                ? 1
                : 0) -
           (action_held(keys, BoundAction{BoundKind::ZoomOut, 0}, input.keys, input.mouse_buttons)
                ? 1
                : 0);
}

}  // namespace

}  // namespace vornhall::play::orbit
