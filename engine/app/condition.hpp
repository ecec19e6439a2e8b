#pragma once
// Run conditions: systems returning bool (or std::expected<bool, std::string>, an error
// counting as false) that gate a system or a whole set. Combine them with `&&`, `||`
// and `!`; the right side of `&&` and `||` runs only when needed.
// A plain function becomes a condition where one is expected (`run_if(is_open)`);
// wrap it in `condition(...)` to use the operators on it.

#include <memory>
#include <string>
#include <utility>

#include "engine/ecs/ecs.hpp"

namespace vornhall::ecs {

/// A run condition (shareable: a set's conditions may be referred to from several sets).
class Condition {
public:
    Condition() = default;
    /// Makes a condition from a function or callable returning bool.
    template <class F>
        requires(!std::is_same_v<std::decay_t<F>, Condition> &&
                 (detail::is_plain_function_v<F> ||
                  requires { &std::remove_cvref_t<F>::operator(); }))
    Condition(F&& f, std::string name = {})  // NOLINT: implicit on purpose
        : system_(make_system(std::forward<F>(f), std::move(name))) {
        system_->set_kind("condition");
    }
    explicit Condition(std::shared_ptr<System> system) : system_(std::move(system)) {
        system_->set_kind("condition");
    }

    [[nodiscard]] const std::shared_ptr<System>& system() const noexcept { return system_; }
    [[nodiscard]] const std::string& name() const noexcept { return system_->name(); }

private:
    std::shared_ptr<System> system_;
};

/// Makes a condition explicitly (to combine plain functions with operators).
template <class F>
[[nodiscard]] Condition condition(F&& f, std::string name = {}) {
    return Condition(std::forward<F>(f), std::move(name));
}

/// Runs a condition; an error is reported and counts as false.
[[nodiscard]] bool evaluate_condition(System& condition, World& world);

/// Both conditions hold (the second is not run when the first fails).
[[nodiscard]] Condition operator&&(Condition a, Condition b);
/// Either condition holds (the second is not run when the first holds).
[[nodiscard]] Condition operator||(Condition a, Condition b);
/// The condition does not hold.
[[nodiscard]] Condition operator!(Condition a);

/// True while resource `T` exists.
template <class T>
[[nodiscard]] Condition resource_exists() {
    return Condition([](OptRes<T> r) { return static_cast<bool>(r); },
                     fmt::format("resource_exists<{}>", short_type_name<T>()));
}

/// True when resource `T` was added or written since the condition last ran.
template <class T>
[[nodiscard]] Condition resource_changed() {
    return Condition([](OptRes<T> r) { return r && r.is_changed(); },
                     fmt::format("resource_changed<{}>", short_type_name<T>()));
}

/// True when resource `T` was added since the condition last ran.
template <class T>
[[nodiscard]] Condition resource_added() {
    return Condition([](OptRes<T> r) { return r && r.is_added(); },
                     fmt::format("resource_added<{}>", short_type_name<T>()));
}

/// True while some entity has a `T`.
template <class T>
[[nodiscard]] Condition any_with() {
    return Condition([](Query<Entity, With<T>> q) { return !q.is_empty(); },
                     fmt::format("any_with<{}>", short_type_name<T>()));
}

/// True when a message `E` arrived since the condition last ran.
template <class E>
[[nodiscard]] Condition on_message() {
    return Condition(
        [](MessageReader<E> r) {
            bool any = !r.is_empty();
            r.clear();
            return any;
        },
        fmt::format("on_message<{}>", short_type_name<E>()));
}

/// True on the first evaluation only.
[[nodiscard]] Condition run_once();

}  // namespace vornhall::ecs
