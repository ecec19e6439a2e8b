#pragma once
// Queries: `Query<const A&, B&, Entity, const C*, With<D>, Without<E>, Changed<A>>`.
//
// Data terms and what an item holds for them:
//   const A&   the component, read-only (required)
//   A&         Mut<A>: writes mark the component changed (required)
//   Ref<A>     Ref<A>: read-only, knows is_added()/is_changed() (required)
//   const A*   the component or null (optional)
//   A*         Mut<A>, empty when absent (optional)
//   Has<A>     bool
//   Entity     the entity id
// Filter terms: With<A>, Without<A>, Added<A>, Changed<A> (added or written since the
// system last ran), Or<F...>.
//
// A query with one data term yields that term's value; with several, a tuple to unpack
// with structured bindings. Iteration follows the dense order of the smallest required
// component storage (whole-world entity order when nothing is required): the same
// sequence of world operations always gives the same order. Where another storage holds
// the same entities at the same dense slots as that one (entities given the same
// components in the same order), its components are taken by slot, without a lookup. Do
// not add or remove components or despawn while iterating (possible only with `World&`):
// queue commands, or collect the entities first.
//
// A `Mut` an item holds points into its storage only, never into the walk: it may outlive
// the walk (be returned, copied, kept for the rest of the run) as long as its component stays
// where it is, and each of its writes is stamped and counted once, as any other.
//
// Sections: filters and ticks · Maybe · terms · Query

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <optional>
#include <tuple>
#include <type_traits>
#include <utility>

#include "engine/ecs/change.hpp"
#include "engine/ecs/log.hpp"
#include "engine/ecs/storage.hpp"

namespace vornhall::ecs {

class World;

/// Only entities that have an `A`.
template <class A>
struct With {};
/// Only entities without an `A`.
template <class A>
struct Without {};
/// Only entities whose `A` was added since the system last ran.
template <class A>
struct Added {};
/// Only entities whose `A` was added or written since the system last ran.
template <class A>
struct Changed {};
/// Entities matching any of the filters.
template <class... Fs>
struct Or {};
/// Data term: whether the entity has an `A`.
template <class A>
struct Has {};

/// The ticks a query compares change stamps with.
struct QueryTicks {
    Tick last_run = 0;
    Tick this_run = 0;
};

/// An optional value that may also hold a reference (a query lookup result).
template <class T>
class Maybe {
public:
    Maybe() = default;
    Maybe(T value) : value_(std::move(value)) {}
    [[nodiscard]] explicit operator bool() const noexcept { return value_.has_value(); }
    [[nodiscard]] bool has_value() const noexcept { return value_.has_value(); }
    [[nodiscard]] T& operator*() noexcept { return *value_; }
    [[nodiscard]] T* operator->() noexcept { return &*value_; }

private:
    std::optional<T> value_;
};
template <class T>
class Maybe<T&> {
public:
    Maybe() = default;
    Maybe(T& value) : value_(&value) {}
    [[nodiscard]] explicit operator bool() const noexcept { return value_ != nullptr; }
    [[nodiscard]] bool has_value() const noexcept { return value_ != nullptr; }
    [[nodiscard]] T& operator*() const noexcept { return *value_; }
    [[nodiscard]] T* operator->() const noexcept { return value_; }

private:
    T* value_ = nullptr;
};

namespace detail {

template <class T>
Storage<T>& storage_for(World& world);
std::uint32_t entity_capacity(const World& world);
Entity entity_at(const World& world, std::uint32_t index);
bool is_alive(const World& world, Entity e);
/// The move count of storages outside a world: none.
inline constexpr MoveCount no_moves = 0;

template <class A>
struct StorageTerm {
    /// The component whose storage this term looks at.
    using Component = A;
    /// False when this term can match nothing this run (checked once per iteration).
    bool may_match(const QueryTicks&) const noexcept { return true; }
    Storage<A>* storage = nullptr;
    /// The slot the last `match` found (`no_slot`: none).
    std::uint32_t slot = no_slot;
    /// Leading slots of the driving storage whose entities sit at the same slot here.
    std::uint32_t aligned = 0;
    void init(World& world) { storage = &storage_for<A>(world); }
    /// Learns how far this storage lines up with `driver` (null: not at all); gives it.
    [[gnu::always_inline]] std::uint32_t prepare(const StorageBase* driver) noexcept {
        aligned = driver != nullptr ? storage->aligned_prefix(*driver) : 0;
        return aligned;
    }
    /// Finds the slot of `e`, which sits at slot `pos` of the driving storage (`no_slot`
    /// when nothing drives).
    [[gnu::always_inline]] bool find(const Entity& e, std::uint32_t pos) noexcept {
        if (pos < aligned) {
            slot = pos;
            return true;
        }
        slot = storage->slot_of_live(e);
        return slot != no_slot;
    }
    /// Takes `found`, the slot an earlier term over the same storage found for the entity.
    [[gnu::always_inline]] bool take(std::uint32_t found) noexcept {
        slot = found;
        return slot != no_slot;
    }
};

/// A term that hands out `Mut<A>`s, which count their writes among the storage's walk
/// writes (see `StorageBase::walk_writes`).
template <class A>
struct WriteTerm : StorageTerm<A> {
    /// Notes the tick that the `Mut`s handed out from now on stamp with.
    void open_walk(const QueryTicks& ticks) noexcept { this->storage->open_walk(ticks.this_run); }
    /// Takes the walk writes into the storage's newest stamp (none: a query of no world).
    void close_walk() noexcept {
        if (this->storage != nullptr) {
            this->storage->fold_walk_writes();
        }
    }
    [[gnu::always_inline]] Mut<A> mut(const QueryTicks& t, std::uint32_t slot) noexcept {
        return {&this->storage->at(slot),         &this->storage->changed_at(slot),
                &this->storage->added_at(slot),   &this->storage->walk_writes,
                t.last_run,                       t.this_run};
    }
};

/// Whether term `T` looks at a component storage (then `accept` judges what `find` found).
template <class T>
concept StorageBacked = requires { typename T::Component; };

/// Whether term `T` matches the entity `e` at slot `pos` of the driving storage.
template <class T>
[[gnu::always_inline]] inline bool match_term(T& term, const Entity& e, const QueryTicks& ticks,
                                              std::uint32_t pos) {
    if constexpr (StorageBacked<T>) {
        return term.accept(term.find(e, pos), ticks);
    } else {
        return term.match(e, ticks, pos);
    }
}

}  // namespace detail

/// How a query term matches and what it yields; specialised per term kind. A term over a
/// storage finds the entity's slot and `accept`s what it found (others `match` the entity);
/// `match_slot` takes the driving slot where the storage lines up with the driving one;
/// `fetch` yields the value at the slot so taken.
template <class T>
struct Term {
    static_assert(sizeof(T) == 0,
                  "unsupported query term: use const A&, A&, Ref<A>, const A*, A*, Has<A>, "
                  "Entity, With, Without, Added, Changed or Or");
};

template <class A>
struct Term<const A&> : detail::StorageTerm<A> {
    static constexpr bool is_data = true;
    using Item = const A&;
    StorageBase* required() const noexcept { return this->storage; }
    static constexpr bool is_required = true;
    [[gnu::always_inline]] bool accept(bool found, const QueryTicks&) { return found; }
    [[gnu::always_inline]] bool match_slot(const Entity&, const QueryTicks&, std::uint32_t pos) {
        this->slot = pos;
        return true;
    }
    [[gnu::always_inline]] Item fetch(const QueryTicks&, std::uint32_t slot) {
        return this->storage->at(slot);
    }
};

template <class A>
struct Term<A&> : detail::WriteTerm<A> {
    static constexpr bool is_data = true;
    using Item = Mut<A>;
    StorageBase* required() const noexcept { return this->storage; }
    static constexpr bool is_required = true;
    [[gnu::always_inline]] bool accept(bool found, const QueryTicks&) { return found; }
    [[gnu::always_inline]] bool match_slot(const Entity&, const QueryTicks&, std::uint32_t pos) {
        this->slot = pos;
        return true;
    }
    [[gnu::always_inline]] Item fetch(const QueryTicks& t, std::uint32_t slot) {
        return this->mut(t, slot);
    }
};

template <class A>
struct Term<Ref<A>> : detail::StorageTerm<A> {
    static constexpr bool is_data = true;
    using Item = Ref<A>;
    StorageBase* required() const noexcept { return this->storage; }
    static constexpr bool is_required = true;
    [[gnu::always_inline]] bool accept(bool found, const QueryTicks&) { return found; }
    [[gnu::always_inline]] bool match_slot(const Entity&, const QueryTicks&, std::uint32_t pos) {
        this->slot = pos;
        return true;
    }
    [[gnu::always_inline]] Item fetch(const QueryTicks& t, std::uint32_t slot) {
        return {&this->storage->at(slot), &this->storage->changed_at(slot),
                &this->storage->added_at(slot), t.last_run};
    }
};

template <class A>
struct Term<const A*> : detail::StorageTerm<A> {
    static constexpr bool is_data = true;
    using Item = const A*;
    StorageBase* required() const noexcept { return nullptr; }
    static constexpr bool is_required = false;
    [[gnu::always_inline]] bool accept(bool, const QueryTicks&) { return true; }
    [[gnu::always_inline]] bool match_slot(const Entity&, const QueryTicks&, std::uint32_t pos) {
        this->slot = pos;
        return true;
    }
    [[gnu::always_inline]] Item fetch(const QueryTicks&, std::uint32_t slot) {
        return slot == no_slot ? nullptr : &this->storage->at(slot);
    }
};

template <class A>
struct Term<A*> : detail::WriteTerm<A> {
    static constexpr bool is_data = true;
    using Item = Mut<A>;
    StorageBase* required() const noexcept { return nullptr; }
    static constexpr bool is_required = false;
    [[gnu::always_inline]] bool accept(bool, const QueryTicks&) { return true; }
    [[gnu::always_inline]] bool match_slot(const Entity&, const QueryTicks&, std::uint32_t pos) {
        this->slot = pos;
        return true;
    }
    [[gnu::always_inline]] Item fetch(const QueryTicks& t, std::uint32_t slot) {
        if (slot == no_slot) {
            return {};
        }
        return this->mut(t, slot);
    }
};

template <class A>
struct Term<Has<A>> : detail::StorageTerm<A> {
    static constexpr bool is_data = true;
    using Item = bool;
    StorageBase* required() const noexcept { return nullptr; }
    static constexpr bool is_required = false;
    [[gnu::always_inline]] bool accept(bool, const QueryTicks&) { return true; }
    [[gnu::always_inline]] bool match_slot(const Entity&, const QueryTicks&, std::uint32_t pos) {
        this->slot = pos;
        return true;
    }
    [[gnu::always_inline]] Item fetch(const QueryTicks&, std::uint32_t slot) {
        return slot != no_slot;
    }
};

template <>
struct Term<Entity> {
    static constexpr bool is_data = true;
    bool may_match(const QueryTicks&) const noexcept { return true; }
    using Item = Entity;
    Entity current;
    /// Unused: the entity is kept by `match` and `match_slot`.
    static constexpr std::uint32_t slot = no_slot;
    void init(World&) {}
    [[gnu::always_inline]] std::uint32_t prepare(const StorageBase*) noexcept { return UINT32_MAX; }
    StorageBase* required() const noexcept { return nullptr; }
    static constexpr bool is_required = false;
    [[gnu::always_inline]] bool match(const Entity& e, const QueryTicks&, std::uint32_t) {
        current = e;
        return true;
    }
    [[gnu::always_inline]] bool match_slot(const Entity& e, const QueryTicks&, std::uint32_t) {
        current = e;
        return true;
    }
    [[gnu::always_inline]] Item fetch(const QueryTicks&, std::uint32_t) { return current; }
};

template <class A>
struct Term<With<A>> : detail::StorageTerm<A> {
    static constexpr bool is_data = false;
    StorageBase* required() const noexcept { return this->storage; }
    static constexpr bool is_required = true;
    [[gnu::always_inline]] bool accept(bool found, const QueryTicks&) { return found; }
    [[gnu::always_inline]] bool match_slot(const Entity&, const QueryTicks&, std::uint32_t pos) {
        this->slot = pos;
        return true;
    }
};

template <class A>
struct Term<Without<A>> : detail::StorageTerm<A> {
    static constexpr bool is_data = false;
    StorageBase* required() const noexcept { return nullptr; }
    static constexpr bool is_required = false;
    // NOTE: does not end the walk by slot where its storage stops lining up with the
    // driving one (an empty storage lines up nowhere): along it, it looks the entity up.
    [[gnu::always_inline]] std::uint32_t prepare(const StorageBase* driver) noexcept {
        detail::StorageTerm<A>::prepare(driver);
        return UINT32_MAX;
    }
    [[gnu::always_inline]] bool accept(bool found, const QueryTicks&) { return !found; }
    [[gnu::always_inline]] bool match_slot(const Entity& e, const QueryTicks&, std::uint32_t pos) {
        return !this->find(e, pos);
    }
};

template <class A>
struct Term<Added<A>> : detail::StorageTerm<A> {
    static constexpr bool is_data = false;
    bool may_match(const QueryTicks& t) const noexcept {
        return this->storage->writes.last_added > t.last_run;
    }
    StorageBase* required() const noexcept { return this->storage; }
    static constexpr bool is_required = true;
    [[gnu::always_inline]] bool accept(bool found, const QueryTicks& t) {
        return found && this->storage->added_at(this->slot) > t.last_run;
    }
    [[gnu::always_inline]] bool match_slot(const Entity&, const QueryTicks& t, std::uint32_t pos) {
        return this->storage->added_at(pos) > t.last_run;
    }
};

template <class A>
struct Term<Changed<A>> : detail::StorageTerm<A> {
    static constexpr bool is_data = false;
    bool may_match(const QueryTicks& t) const noexcept {
        return this->storage->last_changed() > t.last_run;
    }
    StorageBase* required() const noexcept { return this->storage; }
    static constexpr bool is_required = true;
    [[gnu::always_inline]] bool accept(bool found, const QueryTicks& t) {
        return found && this->storage->changed_at(this->slot) > t.last_run;
    }
    [[gnu::always_inline]] bool match_slot(const Entity&, const QueryTicks& t, std::uint32_t pos) {
        return this->storage->changed_at(pos) > t.last_run;
    }
};

template <class... Fs>
struct Term<Or<Fs...>> {
    static constexpr bool is_data = false;
    std::tuple<Term<Fs>...> terms;
    bool may_match(const QueryTicks& t) const noexcept {
        return std::apply([&](const auto&... f) { return (f.may_match(t) || ...); }, terms);
    }
    void init(World& world) {
        std::apply([&](auto&... t) { (t.init(world), ...); }, terms);
    }
    [[gnu::always_inline]] std::uint32_t prepare(const StorageBase* driver) noexcept {
        return prepare(driver, Indices{});
    }
    StorageBase* required() const noexcept { return nullptr; }
    static constexpr bool is_required = false;
    [[gnu::always_inline]] bool match(const Entity& e, const QueryTicks& ticks, std::uint32_t pos) {
        return match(e, ticks, pos, Indices{});
    }
    [[gnu::always_inline]] bool match_slot(const Entity& e, const QueryTicks& ticks,
                                           std::uint32_t pos) {
        return match_slot(e, ticks, pos, Indices{});
    }

private:
    using Indices = std::index_sequence_for<Fs...>;
    template <std::size_t... I>
    [[gnu::always_inline]] std::uint32_t prepare(const StorageBase* driver,
                                                 std::index_sequence<I...>) noexcept {
        std::uint32_t run = UINT32_MAX;
        ((run = std::min(run, std::get<I>(terms).prepare(driver))), ...);
        return run;
    }
    template <std::size_t... I>
    [[gnu::always_inline]] bool match(const Entity& e, const QueryTicks& ticks, std::uint32_t pos,
                                      std::index_sequence<I...>) {
        return (detail::match_term(std::get<I>(terms), e, ticks, pos) || ...);
    }
    template <std::size_t... I>
    [[gnu::always_inline]] bool match_slot(const Entity& e, const QueryTicks& ticks,
                                           std::uint32_t pos, std::index_sequence<I...>) {
        return (std::get<I>(terms).match_slot(e, ticks, pos) || ...);
    }
};

/// A view of the entities matching `Ts` (see the header comment for the terms).
// NOTE: every function the walk calls is forced inline, and none takes the iterator's
// address: the walk is then one loop in the system that runs it, with the iterator's state
// in registers (an address that escapes keeps it in memory).
template <class... Ts>
class Query {
    template <class T, bool Data = Term<T>::is_data>
    struct ItemTupleOf {
        using type = std::tuple<typename Term<T>::Item>;
    };
    template <class T>
    struct ItemTupleOf<T, false> {
        using type = std::tuple<>;
    };
    template <class T>
    using ItemTuple = typename ItemTupleOf<T>::type;
    using Tuple = decltype(std::tuple_cat(std::declval<ItemTuple<Ts>>()...));
    using Terms = std::tuple<Term<Ts>...>;
    using Indices = std::index_sequence_for<Ts...>;
    /// Whether a term requires a component, so that a storage drives the walk.
    static constexpr bool has_driver = (Term<Ts>::is_required || ...);

public:
    /// What one match yields: the single data term's value, or a tuple of them.
    using Item =
        std::conditional_t<std::tuple_size_v<Tuple> == 1, std::tuple_element_t<0, Tuple>, Tuple>;

    Query() = default;
    /// Prepares the query; creates the storages it names.
    explicit Query(World& world, QueryTicks ticks = {}) : world_(&world), ticks_(ticks) {
        std::apply([&](auto&... t) { (t.init(world), ...); }, terms_);
    }
    /// Sets the change ticks to compare with (system parameters do this each run).
    void set_ticks(QueryTicks ticks) noexcept { ticks_ = ticks; }

    class iterator {
    public:
        using value_type = Item;
        using difference_type = std::ptrdiff_t;

        iterator(const Query* query, StorageBase* driver, bool empty)
            : terms_(query->terms_),
              world_(query->world_),
              ticks_(query->ticks_),
              driver_(driver),
              done_(empty) {
            pos_ = UINT32_MAX;
            if (done_) {
                return;
            }
            if constexpr (has_driver) {
                // NOTE: up to the shortest alignment every term takes the driving slot.
                run_end_ = prepare_all(terms_, driver, Indices{});
                entities_ = driver->entities().data();
                end_ = static_cast<std::uint32_t>(driver->size());
                moves_ = driver->moves();
                if (moves_ == nullptr) {
                    // NOTE: a storage outside a world: nothing counts its moves, so nothing
                    // is taken by slot.
                    moves_ = &detail::no_moves;
                    run_end_ = 0;
                }
                moves_seen_ = *moves_;
            }
            open_walks(terms_, ticks_, Indices{});
            advance();
        }
        iterator(const iterator&) = default;
        iterator& operator=(const iterator&) = default;
        // NOTE: writes through the walk's `Mut`s made later (a `Mut` may outlive its walk)
        // are taken in by the next walk's end; until then `StorageBase::last_changed`
        // counts them.
        ~iterator() { close_walks(terms_, Indices{}); }
        // NOTE: each term holds its slot, found by `match` or, along a run, the driving one.
        [[gnu::always_inline]] Item operator*() { return make_item(terms_, ticks_); }
        [[gnu::always_inline]] iterator& operator++() {
            advance();
            return *this;
        }
        bool operator==(std::default_sentinel_t) const noexcept { return done_; }

    private:
        [[gnu::always_inline]] void advance() {
            ++pos_;
            if constexpr (has_driver) {
                // NOTE: a removal or insert the caller should not have made while iterating
                // ends the taking by slot, so that it cannot pair the wrong components or
                // read past a storage's end. The count is read on every step, so that a loop
                // that cannot change it reads it once.
                const bool unmoved = *moves_ == moves_seen_;
                if (pos_ < run_end_ && unmoved) [[likely]] {
                    // NOTE: the entity is read only by an `Entity` term; taken by reference.
                    if (match_slots(terms_, entities_[pos_], ticks_, pos_)) {
                        return;
                    }
                    ++pos_;
                }
            }
            advance_slowly();
        }
        // NOTE: inlined, so that the iteration's state stays in registers.
        [[gnu::always_inline]] void advance_slowly() {
            if constexpr (!has_driver) {
                advance_over_world();
            } else {
                advance_over_driver();
            }
        }
        [[gnu::always_inline]] void advance_over_driver() {
            for (;; ++pos_) {
                if (*moves_ != moves_seen_) [[unlikely]] {
                    relearn();
                }
                if (pos_ >= end_) [[unlikely]] {
                    done_ = true;
                    return;
                }
                // NOTE: most entities a walk looks at match; telling the compiler so keeps
                // this loop from taking the registers of the faster walk above.
                const Entity& e = entities_[pos_];
                if (pos_ < run_end_ ? match_slots(terms_, e, ticks_, pos_)
                                    : match_all(terms_, e, ticks_, pos_)) [[likely]] {
                    return;
                }
            }
        }
        /// Looks every term up by entity from now on: the storages' order changed.
        [[gnu::always_inline]] void relearn() noexcept {
            prepare_all(terms_, nullptr, Indices{});
            run_end_ = 0;
            moves_seen_ = *moves_;
            entities_ = driver_->entities().data();
            end_ = static_cast<std::uint32_t>(driver_->size());
        }
        [[gnu::always_inline]] void advance_over_world() {
            while (true) {
                if (pos_ >= detail::entity_capacity(*world_)) {
                    done_ = true;
                    return;
                }
                Entity e = detail::entity_at(*world_, pos_);
                if (!e.is_null() && match_all(terms_, e, ticks_, no_slot)) {
                    return;
                }
                ++pos_;
            }
        }
        [[gnu::always_inline]] static bool match_slots(Terms& terms, const Entity& e,
                                                       const QueryTicks& ticks, std::uint32_t pos) {
            return Query::match_slots(terms, e, ticks, pos, Indices{});
        }

        Terms terms_;
        World* world_;
        QueryTicks ticks_;
        StorageBase* driver_;
        /// The driving storage's entities, in dense order.
        const Entity* entities_ = nullptr;
        /// The world's count of storage order changes, and its value when this began.
        const MoveCount* moves_ = &detail::no_moves;
        MoveCount moves_seen_ = 0;
        /// Slots up to which every term takes the driving slot (0 once anything moved).
        std::uint32_t run_end_ = 0;
        std::uint32_t end_ = 0;
        std::uint32_t pos_;
        bool done_;
    };

    [[nodiscard]] iterator begin() const {
        auto [driver, empty] = pick_driver();
        return iterator(this, driver, empty);
    }
    [[nodiscard]] std::default_sentinel_t end() const noexcept { return {}; }

    /// The item of `e`, if `e` matches.
    [[nodiscard]] Maybe<Item> get(Entity e) const {
        Terms terms = terms_;
        // NOTE: terms skip generation checks, so stale ids are refused here.
        if (world_ == nullptr || !detail::is_alive(*world_, e) || !match_all(terms, e, ticks_)) {
            return {};
        }
        open_walks(terms, ticks_, Indices{});
        return Maybe<Item>(make_item(terms, ticks_));
    }
    /// True when `e` matches.
    [[nodiscard]] bool contains(Entity e) const {
        Terms terms = terms_;
        return world_ != nullptr && detail::is_alive(*world_, e) && match_all(terms, e, ticks_);
    }
    /// The only match, if there is exactly one.
    [[nodiscard]] Maybe<Item> get_single() const {
        iterator it = begin();
        if (it == end()) {
            return {};
        }
        Maybe<Item> first(*it);
        ++it;
        if (!(it == end())) {
            return {};
        }
        return first;
    }
    /// The only match; there must be exactly one.
    [[nodiscard]] Item single() const {
        iterator it = begin();
        if (it == end()) {
            detail::fatal("a query expected exactly one match and found none");
        }
        iterator next = it;
        ++next;
        if (!(next == end())) {
            detail::fatal("a query expected exactly one match and found several");
        }
        return *it;
    }
    /// Number of matches (walks them).
    [[nodiscard]] std::size_t count() const {
        std::size_t n = 0;
        for (iterator it = begin(); !(it == end()); ++it) {
            ++n;
        }
        return n;
    }
    [[nodiscard]] bool is_empty() const { return begin() == end(); }

private:
    /// The storage to walk (null: the whole world), and whether nothing can match.
    struct Driver {
        StorageBase* storage;
        bool empty;
    };
    Driver pick_driver() const {
        // NOTE: a Changed/Added filter on a storage with nothing new empties the query at
        // once, before any storage is weighed, which keeps steady frames cheap.
        if (world_ == nullptr ||
            !std::apply([&](const auto&... t) { return (t.may_match(ticks_) && ...); }, terms_)) {
            return {nullptr, true};
        }
        StorageBase* best = nullptr;
        std::apply(
            [&](const auto&... t) {
                (
                    [&](StorageBase* s) {
                        if (s != nullptr && (best == nullptr || s->size() < best->size())) {
                            best = s;
                        }
                    }(t.required()),
                    ...);
            },
            terms_);
        return {best, best != nullptr && best->size() == 0};
    }
    /// True when `e` (at slot `pos` of the driving storage, or `no_slot`) matches.
    [[gnu::always_inline]] static bool match_all(Terms& terms, const Entity& e,
                                                 const QueryTicks& ticks,
                                                 std::uint32_t pos = no_slot) {
        return match_all(terms, e, ticks, pos, Indices{});
    }
    template <std::size_t... I>
    [[gnu::always_inline]] static bool match_all(Terms& terms, const Entity& e,
                                                 const QueryTicks& ticks, std::uint32_t pos,
                                                 std::index_sequence<I...>) {
        return (match_one<I>(terms, e, ticks, pos) && ...);
    }
    /// Whether terms `I` and `J` look at the same storage.
    template <std::size_t I, std::size_t J>
    static consteval bool alike() {
        using T = Term<std::tuple_element_t<I, std::tuple<Ts...>>>;
        using U = Term<std::tuple_element_t<J, std::tuple<Ts...>>>;
        if constexpr (detail::StorageBacked<T> && detail::StorageBacked<U>) {
            return std::is_same_v<typename T::Component, typename U::Component>;
        } else {
            return false;
        }
    }
    /// The first term over the same storage as term `I` (`I` itself when none comes first).
    template <std::size_t I, std::size_t J = 0>
    static consteval std::size_t first_alike() {
        if constexpr (J == I || alike<I, J>()) {
            return J;
        } else {
            return first_alike<I, J + 1>();
        }
    }
    // NOTE: a component named twice (`const A&, Changed<A>`) is looked up once: terms match
    // in order, and every term over a storage finds its slot first, so the earlier term's
    // slot is the entity's.
    template <std::size_t I>
    [[gnu::always_inline]] static bool match_one(Terms& terms, const Entity& e,
                                                 const QueryTicks& ticks, std::uint32_t pos) {
        constexpr std::size_t first = first_alike<I>();
        auto& term = std::get<I>(terms);
        if constexpr (first != I) {
            return term.accept(term.take(std::get<first>(terms).slot), ticks);
        } else {
            return detail::match_term(term, e, ticks, pos);
        }
    }
    /// Notes the ticks of the `Mut`s about to be handed out (see `detail::WriteTerm`).
    template <std::size_t... I>
    static void open_walks(Terms& terms, const QueryTicks& ticks,
                           std::index_sequence<I...>) noexcept {
        (
            [&](auto& term) {
                if constexpr (requires { term.open_walk(ticks); }) {
                    term.open_walk(ticks);
                }
            }(std::get<I>(terms)),
            ...);
    }
    /// Takes the writes of the walk's `Mut`s into their storages' newest stamps.
    template <std::size_t... I>
    static void close_walks(Terms& terms, std::index_sequence<I...>) noexcept {
        (
            [&](auto& term) {
                if constexpr (requires { term.close_walk(); }) {
                    term.close_walk();
                }
            }(std::get<I>(terms)),
            ...);
    }
    template <std::size_t... I>
    [[gnu::always_inline]] static bool match_slots(Terms& terms, const Entity& e,
                                                   const QueryTicks& ticks, std::uint32_t pos,
                                                   std::index_sequence<I...>) {
        return (std::get<I>(terms).match_slot(e, ticks, pos) && ...);
    }
    /// Learns how far each term's storage lines up with `driver`; gives the shortest.
    template <std::size_t... I>
    [[gnu::always_inline]] static std::uint32_t prepare_all(Terms& terms, const StorageBase* driver,
                                                            std::index_sequence<I...>) {
        std::uint32_t run = UINT32_MAX;
        ((run = std::min(run, std::get<I>(terms).prepare(driver))), ...);
        return run;
    }
    template <std::size_t I>
    [[gnu::always_inline]] static auto item_of(Terms& terms, const QueryTicks& ticks) {
        using T = std::tuple_element_t<I, std::tuple<Ts...>>;
        if constexpr (Term<T>::is_data) {
            auto& term = std::get<I>(terms);
            return std::tuple<typename Term<T>::Item>(term.fetch(ticks, term.slot));
        } else {
            return std::tuple<>{};
        }
    }
    [[gnu::always_inline]] static Item make_item(Terms& terms, const QueryTicks& ticks) {
        return make_item(terms, ticks, Indices{});
    }
    template <std::size_t... I>
    [[gnu::always_inline]] static Item make_item(Terms& terms, const QueryTicks& ticks,
                                                 std::index_sequence<I...>) {
        Tuple all = std::tuple_cat(item_of<I>(terms, ticks)...);
        if constexpr (std::tuple_size_v<Tuple> == 1) {
            return std::get<0>(std::move(all));
        } else {
            return all;
        }
    }

    World* world_ = nullptr;
    QueryTicks ticks_;
    Terms terms_;
};

}  // namespace vornhall::ecs
