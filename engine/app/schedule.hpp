#pragma once
// Schedules, system configuration and system sets.
//
//   app.add_systems(Update, chain(read_input, apply_input).in_set(PlaySet::Input))
//      .add_systems(Update, system(draw_bars).after(PlaySet::Session).run_if(in_world()))
//      .configure_sets(Update, chain_sets(PlaySet::Input, PlaySet::Session, PlaySet::Present));
//
// Order is what the constraints say and nothing more; among unconstrained systems the
// order of registration decides, so a schedule's order is always the same for the same
// build (list it with `App::schedule_order`). Every system's commands are applied right
// after it runs. A set's run conditions are evaluated once per schedule run, when the
// first system in the set is reached; a false condition skips every system in the set.
// A group's `run_if` (on `chain(...)` or `systems(...)`) gates the group as a whole.

#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/app/condition.hpp"
#include "engine/app/label.hpp"
#include "engine/ecs/ecs.hpp"

namespace vornhall::ecs {

// --- Schedule labels ---

// Each schedule has a label type and a constant of it; the constant is what code passes.

/// Label type of `PreStartup`: runs once, first of the start-up schedules.
struct PreStartupSchedule {};
/// Label type of `Startup`: runs once, before the first frame's `First`.
struct StartupSchedule {};
/// Label type of `PostStartup`: runs once, after `Startup`.
struct PostStartupSchedule {};
/// Label type of `First`: starts every frame (time is updated here).
struct FirstSchedule {};
/// Label type of `PreUpdate`: input and network intake, before state transitions.
struct PreUpdateSchedule {};
/// Label type of `StateTransition`: runs after the frame's state transitions.
struct StateTransitionSchedule {};
/// Label type of `Update`: the frame's main work.
struct UpdateSchedule {};
/// Label type of `PostUpdate`: propagation (transforms, visibility, layout).
struct PostUpdateSchedule {};
/// Label type of `Last`: the frame's last game work.
struct LastSchedule {};
/// Label type of `Extract`: the renderer's hook, copying what it draws; ends the frame.
struct ExtractSchedule {};

inline constexpr PreStartupSchedule PreStartup{};
inline constexpr StartupSchedule Startup{};
inline constexpr PostStartupSchedule PostStartup{};
inline constexpr FirstSchedule First{};
inline constexpr PreUpdateSchedule PreUpdate{};
inline constexpr StateTransitionSchedule StateTransition{};
inline constexpr UpdateSchedule Update{};
inline constexpr PostUpdateSchedule PostUpdate{};
inline constexpr LastSchedule Last{};
inline constexpr ExtractSchedule Extract{};

// --- System configuration ---

/// One system or a group of them, with sets, ordering and run conditions.
class SystemConfigs {
public:
    SystemConfigs() = default;
    explicit SystemConfigs(std::unique_ptr<System> system) : system_(std::move(system)) {}

    /// Puts the system (or every system of the group) into set `set`.
    template <class L>
    SystemConfigs in_set(const L& set) && {
        sets_.push_back(label_of(set));
        return std::move(*this);
    }
    /// Runs before `target`: a system function or a set.
    template <class T>
    SystemConfigs before(const T& target) && {
        before_.push_back(target_label(target));
        return std::move(*this);
    }
    /// Runs after `target`: a system function or a set.
    template <class T>
    SystemConfigs after(const T& target) && {
        after_.push_back(target_label(target));
        return std::move(*this);
    }
    /// Runs only while `condition` holds (for a group: evaluated once for the group).
    SystemConfigs run_if(Condition condition) && {
        conditions_.push_back(condition.system());
        return std::move(*this);
    }
    /// Names a single system (for logs and listings).
    SystemConfigs named(std::string name) && {
        if (system_) {
            system_->set_name(std::move(name));
        }
        return std::move(*this);
    }

    /// Builds a group (internal to `systems` and `chain`).
    static SystemConfigs group(std::vector<SystemConfigs> children, bool chained) {
        SystemConfigs configs;
        configs.children_ = std::move(children);
        configs.chained_ = chained;
        return configs;
    }

private:
    friend class Schedule;

    template <class T>
    static Label target_label(const T& target) {
        if constexpr (std::is_pointer_v<T> && std::is_function_v<std::remove_pointer_t<T>>) {
            const void* address = reinterpret_cast<const void*>(target);
            return function_label(address, detail::function_name(address));
        } else if constexpr (std::is_function_v<T>) {
            return target_label(&target);
        } else {
            return label_of(target);
        }
    }

    std::unique_ptr<System> system_;
    std::vector<SystemConfigs> children_;
    bool chained_ = false;
    std::vector<Label> sets_;
    std::vector<Label> before_;
    std::vector<Label> after_;
    std::vector<std::shared_ptr<System>> conditions_;
};

/// Turns a function, callable or configuration into a configuration.
template <class F>
[[nodiscard]] SystemConfigs into_configs(F&& f) {
    if constexpr (std::is_same_v<std::decay_t<F>, SystemConfigs>) {
        return std::forward<F>(f);
    } else {
        return SystemConfigs(make_system(std::forward<F>(f)));
    }
}

/// One system, to configure: `system(f).after(g)`.
template <class F>
[[nodiscard]] SystemConfigs system(F&& f) {
    return into_configs(std::forward<F>(f));
}

/// A group of systems with no order among them.
template <class... Fs>
[[nodiscard]] SystemConfigs systems(Fs&&... fs) {
    std::vector<SystemConfigs> children;
    (children.push_back(into_configs(std::forward<Fs>(fs))), ...);
    return SystemConfigs::group(std::move(children), false);
}

/// A group of systems that run one after another, each seeing the commands of the last.
template <class... Fs>
[[nodiscard]] SystemConfigs chain(Fs&&... fs) {
    std::vector<SystemConfigs> children;
    (children.push_back(into_configs(std::forward<Fs>(fs))), ...);
    return SystemConfigs::group(std::move(children), true);
}

// --- Set configuration ---

/// Configuration of one or several sets: nesting, order and run conditions.
class SetConfigs {
public:
    SetConfigs(std::vector<Label> sets, bool chained) : sets_(std::move(sets)), chained_(chained) {}

    /// Nests the set(s) in `parent`.
    template <class L>
    SetConfigs in_set(const L& parent) && {
        parents_.push_back(label_of(parent));
        return std::move(*this);
    }
    template <class L>
    SetConfigs before(const L& target) && {
        before_.push_back(label_of(target));
        return std::move(*this);
    }
    template <class L>
    SetConfigs after(const L& target) && {
        after_.push_back(label_of(target));
        return std::move(*this);
    }
    /// Gates every listed set with `condition` (evaluated once per set and run).
    SetConfigs run_if(Condition condition) && {
        conditions_.push_back(condition.system());
        return std::move(*this);
    }

private:
    friend class Schedule;
    std::vector<Label> sets_;
    bool chained_;
    std::vector<Label> parents_;
    std::vector<Label> before_;
    std::vector<Label> after_;
    std::vector<std::shared_ptr<System>> conditions_;
};

/// The listed sets, to configure together.
template <class... Ls>
[[nodiscard]] SetConfigs sets(const Ls&... labels) {
    return SetConfigs({label_of(labels)...}, false);
}

/// The listed sets, each running wholly before the next.
template <class... Ls>
[[nodiscard]] SetConfigs chain_sets(const Ls&... labels) {
    return SetConfigs({label_of(labels)...}, true);
}

// --- Schedule ---

/// An ordered collection of systems run together.
class Schedule {
public:
    explicit Schedule(std::string name) : name_(std::move(name)) {}

    void add(SystemConfigs configs);
    void configure(SetConfigs configs);
    /// Runs every system whose conditions hold, in order.
    void run(World& world);
    /// Sorts the systems if something was added; stops the program on an ordering cycle.
    void build(World& world);
    /// The names of the systems in the order they run.
    [[nodiscard]] std::vector<std::string> order(World& world);
    [[nodiscard]] const std::string& name() const noexcept { return name_; }
    [[nodiscard]] std::size_t system_count() const noexcept { return systems_.size(); }

private:
    struct SystemNode {
        std::unique_ptr<System> system;
        std::vector<std::uint32_t> sets;
        std::vector<Label> before;
        std::vector<Label> after;
        std::vector<std::shared_ptr<System>> conditions;
        std::vector<std::uint32_t> gating_sets;
    };
    struct SetNode {
        Label label;
        std::vector<std::uint32_t> parents;
        std::vector<Label> before;
        std::vector<Label> after;
        std::vector<std::shared_ptr<System>> conditions;
    };
    struct NodeRef {
        bool is_set;
        std::uint32_t index;
    };

    NodeRef add_node(SystemConfigs&& configs);
    std::uint32_t set_index(const Label& label);
    // The steps of `build`, in order.
    struct Graph;
    void declare_ordering_targets();
    [[nodiscard]] Graph ordering_graph() const;
    void sort_systems(Graph graph);
    void find_gating_sets();
    void initialize_systems(World& world);

    std::string name_;
    std::vector<SystemNode> systems_;
    std::vector<SetNode> sets_;
    std::unordered_map<Label, std::uint32_t, LabelHash> set_indices_;
    std::vector<std::pair<NodeRef, NodeRef>> edges_;
    std::vector<std::uint32_t> order_;
    std::vector<std::int8_t> set_results_;
    std::uint64_t anonymous_sets_ = 0;
    bool dirty_ = true;
    bool running_ = false;
};

}  // namespace vornhall::ecs
