#pragma once
// Held / just-pressed / just-released state of a set of buttons (keys, mouse buttons),
// with consumption: a reader that handles a press can clear it so later readers don't
// see it this frame.

#include <algorithm>
#include <vector>

namespace vornhall::input {

/// Button state for one frame. `T` needs `==`; sets are small, so they are plain vectors.
template <class T>
struct ButtonInput {
    std::vector<T> held;
    std::vector<T> pressed_this_frame;
    std::vector<T> released_this_frame;

    /// Records a press; a press of a held button (key repeat) is not a new press.
    void press(const T& button) {
        if (!contains(held, button)) {
            held.push_back(button);
            pressed_this_frame.push_back(button);
        }
    }
    /// Records a release; releasing a button that is not held does nothing.
    void release(const T& button) {
        if (erase(held, button)) {
            released_this_frame.push_back(button);
        }
    }
    /// Releases every held button (e.g. when the window loses focus).
    void release_all() {
        for (const T& button : held) {
            released_this_frame.push_back(button);
        }
        held.clear();
    }
    /// True while the button is down.
    [[nodiscard]] bool pressed(const T& button) const { return contains(held, button); }
    /// True in the frame the button went down, unless consumed.
    [[nodiscard]] bool just_pressed(const T& button) const {
        return contains(pressed_this_frame, button);
    }
    /// True in the frame the button went up, unless consumed.
    [[nodiscard]] bool just_released(const T& button) const {
        return contains(released_this_frame, button);
    }
    /// True when any of `buttons` is down.
    [[nodiscard]] bool any_pressed(std::initializer_list<T> buttons) const {
        return std::any_of(buttons.begin(), buttons.end(),
                           [&](const T& button) { return pressed(button); });
    }
    /// Consumes this frame's press; returns whether there was one.
    bool clear_just_pressed(const T& button) { return erase(pressed_this_frame, button); }
    /// Consumes this frame's release; returns whether there was one.
    bool clear_just_released(const T& button) { return erase(released_this_frame, button); }
    /// Forgets everything about the button (held and this frame's changes).
    void reset(const T& button) {
        erase(held, button);
        erase(pressed_this_frame, button);
        erase(released_this_frame, button);
    }
    /// Start of a frame: forgets the previous frame's presses and releases.
    void clear() {
        pressed_this_frame.clear();
        released_this_frame.clear();
    }

private:
    static bool contains(const std::vector<T>& list, const T& button) {
        return std::find(list.begin(), list.end(), button) != list.end();
    }
    static bool erase(std::vector<T>& list, const T& button) {
        auto it = std::find(list.begin(), list.end(), button);
        if (it == list.end()) {
            return false;
        }
        list.erase(it);
        return true;
    }
};

}  // namespace vornhall::input
