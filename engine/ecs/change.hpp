#pragma once
// Change-detected access. `Mut<T>` is what a system gets for a component or resource it
// may write: reading through `get()` leaves it untouched, any `*` or `->` access marks
// it changed (even when the value written is equal), and `set_if_neq` writes and marks
// only when the value differs. `Ref<T>` is read-only access that can ask whether the
// value was added or changed since the reading system last ran.

#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/ecs/storage.hpp"

namespace vornhall::ecs {

/// Mutable, change-detected access to one component or resource (null when absent).
template <class T>
class Mut {
public:
    Mut() = default;
    /// Access to a value whose stamps are `*changed` and `*added`.
    Mut(T* value, Stamp* changed, const Stamp* added, WriteLog* writes, Tick last_run,
        Tick this_run) noexcept
        : value_(value),
          changed_(changed),
          added_(added),
          writes_(writes),
          last_run_(last_run),
          this_run_(this_run) {}
    /// Access to a value whose stamps are `*ticks` (a resource).
    Mut(T* value, ComponentTicks* ticks, WriteLog* writes, Tick last_run, Tick this_run) noexcept
        : Mut(value, &ticks->changed, &ticks->added, writes, last_run, this_run) {}
    /// Access handed out by a query walk: writes are counted in `*walk_writes` (of the
    /// storage, whose newest tick the walk keeps).
    Mut(T* value, Stamp* changed, const Stamp* added, WalkWrites* walk_writes, Tick last_run,
        Tick this_run) noexcept
        : value_(value),
          changed_(changed),
          added_(added),
          walk_writes_(walk_writes),
          last_run_(last_run),
          this_run_(this_run) {}

    /// True when something is referred to (an optional query term may give an empty one).
    [[nodiscard]] explicit operator bool() const noexcept { return value_ != nullptr; }
    /// Read access; never marks a change.
    [[nodiscard]] const T& get() const noexcept { return *value_; }
    /// Write access; marks the value changed.
    T& operator*() noexcept {
        mark();
        return *value_;
    }
    /// Write access; marks the value changed.
    T* operator->() noexcept {
        mark();
        return value_;
    }
    /// Assigns `value` and marks a change only when it differs from the current one.
    bool set_if_neq(T value) {
        if (*value_ == value) {
            return false;
        }
        *value_ = std::move(value);
        mark();
        return true;
    }
    /// Marks the value changed without writing it.
    void set_changed() noexcept { mark(); }
    /// Write access that does not mark a change; for caches invisible to other systems.
    [[nodiscard]] T& bypass_change_detection() noexcept { return *value_; }
    /// True when the value was added after the current system last ran.
    [[nodiscard]] bool is_added() const noexcept { return *added_ > last_run_; }
    /// True when the value was added or written after the current system last ran.
    [[nodiscard]] bool is_changed() const noexcept { return *changed_ > last_run_; }

private:
    void mark() noexcept {
        *changed_ = this_run_;
        if (walk_writes_ != nullptr) {
            ++walk_writes_->count;
            return;
        }
        ++writes_->count;
        // NOTE: the newest stamp is kept even if an older accessor writes afterwards.
        writes_->last_changed = std::max(writes_->last_changed, this_run_);
    }

    T* value_ = nullptr;
    Stamp* changed_ = nullptr;
    const Stamp* added_ = nullptr;
    WriteLog* writes_ = nullptr;
    /// Where a walk's `Mut` counts its writes (null: in `*writes_`).
    WalkWrites* walk_writes_ = nullptr;
    Tick last_run_ = 0;
    Tick this_run_ = 0;
};

/// Read-only access that knows whether the value was added or changed.
template <class T>
class Ref {
public:
    Ref() = default;
    /// Access to a value whose stamps are `*changed` and `*added`.
    Ref(const T* value, const Stamp* changed, const Stamp* added, Tick last_run) noexcept
        : value_(value), changed_(changed), added_(added), last_run_(last_run) {}
    /// Access to a value whose stamps are `*ticks` (a resource).
    Ref(const T* value, const ComponentTicks* ticks, Tick last_run) noexcept
        : Ref(value, &ticks->changed, &ticks->added, last_run) {}
    // NOTE: not trivially copyable, so that a system's `Res<T>` parameter is built where the
    // system reads it rather than built aside and copied (a copy of four words read back
    // what was just written in halves, which stalls).
    Ref(const Ref& other) noexcept
        : value_(other.value_),
          changed_(other.changed_),
          added_(other.added_),
          last_run_(other.last_run_) {}
    Ref& operator=(const Ref&) noexcept = default;

    [[nodiscard]] explicit operator bool() const noexcept { return value_ != nullptr; }
    [[nodiscard]] const T& get() const noexcept { return *value_; }
    [[nodiscard]] const T& operator*() const noexcept { return *value_; }
    [[nodiscard]] const T* operator->() const noexcept { return value_; }
    /// True when the value was added after the current system last ran.
    [[nodiscard]] bool is_added() const noexcept { return *added_ > last_run_; }
    /// True when the value was added or written after the current system last ran.
    [[nodiscard]] bool is_changed() const noexcept { return *changed_ > last_run_; }

private:
    const T* value_ = nullptr;
    const Stamp* changed_ = nullptr;
    const Stamp* added_ = nullptr;
    Tick last_run_ = 0;
};

}  // namespace vornhall::ecs
