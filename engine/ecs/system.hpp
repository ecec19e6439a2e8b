#pragma once
// Systems: plain functions whose parameters say what they read and write. The
// framework deduces each parameter's kind from its type, keeps its state per system
// instance (query caches, local values, message cursors, command queues, the tick of
// the last run) and fetches it before every run.
//
// Parameter kinds: Query<...>, Res<T>, ResMut<T>, OptRes<T>, OptResMut<T>, Local<T>,
// Commands, MessageReader<E>, MessageWriter<E>, RemovedComponents<T>, Hierarchy,
// World& (whole-world access), a parameter group (a struct of parameters deriving from
// `ParamGroup`), and as first parameter Trigger<E> (observers) or In<T> (one-shot systems
// with input).
//
// A system returns void, or `SystemResult` (std::expected<void, std::string>) whose
// error goes to the app-wide error handler; run conditions return bool or
// std::expected<bool, std::string> (an error counts as false).
//
// Sections: World helpers used by query terms · Run context and the system interface ·
// Parameter kinds · Parameter groups · Function signatures · The function system · World
// members that make systems

#include <concepts>
#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "engine/core/log_once.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/resource.hpp"
#include "engine/ecs/symbol_name.hpp"
#include "engine/ecs/world.hpp"

namespace vornhall::ecs {

// --- World helpers used by query terms ---

namespace detail {
template <class T>
Storage<T>& storage_for(World& world) {
    return world.storage_or_create<T>();
}
inline std::uint32_t entity_capacity(const World& world) { return world.entity_capacity(); }
inline Entity entity_at(const World& world, std::uint32_t index) { return world.entity_at(index); }
inline bool is_alive(const World& world, Entity e) { return world.is_alive(e); }
}  // namespace detail

template <class... Ts>
Query<Ts...> World::query() {
    return Query<Ts...>(*this, QueryTicks{0, change_tick_});
}

// --- Run context and the system interface ---

/// Per-run data that is not world state: the trigger of an observer, a one-shot input.
struct RunContext {
    const void* input = nullptr;
    void* trigger = nullptr;
};

/// One system instance (type-erased); made by `make_system`.
class System {
public:
    virtual ~System() = default;

    /// Builds the parameter states (once, before the first run).
    virtual void initialize(World& world) = 0;
    /// Runs the system unless a resource it needs is missing. Gives true when it ran,
    /// false when skipped, or the error it returned. A bool result goes to `*output`.
    virtual std::expected<bool, std::string> run(World& world, const RunContext& context,
                                                 bool* output) = 0;
    /// Applies the commands queued by the last run.
    virtual void apply_deferred(World& world) = 0;

    [[nodiscard]] const std::string& name() const noexcept { return name_; }
    void set_name(std::string name) { name_ = std::move(name); }
    /// What the error handler calls it: "system", "condition" or "observer".
    [[nodiscard]] std::string_view kind() const noexcept { return kind_; }
    void set_kind(std::string_view kind) noexcept { kind_ = kind; }
    /// The function's address when made from a plain function, else null.
    [[nodiscard]] const void* function() const noexcept { return function_; }
    void set_function(const void* function) noexcept { function_ = function; }
    [[nodiscard]] bool is_initialized() const noexcept { return initialized_; }
    [[nodiscard]] Tick last_run() const noexcept { return last_run_; }

protected:
    std::string name_;
    std::string_view kind_ = "system";
    const void* function_ = nullptr;
    bool initialized_ = false;
    log::Once<> missing_told_;
    Tick last_run_ = 0;
};

// --- Parameter kinds ---

/// How a parameter type is initialised and fetched; specialised per kind.
template <class P>
struct Param {
    static_assert(sizeof(P) == 0, "unsupported system parameter type");
};

/// What a removed-components reader yields: entities that lost `T` since the last run.
template <class T>
class RemovedComponents {
public:
    RemovedComponents(const std::vector<std::pair<Entity, Tick>>* log, Tick since) noexcept
        : log_(log), since_(since) {}
    /// The entities, oldest removal first (allocates; removals are rare).
    [[nodiscard]] std::vector<Entity> read() const {
        std::vector<Entity> out;
        for (const auto& [e, tick] : *log_) {
            if (tick > since_) {
                out.push_back(e);
            }
        }
        return out;
    }
    [[nodiscard]] bool is_empty() const noexcept {
        return log_->empty() || log_->back().second <= since_;
    }

private:
    const std::vector<std::pair<Entity, Tick>>* log_;
    Tick since_;
};

/// Read-only walks of the parent/child relation inside a system.
class Hierarchy {
public:
    explicit Hierarchy(const World* world) noexcept : world_(world) {}
    [[nodiscard]] Entity parent(Entity e) const noexcept { return world_->parent_of(e); }
    [[nodiscard]] std::span<const Entity> children(Entity e) const noexcept {
        return world_->children_of(e);
    }
    [[nodiscard]] std::vector<Entity> ancestors(Entity e) const { return world_->ancestors(e); }
    [[nodiscard]] std::vector<Entity> descendants(Entity e) const { return world_->descendants(e); }

private:
    const World* world_;
};

template <class... Ts>
struct Param<Query<Ts...>> {
    using State = Query<Ts...>;
    static State init(World& world) { return State(world); }
    static std::string_view missing(State&, World&) { return {}; }
    static Query<Ts...> fetch(State& s, World&, const QueryTicks& t, const RunContext&) {
        s.set_ticks(t);
        return s;
    }
    static void apply(State&, World&) {}
};

// NOTE: the state is the resource's type id, so that a run looks it up without asking
// `type_id` again.
template <class T, bool Required>
struct ResourceParam {
    using State = TypeId;
    static State init(World&) { return type_id<T>(); }
    static std::string_view missing(State& id, World& world) {
        if constexpr (Required) {
            if (world.resource_slot(id) == nullptr) {
                return short_type_name<T>();
            }
        }
        return {};
    }
    static void apply(State&, World&) {}
};

template <class T>
struct Param<Res<T>> : ResourceParam<T, true> {
    static Res<T> fetch(TypeId& id, World& w, const QueryTicks& t, const RunContext&) {
        World::ResourceSlot* slot = w.resource_slot(id);
        return {static_cast<const T*>(slot->value), &slot->ticks, t.last_run};
    }
};
template <class T>
struct Param<OptRes<T>> : ResourceParam<T, false> {
    static OptRes<T> fetch(TypeId& id, World& w, const QueryTicks& t, const RunContext&) {
        World::ResourceSlot* slot = w.resource_slot(id);
        if (slot == nullptr) {
            return {};
        }
        return {static_cast<const T*>(slot->value), &slot->ticks, t.last_run};
    }
};
template <class T>
struct Param<ResMut<T>> : ResourceParam<T, true> {
    static ResMut<T> fetch(TypeId& id, World& w, const QueryTicks& t, const RunContext&) {
        World::ResourceSlot* slot = w.resource_slot(id);
        return {static_cast<T*>(slot->value), &slot->ticks, &slot->writes, t.last_run, t.this_run};
    }
};
template <class T>
struct Param<OptResMut<T>> : ResourceParam<T, false> {
    static OptResMut<T> fetch(TypeId& id, World& w, const QueryTicks& t, const RunContext&) {
        World::ResourceSlot* slot = w.resource_slot(id);
        if (slot == nullptr) {
            return {};
        }
        return {static_cast<T*>(slot->value), &slot->ticks, &slot->writes, t.last_run, t.this_run};
    }
};

template <class T>
struct Param<Local<T>> {
    using State = T;
    static State init(World&) { return T{}; }
    static std::string_view missing(State&, World&) { return {}; }
    static Local<T> fetch(State& s, World&, const QueryTicks&, const RunContext&) {
        return Local<T>(&s);
    }
    static void apply(State&, World&) {}
};

template <>
struct Param<Commands> {
    using State = std::unique_ptr<CommandQueue>;
    static State init(World&) { return std::make_unique<CommandQueue>(); }
    static std::string_view missing(State&, World&) { return {}; }
    static Commands fetch(State& s, World& w, const QueryTicks&, const RunContext&) {
        return Commands(w, *s);
    }
    static void apply(State& s, World& w) {
        if (!s->empty()) {
            // NOTE: a fresh tick lets the queuing system see its own additions next run.
            w.increment_change_tick();
            s->apply(w);
        }
    }
};

template <class E>
struct Param<MessageReader<E>> {
    using State = std::uint64_t;
    static State init(World&) { return 0; }
    static std::string_view missing(State&, World& w) {
        return w.has_resource<Messages<E>>() ? std::string_view{} : short_type_name<Messages<E>>();
    }
    static MessageReader<E> fetch(State& s, World& w, const QueryTicks&, const RunContext&) {
        return MessageReader<E>(w.get_resource<Messages<E>>(), &s);
    }
    static void apply(State&, World&) {}
};

template <class E>
struct Param<MessageWriter<E>> {
    using State = std::monostate;
    static State init(World&) { return {}; }
    static std::string_view missing(State&, World& w) {
        return w.has_resource<Messages<E>>() ? std::string_view{} : short_type_name<Messages<E>>();
    }
    static MessageWriter<E> fetch(State&, World& w, const QueryTicks&, const RunContext&) {
        return MessageWriter<E>(w.get_resource<Messages<E>>());
    }
    static void apply(State&, World&) {}
};

template <class T>
struct Param<RemovedComponents<T>> {
    using State = Storage<T>*;
    static State init(World& w) { return &w.storage_or_create<T>(); }
    static std::string_view missing(State&, World&) { return {}; }
    static RemovedComponents<T> fetch(State& s, World&, const QueryTicks& t, const RunContext&) {
        return RemovedComponents<T>(&s->removed, t.last_run);
    }
    static void apply(State&, World&) {}
};

template <>
struct Param<Hierarchy> {
    using State = std::monostate;
    static State init(World&) { return {}; }
    static std::string_view missing(State&, World&) { return {}; }
    static Hierarchy fetch(State&, World& w, const QueryTicks&, const RunContext&) {
        return Hierarchy(&w);
    }
    static void apply(State&, World&) {}
};

template <>
struct Param<World> {
    using State = std::monostate;
    static State init(World&) { return {}; }
    static std::string_view missing(State&, World&) { return {}; }
    static World& fetch(State&, World& w, const QueryTicks&, const RunContext&) { return w; }
    static void apply(State&, World&) {}
};

template <class E>
struct Param<Trigger<E>> {
    using State = std::monostate;
    static State init(World&) { return {}; }
    static std::string_view missing(State&, World&) { return {}; }
    static Trigger<E> fetch(State&, World&, const QueryTicks&, const RunContext& c) {
        return *static_cast<Trigger<E>*>(c.trigger);
    }
    static void apply(State&, World&) {}
};

template <class T>
struct Param<In<T>> {
    using State = std::monostate;
    static State init(World&) { return {}; }
    static std::string_view missing(State&, World&) { return {}; }
    static In<T> fetch(State&, World&, const QueryTicks&, const RunContext& c) {
        return In<T>{*static_cast<const T*>(c.input)};
    }
    static void apply(State&, World&) {}
};

// --- Parameter groups ---

/// The base of a parameter group: a plain struct of system parameters that a system takes as
/// one parameter, so that a wide system's signature says what it is about. Each member is
/// set up, checked for a missing resource, fetched and applied exactly as the same parameter
/// written out in the group's place would be, in the order the members are declared.
///
///     struct ChatKeys : ParamGroup {
///         Res<ButtonInput<Key>> keys;
///         ResMut<ChatDraft> draft;
///     };
///     void type_chat(ChatKeys keys, Commands cmds);
///
/// Members are parameters held by value (not `World&`, `Trigger<E>` or `In<T>`; a group may
/// hold another group), at most `max_group_members` of them; the group has no other base and
/// is taken by value or by const reference.
struct ParamGroup {};

/// The most members a parameter group may have.
inline constexpr std::size_t max_group_members = 16;

namespace detail {

template <class... Ts>
struct TypeList {};

/// Converts to any parameter type; only named in unevaluated operands, to count members.
struct AnyParam {
    template <class T>
    operator T() const;  // NOLINT: implicit by design
};

template <class G, std::size_t... I>
constexpr bool initializes_members(std::index_sequence<I...>) {
    return requires { G{{}, (void(I), AnyParam{})...}; };
}

/// The number of members of group `G`: the most initialisers its aggregate takes.
template <class G, std::size_t N = max_group_members>
constexpr std::size_t group_member_count() {
    if constexpr (N == 0 || initializes_members<G>(std::make_index_sequence<N>{})) {
        return N;
    } else {
        return group_member_count<G, N - 1>();
    }
}

template <class... Ts>
constexpr TypeList<std::remove_cvref_t<Ts>...> member_list(Ts&...) noexcept {
    return {};
}

/// The member types of group `G`, in declaration order (only its type is used).
template <class G>
constexpr auto group_members(G& g) noexcept {
    constexpr std::size_t n = group_member_count<G>();
    static_assert(n >= 1 && n <= max_group_members,
                  "a parameter group holds 1 to max_group_members parameters by value");
    if constexpr (n == 1) {
        auto& [m0] = g;
        return member_list(m0);
    } else if constexpr (n == 2) {
        auto& [m0, m1] = g;
        return member_list(m0, m1);
    } else if constexpr (n == 3) {
        auto& [m0, m1, m2] = g;
        return member_list(m0, m1, m2);
    } else if constexpr (n == 4) {
        auto& [m0, m1, m2, m3] = g;
        return member_list(m0, m1, m2, m3);
    } else if constexpr (n == 5) {
        auto& [m0, m1, m2, m3, m4] = g;
        return member_list(m0, m1, m2, m3, m4);
    } else if constexpr (n == 6) {
        auto& [m0, m1, m2, m3, m4, m5] = g;
        return member_list(m0, m1, m2, m3, m4, m5);
    } else if constexpr (n == 7) {
        auto& [m0, m1, m2, m3, m4, m5, m6] = g;
        return member_list(m0, m1, m2, m3, m4, m5, m6);
    } else if constexpr (n == 8) {
        auto& [m0, m1, m2, m3, m4, m5, m6, m7] = g;
        return member_list(m0, m1, m2, m3, m4, m5, m6, m7);
    } else if constexpr (n == 9) {
        auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8] = g;
        return member_list(m0, m1, m2, m3, m4, m5, m6, m7, m8);
    } else if constexpr (n == 10) {
        auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9] = g;
        return member_list(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9);
    } else if constexpr (n == 11) {
        auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10] = g;
        return member_list(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10);
    } else if constexpr (n == 12) {
        auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11] = g;
        return member_list(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11);
    } else if constexpr (n == 13) {
        auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12] = g;
        return member_list(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12);
    } else if constexpr (n == 14) {
        auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13] = g;
        return member_list(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13);
    } else if constexpr (n == 15) {
        auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14] = g;
        return member_list(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14);
    } else {
        auto& [m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15] = g;
        return member_list(m0, m1, m2, m3, m4, m5, m6, m7, m8, m9, m10, m11, m12, m13, m14, m15);
    }
}

template <class G>
using group_members_t = decltype(group_members(std::declval<G&>()));

template <class G, class List>
struct GroupParam;

// NOTE: every step goes member by member through the members' own `Param`s, so a group is
// seen by the schedule, the missing-resource check and the deferred commands exactly as its
// members written out in its place.
template <class G, class... Ms>
struct GroupParam<G, TypeList<Ms...>> {
    using State = std::tuple<typename Param<Ms>::State...>;
    using Indices = std::index_sequence_for<Ms...>;

    static State init(World& world) { return State(Param<Ms>::init(world)...); }
    static std::string_view missing(State& s, World& world) {
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            std::string_view found;
            ((found.empty() ? (void)(found = Param<Ms>::missing(std::get<I>(s), world)) : void()),
             ...);
            return found;
        }
        (Indices{});
    }
    static G fetch(State& s, World& world, const QueryTicks& t, const RunContext& c) {
        return [&]<std::size_t... I>(std::index_sequence<I...>) {
            return G{{}, Param<Ms>::fetch(std::get<I>(s), world, t, c)...};
        }
        (Indices{});
    }
    static void apply(State& s, World& world) {
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (Param<Ms>::apply(std::get<I>(s), world), ...);
        }
        (Indices{});
    }
};

}  // namespace detail

template <class G>
requires std::derived_from<G, ParamGroup>
struct Param<G> : detail::GroupParam<G, detail::group_members_t<G>> {
};

// --- Function signatures ---

namespace detail {

template <class F>
struct FnTraits : FnTraits<decltype(&std::remove_cvref_t<F>::operator())> {};
template <class R, class... A>
struct FnTraits<R (*)(A...)> {
    using Return = R;
    using Args = TypeList<A...>;
};
template <class R, class... A>
struct FnTraits<R (*)(A...) noexcept> : FnTraits<R (*)(A...)> {};
template <class R, class... A>
struct FnTraits<R(A...)> : FnTraits<R (*)(A...)> {};
template <class R, class... A>
struct FnTraits<R (&)(A...)> : FnTraits<R (*)(A...)> {};
template <class C, class R, class... A>
struct FnTraits<R (C::*)(A...) const> : FnTraits<R (*)(A...)> {};
template <class C, class R, class... A>
struct FnTraits<R (C::*)(A...)> : FnTraits<R (*)(A...)> {};
template <class C, class R, class... A>
struct FnTraits<R (C::*)(A...) const noexcept> : FnTraits<R (*)(A...)> {};
template <class C, class R, class... A>
struct FnTraits<R (C::*)(A...) noexcept> : FnTraits<R (*)(A...)> {};

template <class List>
struct FirstArg {
    using type = void;
};
template <class A, class... Rest>
struct FirstArg<TypeList<A, Rest...>> {
    using type = std::remove_cvref_t<A>;
};

template <class T>
struct InputOf {
    using type = void;
};
template <class T>
struct InputOf<In<T>> {
    using type = T;
};
template <class T>
struct EventOf {
    using type = void;
};
template <class E>
struct EventOf<Trigger<E>> {
    using type = E;
};

template <class F>
using first_arg_t = typename FirstArg<typename FnTraits<std::decay_t<F>>::Args>::type;

template <class F>
constexpr bool is_plain_function_v = std::is_function_v<std::remove_pointer_t<std::decay_t<F>>>;

/// Identity of a system function: its address, or one address per callable type.
template <class F>
const void* function_key(const F& f) {
    if constexpr (is_plain_function_v<F>) {
        return reinterpret_cast<const void*>(f);
    } else {
        static const char key = 0;
        return &key;
    }
}

template <class R>
struct ResultKind {};

}  // namespace detail

/// The input type of a one-shot system (`void` when it takes none).
template <class F>
using system_input_t = typename detail::InputOf<detail::first_arg_t<F>>::type;
/// The event type of an observer.
template <class F>
using observer_event_t = typename detail::EventOf<detail::first_arg_t<F>>::type;

// --- The function system ---

template <class F, class R, class List>
class FunctionSystem;

template <class F, class R, class... Ps>
class FunctionSystem<F, R, detail::TypeList<Ps...>> final : public System {
    template <class P>
    using P_ = Param<std::remove_cvref_t<P>>;
    using States = std::tuple<typename P_<Ps>::State...>;

public:
    explicit FunctionSystem(F f) : f_(std::move(f)) {}

    void initialize(World& world) override {
        if (initialized_) {
            return;
        }
        states_.emplace(P_<Ps>::init(world)...);
        initialized_ = true;
    }

    std::expected<bool, std::string> run(World& world, const RunContext& context,
                                         bool* output) override {
        States& states = *states_;
        std::string_view missing = find_missing(states, world, std::index_sequence_for<Ps...>{});
        if (!missing.empty()) {
            if (missing_told_.first()) {
                detail::log_warn(fmt::format("{} {} is skipped while the resource {} is missing",
                                             kind_, name_, missing));
            }
            if (output != nullptr) {
                *output = false;
            }
            return false;
        }
        missing_told_.reset();
        Tick this_run = world.increment_change_tick();
        QueryTicks ticks{last_run_, this_run};
        auto call = [&]<std::size_t... I>(std::index_sequence<I...>) -> decltype(auto) {
            return std::invoke(f_, P_<Ps>::fetch(std::get<I>(states), world, ticks, context)...);
        };
        if constexpr (std::is_void_v<R>) {
            call(std::index_sequence_for<Ps...>{});
            last_run_ = this_run;
            return true;
        } else if constexpr (std::is_same_v<R, bool>) {
            bool result = call(std::index_sequence_for<Ps...>{});
            last_run_ = this_run;
            if (output != nullptr) {
                *output = result;
            }
            return true;
        } else {
            static_assert(
                requires(R r) {
                    { r.has_value() } -> std::same_as<bool>;
                    r.error();
                }, "a system returns void, bool, or std::expected<void or bool, error>");
            R result = call(std::index_sequence_for<Ps...>{});
            last_run_ = this_run;
            if constexpr (std::is_same_v<typename R::value_type, bool>) {
                if (output != nullptr) {
                    *output = result.has_value() && *result;
                }
            }
            if (!result) {
                return std::unexpected(fmt::format("{}", result.error()));
            }
            return true;
        }
    }

    void apply_deferred(World& world) override {
        if (!states_) {
            return;
        }
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (P_<Ps>::apply(std::get<I>(*states_), world), ...);
        }(std::index_sequence_for<Ps...>{});
    }

private:
    template <std::size_t... I>
    static std::string_view find_missing(States& states, World& world, std::index_sequence<I...>) {
        std::string_view missing;
        ((missing.empty() ? (void)(missing = P_<Ps>::missing(std::get<I>(states), world)) : void()),
         ...);
        return missing;
    }

    F f_;
    std::optional<States> states_;
};

/// Makes a system instance from a function or callable; `name` defaults to the
/// function's own name ("lambda" for callables).
template <class F>
std::unique_ptr<System> make_system(F&& f, std::string name = {}) {
    using Fn = std::decay_t<F>;
    using Traits = detail::FnTraits<Fn>;
    auto system =
        std::make_unique<FunctionSystem<Fn, typename Traits::Return, typename Traits::Args>>(
            std::forward<F>(f));
    if constexpr (detail::is_plain_function_v<Fn>) {
        const void* address = reinterpret_cast<const void*>(f);
        system->set_function(address);
        system->set_name(name.empty() ? detail::function_name(address) : std::move(name));
    } else {
        system->set_name(name.empty() ? std::string("lambda") : std::move(name));
    }
    return system;
}

// --- World members that make systems ---

template <class F>
std::uint32_t World::add_observer(F&& observer) {
    using E = observer_event_t<F>;
    static_assert(!std::is_void_v<E>, "an observer's first parameter must be Trigger<E>");
    std::unique_ptr<System> system = make_system(std::forward<F>(observer));
    system->set_kind("observer");
    return add_observer_raw(type_id<E>(), Entity::null(), std::move(system));
}

template <class F>
std::uint32_t World::observe(Entity e, F&& observer) {
    using E = observer_event_t<F>;
    static_assert(!std::is_void_v<E>, "an observer's first parameter must be Trigger<E>");
    std::unique_ptr<System> system = make_system(std::forward<F>(observer));
    system->set_kind("observer");
    return add_observer_raw(type_id<E>(), e, std::move(system));
}

template <class F>
auto World::register_system(F&& system) {
    using I = system_input_t<F>;
    return SystemId<I>{add_one_shot_raw(make_system(std::forward<F>(system)), nullptr)};
}

template <class F>
auto World::register_system_cached(F&& system) {
    using I = system_input_t<F>;
    const void* key = detail::function_key(system);
    auto it = cached_one_shots_.find(key);
    if (it != cached_one_shots_.end()) {
        return SystemId<I>{it->second};
    }
    return SystemId<I>{add_one_shot_raw(make_system(std::forward<F>(system)), key)};
}

template <class F>
SystemResult World::run_system_once(F&& system) {
    // NOTE: a cached closure would keep the captures of its first call, which can be gone by
    // the next (a helper's locals); only a plain function is the same system every time.
    if constexpr (detail::is_plain_function_v<std::decay_t<F>>) {
        return run_system_raw(register_system_cached(std::forward<F>(system)).index, nullptr);
    } else {
        return run_unregistered_system(make_system(std::forward<F>(system)));
    }
}

}  // namespace vornhall::ecs
