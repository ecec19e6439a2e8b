#pragma once
// System parameters for resources and per-system state:
// `Res<T>` read-only (the system is skipped with one warning while `T` is missing),
// `ResMut<T>` change-detected write access (same skip rule), `OptRes<T>` and
// `OptResMut<T>` that may be empty, `NonSend<T>`/`NonSendMut<T>` for main-thread
// resources (every system runs on the main thread, so these are the same), `Local<T>`
// state kept by one system instance between runs, `In<T>` the input of a one-shot system.

#include <utility>

#include "engine/ecs/change.hpp"

namespace vornhall::ecs {

/// Read-only access to resource `T`; `is_changed()` compares with the system's last run.
template <class T>
class Res : public Ref<T> {
public:
    using Ref<T>::Ref;
};

/// Write access to resource `T`; `*` and `->` mark it changed, `get()` only reads.
template <class T>
class ResMut : public Mut<T> {
public:
    using Mut<T>::Mut;
};

/// Like `Res<T>` but the system also runs while `T` is missing (test with `if (res)`).
template <class T>
class OptRes : public Ref<T> {
public:
    using Ref<T>::Ref;
};

/// Like `ResMut<T>` but the system also runs while `T` is missing (test with `if (res)`).
template <class T>
class OptResMut : public Mut<T> {
public:
    using Mut<T>::Mut;
};

/// A main-thread resource (all systems run on the main thread).
template <class T>
using NonSend = Res<T>;
/// A writable main-thread resource.
template <class T>
using NonSendMut = ResMut<T>;

/// State owned by one system instance, default-constructed before its first run.
template <class T>
class Local {
public:
    explicit Local(T* value) noexcept : value_(value) {}
    [[nodiscard]] T& operator*() const noexcept { return *value_; }
    [[nodiscard]] T* operator->() const noexcept { return value_; }

private:
    T* value_;
};

/// The input value of a one-shot system run with `run_system_with`; first parameter.
template <class T>
struct In {
    T value;
    [[nodiscard]] T& operator*() noexcept { return value; }
    [[nodiscard]] T* operator->() noexcept { return &value; }
};

}  // namespace vornhall::ecs
