#pragma once
// The application: a world, its schedules, states and plugins, and the frame loop.
//
//   App app;
//   app.add_plugins(MinimalPlugins{}, CastBarPlugin{})
//      .insert_state(AppState::SignIn)
//      .add_computed_state<InWorld>();
//   app.update();            // one frame (tests)
//   int status = app.run();  // frames until an AppExit message
//
// A frame runs: (first frame only) PreStartup, Startup, PostStartup; then First,
// PreUpdate, the state transitions and StateTransition, Update, PostUpdate, Last and
// Extract. Messages advance at the start of each frame.
//
// Sections: Plugins · Resources and messages · Systems and observers · States ·
// Schedules · Running

#include <algorithm>
#include <concepts>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/app/condition.hpp"
#include "engine/app/label.hpp"
#include "engine/app/schedule.hpp"
#include "engine/app/state.hpp"
#include "engine/ecs/ecs.hpp"

namespace vornhall::ecs {

class App;

/// The message that ends `App::run`: success, or an error status 1 to 255.
struct AppExit {
    int code = 0;

    [[nodiscard]] static AppExit success() noexcept { return {0}; }
    /// An error exit; codes outside 1..255 become 1 so an error never reads as success.
    [[nodiscard]] static AppExit error(int code) noexcept {
        return {code >= 1 && code <= 255 ? code : 1};
    }
    [[nodiscard]] bool is_success() const noexcept { return code == 0; }
};

/// A feature: anything with `void build(App&) const` (and optionally `finish`).
template <class P>
concept Plugin = requires(const P& plugin, App& app) { plugin.build(app); };

/// An ordered list of plugins whose members can be replaced by configured ones.
class PluginGroupBuilder {
public:
    /// Appends a plugin.
    template <Plugin P>
    PluginGroupBuilder& add(P plugin) {
        entries_.push_back({type_id<P>(), short_type_name<P>(), make_adder(std::move(plugin))});
        return *this;
    }
    /// Replaces the member of type `P` with `plugin` (it must be a member).
    template <Plugin P>
    PluginGroupBuilder& set(P plugin) {
        Entry& entry = find(type_id<P>(), short_type_name<P>());
        entry.add = make_adder(std::move(plugin));
        return *this;
    }
    /// Leaves the member of type `P` out.
    template <Plugin P>
    PluginGroupBuilder& disable() {
        find(type_id<P>(), short_type_name<P>()).enabled = false;
        return *this;
    }
    /// Adds the enabled members to `app` in order.
    void add_to(App& app) const {
        for (const Entry& entry : entries_) {
            if (entry.enabled) {
                entry.add(app);
            }
        }
    }

private:
    struct Entry {
        TypeId type;
        std::string_view name;
        std::function<void(App&)> add;
        bool enabled = true;
    };
    template <class P>
    static std::function<void(App&)> make_adder(P plugin);
    Entry& find(TypeId type, std::string_view name) {
        for (Entry& entry : entries_) {
            if (entry.type == type) {
                return entry;
            }
        }
        detail::fatal(fmt::format("the plugin group has no plugin {}", name));
    }

    std::vector<Entry> entries_;
};

/// A named group of plugins: anything with `PluginGroupBuilder build() const`.
template <class G>
concept PluginGroup = requires(const G& group) {
    { group.build() } -> std::same_as<PluginGroupBuilder>;
};

namespace detail {

/// The transition machinery of one registered state type.
class StateDriver {
public:
    virtual ~StateDriver() = default;
    /// Applies the request (or recomputes); true when a transition happened.
    virtual bool compute(World& world) = 0;
    virtual void exit(App& app) = 0;
    virtual void enter(App& app) = 0;

    TypeId type = 0;
    bool happened = false;
};

template <class C>
struct ComputeSource {
    using Fn = decltype(&C::compute);
    using type = typename FirstArg<typename FnTraits<Fn>::Args>::type;
};

}  // namespace detail

/// The application.
class App {
public:
    App();
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    [[nodiscard]] World& world() noexcept { return world_; }

    // --- Plugins ---

    /// Builds each plugin (or every member of a group) at once, in order. Adding a
    /// plugin type twice, or after the app was finished, stops the program.
    template <class... Ps>
    App& add_plugins(Ps&&... plugins) {
        (add_plugin_or_group(std::forward<Ps>(plugins)), ...);
        return *this;
    }
    template <class P>
    [[nodiscard]] bool is_plugin_added() const {
        return std::any_of(plugins_.begin(), plugins_.end(),
                           [](const AddedPlugin& added) { return added.type == type_id<P>(); });
    }
    /// The names of the plugins that `P`'s build added itself, in the order it added them
    /// (the members of a group it added count as its own; what those plugins add in turn
    /// does not). Empty when `P` was not added.
    template <class P>
    [[nodiscard]] std::vector<std::string_view> plugins_added_by() const {
        return plugins_added_by(type_id<P>());
    }

    // --- Resources and messages ---

    template <class T>
    App& init_resource() {
        world_.init_resource<T>();
        return *this;
    }
    template <class T>
    App& insert_resource(T value) {
        world_.insert_resource(std::move(value));
        return *this;
    }
    /// Inserts a resource that must stay on the main thread (all systems run there).
    template <class T>
    App& insert_non_send_resource(T value) {
        return insert_resource(std::move(value));
    }
    template <class E>
    App& add_message() {
        world_.add_message<E>();
        return *this;
    }

    // --- Systems and observers ---

    /// Adds systems (functions, `system(f)...`, `chain(...)`, `systems(...)`) to a schedule.
    template <class L, class... Fs>
    App& add_systems(const L& schedule_label, Fs&&... systems) {
        Schedule& target = schedule(schedule_label);
        (target.add(into_configs(std::forward<Fs>(systems))), ...);
        return *this;
    }
    /// Configures sets: `sets(...)`, `chain_sets(...)` or bare labels.
    template <class L, class... Cs>
    App& configure_sets(const L& schedule_label, Cs&&... configs) {
        Schedule& target = schedule(schedule_label);
        (target.configure(into_set_configs(std::forward<Cs>(configs))), ...);
        return *this;
    }
    /// Adds a global observer (first parameter `Trigger<E>`).
    template <class F>
    App& add_observer(F&& observer) {
        world_.add_observer(std::forward<F>(observer));
        return *this;
    }
    /// Registers a one-shot system and gives its id.
    template <class F>
    auto register_system(F&& system) {
        return world_.register_system(std::forward<F>(system));
    }
    /// Sets the handler of errors returned by systems, conditions, observers and commands.
    App& set_error_handler(ErrorHandler handler) {
        world_.set_error_handler(std::move(handler));
        return *this;
    }

    // --- States ---

    /// Registers state `S` starting at `S{}` (an enum's zero value).
    template <class S>
    App& init_state() {
        return insert_state(S{});
    }
    /// Registers state `S`; `start` is entered in the first frame's transition step.
    template <class S>
    App& insert_state(S start);
    /// Registers computed state `C` (`static std::optional<C> compute(Source)`); its
    /// source must be registered first.
    template <class C>
    App& add_computed_state();

    // --- Schedules ---

    /// The schedule for `label`, created empty when missing.
    template <class L>
    Schedule& schedule(const L& label) {
        return schedule_by_label(label_of(label));
    }
    Schedule& schedule_by_label(const Label& label);
    /// Runs the schedule for `label` if it exists.
    template <class L>
    void run_schedule(const L& label) {
        run_schedule_by_label(label_of(label));
    }
    void run_schedule_by_label(const Label& label);
    /// The names of a schedule's systems in run order (empty for an unknown schedule).
    template <class L>
    [[nodiscard]] std::vector<std::string> schedule_order(const L& label) {
        return schedule(label).order(world_);
    }

    // --- Running ---

    /// Calls the plugins' `finish` (done by the first `update` when not called before).
    void finish();
    /// Runs one frame.
    void update();
    /// The status of an `AppExit` written since the last check: the first error's code,
    /// else 0 for success; nothing when none was written.
    [[nodiscard]] std::optional<int> exit_code();
    /// Replaces the frame loop (a window's event loop); it returns the exit status.
    App& set_runner(std::function<int(App&)> runner) {
        runner_ = std::move(runner);
        return *this;
    }
    /// Runs the runner: by default frames until an `AppExit`, giving its status.
    int run();

private:
    template <class P>
    void add_plugin_or_group(P&& plugin);
    /// Records the plugin and returns its place in `plugins_`.
    std::size_t register_plugin(TypeId type, std::string_view name);
    [[nodiscard]] std::vector<std::string_view> plugins_added_by(TypeId type) const;
    void run_state_transitions();
    template <class C>
    static SetConfigs into_set_configs(C&& configs) {
        if constexpr (std::is_same_v<std::decay_t<C>, SetConfigs>) {
            return std::forward<C>(configs);
        } else {
            return sets(configs);
        }
    }
    detail::StateDriver* find_state(TypeId type);

    World world_;
    std::unordered_map<Label, std::unique_ptr<Schedule>, LabelHash> schedules_;
    std::vector<Schedule*> startup_;
    std::vector<Schedule*> main_;
    Schedule* state_transition_ = nullptr;
    /// One added plugin and the plugin whose build added it.
    struct AddedPlugin {
        TypeId type;
        std::string_view name;
        std::optional<std::size_t> added_by;
    };
    /// Every plugin added, in order.
    std::vector<AddedPlugin> plugins_;
    /// The places in `plugins_` of the plugins whose builds are running, innermost last.
    std::vector<std::size_t> building_;
    std::vector<std::function<void(App&)>> finishers_;
    std::vector<std::unique_ptr<detail::StateDriver>> states_;
    std::function<int(App&)> runner_;
    std::uint64_t exit_cursor_ = 0;
    bool finished_ = false;
    bool started_ = false;
};

// --- Template definitions ---

template <class P>
std::function<void(App&)> PluginGroupBuilder::make_adder(P plugin) {
    return [plugin = std::move(plugin)](App& app) { app.add_plugins(plugin); };
}

template <class P>
void App::add_plugin_or_group(P&& plugin) {
    using T = std::decay_t<P>;
    if constexpr (std::is_same_v<T, PluginGroupBuilder>) {
        plugin.add_to(*this);
    } else if constexpr (PluginGroup<T>) {
        plugin.build().add_to(*this);
    } else {
        static_assert(Plugin<T>, "a plugin needs `void build(App&) const`");
        building_.push_back(register_plugin(type_id<T>(), short_type_name<T>()));
        plugin.build(*this);
        building_.pop_back();
        if constexpr (requires(const T& p, App& a) { p.finish(a); }) {
            finishers_.push_back([copy = T(plugin)](App& app) { copy.finish(app); });
        }
    }
}

namespace detail {

template <class S>
void despawn_scoped(World& world, const S& left) {
    Storage<DespawnOnExit<S>>* scoped = world.storage<DespawnOnExit<S>>();
    if (scoped == nullptr) {
        return;
    }
    std::vector<Entity> doomed;
    for (std::uint32_t i = 0; i < scoped->size(); ++i) {
        if (scoped->at(i).value == left) {
            doomed.push_back(scoped->entities()[i]);
        }
    }
    for (Entity e : doomed) {
        world.despawn(e);
    }
}

/// Shared exit/enter steps of root and computed states.
template <class S>
class StateDriverOf : public StateDriver {
public:
    void exit(App& app) override {
        if (happened && exited_) {
            app.run_schedule(OnExit<S>{*exited_});
            despawn_scoped(app.world(), *exited_);
        }
    }
    void enter(App& app) override {
        if (!happened) {
            return;
        }
        if (entered_) {
            app.run_schedule(OnEnter<S>{*entered_});
        }
        if (auto* messages = app.world().get_resource<Messages<StateTransitioned<S>>>()) {
            messages->write({exited_, entered_});
        }
    }

protected:
    std::optional<S> exited_;
    std::optional<S> entered_;
};

template <class S>
class RootStateDriver final : public StateDriverOf<S> {
public:
    bool compute(World& world) override {
        this->happened = false;
        NextState<S>& next = world.resource<NextState<S>>();
        std::optional<S> request = next.pending();
        next.reset();
        if (first_) {
            first_ = false;
            this->exited_.reset();
            this->entered_ = request ? *request : world.resource<State<S>>().get();
        } else {
            if (!request) {
                return false;
            }
            this->exited_ = world.resource<State<S>>().get();
            this->entered_ = *request;
        }
        world.resource_mut<State<S>>().set_if_neq(State<S>(*this->entered_));
        this->happened = true;
        return true;
    }

private:
    bool first_ = true;
};

template <class C, class Source>
class ComputedStateDriver final : public StateDriverOf<C> {
public:
    explicit ComputedStateDriver(StateDriver* source) : source_(source) {}

    bool compute(World& world) override {
        this->happened = false;
        if (!source_->happened) {
            return false;
        }
        std::optional<C> before;
        if (const State<C>* current = world.get_resource<State<C>>()) {
            before = current->get();
        }
        std::optional<C> after;
        if (const State<Source>* source = world.get_resource<State<Source>>()) {
            after = C::compute(source->get());
        }
        if (!before && !after) {
            return false;
        }
        this->exited_ = before;
        this->entered_ = after;
        if (after && before) {
            world.resource_mut<State<C>>().set_if_neq(State<C>(*after));
        } else if (after) {
            world.insert_resource(State<C>(*after));
        } else {
            world.remove_resource<State<C>>();
        }
        this->happened = true;
        return true;
    }

private:
    StateDriver* source_;
};

}  // namespace detail

template <class S>
App& App::insert_state(S start) {
    if (find_state(type_id<S>()) != nullptr) {
        detail::fatal(fmt::format("the state {} was registered twice", short_type_name<S>()));
    }
    world_.insert_resource(State<S>(start));
    world_.init_resource<NextState<S>>();
    world_.add_message<StateTransitioned<S>>();
    auto driver = std::make_unique<detail::RootStateDriver<S>>();
    driver->type = type_id<S>();
    states_.push_back(std::move(driver));
    return *this;
}

template <class C>
App& App::add_computed_state() {
    using Source = typename detail::ComputeSource<C>::type;
    detail::StateDriver* source = find_state(type_id<Source>());
    if (source == nullptr) {
        detail::fatal(
            fmt::format("the computed state {} needs its source state {} registered first",
                        short_type_name<C>(), short_type_name<Source>()));
    }
    if (find_state(type_id<C>()) != nullptr) {
        detail::fatal(fmt::format("the state {} was registered twice", short_type_name<C>()));
    }
    world_.add_message<StateTransitioned<C>>();
    auto driver = std::make_unique<detail::ComputedStateDriver<C, Source>>(source);
    driver->type = type_id<C>();
    states_.push_back(std::move(driver));
    return *this;
}

}  // namespace vornhall::ecs
