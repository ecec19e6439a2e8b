/*
 * Turns registered systems and sets into one flat run order and runs it on a world. add and
 * configure append to systems_, sets_ and edges_ and mark the schedule dirty. build, called first
 * by run and order, then sorts an ordering graph into order_, finds the sets whose conditions gate
 * each system and initializes the systems. A group of systems becomes an anonymous set, so
 * ordering, nesting and conditions follow the same path as for named sets. run walks order_ one
 * system after another and asks a set's conditions at most once a run.
 */
#include "engine/app/schedule.hpp"

#include <algorithm>
#include <functional>
#include <queue>

#include <fmt/format.h>

#include "engine/app/profile.hpp"

#include "engine/app/profile.hpp"

namespace vornhall::ecs {
namespace {

// A label type of its own, private to this file, keeps numbered groups from ever equalling a named
// set.
struct AnonymousSet {};

}  // namespace

// Finds or makes the set for a label. A new one may move sets_ in memory, so no reference into
// sets_ may be held across this call.
std::uint32_t Schedule::set_index(const Label& label) {
    auto it = set_indices_.find(label);
    if (it != set_indices_.end()) {
        return it->second;
    }
    auto index = static_cast<std::uint32_t>(sets_.size());
    sets_.push_back({label, {}, {}, {}, {}});
    set_indices_.emplace(label, index);
    dirty_ = true;
    return index;
}

void Schedule::add(SystemConfigs configs) {
    // run holds a reference into systems_, which growing the vector could invalidate.
    if (running_) {
        detail::fatal(fmt::format("systems were added to the schedule {} while it ran", name_));
    }
    add_node(std::move(configs));
    dirty_ = true;
}

Schedule::NodeRef Schedule::add_node(SystemConfigs&& configs) {
    if (configs.system_) {
        auto index = static_cast<std::uint32_t>(systems_.size());
        SystemNode node;
        for (const Label& set : configs.sets_) {
            node.sets.push_back(set_index(set));
        }
        // A plain function's address names a set of its own, so ordering against the function
        // reaches each of its instances in this schedule. The name is read before system_ is moved
        // away below.
        if (const void* function = configs.system_->function()) {
            node.sets.push_back(set_index(function_label(function, configs.system_->name())));
        }
        node.system = std::move(configs.system_);
        node.before = std::move(configs.before_);
        node.after = std::move(configs.after_);
        node.conditions = std::move(configs.conditions_);
        systems_.push_back(std::move(node));
        return {false, index};
    }
    // Braces evaluate left to right, so the first group has the value 0 and the name group#1.
    Label anonymous{detail::type_tag<AnonymousSet>(), anonymous_sets_++,
                    fmt::format("group#{}", anonymous_sets_)};
    std::uint32_t group = set_index(anonymous);
    for (const Label& parent : configs.sets_) {
        // NOTE: set_index may grow sets_, so it is called before indexing.
        std::uint32_t parent_index = set_index(parent);
        sets_[group].parents.push_back(parent_index);
    }
    // Conditions on a group stay with its set, so they are asked once a run for all members
    // together, not once per system.
    sets_[group].before = std::move(configs.before_);
    sets_[group].after = std::move(configs.after_);
    sets_[group].conditions = std::move(configs.conditions_);
    std::vector<NodeRef> children;
    for (SystemConfigs& child : configs.children_) {
        NodeRef ref = add_node(std::move(child));
        if (ref.is_set) {
            sets_[ref.index].parents.push_back(group);
        } else {
            systems_[ref.index].sets.push_back(group);
        }
        children.push_back(ref);
    }
    if (configs.chained_) {
        // A chain of A, B, C gives the edges A to B and B to C. Where a member is itself a group,
        // ordering_graph uses its end and its start.
        for (std::size_t i = 1; i < children.size(); ++i) {
            edges_.emplace_back(children[i - 1], children[i]);
        }
    }
    return {true, group};
}

// Adds to what the sets already have: configuring a set twice keeps both lists of conditions, and
// all of them must hold.
void Schedule::configure(SetConfigs configs) {
    std::vector<std::uint32_t> indices;
    for (const Label& label : configs.sets_) {
        indices.push_back(set_index(label));
    }
    for (std::uint32_t index : indices) {
        for (const Label& parent : configs.parents_) {
            std::uint32_t parent_index = set_index(parent);
            sets_[index].parents.push_back(parent_index);
        }
        sets_[index].before.insert(sets_[index].before.end(), configs.before_.begin(),
                                   configs.before_.end());
        sets_[index].after.insert(sets_[index].after.end(), configs.after_.begin(),
                                  configs.after_.end());
        sets_[index].conditions.insert(sets_[index].conditions.end(), configs.conditions_.begin(),
                                       configs.conditions_.end());
    }
    if (configs.chained_) {
        for (std::size_t i = 1; i < indices.size(); ++i) {
            edges_.push_back({{true, indices[i - 1]}, {true, indices[i]}});
        }
    }
    dirty_ = true;
}

/// The ordering constraints as a graph. Nodes: systems [0, S), set starts [S, S + T), set ends
/// [S + T, S + 2T); a set's systems and subsets sit between its start and its end.
struct Schedule::Graph {
    std::uint32_t system_count = 0;
    std::uint32_t set_count = 0;
    std::vector<std::vector<std::uint32_t>> out;
    std::vector<std::uint32_t> in_degree;

    Graph(std::uint32_t systems, std::uint32_t sets)
        : system_count(systems),
          set_count(sets),
          out(systems + 2 * sets),
          in_degree(systems + 2 * sets, 0) {}

    [[nodiscard]] std::uint32_t node_count() const {
        return static_cast<std::uint32_t>(out.size());
    }
    // With 3 systems and 2 sets, set 1 starts at node 3 + 1 = 4 and ends at 3 + 2 + 1 = 6, the
    // last of 7 nodes.
    [[nodiscard]] std::uint32_t begin_of(std::uint32_t set) const { return system_count + set; }
    [[nodiscard]] std::uint32_t end_of(std::uint32_t set) const {
        return system_count + set_count + set;
    }
    [[nodiscard]] std::uint32_t first_of(NodeRef r) const {
        return r.is_set ? begin_of(r.index) : r.index;
    }
    [[nodiscard]] std::uint32_t last_of(NodeRef r) const {
        return r.is_set ? end_of(r.index) : r.index;
    }
    // The same edge may be added twice; it is then counted twice here and taken off twice in
    // sort_systems.
    void edge(std::uint32_t from, std::uint32_t to) {
        out[from].push_back(to);
        ++in_degree[to];
    }
};

void Schedule::build(World& world) {
    if (!dirty_) {
        return;
    }
    // This step can still add sets, so it comes before the ones that size their tables by sets_.
    declare_ordering_targets();
    sort_systems(ordering_graph());
    find_gating_sets();
    initialize_systems(world);
    set_results_.assign(sets_.size(), -1);
    // Cleared last, as set_index marks the schedule dirty again when it adds a set.
    dirty_ = false;
}

// ordering_graph is const and looks labels up with at(), which throws for an unknown one, so each
// target needs its set by then.
void Schedule::declare_ordering_targets() {
    // NOTE: ordering targets may name sets nobody configured; they become empty sets.
    for (std::size_t i = 0; i < systems_.size(); ++i) {
        for (const Label& l : systems_[i].before) {
            set_index(l);
        }
        for (const Label& l : systems_[i].after) {
            set_index(l);
        }
    }
    for (std::size_t i = 0; i < sets_.size(); ++i) {
        // Copied because set_index may move sets_, and with it the list being walked.
        for (const Label& l : std::vector<Label>(sets_[i].before)) {
            set_index(l);
        }
        for (const Label& l : std::vector<Label>(sets_[i].after)) {
            set_index(l);
        }
    }
}

Schedule::Graph Schedule::ordering_graph() const {
    Graph graph(static_cast<std::uint32_t>(systems_.size()),
                static_cast<std::uint32_t>(sets_.size()));
    for (std::uint32_t set = 0; set < graph.set_count; ++set) {
        // This edge lets an empty set carry order: with A before S and B after S, A still comes
        // before B through the start and end of S.
        graph.edge(graph.begin_of(set), graph.end_of(set));
        for (std::uint32_t parent : sets_[set].parents) {
            graph.edge(graph.begin_of(parent), graph.begin_of(set));
            graph.edge(graph.end_of(set), graph.end_of(parent));
        }
        for (const Label& l : sets_[set].before) {
            graph.edge(graph.end_of(set), graph.begin_of(set_indices_.at(l)));
        }
        for (const Label& l : sets_[set].after) {
            graph.edge(graph.end_of(set_indices_.at(l)), graph.begin_of(set));
        }
    }
    for (std::uint32_t s = 0; s < graph.system_count; ++s) {
        for (std::uint32_t set : systems_[s].sets) {
            graph.edge(graph.begin_of(set), s);
            graph.edge(s, graph.end_of(set));
        }
        for (const Label& l : systems_[s].before) {
            graph.edge(s, graph.begin_of(set_indices_.at(l)));
        }
        for (const Label& l : systems_[s].after) {
            graph.edge(graph.end_of(set_indices_.at(l)), s);
        }
    }
    for (const auto& [from, to] : edges_) {
        graph.edge(graph.last_of(from), graph.first_of(to));
    }
    return graph;
}

// Takes nodes whose predecessors are all done, one by one. The graph comes by value because its
// in-degrees are counted down on the way.
void Schedule::sort_systems(Graph graph) {
    const std::uint32_t system_count = graph.system_count;
    // NOTE: set boundaries go first whenever ready, then systems by registration order,
    // which keeps unconstrained systems in the order they were added.
    auto priority = [&](std::uint32_t n) {
        return std::pair<int, std::uint32_t>(n < system_count ? 1 : 0, n);
    };
    // priority_queue puts the greatest element on top, so the comparison is reversed to bring out
    // the lowest pair: a boundary (0, 7) before a system (1, 2).
    auto later = [&](std::uint32_t a, std::uint32_t b) { return priority(a) > priority(b); };
    std::priority_queue<std::uint32_t, std::vector<std::uint32_t>, decltype(later)> ready(later);
    for (std::uint32_t n = 0; n < graph.node_count(); ++n) {
        if (graph.in_degree[n] == 0) {
            ready.push(n);
        }
    }
    order_.clear();
    std::uint32_t visited = 0;
    while (!ready.empty()) {
        std::uint32_t n = ready.top();
        ready.pop();
        ++visited;
        if (n < system_count) {
            order_.push_back(n);
        }
        for (std::uint32_t next : graph.out[n]) {
            if (--graph.in_degree[next] == 0) {
                ready.push(next);
            }
        }
    }
    // Nodes on a cycle never reach zero, nor do those behind it, so the list can also name systems
    // that just wait on the cycle.
    if (visited != graph.node_count()) {
        std::string stuck;
        for (std::uint32_t s = 0; s < system_count; ++s) {
            if (graph.in_degree[s] > 0) {
                stuck += (stuck.empty() ? "" : ", ") + systems_[s].system->name();
            }
        }
        detail::fatal(fmt::format("the schedule {} has an ordering cycle among: {}", name_,
                                  stuck.empty() ? std::string("its sets") : stuck));
    }
}

void Schedule::find_gating_sets() {
    // Which sets with run conditions gate each system (all enclosing sets).
    for (SystemNode& node : systems_) {
        node.gating_sets.clear();
        std::vector<std::uint32_t> pending = node.sets;
        std::vector<bool> seen(sets_.size(), false);
        while (!pending.empty()) {
            std::uint32_t set = pending.back();
            pending.pop_back();
            // A set reached by two paths is handled once, so it cannot gate a system twice.
            if (seen[set]) {
                continue;
            }
            seen[set] = true;
            if (!sets_[set].conditions.empty()) {
                node.gating_sets.push_back(set);
            }
            pending.insert(pending.end(), sets_[set].parents.begin(), sets_[set].parents.end());
        }
        // Index order makes the sets' conditions run in the order the sets were first named.
        std::sort(node.gating_sets.begin(), node.gating_sets.end());
    }
}

void Schedule::initialize_systems(World& world) {
    for (SystemNode& node : systems_) {
        // Each rebuild calls this again for systems already initialized, so initialize must bear
        // repeated calls.
        node.system->initialize(world);
        for (const std::shared_ptr<System>& c : node.conditions) {
            c->initialize(world);
        }
    }
    for (SetNode& set : sets_) {
        for (const std::shared_ptr<System>& c : set.conditions) {
            c->initialize(world);
        }
    }
}

namespace {

/// A schedule's name in the frame profile: its label without the "Schedule" ending.
std::string_view profile_name(std::string_view name) {
    constexpr std::string_view ending = "Schedule";
    // "UpdateSchedule" becomes "Update", while a name that is just "Schedule" stays whole rather
    // than empty.
    return name.ends_with(ending) && name.size() > ending.size()
               ? name.substr(0, name.size() - ending.size())
               : name;
}

/// Runs `node`'s system once and applies its commands.
void run_system_node(System& system, World& world) {
    auto result = system.run(world, RunContext{}, nullptr);
    if (!result) {
        world.report_error({system.kind(), system.name()}, result.error());
    }
    // Commands are applied right after the system, even when it failed, so the next system in the
    // order sees their effect.
    system.apply_deferred(world);
}

}  // namespace

void Schedule::run(World& world) {
    build(world);
    // NOTE: with a frame profile, each system's run and the whole schedule's are timed, less
    // the time waited on purpose inside them.
    FrameProfiler* profiler = world.get_resource<FrameProfiler>();
    const std::int64_t start = profiler != nullptr ? profiler->now() : 0;
    const std::int64_t waited = profiler != nullptr ? profiler->waited() : 0;
    running_ = true;
    // -1 means not asked yet in this run, 0 fails and 1 holds.
    std::fill(set_results_.begin(), set_results_.end(), std::int8_t{-1});
    for (std::uint32_t index : order_) {
        SystemNode& node = systems_[index];
        bool allowed = true;
        for (std::uint32_t set : node.gating_sets) {
            // The first system to ask a set decides for the whole run: if a system changes what
            // the conditions look at, later members still get the stored answer.
            if (set_results_[set] < 0) {
                bool holds = true;
                for (const std::shared_ptr<System>& c : sets_[set].conditions) {
                    if (!evaluate_condition(*c, world)) {
                        holds = false;
                        break;
                    }
                }
                set_results_[set] = holds ? 1 : 0;
            }
            // Stops at the first failing set, so this system asks neither its later sets nor its
            // own conditions.
            if (set_results_[set] == 0) {
                allowed = false;
                break;
            }
        }
        if (allowed) {
            for (const std::shared_ptr<System>& c : node.conditions) {
                if (!evaluate_condition(*c, world)) {
                    allowed = false;
                    break;
                }
            }
        }
        if (!allowed) {
            continue;
        }
        if (profiler == nullptr) {
            run_system_node(*node.system, world);
            continue;
        }
        // Taken after the conditions, so their cost is left out. A run of 5 ms with 2 ms of
        // waiting counts as 3 ms.
        const std::int64_t system_start = profiler->now();
        const std::int64_t system_waited = profiler->waited();
        run_system_node(*node.system, world);
        profiler->add(profiler->slot_for(node.system.get(), profile_name(name_),
                                         node.system->name()),
                      profiler->now() - system_start - (profiler->waited() - system_waited));
    }
    running_ = false;
    if (profiler != nullptr) {
        // The empty system name makes this the schedule's own row.
        profiler->add(profiler->slot_for(this, profile_name(name_), {}),
                      profiler->now() - start - (profiler->waited() - waited));
    }
}

std::vector<std::string> Schedule::order(World& world) {
    // On a dirty schedule this also initializes the systems, so asking for the order is more than
    // a read.
    build(world);
    std::vector<std::string> names;
    names.reserve(order_.size());
    for (std::uint32_t index : order_) {
        names.push_back(systems_[index].system->name());
    }
    return names;
}

}  // namespace vornhall::ecs
