#pragma once
// States: values that decide which systems run and which entities exist.
//
// A state type is an enum (or a small struct with ==). `State<S>` is its current value
// (a resource); systems request a change by writing `NextState<S>`, and the last request
// of a frame wins. Once per frame, between `PreUpdate` and `Update`, the request is
// applied: every request counts as a transition, also one naming the current value, so
// it leaves and enters that value again. Leaving runs `OnExit{value}` and despawns the
// entities carrying `DespawnOnExit{value}`; entering runs `OnEnter{value}`.
//
// A computed state is derived from another state:
//
//   struct InWorld {
//       static std::optional<InWorld> compute(AppState s) {
//           return s == AppState::Town || s == AppState::Match ? std::optional(InWorld{})
//                                                              : std::nullopt;
//       }
//       bool operator==(const InWorld&) const = default;
//   };
//
// It exists (as `State<InWorld>`) while `compute` gives a value, and is recomputed
// whenever its source has a transition; a recomputation while present before and after
// counts as leaving and entering it again. All leaving (computed states first) happens
// before any entering (source states first).

#include <optional>
#include <string>

#include "engine/app/condition.hpp"
#include "engine/app/label.hpp"

namespace vornhall::ecs {

/// The current value of state `S` (a resource; absent while a computed state is absent).
template <class S>
class State {
public:
    explicit State(S value) : value_(std::move(value)) {}
    [[nodiscard]] const S& get() const noexcept { return value_; }
    [[nodiscard]] bool operator==(const State&) const = default;

private:
    S value_;
};

/// The pending request for state `S` (a resource); `set` replaces an earlier request.
template <class S>
class NextState {
public:
    /// Requests a transition to `value` in this frame's (or the next frame's) transition step.
    void set(S value) { pending_ = std::move(value); }
    /// Withdraws the request.
    void reset() noexcept { pending_.reset(); }
    [[nodiscard]] const std::optional<S>& pending() const noexcept { return pending_; }

private:
    std::optional<S> pending_;
};

/// Marks an entity to be despawned (with its descendants) when `value` is left.
template <class S>
struct DespawnOnExit {
    S value;
};

/// The schedule run when `value` is entered.
template <class S>
struct OnEnter {
    S value;
    [[nodiscard]] Label label() const {
        return {detail::type_tag<OnEnter<S>>(), value_key(value),
                "OnEnter(" + value_name(value) + ")"};
    }
};
template <class S>
OnEnter(S) -> OnEnter<S>;

/// The schedule run when `value` is left.
template <class S>
struct OnExit {
    S value;
    [[nodiscard]] Label label() const {
        return {detail::type_tag<OnExit<S>>(), value_key(value),
                "OnExit(" + value_name(value) + ")"};
    }
};
template <class S>
OnExit(S) -> OnExit<S>;

/// One applied transition of `S`, written as a message after the step's schedules ran.
template <class S>
struct StateTransitioned {
    std::optional<S> exited;
    std::optional<S> entered;
};

/// True while state `S` exists and equals `value`.
template <class S>
[[nodiscard]] Condition in_state(S value) {
    std::string name = "in_state(" + value_name(value) + ")";
    return Condition([value](OptRes<State<S>> s) { return s && s->get() == value; },
                     std::move(name));
}

/// True while state `S` exists (computed states may be absent).
template <class S>
[[nodiscard]] Condition state_exists() {
    return Condition([](OptRes<State<S>> s) { return static_cast<bool>(s); },
                     "state_exists<" + std::string(short_type_name<S>()) + ">");
}

}  // namespace vornhall::ecs
